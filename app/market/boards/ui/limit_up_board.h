#pragma once
// The 连板天梯 tab: five summary cards, a tab row (the ladder with its tier filter, today's broken
// boards, today's limit-down stocks) with the 题材梯队全景 button, the data date and a refresh
// button, and the chosen list: the ladder as one card per tier, or a flat board table. The board
// fetches nothing: the market page hands it the pool and whether it is loading.
#include "base/refresh_hub.h"
#include "market/boards/limit_up_board_state.h"
#include "market/boards/ui/board_rows_view.h"
#include "market/boards/ui/limit_up_rows.h"
#include "market/overview/limit_pool.h"
#include "stocks/ui/stock_kline_dialog.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tavo {

class BoardEmptyBox;
class BoardTableCard;
class LadderTierCard;
class ProgressSpinner;
class RefreshIconButton;
class SegmentedTabs;

// The five cards of the day's figures; a card's formula shows while the pointer rests on it.
class LimitUpSummary : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 80;
    static constexpr int kTipWaitMs = 400;
    explicit LimitUpSummary(QWidget* parent = nullptr);

    void setStats(const std::optional<LimitPoolStats>& stats);
    // Card 0..4 as shown (localised).
    QString title(int card) const;
    QString value(int card) const;
    QString subtitle(int card) const;
    QColor valueColor(int card) const;
    QString tooltip(int card) const;
    QRectF cardRect(int card) const;

    void refresh() override { update(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LimitPoolStats m_stats;
};

// The 题材梯队全景 pill.
class HotThemeButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;
    static constexpr int kTipWaitMs = 300;
    explicit HotThemeButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

class LimitUpBoard : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kSegmentWidth = 130;
    static constexpr int kSegmentHeight = 32;

    enum class Body { Loading, NoPool, Ladder, NoTier, Table, EmptyTable };
    using OpenTheme = LimitUpOpenTheme;

    explicit LimitUpBoard(QWidget* parent = nullptr);

    void setData(const std::optional<LimitPool>& pool, bool loading);
    void setOnRefresh(std::function<void()> onRefresh) { m_onRefresh = std::move(onRefresh); }
    void setOnOpenTheme(OpenTheme onOpenTheme) { m_onOpenTheme = std::move(onOpenTheme); }
    const std::optional<LimitPool>& pool() const { return m_pool; }

    LimitUpBoardState& state() { return *m_state; }
    // The tiers of the pool that the tier filter passes, in their order.
    QList<LadderTier> shownTiers() const;
    // (bare code, name) of the list shown now, in display order.
    QList<StockRef> walkListForTab() const;
    // The 题材梯队全景 button's action: the day's hottest theme with the hot themes as choices.
    void openHotThemeMatrix();

    QString tabLabel(int tab) const;
    Body body() const;
    LimitUpSummary* summary() const { return m_summary; }
    SegmentedTabs* tabs() const { return m_tabs; }
    SegmentedTabs* tierFilter() const { return m_filter; }
    HotThemeButton* hotThemeButton() const { return m_hot; }
    QLabel* dateLabel() const { return m_date; }
    RefreshIconButton* refreshButton() const { return m_refresh; }
    QList<LadderTierCard*> tierCards() const { return m_tierCards; }
    QScrollArea* ladderScroll() const { return m_ladder; }
    BoardTableCard* table() const { return m_table; }
    BoardEmptyBox* emptyBox() const { return m_empty; }
    QLabel* noPoolLabel() const { return m_noPool; }

    void refresh() override;

private:
    void selectTab(int tab);
    void syncTabs();
    void showList();
    void rebuildLadder();
    void syncBody();
    BoardRows rowsFor(LimitUpTable table, const QList<LimitUpStock>& stocks);
    void openTheme(const QString& symbol, const QString& name);

    std::optional<LimitPool> m_pool;
    bool m_loading = false;
    std::function<void()> m_onRefresh;
    OpenTheme m_onOpenTheme;
    LimitUpBoardState* m_state = nullptr;
    // The flat table's stocks; the tier cards keep their own.
    QList<LimitUpStock> m_flat;
    QList<QList<LimitUpStock>> m_tierStocks;
    LimitUpSummary* m_summary = nullptr;
    SegmentedTabs* m_tabs = nullptr;
    QWidget* m_filterGap = nullptr;
    SegmentedTabs* m_filter = nullptr;
    HotThemeButton* m_hot = nullptr;
    QLabel* m_date = nullptr;
    QWidget* m_dateGap = nullptr;
    RefreshIconButton* m_refresh = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_spinnerBox = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QLabel* m_noPool = nullptr;
    QScrollArea* m_ladder = nullptr;
    QWidget* m_ladderBody = nullptr;
    QVBoxLayout* m_ladderLayout = nullptr;
    QList<LadderTierCard*> m_tierCards;
    BoardTableCard* m_table = nullptr;
    BoardEmptyBox* m_empty = nullptr;
};

} // namespace tavo
