#pragma once
// The 资金全景 tab: the toolbar (count and level choices, the directory chip), the breadth card,
// and below them the money-flow chart beside the top inflow and outflow lists, the loading ring
// while the first timeline loads, or the empty state with its retry button; the disclaimer last.
// Everything it shows comes from the market page's state.
#include "base/value_notifier.h"

#include <QWidget>

class QAbstractButton;
class QStackedWidget;

namespace tavo {

class MarketBreadthPanel;
class MarketPageState;
class MoneyFlowChart;
class MoneyFlowToolbar;
class SegmentedTabs;
class ThemeFlowListsCard;
struct TopFlowLists;

class MoneyFlowTab : public QWidget {
    Q_OBJECT
public:
    enum class Area { Loading, Chart, Empty };

    explicit MoneyFlowTab(MarketPageState& state, QWidget* parent = nullptr);

    Area area() const;
    MoneyFlowToolbar* toolbar() const { return m_toolbar; }
    SegmentedTabs* countChoice() const { return m_count; }
    SegmentedTabs* levelChoice() const { return m_level; }
    MoneyFlowChart* chart() const { return m_chart; }
    ThemeFlowListsCard* lists() const { return m_lists; }
    QAbstractButton* retryButton() const { return m_retry; }

private:
    void sync();
    QWidget* makeEmptyState();

    MarketPageState& m_state;
    ValueNotifier<QString> m_marked;
    MoneyFlowToolbar* m_toolbar;
    SegmentedTabs* m_count;
    SegmentedTabs* m_level;
    MarketBreadthPanel* m_breadth;
    QStackedWidget* m_area;
    MoneyFlowChart* m_chart;
    ThemeFlowListsCard* m_lists;
    QAbstractButton* m_retry = nullptr;
    const TopFlowLists* m_shownLists = nullptr;
    std::shared_ptr<const TopFlowLists> m_listsHeld;
};

} // namespace tavo
