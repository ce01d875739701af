#pragma once
// The page of the sidebar's "模拟组合": the simulated tracking pool. On the left the status tabs
// (在仓中 / 已平仓 / 全部), the add and reload buttons and the positions of the chosen status; a
// divider; on the right the pool's statistics with the poster button, a line about the chosen
// position and its daily chart with its entry and exit marks. It loads the whole pool and filters
// it here, and loads again whenever the pool changes on any screen; it never polls.
#include "charts/trade_marker.h"
#include "stocks/kline_loader.h"
#include "watchlist/portfolio_summary.h"
#include "widgets/selectable_list_controller.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QMenu;
class QStackedLayout;

namespace tavo {

class IconButton;
class KlineChartArea;
class PortfolioSummaryPanel;
class ProgressSpinner;
class SegmentedTabs;
class SelectableList;
class SplitPaneDivider;
class TrackedPositionListModel;
class TrackingChartBadge;
class TrackingDetailLine;

class SimulatedTrackingPage : public QWidget, public KlineLoaderHost {
    Q_OBJECT
public:
    static const QString kHolding; // "holding"
    static const QString kClosed;  // "closed"; the empty text is every position

    explicit SimulatedTrackingPage(QWidget* parent = nullptr);
    ~SimulatedTrackingPage() override;

    // --- State ------------------------------------------------------------------------------------
    const std::optional<PortfolioSummary>& summary() const { return m_summary; }
    bool isLoading() const { return m_loading; }
    const QString& statusFilter() const { return m_filter; }
    const std::optional<QString>& selectedCode() const { return m_selectedCode; }
    SelectableListController& listController() { return m_listController; }
    KlineLoader& loader() { return *m_loader; }
    // The positions of the chosen status, in the server's order (before the list's keyword filter).
    QList<TrackedPosition> shownPositions() const;
    // The position at the controller's index among the rows the list shows, clamped; none
    // when the list shows no rows.
    std::optional<TrackedPosition> chosenPosition() const;
    // What the chart is given now.
    const QList<TradeMarker>& chartMarkers() const { return m_markers; }
    QString chartBadgeText() const;

    // --- Operations -------------------------------------------------------------------------------
    // Loads the whole pool; showLoading adds the loading text and the client's error toast.
    void refresh(bool showLoading = false);
    // Fits the chosen row to the shown rows and loads its chart (an empty list clears the chart).
    void syncSelection();
    // A tab: "holding", "closed" or "" (all); the current one again does nothing.
    void setStatusFilter(const QString& status);
    // A click or an arrow key on a shown row of the list.
    void onRowTapped(int row);
    // The row's menu entries, in the order of the page.
    void buildRowMenu(QMenu& menu, const TrackedPosition& position);
    // "+": the tracking dialog with no stock.
    void openAddDialog();
    // "生成战绩海报": the review of the whole pool, whatever the tab.
    void openReview();
    void closePositionFlow(const TrackedPosition& position);
    void deletePositionFlow(const TrackedPosition& position);

    // --- What is on screen ------------------------------------------------------------------------
    SegmentedTabs* statusTabs() const { return m_tabs; }
    IconButton* addButton() const { return m_add; }
    IconButton* reloadButton() const { return m_reload; }
    SelectableList* list() const { return m_list; }
    ProgressSpinner* spinner() const { return m_spinner; }
    QWidget* emptyView() const { return m_empty; }
    // The empty view's lines as shown.
    QStringList emptyTexts() const;
    PortfolioSummaryPanel* summaryPanel() const { return m_summaryPanel; }
    TrackingDetailLine* detailLine() const { return m_detail; }
    KlineChartArea* chartArea() const { return m_chart; }
    QWidget* listColumn() const { return m_column; }
    SplitPaneDivider* divider() const { return m_divider; }

    void klineStateChanged() override;

private:
    void rebuild();
    void syncRows();
    void updateChartPane();
    void loadChart(const QString& code);
    int shownRowCount() const;
    std::optional<TrackedPosition> shownRow(int row) const;

    KlineLoader* m_loader = nullptr;
    std::optional<PortfolioSummary> m_summary;
    bool m_loading = false;
    QString m_filter = kHolding;
    SelectableListController m_listController;
    int m_reselectSeen = 0;
    std::optional<QString> m_selectedCode;
    QList<TradeMarker> m_markers;
    QMetaObject::Connection m_displayListener;
    QMetaObject::Connection m_userListener;
    QMetaObject::Connection m_poolListener;

    QWidget* m_column = nullptr;
    SegmentedTabs* m_tabs = nullptr;
    IconButton* m_add = nullptr;
    IconButton* m_reload = nullptr;
    QWidget* m_body = nullptr;
    QStackedLayout* m_bodyStack = nullptr;
    QWidget* m_spinnerBox = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyHint = nullptr;
    TrackedPositionListModel* m_model = nullptr;
    SelectableList* m_list = nullptr;
    SplitPaneDivider* m_divider = nullptr;
    PortfolioSummaryPanel* m_summaryPanel = nullptr;
    TrackingDetailLine* m_detail = nullptr;
    KlineChartArea* m_chart = nullptr;
    TrackingChartBadge* m_badge = nullptr;
};

} // namespace tavo
