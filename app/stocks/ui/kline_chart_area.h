#pragma once
// The chart side of the list-and-chart pages, around the page's K-line loader: while fewer than 3
// bars are loaded and no load runs, a trading maxim in place of everything; otherwise, inside the
// export boundary, the day/week/month selector over the chart panel, which fades in over 160 ms
// when it first appears, with "正在加载数据..." over it while a load runs. The page calls sync()
// from its klineStateChanged() and whenever its marked dates, markers or header change.
#include "base/refresh_hub.h"
#include "charts/trade_marker.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QGraphicsOpacityEffect;
class QGridLayout;
class QStackedLayout;
class QVariantAnimation;

namespace tavo {

class KlineChartNotice;
class KlineChartPanel;
class KlineLoader;
class KlineLoadingPlaceholder;
class PeriodSelector;
class SelectableListController;
class TradingMaximEmptyState;

class KlineChartArea : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 160;
    static constexpr int kMinimumBars = 3;

    struct Options {
        double veilOpacity = 0.55;
        // The veil only once a load is slow (the screening pages), not from its start.
        bool veilOnlyWhenSlow = false;
    };

    KlineChartArea(KlineLoader& loader, SelectableListController* listController, QWidget* parent = nullptr);
    KlineChartArea(KlineLoader& loader, SelectableListController* listController, Options options, QWidget* parent = nullptr);

    // Laid over the top of the chart; the chart panel takes it over (and shows it) and deletes a
    // header it replaces.
    void setHeader(QWidget* header);
    void setMarkedDates(const QStringList& dates);
    void setMarkers(TradeMarkerList markers);
    void sync();

    // What the image export renders: the selector and the chart.
    QWidget* exportBoundary() const { return m_boundary; }
    bool showsEmptyState() const;
    bool showsLoading() const;
    TradingMaximEmptyState* emptyState() const { return m_empty; }
    PeriodSelector* periodSelector() const { return m_periods; }
    KlineChartPanel* chartPanel() const { return m_panel; }
    KlineLoadingPlaceholder* loadingPlaceholder() const { return m_placeholder; }
    KlineChartNotice* notice() const { return m_notice; }
    bool isFading() const;

    void refresh() override;

private:
    void startFade();

    KlineLoader& m_loader;
    QPointer<SelectableListController> m_controller;
    Options m_options;
    QPointer<QWidget> m_header;
    QStringList m_markedDates;
    TradeMarkerList m_markers;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_emptyPage = nullptr;
    TradingMaximEmptyState* m_empty = nullptr;
    KlineChartNotice* m_emptyNotice = nullptr;
    QWidget* m_boundary = nullptr;
    PeriodSelector* m_periods = nullptr;
    QWidget* m_chartStack = nullptr;
    QGridLayout* m_chartGrid = nullptr;
    KlineChartPanel* m_panel = nullptr;
    QWidget* m_cover = nullptr;
    KlineLoadingPlaceholder* m_placeholder = nullptr;
    KlineChartNotice* m_notice = nullptr;
    QPointer<QGraphicsOpacityEffect> m_fade;
    QPointer<QVariantAnimation> m_fadeAnimation;
};

} // namespace tavo
