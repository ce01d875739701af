/*
 * Turns the chart's inputs, size and gestures into a ChartLayout and paints it. setInputs,
 * resizing, showing and zoomAndPan all lead to build(), which settles bar width, scroll, visible
 * slice and value ranges; applyLayout then shows the result at once or tweens the ranges.
 * makeComposite wraps the current layout in a painter, which paintEvent renders into a cached
 * pixmap before drawing the crosshair overlay on top. Gestures work from base values stored at
 * their start, so those must be set before zoomAndPan runs. A pulse animation drives extra
 * repaints and is stopped when idle, hidden or not needed.
 */
#include "charts/ui/kline_chart_inner_view.h"

#include "charts/chart_math.h"
#include "charts/crosshair_tooltip.h"
#include "charts/fvg_detector.h"
#include "charts/moving_average_line.h"
#include "charts/ui/crosshair_painter.h"
#include "charts/ui/marker_layer.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "text/formatters.h"

#include <QApplication>
#include <QDateTime>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>

namespace tavo {

namespace {

constexpr double kAxis = ChartLayout::kPriceAxisWidth;
constexpr double kBand = ChartLayout::kTimeAxisHeight;

// Missing candles give an empty list rather than a null pointer.
FvgZoneList zonesFor(const KlineChartInnerView::Inputs& in)
{
    if (!in.candles)
        return std::make_shared<const FvgZoneVector>();
    return std::make_shared<const FvgZoneVector>(
        FvgDetector::selectFvgZones(*in.candles, priceDecimals(in.chartKey) == 3));
}

int countOf(const CandleList& l) { return l ? int(l->size()) : 0; }

// Compares the value ranges only, since those are what a tween changes; bar width and scroll take
// effect at once. The comparison is exact, and a NaN on either side counts as a difference.
bool sameRanges(const ChartLayout& a, const ChartLayout& b)
{
    return a.maxPrice == b.maxPrice && a.minPrice == b.minPrice && a.maxVolume == b.maxVolume
        && a.minVolume == b.minVolume && a.maxJ == b.maxJ && a.minJ == b.minJ && a.maxMacd == b.maxMacd
        && a.minMacd == b.minMacd && a.maxBrick == b.maxBrick && a.minBrick == b.minBrick;
}

// Starts fast and slows down towards the end value.
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

KlineChartInnerView::KlineChartInnerView(Inputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    // The rest of the class dereferences candles and style without checking, so both are replaced
    // by empty defaults here and again in setInputs.
    if (!m_in.candles)
        m_in.candles = std::make_shared<const CandleVector>();
    if (!m_in.style)
        m_in.style = std::make_shared<const ChartStyle>();
    // The crosshair follows the pointer with no button pressed, and Qt delivers such moves only
    // with tracking on.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    m_lastActivityMs = m_pulseStartMs = now();

    m_pulse = new QVariantAnimation(this);
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(kPulsePeriodMs);
    // The loop has no end of its own: it runs until the ticker refuses a tick or stopPulse is
    // called.
    m_pulse->setLoopCount(-1);
    m_ticker = std::make_unique<ChartRedrawTicker>([this] { return shouldTick(); });
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (!m_ticker->tick(v.toDouble(), now()))
            m_pulse->stop();
    });
    connect(m_ticker.get(), &ChangeNotifier::changed, this, [this] {
        // Marking the pixmap dirty makes paintEvent redraw it in full, although the composite
        // object is still the same.
        m_compositeDirty = true;
        update();
    });

    m_rangeAnimation = new QVariantAnimation(this);
    m_rangeAnimation->setStartValue(0.0);
    m_rangeAnimation->setEndValue(1.0);
    m_rangeAnimation->setEasingCurve(easeOut());
    connect(m_rangeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // build() clears m_target when the widget has no room for a plot, and applyLayout clears
        // m_tweenBegin when it skips the tween. A step arriving then has nothing to blend.
        if (!m_target || !m_tweenBegin)
            return;
        m_current = ChartLayout::lerp(*m_tweenBegin, *m_target, v.toDouble());
        makeComposite();
        update();
    });

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState s) { onAppLifecycleChanged(s == Qt::ApplicationActive); });

    // The painter gets two callbacks, one for the tooltip entries and one that reports the candle.
    // The report reads m_in when it runs, not when it is queued, so inputs replaced in between are
    // respected. An empty candle is passed on even with the crosshair off.
    m_crosshair = std::make_shared<const CrosshairPainter>(
        [this](const CandleData& c) { return crosshairTooltipEntries(c, m_in.chartKey); },
        [this](CandlePtr c, int index) {
            // Reported after the frame: listeners may change widgets, which paint must not do.
            QPointer<KlineChartInnerView> self(this);
            QMetaObject::invokeMethod(
                this,
                [self, c = std::move(c), index] {
                    // A frame painted just before the crosshair was switched off must not report
                    // its candle after the switch-off did: the host would keep showing that bar.
                    if (self && self->m_in.onCrosshair && (!c || self->m_crosshairActive))
                        self->m_in.onCrosshair(c, index);
                },
                Qt::QueuedConnection);
        });
    m_fvgZones = zonesFor(m_in);
}

KlineChartInnerView::~KlineChartInnerView()
{
    // The animations are child objects and outlive the members, m_ticker among them. They are
    // stopped here so that no step reaches a ticker already destroyed.
    m_pulse->stop();
    m_rangeAnimation->stop();
    disconnect(m_pulse, nullptr, this, nullptr);
}

qint64 KlineChartInnerView::now() const { return Clock::instance().nowMs(); }

bool KlineChartInnerView::isPulseRunning() const { return m_pulse->state() == QAbstractAnimation::Running; }

bool KlineChartInnerView::isRangeAnimating() const
{
    return m_rangeAnimation->state() == QAbstractAnimation::Running;
}

bool KlineChartInnerView::pulseOn() const { return m_in.style->pulseAnimationOn(); }

bool KlineChartInnerView::tickersEnabled() const { return isVisible(); }

// Two time limits apply. The idle limit counts from m_lastActivityMs, which gatePulse and the
// composite's callback renew. The lifetime limit counts from m_pulseStartMs, which moves only on a
// restart or a gesture, so repainting alone cannot keep the pulse alive for ever.
bool KlineChartInnerView::shouldTick() const
{
    if (m_gestureActive || !m_appResumed || !m_hasAdjacentTagRun || !pulseOn())
        return false;
    const qint64 t = now();
    return t - m_lastActivityMs <= kPulseIdleMs && t - m_pulseStartMs <= kPulseLifetimeMs;
}

// Decides whether a new composite gets the ticker at all. Time limits and gestures are left out,
// because shouldTick checks them on each tick.
bool KlineChartInnerView::wantsRepaintTrigger() const
{
    return pulseOn() && m_hasAdjacentTagRun && tickersEnabled();
}

void KlineChartInnerView::stopPulse()
{
    if (isPulseRunning())
        m_pulse->stop();
}

void KlineChartInnerView::restartPulseAnimation()
{
    // Both clocks restart even during a gesture, when the pulse itself stays off; gestureEnd calls
    // this again to start it.
    m_pulseStartMs = m_lastActivityMs = now();
    if (m_gestureActive) {
        stopPulse();
        return;
    }
    if (!isPulseRunning() && m_appResumed && pulseOn() && m_hasAdjacentTagRun)
        m_pulse->start();
}

// Called on each build, once the tag runs are known. It renews the idle clock but not the start
// time, so frequent builds do not extend the lifetime.
void KlineChartInnerView::gatePulse()
{
    if (m_gestureActive || !m_appResumed || !tickersEnabled() || !pulseOn() || !m_hasAdjacentTagRun
        || now() - m_pulseStartMs > kPulseLifetimeMs) {
        stopPulse();
        return;
    }
    m_lastActivityMs = now();
    if (!isPulseRunning())
        m_pulse->start();
}

void KlineChartInnerView::onAppLifecycleChanged(bool resumed)
{
    if (resumed == m_appResumed)
        return;
    m_appResumed = resumed;
    // Going through a restart resets the clocks; otherwise the time spent in the background would
    // count against the limits.
    if (resumed)
        restartPulseAnimation();
    else
        stopPulse();
}

QString KlineChartInnerView::dateLabel(const CandleData& c)
{
    auto it = m_dateLabels.constFind(c.time);
    if (it != m_dateLabels.constEnd())
        return *it;
    // The whole cache is dropped at 512 entries, which bounds its size without tracking age. The
    // labels still in view are formatted again on the next paint.
    if (m_dateLabels.size() >= 512)
        m_dateLabels.clear();
    const QString text = QDateTime::fromMSecsSinceEpoch(c.time).toString(QStringLiteral("yyMMdd"));
    m_dateLabels.insert(c.time, text);
    return text;
}

void KlineChartInnerView::dropCaches()
{
    m_ranges.reset();
    m_visibleCache = {};
    m_previousCache = {};
    m_dateLabels.clear();
}

void KlineChartInnerView::switchCrosshairOff(bool report)
{
    const bool wasOn = m_crosshairActive;
    m_crosshairActive = false;
    m_crosshairPosition.reset();
    m_crosshairIndex = -1;
    m_crosshairOnLeftHalf.reset();
    m_lastHapticIndex.reset();
    // The state is already cleared here, so a listener that calls back into the view finds the
    // crosshair off. Nothing is reported if it was off before.
    if (report && wasOn && m_in.onCrosshair)
        m_in.onCrosshair(nullptr, -1);
}

// Only marks the viewport for a reset; the next build() computes the default bar width and scrolls
// to the newest bars. Clearing m_olderRequested lets the new series ask for older bars again.
void KlineChartInnerView::resetViewport()
{
    m_scrollOffset = -1;
    m_viewportResetPending = true;
    m_olderRequested = false;
    m_firstLayoutOfNewData = true;
    dropCaches();
}

// Replaces the inputs and decides what survives from the old ones. Older bars added in front keep
// the view where it is, while any other new list, chart key or reselect count resets the viewport.
// The final build() runs in each case, so a change of style alone shows up too.
void KlineChartInnerView::setInputs(Inputs in)
{
    if (!in.candles)
        in.candles = std::make_shared<const CandleVector>();
    if (!in.style)
        in.style = std::make_shared<const ChartStyle>();
    Inputs old = std::move(m_in);
    m_in = std::move(in);
    // This local name hides the member function now() for the rest of the method.
    const CandleVector& now = *m_in.candles;
    const CandleVector& before = *old.candles;
    const int n = int(now.size());

    // Lists are compared by pointer, so a new list object counts as changed even with equal
    // contents.
    const bool listChanged = m_in.candles != old.candles;
    const bool keyChanged = m_in.chartKey != old.chartKey;
    const bool lastDiffers = !now.empty() && !before.empty() && now.back() != before.back();
    if (listChanged || keyChanged || (m_ranges && m_ranges->count != n) || lastDiffers) {
        restartPulseAnimation();
        m_fvgZones = zonesFor(m_in);
    }

    if (m_in.focusRequested && m_in.focusCandle && m_in.focusCandle != old.focusCandle && m_lastPlotWidth
        && *m_lastPlotWidth > 0 && m_barWidth > 0) {
        const auto it = std::find(now.begin(), now.end(), m_in.focusCandle);
        if (it != now.end()) {
            const int k = int(it - now.begin());
            const double maxScroll = std::max(0.0, m_barWidth * (n - *m_lastPlotWidth / m_barWidth));
            // Puts the focused candle in the middle of the plot. For bar 150 of 300 with 10 px
            // bars on an 800 px plot, 80 bars fit, so the offset is (150 - 40) * 10 = 1100, within
            // the maximum of 2200. A viewport reset further down overrides it.
            m_scrollOffset = safeClamp((k - *m_lastPlotWidth / m_barWidth / 2) * m_barWidth, 0, maxScroll);
            m_ranges.reset();
        }
    }

    if (before.empty() && !now.empty()) {
        // Data arriving in an empty chart starts at the newest bars, like any new series.
        resetViewport();
    } else if (!now.empty() && !before.empty()) {
        const bool sameHost = !keyChanged && m_in.reselectCount == old.reselectCount;
        bool prepended = false;
        // The same newest bar in a longer list suggests that older bars were put in front. The old
        // first bar is then looked up; if it is missing or still at index 0, p stays 0 and the
        // change counts as a new list.
        if (sameHost && now.back()->time == before.back()->time && before.size() < now.size()) {
            int p = 0;
            for (int i = 0; i < n; ++i)
                if (now[size_t(i)]->time == before.front()->time) {
                    p = i;
                    break;
                }
            if (p > 0) {
                // With 100 older bars of 8 px, both offsets grow by 800, so the same candles stay
                // under the pointer. The base offset moves as well, or a drag in progress would
                // jump back on its next move.
                m_scrollOffset += p * m_barWidth;
                m_baseScrollOffset += p * m_barWidth;
                m_skipNextRangeAnimation = true;
                m_olderRequested = false;
                prepended = true;
            }
        }
        if (!prepended && (!sameHost || listChanged)) {
            resetViewport();
            const bool wasOn = m_crosshairActive;
            switchCrosshairOff(false);
            if (wasOn && m_in.onCrosshair)
                m_in.onCrosshair(nullptr, -1);
        }
    }
    build();
}

// Finds the extremes that scale the panes, starting from the first visible candle. The slice
// bounds, count and line settings are stored with the result, because build() compares them to
// decide whether it still holds. An empty slice leaves the defaults.
void KlineChartInnerView::computeValueRanges(const CandleVector& visible, int first, int end, int n)
{
    const ChartStyle& s = *m_in.style;
    ValueRanges r;
    r.first = first;
    r.end = end;
    r.count = n;
    r.zxShort = s.showZxShort;
    r.zxLong = s.showZxLong;
    r.maMask = s.maMask;
    if (!visible.empty()) {
        const CandleData& f = *visible.front();
        r.minPrice = f.low;
        r.maxPrice = f.high;
        r.minJ = r.maxJ = f.j;
        r.minMacd = nanMin(nanMin(f.dif, f.dea), f.mcd);
        r.maxMacd = nanMax(nanMax(f.dif, f.dea), f.mcd);
        r.minBrick = r.maxBrick = f.zxt;
        r.minVolume = r.maxVolume = f.volume;
        // Lines shown over the candles widen the price range so that they stay inside the pane.
        // Values of 0 or less are skipped: a moving average without a value arrives as 0 and would
        // pull the minimum down to it.
        auto widen = [&r](double v) {
            if (v > 0) {
                r.minPrice = nanMin(r.minPrice, v);
                r.maxPrice = nanMax(r.maxPrice, v);
            }
        };
        for (const CandlePtr& cp : visible) {
            const CandleData& c = *cp;
            r.minPrice = nanMin(r.minPrice, c.low);
            r.maxPrice = nanMax(r.maxPrice, c.high);
            if (s.showZxShort)
                widen(c.zxs);
            if (s.showZxLong)
                widen(c.zxl);
            if (s.maMask != 0)
                for (const MovingAverageLine& line : movingAverageLines())
                    if (s.maMask & line.maskBit)
                        widen(c.movingAverage(line.period).value_or(0));
            r.minJ = nanMin(r.minJ, c.j);
            r.maxJ = nanMax(r.maxJ, c.j);
            r.minMacd = nanMin(r.minMacd, nanMin(nanMin(c.dif, c.dea), c.mcd));
            r.maxMacd = nanMax(r.maxMacd, nanMax(nanMax(c.dif, c.dea), c.mcd));
            r.minBrick = nanMin(r.minBrick, c.zxt);
            r.maxBrick = nanMax(r.maxBrick, c.zxt);
            r.minVolume = nanMin(r.minVolume, c.volume);
            r.maxVolume = nanMax(r.maxVolume, c.volume);
        }
    }
    m_ranges = r;
}

void KlineChartInnerView::build()
{
    // Widgets are resized several times before they are first shown; the viewport starts at the
    // size the chart is really shown at.
    if (!isVisible())
        return;
    const double W = width();
    const double H = height();
    const double plotWidth = W - kAxis;
    if (plotWidth <= 0 || H - kBand <= 0) {
        // Without room for a plot everything drawable is dropped, and paintEvent then returns at
        // once.
        m_target.reset();
        m_current.reset();
        m_composite.reset();
        update();
        return;
    }
    const CandleList& list = m_in.candles;
    const CandleVector& candles = *list;
    const int n = int(candles.size());
    const int klineCount = std::max(1, m_in.klineCount);

    // Viewport.
    if (m_lastPlotWidth && !m_viewportResetPending && m_scrollOffset != -1) {
        // With no candles the upper limit would divide by zero.
        if (n > 0)
            m_barWidth = safeClamp(m_barWidth, plotWidth / std::max(n, klineCount), plotWidth / std::min(n, 14));
        const double maxScroll = m_barWidth > 0 ? std::max(0.0, m_barWidth * (n - plotWidth / m_barWidth)) : 0;
        m_scrollOffset = safeClamp(m_scrollOffset, 0, maxScroll);
    } else {
        m_barWidth = plotWidth / klineCount;
        m_scrollOffset = m_barWidth * (n - std::min(klineCount, n));
        m_viewportResetPending = false;
    }
    m_lastPlotWidth = plotWidth;

    // Visible range.
    int first = 0, slotCount = 0;
    if (m_barWidth > 0) {
        // An offset of 105 with 10 px bars on a 200 px plot gives first 10, 20 slots and end 30.
        first = int(std::floor(m_scrollOffset / m_barWidth));
        slotCount = int(std::ceil(plotWidth / m_barWidth));
    }
    first = std::clamp(first, 0, std::max(0, n));
    const int end = std::clamp(first + slotCount, first, std::max(first, n));
    const CandlePtr last = n > 0 ? candles.back() : nullptr;
    bool rebuilt = false;
    if (!(m_visibleCache.visible && m_visibleCache.list == list && m_visibleCache.first == first
            && m_visibleCache.end == end && m_visibleCache.count == n && m_visibleCache.last == last)) {
        // One candle past end is kept, since a partly scrolled view reaches into it: at offset 105
        // the plot shows up to 305, half of bar 30.
        const int stop = end < n ? end + 1 : end;
        m_visibleCache.visible
            = std::make_shared<const CandleVector>(candles.begin() + first, candles.begin() + std::max(first, stop));
        m_visibleCache.list = list;
        m_visibleCache.first = first;
        m_visibleCache.end = end;
        m_visibleCache.count = n;
        m_visibleCache.last = last;
        rebuilt = true;
    }
    const CandleVector& visible = *m_visibleCache.visible;

    // Adjacent tag runs (the pulse has something to move along).
    const int mask = m_in.style->hiddenTagMask();
    if (rebuilt || mask != m_hiddenTagMask) {
        m_hiddenTagMask = mask;
        m_hasAdjacentTagRun = false;
        for (size_t i = 1; i < visible.size(); ++i) {
            const int a = visible[i]->tag, b = visible[i - 1]->tag;
            // Neighbours count as a run when they share at least one tag bit that is not hidden.
            // Tags 6 and 3 share bit 2, so they count unless the mask contains it.
            if (a != 0 && b != 0 && (a & b & ~mask) != 0) {
                m_hasAdjacentTagRun = true;
                break;
            }
        }
    }
    gatePulse();

    // Neighbours.
    const CandlePtr before = first - 1 >= 0 && first - 1 < n ? candles[size_t(first - 1)] : nullptr;
    // The candle at end is already the extra one in the slice, so the neighbour outside it is end
    // + 1.
    const CandlePtr after = end + 1 < n ? candles[size_t(end + 1)] : nullptr;
    CandlePtr previous;
    // Finds the candle before the one the legend shows when the crosshair is off. The search for
    // the focused candle is linear, so its result is kept while list and focus stay the same,
    // including a result of null.
    if (m_in.focusCandle) {
        if (!(m_previousCache.valid && m_previousCache.list == list && m_previousCache.focus == m_in.focusCandle)) {
            const auto it = std::find(candles.begin(), candles.end(), m_in.focusCandle);
            m_previousCache.result = (it != candles.end() && it != candles.begin()) ? *(it - 1) : nullptr;
            m_previousCache.list = list;
            m_previousCache.focus = m_in.focusCandle;
            m_previousCache.valid = true;
        }
        previous = m_previousCache.result;
    } else if (n >= 2) {
        previous = candles[size_t(n - 2)];
    }

    // Value ranges.
    const ChartStyle& s = *m_in.style;
    // Moving within the same slice keeps the ranges, so the price scale does not change until a
    // bar enters or leaves.
    if (!m_ranges || m_ranges->first != first || m_ranges->end != end || m_ranges->count != n
        || m_ranges->zxShort != s.showZxShort || m_ranges->zxLong != s.showZxLong || m_ranges->maMask != s.maMask)
        computeValueRanges(visible, first, end, n);
    const ValueRanges& r = *m_ranges;

    ChartLayout l;
    l.visibleCandles = m_visibleCache.visible;
    l.style = m_in.style;
    l.size = QSizeF(W, H);
    l.barWidth = m_barWidth;
    l.scrollOffset = m_scrollOffset;
    l.fvgZones = m_fvgZones;
    l.firstIndex = first;
    l.maxPrice = r.maxPrice;
    l.minPrice = r.minPrice;
    l.maxVolume = r.maxVolume;
    l.minVolume = r.minVolume;
    l.maxJ = r.maxJ;
    l.minJ = r.minJ;
    l.maxMacd = r.maxMacd;
    l.minMacd = r.minMacd;
    l.maxBrick = r.maxBrick;
    l.minBrick = r.minBrick;
    l.focusCandle = m_in.focusCandle;
    l.lastCandle = last;
    l.previousCandle = previous;
    // The centre of the first bar, shifted left by the part already scrolled out: 10 px bars at
    // offset 105 with first 10 give 5 - 5 = 0.
    l.firstBarCenterX = m_barWidth / 2 - (m_scrollOffset - first * m_barWidth);
    l.candleBeforeFirst = before;
    l.candleAfterEnd = after;
    l.decimals = priceDecimals(m_in.chartKey);
    l.finish();
    // Listeners get the target layout, not the intermediate ranges of a tween.
    if (m_in.onChartLayout)
        m_in.onChartLayout(l);

    // While the user drags or reads the crosshair, the ranges follow at once. The two flags below
    // apply to a single layout and are cleared after use.
    const bool animate = !m_gestureActive && !m_crosshairActive && !m_skipNextRangeAnimation
        && (!m_firstLayoutOfNewData || m_in.animateToNewStock);
    m_skipNextRangeAnimation = false;
    m_firstLayoutOfNewData = false;
    applyLayout(std::move(l), animate ? kRangeAnimationMs : 0);
}

void KlineChartInnerView::applyLayout(ChartLayout layout, int durationMs)
{
    m_target = std::move(layout);
    // A tween between equal ranges would show the same frame for 300 ms, repainting all along.
    if (durationMs > 0 && m_current && sameRanges(*m_current, *m_target))
        durationMs = 0;
    if (durationMs > 0 && m_current) {
        // Starting from what is on screen lets a new change interrupt a running tween without a
        // jump.
        m_tweenBegin = m_current;
        m_rangeAnimation->stop();
        m_rangeAnimation->setDuration(durationMs);
        // The first frame shows the new candles and geometry with the old ranges.
        m_current = ChartLayout::lerp(*m_tweenBegin, *m_target, 0.0 + 1e-9);
        m_rangeAnimation->start();
    } else {
        m_rangeAnimation->stop();
        m_tweenBegin.reset();
        m_current = m_target;
    }
    makeComposite();
    update();
}

void KlineChartInnerView::makeComposite()
{
    if (!m_current) {
        m_composite.reset();
        return;
    }
    // The code's decimals once per composite, not once per label.
    const int decimals = m_current->decimals;
    // Each call creates a new painter, and paintEvent asks it whether it differs from the last one
    // painted. Without the ticker the composite has no pulse to follow.
    m_composite = std::make_shared<KlineCompositePainter>(wantsRepaintTrigger() ? m_ticker.get() : nullptr,
        *m_current, [this](const CandleData& c) { return dateLabel(c); },
        [decimals](double v) { return formatPrice(v, decimals); }, m_in.highlightDates, m_in.markers,
        [this] { m_lastActivityMs = now(); }, MarkerLayer::factory());
}

void KlineChartInnerView::paintEvent(QPaintEvent*)
{
    if (!m_composite || !m_current)
        return;
    QPainter p(this);
    // The device's ratio, not the widget's: a grab at ratio 2 gets a sharp composite too.
    const qreal dpr = p.device()->devicePixelRatioF();
    // Rounded up so that the pixmap covers the last partial pixel: 333 units at ratio 1.5 need 500
    // pixels.
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    const bool sizeChanged = m_compositeCache.size() != pixels || m_compositeCache.devicePixelRatio() != dpr;
    if (sizeChanged || m_compositeDirty || !m_lastPaintedComposite
        || m_composite->shouldRepaint(*m_lastPaintedComposite)) {
        if (sizeChanged) {
            m_compositeCache = QPixmap(pixels);
            m_compositeCache.setDevicePixelRatio(dpr);
        }
        // A drag moves the picture sideways: what is still right stays, the rest is painted.
        const bool keep = !sizeChanged && !m_compositeDirty && m_lastPaintedComposite && !isRangeAnimating();
        if (m_composite->paintInto(m_compositeCache, keep ? m_lastPaintedComposite.get() : nullptr))
            ++m_compositeReuses;
        m_lastPaintedComposite = m_composite;
        m_compositeDirty = false;
        ++m_compositePaints;
    }
    p.drawPixmap(0, 0, m_compositeCache);
    // The overlay goes straight to the widget, not into the pixmap, so moving the crosshair costs
    // one pixmap copy and no repaint of the candles.
    KlineOverlayPainter overlay(*m_current, m_crosshairActive, m_crosshairPosition, m_crosshair);
    overlay.paint(p);
    ++m_overlayPaints;
}

void KlineChartInnerView::resizeEvent(QResizeEvent*) { build(); }

// build() does nothing while the widget is hidden, so inputs set before then take effect here.
void KlineChartInnerView::showEvent(QShowEvent*) { build(); }

void KlineChartInnerView::hideEvent(QHideEvent*) { stopPulse(); }

void KlineChartInnerView::gestureStart(QPointF focal)
{
    // With the crosshair on, a drag moves it instead of the chart; m_gestureActive stays false and
    // the base values stay untouched.
    if (m_crosshairActive) {
        restartPulseAnimation();
        return;
    }
    m_gestureActive = true;
    stopPulse();
    m_baseBarWidth = m_barWidth;
    m_baseScrollOffset = m_scrollOffset;
    m_baseFocalPoint = focal;
}

void KlineChartInnerView::gestureUpdate(QPointF focal, double scale)
{
    if (m_crosshairActive) {
        moveCrosshair(focal);
        return;
    }
    m_pulseStartMs = m_lastActivityMs = now();
    zoomAndPan(focal, scale);
}

void KlineChartInnerView::gestureEnd()
{
    // False after a drag that only moved the crosshair, so there is nothing to end.
    if (m_gestureActive) {
        m_gestureActive = false;
        restartPulseAnimation();
    }
}

// Computes bar width and scroll from the base values, so s and f are totals since the gesture
// began, not steps. Both results are clamped before build() uses them.
void KlineChartInnerView::zoomAndPan(QPointF f, double s)
{
    const int n = countOf(m_in.candles);
    const double P = m_lastPlotWidth.value_or(width() - kAxis);
    if (n == 0 || !(P > 0) || !(m_baseBarWidth > 0))
        return;
    const int klineCount = std::max(1, m_in.klineCount);
    const double minBarWidth = P / std::max(n, klineCount);
    const double maxBarWidth = P / std::min(n, 14);
    const double newBarWidth = safeClamp(m_baseBarWidth * s, minBarWidth, maxBarWidth);
    // Taken from the clamped width, so zooming on at the limit does not shift the chart.
    const double ratio = newBarWidth / m_baseBarWidth;
    // Keeps the candle under the focal point in place. With base offset 1000, focal x 200 and 10
    // px bars, a scale of 1.1 gives 1100 + 20 = 1120, and (1120 + 200) / 11 is bar 120, as before.
    // With scale 1, dragging 30 px to the right lowers the offset by 30.
    double newScroll = m_baseScrollOffset * ratio - (f.x() - m_baseFocalPoint.x()) - f.x() * (1 - ratio);
    newScroll = safeClamp(newScroll, 0, std::max(0.0, newBarWidth * (n - P / newBarWidth)));
    // Older bars are requested once when fewer than 10 bars remain on the left. The request is
    // armed again at 15 bars, or when setInputs receives the older bars; the gap between 10 and 15
    // prevents repeated requests from small movements.
    if (newScroll < 10 * newBarWidth && !m_olderRequested && !m_crosshairActive) {
        m_olderRequested = true;
        hapticLightImpact();
        if (m_in.onLoadOlder)
            m_in.onLoadOlder();
    } else if (newScroll >= 15 * newBarWidth && m_olderRequested) {
        m_olderRequested = false;
    }
    // gestureUpdate does not get here with the crosshair on, but the wheel does; it then changes
    // the bar width and keeps the offset.
    if (m_crosshairActive)
        newScroll = m_scrollOffset;
    // Dragging against either end changes nothing after clamping, so the rebuild is skipped.
    if (std::abs(newBarWidth - m_barWidth) < 0.000001 && std::abs(newScroll - m_scrollOffset) < 0.0001)
        return;
    m_barWidth = newBarWidth;
    m_scrollOffset = newScroll;
    build();
}

void KlineChartInnerView::toggleCrosshair(QPointF at)
{
    restartPulseAnimation();
    if (!m_crosshairActive) {
        m_crosshairActive = true;
        m_crosshairPosition = at;
        // With no index and no half stored, the next move cannot take the early return in
        // moveCrosshair and is sure to repaint.
        m_crosshairIndex = -1;
        m_crosshairOnLeftHalf.reset();
    } else {
        switchCrosshairOff(true);
    }
    update();
}

void KlineChartInnerView::moveCrosshair(QPointF p)
{
    const int i = m_current ? m_current->indexAtX(p.x()) : -1;
    // One click per bar change. An index of -1 is remembered like any other, so staying outside
    // does not click again and again.
    if (!m_lastHapticIndex || i != *m_lastHapticIndex) {
        m_lastHapticIndex = i;
        hapticSelectionClick();
    }
    const int visible = m_current ? m_current->visibleCount() : 0;
    if (i < 0 || i >= visible) {
        m_crosshairIndex = -1;
        m_crosshairOnLeftHalf.reset();
    } else {
        const bool left = p.x() < m_current->plotWidth / 2;
        if (m_crosshairActive && m_crosshairPosition && i == m_crosshairIndex && m_crosshairOnLeftHalf
            && *m_crosshairOnLeftHalf == left) {
            // Same bar, same half: only the stored position moves.
            m_crosshairPosition = p;
            return;
        }
        m_crosshairIndex = i;
        m_crosshairOnLeftHalf = left;
    }
    m_crosshairPosition = p;
    update();
}

void KlineChartInnerView::wheelEvent(QWheelEvent* e)
{
    const int dy = e->angleDelta().y();
    // A purely horizontal scroll is left to the parent widget.
    if (dy == 0) {
        e->ignore();
        return;
    }
    restartPulseAnimation();
    const QPointF at = e->position();
    // Each wheel step is a complete gesture with its own base, so steps multiply: 10 px bars
    // become 11, then 12.1.
    m_baseBarWidth = m_barWidth;
    m_baseScrollOffset = m_scrollOffset;
    m_baseFocalPoint = at;
    // Wheel towards the user (down) narrows the bars, away widens them; the wheel never pans.
    zoomAndPan(at, dy < 0 ? 0.9 : 1.1);
    e->accept();
}

void KlineChartInnerView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    // A press only records the point; the move and release handlers decide whether it becomes a
    // drag or a click.
    m_pressPoint = e->position();
    m_dragging = false;
    e->accept();
}

void KlineChartInnerView::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF at = e->position();
    if (m_pressPoint && (e->buttons() & Qt::LeftButton)) {
        if (!m_dragging && (at - *m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            // Starting from the press point includes the distance covered before the drag was
            // recognised, so the chart does not lag behind the pointer.
            gestureStart(*m_pressPoint);
        }
        if (m_dragging)
            gestureUpdate(at, 1.0);
        return;
    }
    if (m_crosshairActive)
        moveCrosshair(at);
}

void KlineChartInnerView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_pressPoint) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    const bool wasDrag = m_dragging;
    // The press state is cleared before acting on it. A release without a drag is a click and
    // toggles the crosshair.
    m_pressPoint.reset();
    m_dragging = false;
    if (wasDrag)
        gestureEnd();
    else
        toggleCrosshair(e->position());
}

bool KlineChartInnerView::event(QEvent* e)
{
    if (e->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        const QPointF at = g->position();
        switch (g->gestureType()) {
        case Qt::BeginNativeGesture:
            m_pinchScale = 1;
            gestureStart(at);
            return true;
        case Qt::ZoomNativeGesture:
            // A zoom event may come without a begin event; the base values must be set first, so
            // the gesture is started here.
            if (!m_gestureActive && !m_crosshairActive) {
                m_pinchScale = 1;
                gestureStart(at);
            }
            // Event values are increments, while zoomAndPan expects the total since the start: two
            // steps of 0.1 give 1.21.
            m_pinchScale *= 1 + g->value();
            gestureUpdate(at, m_pinchScale);
            return true;
        case Qt::EndNativeGesture:
            gestureEnd();
            return true;
        default:
            break;
        }
    }
    return QWidget::event(e);
}

} // namespace tavo
