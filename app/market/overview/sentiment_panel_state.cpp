/*
 * Holds the sentiment panel's series and the viewport through which the chart shows it. Choosing a
 * board shows its cached series at once, if there is one, and requests a new one; a generation
 * counter decides which answer may reach the screen. Zoom, pan and hover work in point indices,
 * with slotWidth() converting between those and pixels. The start index is fractional, so
 * visibleSlice() rounds outwards and hands the remainder to the drawing as a fraction. Changes of
 * data or mode emit changed(), gestures emit viewportChanged().
 */
#include "market/overview/sentiment_panel_state.h"

#include "base/json_reader.h"
#include "platform/clock.h"
#include "text/formatters.h"
#include "text/localization.h"

#include <algorithm>
#include <cmath>

namespace tavo {

SentimentPanelState::SentimentPanelState(ApiGet get, QObject* parent) : QObject(parent), m_get(std::move(get)) {}

const QList<SentimentMarket>& SentimentPanelState::markets()
{
    static const QList<SentimentMarket> table = {
        {QStringLiteral("sh"), QStringLiteral("上海主板"), QStringLiteral("上海主板 (上证指数)"), QStringLiteral("000001"),
         QStringLiteral("上证指数"), 0},
        {QStringLiteral("sz"), QStringLiteral("深圳主板"), QStringLiteral("深圳主板 (深证成指)"), QStringLiteral("399001"),
         QStringLiteral("深证成指"), 1},
        {QStringLiteral("cy"), QStringLiteral("创业板"), QStringLiteral("创业板 (创业板指)"), QStringLiteral("399006"),
         QStringLiteral("创业板指"), 2},
        {QStringLiteral("kc"), QStringLiteral("科创板"), QStringLiteral("科创板 (科创50)"), QStringLiteral("000688"),
         QStringLiteral("科创50"), 3},
    };
    return table;
}

SentimentMarket SentimentPanelState::marketFor(const QString& key)
{
    for (const SentimentMarket& m : markets())
        if (m.key == key)
            return m;
    // The empty long label is what makes compareLabel() fall back to its general text.
    return {key, QString(), QString(), QStringLiteral("000001"), QStringLiteral("上证指数"), 0};
}

QString SentimentPanelState::compareLabel(const QString& key)
{
    const QString label = marketFor(key).longLabel;
    if (label.isEmpty())
        return QStringLiteral("对比指数");
    return label.section(QLatin1Char(' '), 0, 0);
}

void SentimentPanelState::fetchSentiment(bool silent)
{
    const QString market = m_market;
    // Every request takes a new number, so the handlers of older ones can tell that they have been
    // superseded.
    const int generation = ++m_generation;
    if (!silent) {
        m_loading = true;
        Q_EMIT changed();
    }
    ApiGetRequest request;
    request.path = QStringLiteral("app/market/sentiment");
    request.query = {{QStringLiteral("market"), market}, {QStringLiteral("limit"), QString::number(m_limit)}};
    // A mistyped point throws inside the callback; the client reports the request as failed.
    m_get(request, this,
          [this, market, generation](const Json& data) {
              // The handler may run after another board was chosen or a newer request sent; such
              // an answer must not replace the series on screen.
              const bool latest = generation == m_generation && market == m_market;
              if (!data.is_array()) {
                  // Nothing to show, but the spinner of the newest request must not stay.
                  if (generation == m_generation && m_loading) {
                      m_loading = false;
                      Q_EMIT changed();
                  }
                  return;
              }
              // The list is completed before it is stored, so a point that throws leaves both the
              // cache and the shown series as they were. Afterwards cache and view share one
              // read-only list.
              auto series = std::make_shared<QList<SentimentPoint>>();
              series->reserve(qsizetype(data.size()));
              for (const Json& element : data)
                  series->append(SentimentPoint::fromJson(element));
              SentimentSeries shared = std::move(series);
              // Stored under the board the request was made for, not the current one, so a
              // superseded answer still serves a later selectMarket().
              m_cache.insert(market, shared);
              if (!latest)
                  return;
              showSeries(shared);
              m_loading = false;
              Q_EMIT changed();
              if (shared->size() <= kThinSeries && !m_retriedThinSeries) {
                  // Set before the timer starts: if the retry is thin too, it schedules no further
                  // one. Choosing another board clears the flag.
                  m_retriedThinSeries = true;
                  Clock::instance().singleShot(kThinRetryMs, this, [this, market] {
                      // Two seconds later another board may be chosen; its own fetch is then in
                      // charge and this retry lapses.
                      if (m_market == market)
                          fetchSentiment(true);
                  });
              }
          },
          [this, generation](const ApiError&) {
              // A superseded request must not end the loading state, which now belongs to the
              // newer one.
              if (generation == m_generation && m_loading) {
                  m_loading = false;
                  Q_EMIT changed();
              }
          });
}

void SentimentPanelState::showSeries(SentimentSeries series)
{
    m_points = std::move(series);
    // Aligns the view with the end of the series while keeping the zoom: 500 points with 80
    // visible start at 420. A series shorter than the view starts at 0.
    m_startIndex = std::max(0.0, pointCount() - m_visibleCount);
}

void SentimentPanelState::selectMarket(const QString& key)
{
    if (key == m_market)
        return;
    m_market = key;
    m_retriedThinSeries = false;
    const SentimentSeries cached = m_cache.value(key);
    m_hoverIndex.reset();
    m_hoverPosition.reset();
    // An empty cached series counts as none, so the board gets a visible loading state instead of
    // a blank chart.
    if (!cached || cached->isEmpty()) {
        // The previous board's series stays on screen, with the header's ring, until the answer.
        Q_EMIT changed();
        fetchSentiment(false);
        return;
    }
    showSeries(cached);
    m_loading = false;
    Q_EMIT changed();
    // Silent, because the cached series is already shown; the answer replaces it without a loading
    // state.
    fetchSentiment(true);
}

void SentimentPanelState::setSniMode(bool sniMode)
{
    if (sniMode == m_sniMode)
        return;
    m_sniMode = sniMode;
    Q_EMIT changed();
}

void SentimentPanelState::toggleGuide()
{
    setGuideVisible(!m_guideVisible);
}

void SentimentPanelState::setGuideVisible(bool visible)
{
    if (visible == m_guideVisible)
        return;
    m_guideVisible = visible;
    Q_EMIT changed();
}

void SentimentPanelState::resetViewport()
{
    m_visibleCount = kDefaultVisible;
    m_startIndex = std::max(0.0, pointCount() - kDefaultVisible);
    m_hoverIndex.reset();
    m_hoverPosition.reset();
    Q_EMIT viewportChanged();
}

namespace {
// Where a focal x lies within the plot, from 0 to 1: on a chart 900 wide the plot is 800, so x 250
// gives (250 - 50) / 800 = 0.25. A focus in the axis margins is held at the nearer end, and a
// chart with no room for a plot gives 0 instead of a division by zero.
double focalRatio(double focalX, double width)
{
    const double plot = width - 2 * SentimentPanelState::kPlotInset;
    if (plot <= 0)
        return 0;
    return std::clamp((focalX - SentimentPanelState::kPlotInset) / plot, 0.0, 1.0);
}
} // namespace

// Must run at the start of each zoom gesture: updateZoom() measures its scale from the count and
// the anchor index saved here, not from the previous update.
void SentimentPanelState::beginZoom(double focalX, double width)
{
    m_zoomBaseCount = m_visibleCount;
    m_zoomAnchorRatio = focalRatio(focalX, width);
    m_zoomAnchorIndex = m_startIndex + m_zoomAnchorRatio * m_visibleCount;
}

void SentimentPanelState::updateZoom(double scale, double focalX, double width)
{
    const int n = pointCount();
    // Below the smallest view there is no range to zoom within.
    if (n < kMinVisible || !(scale > 0) || !std::isfinite(scale))
        return;
    const double ratio = focalRatio(focalX, width);
    const double count = std::clamp(m_zoomBaseCount / scale, kMinVisible, std::min<double>(n, kMaxVisible));
    m_visibleCount = count;
    // Keeps the anchored point under the focus. With 80 visible from 400 and the focus in the
    // middle, the anchor is 440; scale 2 shows 40 points, so the start becomes 440 - 0.5 * 40 =
    // 420.
    m_startIndex = std::clamp(m_zoomAnchorIndex - ratio * count, 0.0, std::max(0.0, n - count));
    m_hoverIndex.reset();
    m_hoverPosition.reset();
    Q_EMIT viewportChanged();
}

void SentimentPanelState::pan(double dx, double width)
{
    const int n = pointCount();
    const double slot = slotWidth(width);
    // When the whole series fits there is nothing to pan, and the hover stays as it is.
    if (!(m_visibleCount < n) || slot <= 0 || dx == 0)
        return;
    const double maxStart = std::max(0.0, n - m_visibleCount);
    // Dragging right lowers the start index and so reveals earlier points: with slots 10 wide, dx
    // 30 moves the start back by 3.
    m_startIndex = std::clamp(m_startIndex - dx / slot, 0.0, maxStart);
    m_hoverIndex.reset();
    m_hoverPosition.reset();
    Q_EMIT viewportChanged();
}

void SentimentPanelState::hoverAt(const QPointF& pos, double width)
{
    const SentimentSlice slice = visibleSlice();
    const double slot = slotWidth(width);
    if (slice.count() < 1 || slot <= 0) {
        clearHover();
        return;
    }
    // std::round takes halves away from zero.
    const double raw = std::round((pos.x() - kPlotInset) / slot + slice.fraction);
    const int index = int(std::clamp(raw, 0.0, double(slice.count() - 1)));
    // x snaps to the point's column while y follows the pointer.
    const QPointF anchor(xOfSlicePoint(index, slice.fraction, width), pos.y());
    if (m_hoverIndex == index && m_hoverPosition == anchor)
        return;
    m_hoverIndex = index;
    m_hoverPosition = anchor;
    Q_EMIT viewportChanged();
}

void SentimentPanelState::clearHover()
{
    if (!m_hoverIndex && !m_hoverPosition)
        return;
    m_hoverIndex.reset();
    m_hoverPosition.reset();
    Q_EMIT viewportChanged();
}

SentimentSlice SentimentPanelState::visibleSlice()
{
    const int n = pointCount();
    const double maxStart = std::max(0.0, n - m_visibleCount);
    // Written back to the member because the series may have become shorter since the start was
    // set.
    m_startIndex = std::clamp(m_startIndex, 0.0, maxStart);
    SentimentSlice s;
    if (n < 1)
        return s;
    s.first = std::clamp(int(std::floor(m_startIndex)), 0, n - 1);
    // Rounding up includes the point cut by the right edge: start 10.4 with 20 visible gives first
    // 10, end 31 and fraction 0.4.
    s.end = std::clamp(int(std::ceil(m_startIndex + m_visibleCount)), 0, n);
    s.fraction = m_startIndex - s.first;
    return s;
}

double SentimentPanelState::slotWidth(double width) const
{
    // Negative on a chart narrower than both insets, which is why pan() and hoverAt() test for
    // slot <= 0.
    return m_visibleCount > 0 ? (width - 2 * kPlotInset) / m_visibleCount : 0;
}

double SentimentPanelState::xOfSlicePoint(int i, double fraction, double width) const
{
    return kPlotInset + (i - fraction) * slotWidth(width);
}

QRectF SentimentPanelState::hoverCardRect(const QPointF& anchor, double width, double chartHeight, double height)
{
    // 195 is the card's width of 180 plus the same gap of 15 used on the right, so the flipped
    // card ends 15 before the anchor.
    const double left = anchor.x() > width - 200 ? anchor.x() - 195 : anchor.x() + 15;
    double top = std::max(10.0, anchor.y() - 90);
    // Kept inside the chart near its foot, where the card would be cut off.
    if (top + height > chartHeight)
        top = std::max(0.0, chartHeight - height);
    return {left, top, kHoverCardWidth, height};
}

QList<SentimentSummaryCard> SentimentPanelState::summaryCards(const SentimentPoint& p, const QString& compareLabel)
{
    using Tone = SentimentSummaryCard::Tone;
    const auto t = [](const char16_t* text) { return localizeText(QString::fromUtf16(text)); };
    // Zero counts as greedy, and the flag drives sign argument, badge and tone together. The panic
    // and euphoria limits are strict: exactly 40 or 20 still reads as normal.
    const bool greedy = p.sni >= 0;
    return {
        {localizeText(compareLabel), formatFixed(p.ic, 2), t(u"涨跌幅: ") + signedPercentText(p.chg), Tone::IndexChange, p.chg},
        {t(u"恐慌股占比"), formatPercent(p.os, 1), p.os > 40 ? t(u"恐慌冰点") : t(u"正常"), Tone::Panic, 0},
        {t(u"亢奋股占比"), formatPercent(p.ob, 1), p.ob > 20 ? t(u"亢奋沸点") : t(u"正常"), Tone::Euphoria, 0},
        {t(u"净情绪 (SNI)"), formatPercent(p.sni, 1, greedy), greedy ? t(u"偏多贪婪") : t(u"偏空恐慌"),
         greedy ? Tone::Greed : Tone::Fear, 0},
    };
}

} // namespace tavo
