#pragma once
// The floating hit list under a stock search field: boards, then up to 10 stocks; or, with no
// hits, the no-match line and the library refresh. The top search box's panel (336 px wide, a
// short accent bar on the highlighted row) and the lookup dialog's list (280 px, the highlighted
// row tinted, dividers between the stocks) differ only in their look. At most 420 high; it never
// takes the focus from the field.
#include "base/refresh_hub.h"
#include "base/stock_code.h"
#include "stocks/ui/board_source.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace tavo {

class GlobalSearchRows;

struct SearchHitListLook {
    int width = 336;
    int elevation = 12;
    bool accentBar = true; // else the highlighted row is tinted with the accent at 15 %
    bool stockDividers = false;
};

class GlobalSearchPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    using Look = SearchHitListLook;
    static Look lookupLook() { return Look{280, 8, false, true}; }

    static constexpr int kWidth = 336;
    static constexpr int kMaxHeight = 420;
    static constexpr int kShadowRoom = 16;
    static constexpr int kMaxStocks = 10;
    static constexpr int kHeaderHeight = 30;
    static constexpr int kBoardRowHeight = 44;
    static constexpr int kStockRowHeight = 40;

    explicit GlobalSearchPanel(QWidget* parent = nullptr, Look look = {});
    const Look& look() const { return m_look; }

    // stocks: the whole answer (the panel shows the first 10).
    void setContent(const QList<BoardHit>& boards, const QList<StockCode>& stocks, int highlight, bool refreshing);
    void setHighlight(int index);
    int highlight() const;
    int entryCount() const;
    bool isNoMatchShown() const;
    QLabel* refreshLink() const { return m_link; }
    // The entry under a point of the panel, −1 for none.
    int entryAt(const QPoint& panelPos) const;
    QRect entryRect(int index) const; // in panel coordinates
    // The card (without the shadow room), in panel coordinates.
    QRect cardRect() const;

    void refresh() override;

Q_SIGNALS:
    void entryClicked(int index);
    void refreshRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();

    Look m_look;

    GlobalSearchRows* m_rows;
    QScrollArea* m_scroll;
    QStackedWidget* m_body;
    QWidget* m_empty;
    QLabel* m_emptyText;
    QLabel* m_link;
    QWidget* m_syncing;
    QLabel* m_syncingText;
};

} // namespace tavo
