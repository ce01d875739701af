#pragma once
// The interactive K-line chart: keeps the viewport (bar width and scroll offset), turns wheel,
// drag, click, hover and pinch into zoom, pan, crosshair and load-older requests, computes one
// ChartLayout per build, animates range changes, runs the signal-tag pulse, and paints through a
// cached composite layer and an overlay that follows the crosshair.
#include "charts/chart_layout.h"
#include "charts/chart_redraw_ticker.h"
#include "charts/trade_marker.h"
#include "charts/ui/kline_composite_painter.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace tavo {

class CrosshairPainter;

class KlineChartInnerView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        CandleList candles;
        int klineCount = 140;
        std::shared_ptr<const ChartStyle> style;
        std::function<void()> onLoadOlder;
        HighlightDates highlightDates;
        TradeMarkerList markers;
        // Candle under the crosshair and its index in the whole series; (none, -1) when off.
        std::function<void(CandlePtr, int)> onCrosshair;
        QString chartKey;
        CandlePtr focusCandle;
        bool animateToNewStock = false;
        std::function<void(const ChartLayout&)> onChartLayout;
        std::optional<int> reselectCount;
        bool focusRequested = false;
    };

    static constexpr int kRangeAnimationMs = 300;
    static constexpr int kPulsePeriodMs = 2000;
    static constexpr qint64 kPulseLifetimeMs = 8000;
    static constexpr qint64 kPulseIdleMs = 1200;

    explicit KlineChartInnerView(Inputs inputs, QWidget* parent = nullptr);
    ~KlineChartInnerView() override;

    // The panel's rebuild with new inputs (data, style, markers, focus...).
    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return m_in; }

    double barWidth() const { return m_barWidth; }
    double scrollOffset() const { return m_scrollOffset; }
    bool crosshairActive() const { return m_crosshairActive; }
    int crosshairIndex() const { return m_crosshairIndex; }
    std::optional<QPointF> crosshairPosition() const { return m_crosshairPosition; }
    // The layout of the last build, and the (animated) one handed to the painters.
    const std::optional<ChartLayout>& targetLayout() const { return m_target; }
    const std::optional<ChartLayout>& currentLayout() const { return m_current; }
    const FvgZoneList& fvgZones() const { return m_fvgZones; }
    bool isPulseRunning() const;
    bool isRangeAnimating() const;
    bool hasAdjacentTagRun() const { return m_hasAdjacentTagRun; }
    int compositePaintCount() const { return m_compositePaints; }
    // Of those, the paints that kept part of the previous picture.
    int compositeReuseCount() const { return m_compositeReuses; }
    // The next paint draws the composite from scratch (benchmarks compare frames with that).
    void dropCompositeCache() { m_compositeDirty = true; }
    // What the composite layer holds now (tests compare it with a picture painted from scratch).
    QImage compositeImage() const { return m_compositeCache.toImage(); }
    int overlayPaintCount() const { return m_overlayPaints; }
    const ChartRedrawTicker& redrawTicker() const { return *m_ticker; }

    // The application came to the foreground (true) or left it.
    void onAppLifecycleChanged(bool resumed);
    void restartPulseAnimation();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct ValueRanges {
        int first = -1, end = -1, count = -1;
        bool zxShort = false, zxLong = false;
        int maMask = 0;
        double maxPrice = 1, minPrice = 0, maxVolume = 1, minVolume = 0, maxJ = 100, minJ = 0, maxMacd = 1,
               minMacd = -1, maxBrick = 1, minBrick = -1;
    };

    void build();
    void applyLayout(ChartLayout layout, int durationMs);
    void makeComposite();
    void computeValueRanges(const CandleVector& visible, int first, int end, int n);
    void dropCaches();
    void resetViewport();
    void switchCrosshairOff(bool report);

    void gestureStart(QPointF focal);
    void gestureUpdate(QPointF focal, double scale);
    void gestureEnd();
    void zoomAndPan(QPointF focal, double scale);
    void toggleCrosshair(QPointF at);
    void moveCrosshair(QPointF p);

    bool tickersEnabled() const;
    bool pulseOn() const;
    bool shouldTick() const;
    void gatePulse();
    void stopPulse();
    bool wantsRepaintTrigger() const;
    QString dateLabel(const CandleData& c);
    qint64 now() const;

    Inputs m_in;

    // Viewport.
    double m_barWidth = 0;
    double m_scrollOffset = 0;
    std::optional<double> m_lastPlotWidth;
    bool m_viewportResetPending = false;
    bool m_olderRequested = false;
    double m_baseBarWidth = 0;
    double m_baseScrollOffset = 0;
    QPointF m_baseFocalPoint;

    // Interaction.
    bool m_crosshairActive = false;
    std::optional<QPointF> m_crosshairPosition;
    int m_crosshairIndex = -1;
    std::optional<bool> m_crosshairOnLeftHalf;
    std::optional<int> m_lastHapticIndex;
    bool m_gestureActive = false;
    std::optional<QPointF> m_pressPoint;
    bool m_dragging = false;
    double m_pinchScale = 1;

    // Animation.
    QVariantAnimation* m_pulse = nullptr;
    std::unique_ptr<ChartRedrawTicker> m_ticker;
    qint64 m_lastActivityMs = 0;
    qint64 m_pulseStartMs = 0;
    bool m_appResumed = true;
    bool m_skipNextRangeAnimation = false;
    bool m_firstLayoutOfNewData = true;
    bool m_hasAdjacentTagRun = false;
    int m_hiddenTagMask = 0;
    QVariantAnimation* m_rangeAnimation = nullptr;
    std::optional<ChartLayout> m_tweenBegin;

    FvgZoneList m_fvgZones;
    std::optional<ChartLayout> m_target;
    std::optional<ChartLayout> m_current;

    // Caches.
    struct {
        CandleList list;
        int first = -1, end = -1, count = -1;
        CandlePtr last;
        CandleList visible;
    } m_visibleCache;
    std::optional<ValueRanges> m_ranges;
    struct {
        CandleList list;
        CandlePtr focus;
        CandlePtr result;
        bool valid = false;
    } m_previousCache;
    QHash<qint64, QString> m_dateLabels;

    // Painting.
    std::shared_ptr<KlineCompositePainter> m_composite;
    std::shared_ptr<KlineCompositePainter> m_lastPaintedComposite;
    std::shared_ptr<const CrosshairPainter> m_crosshair;
    QPixmap m_compositeCache;
    bool m_compositeDirty = true;
    int m_compositePaints = 0;
    int m_compositeReuses = 0;
    int m_overlayPaints = 0;
};

} // namespace tavo
