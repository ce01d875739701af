#pragma once
// The 龙虎榜 tab: the day's totals in a summary card, the three lists (net buying, net selling,
// total turnover of the listed seats) behind a tab row with the data date and a refresh button,
// and the chosen list as a board table whose rows open a block with the listing reasons. The
// panel fetches nothing: the market page hands it the list and whether it is loading.
#include "base/refresh_hub.h"
#include "market/boards/board_table_column.h"
#include "market/boards/board_view_state.h"
#include "market/boards/ui/board_rows_view.h"
#include "market/overview/dragon_tiger_board.h"
#include "stocks/ui/stock_kline_dialog.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;

namespace tavo {

class BoardEmptyBox;
class BoardTableCard;
class ProgressSpinner;
class RefreshIconButton;
class SegmentedTabs;

// The four cells of the day's totals.
class DragonTigerSummary : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 78;
    explicit DragonTigerSummary(QWidget* parent = nullptr);

    void setBoard(const std::optional<DragonTigerBoard>& board);
    // Cell 0..3 as shown (localised).
    QString title(int cell) const;
    QString value(int cell) const;
    QString subtitle(int cell) const;
    QColor valueColor(int cell) const;

    void refresh() override { update(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<DragonTigerStats> m_stats;
};

// The block under an open row: the reasons as bullets, then the bought, sold and traded amounts.
class DragonTigerDetailBlock : public QWidget {
    Q_OBJECT
public:
    explicit DragonTigerDetailBlock(const DragonTigerEntry& entry, QWidget* parent = nullptr);
    QStringList reasonLines() const;
    QStringList amountTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QLabel*> m_reasons;
    QList<QLabel*> m_amounts;
};

class DragonTigerPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kSegmentWidth = 140;
    static constexpr int kSegmentHeight = 32;

    enum class Body { Table, EmptyList, Loading, NoData };

    explicit DragonTigerPanel(QWidget* parent = nullptr);

    void setData(const std::optional<DragonTigerBoard>& board, bool loading);
    void setOnRefresh(std::function<void()> onRefresh) { m_onRefresh = std::move(onRefresh); }
    const std::optional<DragonTigerBoard>& board() const { return m_board; }
    bool loading() const { return m_loading; }

    BoardViewState& state() { return *m_state; }
    // The list of a tab (any other index is the total-turnover list); empty without a board.
    QList<DragonTigerEntry> entriesOf(int tab) const;
    // (code, name) of the shown list, in list order.
    QList<StockRef> walkListForTab() const;

    static const QList<BoardTableColumn>& columns();
    // The cells of a row of entry e at list position index.
    QList<BoardCell> rowCells(const DragonTigerEntry& e, int index) const;
    QString tabLabel(int tab) const;
    QString emptyText(int tab) const;

    Body body() const;
    DragonTigerSummary* summary() const { return m_summary; }
    SegmentedTabs* tabs() const { return m_tabs; }
    QLabel* dateLabel() const { return m_date; }
    RefreshIconButton* refreshButton() const { return m_refresh; }
    BoardTableCard* table() const { return m_table; }
    BoardEmptyBox* emptyBox() const { return m_empty; }
    ProgressSpinner* spinner() const { return m_spinner; }
    QLabel* noDataLabel() const { return m_noData; }

    void refresh() override;

private:
    void selectTab(int tab);
    void syncTabs();
    void syncBody();
    void showList();

    std::optional<DragonTigerBoard> m_board;
    bool m_loading = false;
    std::function<void()> m_onRefresh;
    BoardViewState* m_state = nullptr;
    QList<DragonTigerEntry> m_shown;
    DragonTigerSummary* m_summary = nullptr;
    SegmentedTabs* m_tabs = nullptr;
    QLabel* m_date = nullptr;
    RefreshIconButton* m_refresh = nullptr;
    QStackedWidget* m_stack = nullptr;
    BoardTableCard* m_table = nullptr;
    BoardEmptyBox* m_empty = nullptr;
    QWidget* m_spinnerBox = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QLabel* m_noData = nullptr;
};

} // namespace tavo
