#pragma once
// The floating panel under the top search field: up to 2 boards, then up to 10 stocks, each row
// with a short accent bar when highlighted; or, with no hits, the no-match line and the library
// refresh. 336 px wide, at most 420 high. It never takes the focus from the field.
#include "base/refresh_hub.h"
#include "base/stock_code.h"
#include "market/overview/sector_entry.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace tavo {

class GlobalSearchRows;

class GlobalSearchPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kWidth = 336;
    static constexpr int kMaxHeight = 420;
    static constexpr int kShadowRoom = 16;
    static constexpr int kMaxStocks = 10;
    static constexpr int kHeaderHeight = 30;
    static constexpr int kBoardRowHeight = 44;
    static constexpr int kStockRowHeight = 40;

    explicit GlobalSearchPanel(QWidget* parent = nullptr);

    // stocks: the whole answer (the panel shows the first 10).
    void setContent(const QList<SectorEntry>& boards, const QList<StockCode>& stocks, int highlight, bool refreshing);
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
