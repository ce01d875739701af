#pragma once
// The chart panel every K-line page embeds: the chart view rebuilt with a fresh style on every
// chart-settings change, the host's header over the top, and a settings button on the main pane
// and on every shown sub-pane, placed from the viewport snapshot the chart reports.
#include "base/refresh_hub.h"
#include "charts/chart_viewport_snapshot.h"
#include "charts/trade_marker.h"
#include "charts/ui/chart_menu_rows.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace tavo {

class KlineChartInnerView;

// A small square chip with a tuning icon; a press opens a menu built at that moment.
class PaneSettingsButton : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<void(ChartSettingsMenu*)>;
    PaneSettingsButton(Builder builder, std::optional<std::pair<int, int>> widthRange, QWidget* parent = nullptr);
    // Opens the menu 26 px below the button's top (what a click does).
    ChartSettingsMenu* openMenu();
    ChartSettingsMenu* menu() const { return m_menu; }
    QSize sizeHint() const override { return QSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    Builder m_builder;
    std::optional<std::pair<int, int>> m_widthRange;
    QPointer<ChartSettingsMenu> m_menu;
    bool m_hover = false;
};

class KlineChartPanel : public QWidget, public Refreshable {
    Q_OBJECT
public:
    struct Inputs {
        bool focusRequested = false;
        CandleList candles;
        int klineCount = 140;
        QStringList highlightDates; // yyyy-MM-dd
        TradeMarkerList markers;
        std::function<void(CandlePtr, int)> onCrosshair;
        std::optional<int> reselectCount;
        std::function<void()> onLoadOlder;
        QString chartKey;
        CandlePtr focusCandle;
    };

    explicit KlineChartPanel(Inputs inputs, QWidget* header = nullptr, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_in; }
    // The host's header, laid at left 20, top 0, right 0; the panel takes it over.
    void setHeader(QWidget* header);

    KlineChartInnerView* chartView() const { return m_view; }
    const std::optional<ChartViewportSnapshot>& viewport() const { return m_viewport; }
    int snapshotPublications() const { return m_publications; }
    PaneSettingsButton* mainButton() const { return m_mainButton; }
    PaneSettingsButton* volumeButton() const { return m_volumeButton; }
    PaneSettingsButton* oscillatorButton() const { return m_oscillatorButton; }
    PaneSettingsButton* macdButton() const { return m_macdButton; }
    PaneSettingsButton* brickButton() const { return m_brickButton; }

    void refresh() override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void onChartLayout(const ChartLayout& layout);
    void placeOverlay();

    Inputs m_in;
    KlineChartInnerView* m_view = nullptr;
    QPointer<QWidget> m_header;
    std::optional<ChartViewportSnapshot> m_viewport;
    int m_publications = 0;
    PaneSettingsButton* m_mainButton = nullptr;
    PaneSettingsButton* m_volumeButton = nullptr;
    PaneSettingsButton* m_oscillatorButton = nullptr;
    PaneSettingsButton* m_macdButton = nullptr;
    PaneSettingsButton* m_brickButton = nullptr;
};

} // namespace tavo
