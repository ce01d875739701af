/*
 * Draws the up and down statistics of the market as a card: a summary with counts and a ratio bar
 * on the left, an eleven-column distribution chart on the right. setData stores the statistics and
 * calls refresh, which builds the buckets and passes them to the chart; the card paints its own
 * text straight from the stored statistics. The chart keeps two separate animations, one for the
 * bar heights and one for the highlight glow, and each runs from a snapshot of what is on screen,
 * so an interrupted one goes on without a jump. Child widgets are placed by hand in place(), with
 * the same constants that the painting uses.
 */
#include "market/ui/market_breadth_panel.h"

#include "market/ui/market_card.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/motion.h"
#include "widgets/ui/progress_spinner.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

namespace {

constexpr int kPadX = 16;
constexpr int kPadTop = 14;
constexpr int kPadBottom = 14;
constexpr int kHeaderHeight = 24;
constexpr int kHeaderGap = 12;
constexpr int kSummaryWidth = 250;
constexpr int kDividerGap = 20;
constexpr int kSpinnerSize = 14;
constexpr int kCountHeight = 16;
constexpr int kTipWaitMs = 200;

// A column is stacked from the top: the count text, the bar area, then the label in whatever
// height is left below kBarBottom.
constexpr double kBarTop = kCountHeight;
constexpr double kBarBottom = kCountHeight + kBreadthBarArea;

QColor faintInk(const ThemeTokens& t)
{
    return withOpacity(t.textMuted, t.dark ? 0.45 : 0.5);
}

// A rounded bar whose radius never exceeds half its width or height.
QPainterPath roundedBar(const QRectF& r, qreal radius)
{
    QPainterPath path;
    const qreal rr = std::min({radius, r.width() / 2, r.height() / 2});
    path.addRoundedRect(r, rr, rr);
    return path;
}

} // namespace

// --- Distribution chart ------------------------------------------------------------------------------

BreadthDistributionChart::BreadthDistributionChart(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    m_heights.fill(kBreadthBarEmpty);
    m_from.fill(kBreadthBarEmpty);
    m_to.fill(kBreadthBarEmpty);
    m_grow = new QVariantAnimation(this);
    m_grow->setDuration(kGrowMs);
    m_grow->setEasingCurve(easeOutCubicCurve());
    m_grow->setStartValue(0.0);
    m_grow->setEndValue(1.0);
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double k = v.toDouble();
        // Linear between the snapshot and the target, the easing being already in k: from 10 to 30
        // at k = 0.5 gives 20.
        for (size_t i = 0; i < m_heights.size(); ++i)
            m_heights[i] = m_from[i] + (m_to[i] - m_from[i]) * k;
        update();
    });
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(kHighlightMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double k = v.toDouble();
        for (size_t i = 0; i < m_glow.size(); ++i) {
            // The target is read from m_highlight at each step, so one run fades the old column
            // out and the new one in: halfway, a full glow has fallen to 0.5 and the new one has
            // risen to 0.5.
            const double target = m_highlight && size_t(*m_highlight) == i ? 1.0 : 0.0;
            m_glow[i] = m_glowFrom[i] + (target - m_glowFrom[i]) * k;
        }
        update();
    });
    // The tip belongs to a whole column and not to a point, so the area handed back is the
    // column's rectangle; outside the columns there is none.
    m_tip = DelayedToolTip::installForAreas(this, [this](const QPoint& pos) -> std::optional<DelayedToolTip::Area> {
        const int column = columnAt(pos);
        if (column < 0)
            return std::nullopt;
        return DelayedToolTip::Area{columnRect(column), toolTipText(column), kTipWaitMs};
    });
    // Gives the chart the buckets of an empty distribution before any data comes. As it has not
    // been shown yet, this only records targets and starts no animation.
    setBuckets(buildBreadthBuckets({}), false);
}

// Sets new target heights and picks how to reach them: before the first show they are only stored
// for showEvent, on a visible chart the bars grow to them, and on a hidden one they are taken over
// at once. The bars are scaled against the largest count of the same list, so one changed count
// can move all of them.
void BreadthDistributionChart::setBuckets(const QList<BreadthBucket>& buckets, bool hasStats)
{
    m_buckets = buckets;
    m_hasStats = hasStats;
    const int max = breadthMaxCount(buckets);
    bool moved = false;
    for (int i = 0; i < int(m_to.size()); ++i) {
        // A list shorter than the chart leaves the remaining columns at the empty height.
        const double target = i < buckets.size() ? breadthBarHeight(buckets[i].count, max) : kBreadthBarEmpty;
        moved = moved || target != m_to[size_t(i)];
        m_to[size_t(i)] = target;
    }
    if (!m_shownOnce) {
        // The bars grow from the floor when the chart first shows.
    } else if (isVisible()) {
        // A refresh with unchanged heights must not restart the growth; one already running keeps
        // its targets and carries on.
        if (moved)
            startGrowing();
    } else {
        // The stop comes first, since a further step of the running animation would overwrite the
        // heights set next.
        m_grow->stop();
        m_heights = m_to;
    }
    update();
}

void BreadthDistributionChart::startGrowing()
{
    m_grow->stop();
    // Starts from the heights on screen, not from the old targets, so new data arriving in
    // mid-growth bends the movement instead of making the bars jump.
    m_from = m_heights;
    m_grow->start();
}

bool BreadthDistributionChart::isGrowing() const
{
    return m_grow->state() == QAbstractAnimation::Running;
}

void BreadthDistributionChart::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show grows the bars from the floor; later ones find the heights that
    // setBuckets took over while the chart was hidden.
    if (!m_shownOnce) {
        m_shownOnce = true;
        startGrowing();
    }
}

void BreadthDistributionChart::hideEvent(QHideEvent* event)
{
    finishAnimation(m_grow);
    finishAnimation(m_fade);
    QWidget::hideEvent(event);
}

QString BreadthDistributionChart::countText(int column) const
{
    const int count = column >= 0 && column < m_buckets.size() ? m_buckets[column].count : 0;
    if (count >= 1)
        return QString::number(count);
    // Tells a column known to be empty, "0", from one without statistics, "-". A column out of
    // range counts as empty as well.
    return m_hasStats ? QStringLiteral("0") : QStringLiteral("-");
}

QString BreadthDistributionChart::toolTipText(int column) const
{
    if (column < 0 || column >= m_buckets.size())
        return {};
    const BreadthBucket& b = m_buckets[column];
    return localizeText(b.label) + QStringLiteral(": ") + QString::number(b.count) + QLatin1Char(' ')
        + localizeText(QStringLiteral("家"));
}

QRect BreadthDistributionChart::columnRect(int column) const
{
    // Both edges are rounded from the exact eleventh, and the right edge of a column is the left
    // edge of the next, so the columns fill the width without gaps or overlaps. At a width of 400,
    // column 0 spans 0 to 36 and column 1 spans 36 to 73, one pixel wider.
    const double w = width() / 11.0;
    const int left = int(std::lround(column * w));
    const int right = int(std::lround((column + 1) * w));
    return QRect(left, 0, right - left, height());
}

int BreadthDistributionChart::columnAt(const QPoint& pos) const
{
    // The check for a zero width also guards the division below.
    if (width() <= 0 || pos.x() < 0 || pos.x() >= width() || pos.y() < 0 || pos.y() >= height())
        return -1;
    // Multiplies before dividing to keep the integer precision: at a width of 400, x = 200 gives
    // 2200 / 400 = 5, the middle column.
    return std::clamp(int(pos.x() * 11 / width()), 0, 10);
}

// Moves the highlight to a column, or to none. Setting the same column again does nothing, as it
// would otherwise restart the fade.
void BreadthDistributionChart::setHighlight(std::optional<int> column)
{
    if (column == m_highlight)
        return;
    m_highlight = column;
    m_fade->stop();
    // Taken after the stop and before the start, so that the fade begins at the glow now on
    // screen, even halfway through an earlier one.
    m_glowFrom = m_glow;
    if (isVisible()) {
        m_fade->start();
    } else {
        // A hidden chart needs no fade, so the glow goes straight to its final values.
        for (size_t i = 0; i < m_glow.size(); ++i)
            m_glow[i] = m_highlight && size_t(*m_highlight) == i ? 1.0 : 0.0;
    }
    update();
}

void BreadthDistributionChart::mouseMoveEvent(QMouseEvent* event)
{
    // Entering a column highlights it; moving inside it keeps what a tap chose.
    const int column = columnAt(event->position().toPoint());
    // Compared with m_hover and not with m_highlight: after a tap has switched the highlight off,
    // the pointer is still in the same column, and a comparison with m_highlight would switch it
    // on again at the next move.
    if (column != m_hover) {
        m_hover = column;
        setHighlight(column >= 0 ? std::optional<int>(column) : std::nullopt);
    }
    QWidget::mouseMoveEvent(event);
}

void BreadthDistributionChart::mouseReleaseEvent(QMouseEvent* event)
{
    const int column = columnAt(event->position().toPoint());
    // A tap toggles. Under a mouse the column is already highlighted on entry, so the first click
    // clears it and the second brings it back.
    if (event->button() == Qt::LeftButton && column >= 0)
        setHighlight(m_highlight == column ? std::nullopt : std::optional<int>(column));
    QWidget::mouseReleaseEvent(event);
}

void BreadthDistributionChart::leaveEvent(QEvent* event)
{
    // Reset so that coming back into the same column counts as entering it.
    m_hover = -1;
    setHighlight(std::nullopt);
    QWidget::leaveEvent(event);
}

void BreadthDistributionChart::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor faint = faintInk(t);
    // A twelfth bucket would lie wholly beyond the right edge, because columnRect divides the
    // width by eleven.
    for (int i = 0; i < m_buckets.size() && i < 11; ++i) {
        const BreadthBucket& b = m_buckets[i];
        const QRect col = columnRect(i);
        const double glow = m_glow[size_t(i)];
        const bool strong = m_highlight == i;
        // The backing is drawn by glow and not by m_highlight, so a column that has just lost the
        // highlight still fades out; the font weights and the label colour below switch at once.
        if (glow > 0.001) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(b.base, (t.dark ? 0.16 : 0.09) * glow));
            p.drawRoundedRect(QRectF(col).adjusted(3, 0, -3, 0), 8, 8);
        }

        p.setFont(t.monoFont(11, strong ? 800 : 700));
        p.setPen(b.count >= 1 ? b.countText : faint);
        p.drawText(QRectF(col.left(), 0, col.width(), kCountHeight), Qt::AlignCenter, countText(i));

        const double cx = col.left() + col.width() / 2.0;
        const QRectF track(cx - kBarWidth / 2.0, kBarTop, kBarWidth, kBreadthBarArea);
        p.setPen(Qt::NoPen);
        p.setBrush(t.dark ? withOpacity(Qt::white, 0.045) : withOpacity(Qt::black, 0.035));
        p.drawPath(roundedBar(track, 6));

        const double h = m_heights[size_t(i)];
        // Anchored at the floor: only the top edge moves as the height grows.
        const QRectF bar(track.left(), kBarBottom - h, kBarWidth, h);
        if (b.count >= 1) {
            // The shadow strengthens with the glow: on a light theme its opacity goes from 0.3 to
            // 0.55. Its radius is held to half the bar's height, so it stays round under a very
            // low bar.
            paintBoxShadows(p, bar, std::min(6.0, h / 2),
                            {BoxShadow{withOpacity(b.base, (t.dark ? 0.45 : 0.3) + 0.25 * glow), QPointF(0, 3),
                                       8 + 6 * glow, 0}});
            QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
            fill.setColorAt(0, b.light);
            fill.setColorAt(1, b.base);
            p.setBrush(fill);
        } else {
            // An empty column keeps a muted stub without shadow or gradient, so its place on the
            // floor stays visible.
            p.setBrush(withOpacity(t.textMuted, t.dark ? 0.3 : 0.25));
        }
        p.drawPath(roundedBar(bar, 6));

        p.setFont(t.bodyFont(11, strong ? 700 : 500));
        p.setPen(strong ? t.text : t.textMuted);
        p.drawText(QRectF(col.left(), kBarBottom, col.width(), height() - kBarBottom), Qt::AlignCenter,
                   localizeText(b.label));
    }
}

// --- The card --------------------------------------------------------------------------------------

MarketBreadthPanel::MarketBreadthPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MarketBreadthPanel"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spinner = new ProgressSpinner(kSpinnerSize, this);
    m_spinner->setStrokeWidth(2);
    m_spinner->hide();
    m_chart = new BreadthDistributionChart(this);
    // Registered only after the spinner and the chart exist, since refresh uses both.
    RefreshHub::instance().add(this, this);
    refresh();
}

QSize MarketBreadthPanel::sizeHint() const
{
    return {720, kPadTop + kHeaderHeight + kHeaderGap + BreadthDistributionChart::kHeight + kPadBottom};
}

QSize MarketBreadthPanel::minimumSizeHint() const
{
    // The parts left of the chart, the padding and 28 pixels for each of the eleven columns: 32 +
    // 250 + 40 + 1 + 308 = 631. place() then gives the chart 631 - 307 - 16 = 308.
    return {kPadX * 2 + kSummaryWidth + kDividerGap * 2 + 1 + 11 * 28, sizeHint().height()};
}

void MarketBreadthPanel::setData(const std::optional<UpDownStats>& stats, bool loading)
{
    m_stats = stats;
    m_loading = loading;
    refresh();
}

QString MarketBreadthPanel::title() const
{
    return localizeText(QStringLiteral("涨跌统计"));
}

// The text of the time pill; none without statistics, and "--:--" in place of the time when the
// statistics carry no trade time.
std::optional<QString> MarketBreadthPanel::pillText() const
{
    if (!m_stats)
        return std::nullopt;
    const QString time = m_stats->tradeTime && !m_stats->tradeTime->isEmpty() ? *m_stats->tradeTime : QStringLiteral("--:--");
    return localizeText(QStringLiteral("最新: ")) + time;
}

QString MarketBreadthPanel::cellLabel(int line, bool right) const
{
    // The rows and sides must stay in the same order as the values in cellValue, because both
    // tables are read with the same line and side. A line out of range is clamped to the nearest
    // row.
    static const char16_t* const labels[3][2] = {{u"上涨", u"下跌"}, {u"涨停", u"跌停"}, {u"自然涨停", u"自然跌停"}};
    return localizeText(QString::fromUtf16(labels[std::clamp(line, 0, 2)][right ? 1 : 0]));
}

QString MarketBreadthPanel::cellValue(int line, bool right) const
{
    if (!m_stats)
        return QStringLiteral("--");
    const UpDownStats& s = *m_stats;
    const int values[3][2] = {{s.upCount, s.downCount},
                              {s.limitUpCount, s.limitDownCount},
                              {s.naturalLimitUpCount, s.naturalLimitDownCount}};
    return QString::number(values[std::clamp(line, 0, 2)][right ? 1 : 0]);
}

std::optional<BreadthRatio> MarketBreadthPanel::ratio() const
{
    if (!m_stats)
        return std::nullopt;
    return breadthRatio(m_stats->upCount, m_stats->downCount);
}

void MarketBreadthPanel::refresh()
{
    // Built again every time, so a change of the price colours shows at once.
    m_chart->setBuckets(buildBreadthBuckets(m_stats ? m_stats->distribution : ChangeDistribution{}), m_stats.has_value());
    m_spinner->setVisible(m_loading);
    // Keeps the spinner above the chart, a sibling created after it and therefore stacked over it.
    m_spinner->raise();
    update();
}

QRectF MarketBreadthPanel::summaryRect() const
{
    return QRectF(kPadX, kPadTop + kHeaderHeight + kHeaderGap, kSummaryWidth, BreadthDistributionChart::kHeight);
}

// Positions both children by hand, as the card has no layout; it therefore has to run on every
// resize.
void MarketBreadthPanel::place()
{
    m_spinner->move(width() - kPadX - kSpinnerSize, kPadTop + (kHeaderHeight - kSpinnerSize) / 2);
    const int chartLeft = kPadX + kSummaryWidth + kDividerGap * 2 + 1;
    // A panel narrower than the summary would give a negative width, so the chart is held at 0.
    m_chart->setGeometry(chartLeft, int(summaryRect().top()), std::max(0, width() - chartLeft - kPadX),
                         BreadthDistributionChart::kHeight);
}

void MarketBreadthPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void MarketBreadthPanel::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintMarketCard(p, rect());

    // Header: the title and, with statistics, the time pill.
    const QFont titleFont = t.titleFont(14, 700);
    p.setFont(titleFont);
    p.setPen(t.text);
    const QString heading = title();
    const qreal titleWidth = QFontMetricsF(titleFont).horizontalAdvance(heading);
    p.drawText(QRectF(kPadX, kPadTop, titleWidth + 2, kHeaderHeight), Qt::AlignLeft | Qt::AlignVCenter, heading);
    if (m_stats) {
        const QColor green = t.success;
        const QColor ink = t.dark ? green.lighter(120) : green.darker(115);
        const QString label = localizeText(QStringLiteral("最新: "));
        // Cuts the label off again so that the two parts can have their own fonts. This works as
        // long as pillText starts with the very same localized label. The pointer is valid here
        // because m_stats is set.
        const QString time = pillText()->mid(label.size());
        const QFont labelFont = t.bodyFont(11, 500);
        const QFont timeFont = t.monoFont(11, 600);
        const qreal labelWidth = QFontMetricsF(labelFont).horizontalAdvance(label) + 3;
        const qreal timeWidth = QFontMetricsF(timeFont).horizontalAdvance(time);
        // The leading 20 hold the dot, whose centre is 11 from the edge with a radius of 3, and
        // the closing 9 are the right margin. The gap between label and time is the 3 already
        // added to labelWidth.
        const QRectF box(kPadX + titleWidth + 10, kPadTop + (kHeaderHeight - 20) / 2.0, 20 + labelWidth + timeWidth + 9, 20);
        p.setPen(QPen(withOpacity(green, 0.35), 0.8));
        p.setBrush(withOpacity(green, t.dark ? 0.14 : 0.09));
        p.drawRoundedRect(box, 10, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawEllipse(QPointF(box.left() + 11, box.center().y()), 3, 3);
        p.setPen(ink);
        p.setFont(labelFont);
        p.drawText(QRectF(box.left() + 20, box.top(), labelWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        p.setFont(timeFont);
        p.drawText(QRectF(box.left() + 20 + labelWidth, box.top(), timeWidth + 2, box.height()), Qt::AlignLeft | Qt::AlignVCenter, time);
    }

    // Summary: three lines of two cells, then the ratio bar.
    const QRectF area = summaryRect();
    const QColor rise = upColor(t.dark);
    const QColor fall = downColor(t.dark);
    const QFont labelFont = t.bodyFont(12, 500);
    const QFont valueFont = t.monoFont(14, 700);
    const qreal cellWidth = area.width() / 2;
    for (int line = 0; line < 3; ++line) {
        const qreal y = area.top() + line * 22;
        for (int side = 0; side < 2; ++side) {
            const bool right = side == 1;
            const qreal x = area.left() + side * cellWidth;
            // Only the first line has the colour squares, but the text is indented by 14 in each
            // line, so the labels stand in one column.
            if (line == 0) {
                p.setPen(Qt::NoPen);
                p.setBrush(right ? fall : rise);
                p.drawRoundedRect(QRectF(x, y + 6, 8, 8), 2, 2);
            }
            p.setFont(labelFont);
            p.setPen(t.textMuted);
            p.drawText(QRectF(x + 14, y, 56, 20), Qt::AlignLeft | Qt::AlignVCenter, cellLabel(line, right));
            p.setFont(valueFont);
            p.setPen(right ? fall : rise);
            p.drawText(QRectF(x + 72, y, cellWidth - 72, 20), Qt::AlignLeft | Qt::AlignVCenter, cellValue(line, right));
        }
    }
    if (const auto r = ratio()) {
        const QFont f = t.monoFont(11, 700);
        const QFontMetricsF fm(f);
        // The third line ends at 2 * 22 + 20 = 64, so this leaves 6 pixels before the ratio takes
        // the remaining height.
        const qreal y = area.top() + 70;
        const qreal h = area.bottom() - y;
        // Both sides reserve the width of the longest text, so the bar keeps its place and length
        // whatever the percentages are.
        const qreal leftWidth = fm.horizontalAdvance(QStringLiteral("100%"));
        p.setFont(f);
        p.setPen(rise);
        p.drawText(QRectF(area.left(), y, leftWidth, h), Qt::AlignLeft | Qt::AlignVCenter, r->upText);
        p.setPen(fall);
        p.drawText(QRectF(area.right() - leftWidth, y, leftWidth, h), Qt::AlignRight | Qt::AlignVCenter, r->downText);
        const QRectF bar(area.left() + leftWidth + 8, y + h / 2 - 2, area.width() - 2 * (leftWidth + 8), 4);
        const qreal share = double(r->upWeight) / (r->upWeight + r->downWeight);
        // One pixel is set aside as the gap between the parts. A bar 101 wide with weights 3 and 1
        // gives (101 - 1) * 0.75 = 75 for the rise, then the gap, then 25 for the fall.
        const qreal upWidth = (bar.width() - 1) * share;
        p.save();
        // The clip rounds only the outer ends, so the two parts meet at the gap with straight
        // edges. The save and restore around it keep the clip from cutting off the divider drawn
        // later.
        p.setClipPath(roundedBar(bar, 2));
        p.setPen(Qt::NoPen);
        p.setBrush(rise);
        p.drawRect(QRectF(bar.left(), bar.top(), upWidth, bar.height()));
        p.setBrush(fall);
        p.drawRect(QRectF(bar.left() + upWidth + 1, bar.top(), bar.width() - upWidth - 1, bar.height()));
        p.restore();
    }

    // The divider between the summary and the chart.
    const qreal dividerX = area.right() + kDividerGap + 0.5;
    p.setPen(QPen(t.divider, 1));
    p.drawLine(QPointF(dividerX, area.top() + 4), QPointF(dividerX, area.bottom() - 4));
}

} // namespace tavo
