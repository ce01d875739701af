#pragma once
// 观察市场: the market sentiment of one board (panic, euphoria or net sentiment against its index)
// with the board and view selectors, a toolbar (viewport reset, guide, the index's and the active
// market value's K-line, the index reminder, refresh, and in the dialog form a close button), the
// guide, four summary cards of the latest point, the chart with its legend, and the disclaimer.
// The dialog form has no outer margin; the page form keeps 16 px and draws its own card.
#include "base/refresh_hub.h"
#include "market/overview/sentiment_panel_state.h"

#include <QList>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;

namespace tavo {

class DisclaimerBanner;
class IconButton;
class ProgressSpinner;
class SegmentedTabs;
class SentimentChartView;
class SentimentGuideCard;
class SentimentLegend;
class SentimentSummaryGrid;
struct StockRef;

class SentimentPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    struct Options {
        bool showsAsDialog = false;
        // The dialog form's "关闭".
        std::function<void()> onClose;
        ApiGet get = defaultApiGet();
    };

    static constexpr int kPageMargin = 16;
    static constexpr int kPadding = 20;
    // Legend, gap and chart together.
    static constexpr int kMaxBodyHeight = 600;

    explicit SentimentPanel(Options options, QWidget* parent = nullptr);
    explicit SentimentPanel(bool showsAsDialog = false, QWidget* parent = nullptr);

    // The K-line walk list: the four indices and the active market value, always in this order.
    static QList<StockRef> walkList();

    bool showsAsDialog() const { return m_options.showsAsDialog; }
    SentimentPanelState& state() { return m_state; }
    SegmentedTabs* marketTabs() const { return m_markets; }
    SegmentedTabs* modeTabs() const { return m_modes; }
    ProgressSpinner* headerSpinner() const { return m_headerSpinner; }
    ProgressSpinner* bodySpinner() const { return m_bodySpinner; }
    IconButton* resetButton() const { return m_reset; }
    IconButton* guideButton() const { return m_guide; }
    IconButton* klineButton() const { return m_kline; }
    QAbstractButton* amvButton() const { return m_amv; }
    IconButton* reminderButton() const { return m_reminder; }
    IconButton* refreshButton() const { return m_refresh; }
    // None in the page form.
    IconButton* closeButton() const { return m_close; }
    SentimentGuideCard* guideCard() const { return m_guideCard; }
    SentimentSummaryGrid* summary() const { return m_summary; }
    SentimentLegend* legend() const { return m_legend; }
    SentimentChartView* chart() const { return m_chart; }
    QWidget* chartArea() const { return m_chartArea; }
    QWidget* emptyState() const { return m_empty; }
    QPushButton* reloadButton() const { return m_reload; }
    DisclaimerBanner* disclaimer() const { return m_disclaimer; }

    void openIndexKline();
    void openActiveMarketValueKline();
    void openIndexReminder();

    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildEmptyState();
    void sync();

    Options m_options;
    SentimentPanelState m_state;
    QLabel* m_title = nullptr;
    SegmentedTabs* m_markets = nullptr;
    SegmentedTabs* m_modes = nullptr;
    ProgressSpinner* m_headerSpinner = nullptr;
    IconButton* m_reset = nullptr;
    IconButton* m_guide = nullptr;
    IconButton* m_kline = nullptr;
    QAbstractButton* m_amv = nullptr;
    IconButton* m_reminder = nullptr;
    IconButton* m_refresh = nullptr;
    IconButton* m_close = nullptr;
    QList<QWidget*> m_toolbarDividers;
    QScrollArea* m_scroll = nullptr;
    SentimentGuideCard* m_guideCard = nullptr;
    SentimentSummaryGrid* m_summary = nullptr;
    ProgressSpinner* m_bodySpinner = nullptr;
    QWidget* m_chartArea = nullptr;
    SentimentLegend* m_legend = nullptr;
    SentimentChartView* m_chart = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyText = nullptr;
    QPushButton* m_reload = nullptr;
    DisclaimerBanner* m_disclaimer = nullptr;
};

} // namespace tavo
