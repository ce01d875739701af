#pragma once
// The market section: the header with the tab selector and the shown tab's controls above the
// paged body with one kept-alive page per visible tab. The page owns the market data
// (MarketPageState) and hands it to the tab bodies; a tab switch slides the body and fetches
// nothing.
#include "base/refresh_hub.h"
#include "net/api_get.h"

#include <QWidget>

namespace tavo {

class MarketPageHeader;
class MarketPageState;
class PagedTabBody;

class MarketPage : public QWidget, public Refreshable {
    Q_OBJECT
public:
    explicit MarketPage(ApiGet get = defaultApiGet(), QWidget* parent = nullptr);
    ~MarketPage() override;

    MarketPageState& state() const { return *m_state; }
    MarketPageHeader* header() const { return m_header; }
    PagedTabBody* body() const { return m_body; }

    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the pages out again when the visible tabs changed.
    void syncPages();

    MarketPageState* m_state = nullptr;
    MarketPageHeader* m_header = nullptr;
    PagedTabBody* m_body = nullptr;
};

} // namespace tavo
