/*
 * Draws in two passes so that pointer moves stay cheap: the series go to a pixmap kept until its
 * inputs change, and the hover line and card are painted over it. Mouse moves turn an x into a
 * minute index, setHover stores it and repaints just the old and new regions, and the card's rows
 * are worked out from the data at that index. Press, move and release share a small drag state
 * that tells a click, which picks a theme, from a drag, which only moves the hover.
 */
#include "market/ui/money_flow_chart.h"

#include "charts/ui/chart_drawing.h"
#include "charts/ui/series_overlay_painter.h"
#include "text/formatters.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

constexpr QRgb kCardRise = 0xFFFF453A;
constexpr QRgb kCardFall = 0xFF30D158;
// hoverCardRect adds these heights up and paintCard steps through them, so a change in one has to
// be made in the other or the rows run out of the box.
constexpr double kCardPad = 10;
constexpr double kCardTitle = 18;
constexpr double kCardDivider = 9;
constexpr double kCardHeading = 18;
constexpr double kCardRow = 17;
constexpr double kCardGap = 6;

// The three lines with the largest (or smallest) value at the minute, in that order.
QList<MoneyFlowCardRow> strongestAt(const FlowSeriesList& lines, int index, bool largest, bool localise)
{
    QList<MoneyFlowCardRow> rows;
    if (!lines || index < 0)
        return rows;
    // A line without a value at this minute is left out, not counted as zero.
    for (const FlowSeriesLine& line : *lines)
        if (std::size_t(index) < line.series.size())
            rows.append({localise ? localizeText(line.name) : line.name, line.series[std::size_t(index)]});
    // Stable, so equal values keep the list's order. For the smallest first, -3, -8, -1 becomes
    // -8, -3, -1.
    std::stable_sort(rows.begin(), rows.end(), [largest](const MoneyFlowCardRow& a, const MoneyFlowCardRow& b) {
        return largest ? a.value > b.value : a.value < b.value;
    });
    if (rows.size() > 3)
        rows.resize(3);
    return rows;
}

} // namespace

MoneyFlowChart::MoneyFlowChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MoneyFlowChart"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_dark = ThemeTokens::current().dark;
    RefreshHub::instance().add(this, this);
}

void MoneyFlowChart::setForceCompact(bool compact)
{
    if (compact == m_forceCompact)
        return;
    m_forceCompact = compact;
    m_layerValid = false;
    update();
}

void MoneyFlowChart::setData(Data data)
{
    // Has to be worked out before data is moved from. Times are told apart by pointer, so equal
    // times in a new object still redraw the layer.
    const bool same = data.times == m_data.times && data.inflow == m_data.inflow && data.outflow == m_data.outflow
                      && data.selected == m_data.selected;
    m_data = std::move(data);
    // Fewer times may leave the hover past the end. Its old region can no longer be computed, as
    // m_data is already the new one, but the times then differ and the full update below wipes the
    // line and card.
    if (m_hover.index && *m_hover.index >= count())
        setHover({});
    if (same)
        return;
    m_layerValid = false;
    update();
}

void MoneyFlowChart::refresh()
{
    const bool dark = ThemeTokens::current().dark;
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_layerValid = false;
    update();
}

std::optional<int> MoneyFlowChart::hoverIndexAt(double x, int count, double width, bool compact)
{
    const MoneyFlowFrame f = MoneyFlowFrame::make(width, 100, compact);
    const double dx = x - f.left;
    if (count <= 0 || dx < 0 || dx > f.plotWidth)
        return std::nullopt;
    // A short day fills only the left part of the plot. With 60 times and the pointer at half the
    // width, 0.5 * 239 rounds to 120 and the clamp brings it back to 59, the latest minute.
    const int slotCount = count < kFlowMinutes ? kFlowMinutes : count;
    const double index = std::round(dx / f.plotWidth * (slotCount - 1));
    return int(std::clamp(index, 0.0, double(count - 1)));
}

MoneyFlowChart::Pick MoneyFlowChart::pickAt(const QPointF& at) const
{
    const std::size_t in = m_data.inflow ? m_data.inflow->size() : 0;
    const std::size_t out = m_data.outflow ? m_data.outflow->size() : 0;
    const int n = count();
    if (in + out == 0 || n == 0)
        return {};
    const MoneyFlowFrame f = MoneyFlowFrame::make(width(), height(), compact());
    const double dx = at.x() - f.left;
    if (dx < 0 || dx > f.plotWidth)
        return {};
    const std::size_t index = std::size_t(std::clamp(std::round(dx / f.plotWidth * (kFlowMinutes - 1)), 0.0, double(n - 1)));
    const double scale = moneyFlowScale(m_data.inflow.get(), m_data.outflow.get());
    Pick pick{true, std::nullopt};
    double best = kPickDistance;
    for (const FlowSeriesList* list : {&m_data.inflow, &m_data.outflow}) {
        if (!*list)
            continue;
        for (const FlowSeriesLine& line : **list) {
            if (index >= line.series.size())
                continue;
            const double distance = std::abs(at.y() - f.yOf(line.series[index], scale));
            // Strictly nearer only: on a tie the earlier line keeps it.
            if (distance < best) {
                best = distance;
                pick.symbol = line.key;
            }
        }
    }
    return pick;
}

QList<MoneyFlowCardRow> MoneyFlowChart::cardInflowRows() const
{
    return strongestAt(m_data.inflow, m_hover.index.value_or(-1), true, true);
}

QList<MoneyFlowCardRow> MoneyFlowChart::cardOutflowRows() const
{
    // Outflow names are shown as received.
    return strongestAt(m_data.outflow, m_hover.index.value_or(-1), false, false);
}

QRectF MoneyFlowChart::hoverCardRect() const
{
    if (!m_hover.index || !m_hover.position || *m_hover.index >= count())
        return {};
    const double w = width();
    const double h = height();
    const QPointF at = *m_hover.position;
    // The card stands right of the pointer while it fits: at x = w - 190 it spans w - 175 to w -
    // 5. Any further right it flips and ends 10 px left of the pointer.
    const double left = at.x() > w - 190 ? at.x() - 180 : at.x() + 15;
    // The 200 px cover the fullest card: 47 for padding, title and divider, 69 for each section of
    // three rows and a gap of 6 make 191. In a chart under 210 px high this limit wins over the 10
    // px one.
    const double top = std::min(std::max(at.y() - 60, 10.0), h - 200);
    double height = kCardPad * 2 + kCardTitle + kCardDivider;
    const auto in = cardInflowRows().size();
    const auto out = cardOutflowRows().size();
    if (in)
        height += kCardHeading + kCardRow * double(in);
    if (in && out)
        height += kCardGap;
    if (out)
        height += kCardHeading + kCardRow * double(out);
    return QRectF(left, top, kCardWidth, height);
}

std::optional<double> MoneyFlowChart::hoverLineX() const
{
    if (!m_hover.index || !m_hover.position)
        return std::nullopt;
    return SeriesOverlayPainter{count(), *m_hover.index, m_dark, compact()}.markerX(size());
}

QRect MoneyFlowChart::hoverRegion() const
{
    QRect r;
    if (m_hover.index && m_hover.position && *m_hover.index < count()) {
        const SeriesOverlayPainter overlay{count(), *m_hover.index, m_dark, compact()};
        // Five columns around the line, so x = 100.4 repaints 98 to 102. The card's box below
        // grows by 2 px to take in its smoothed edge.
        if (const auto x = overlay.markerX(size()))
            r = QRect(int(std::floor(*x)) - 2, 0, 5, height());
        r |= hoverCardRect().toAlignedRect().adjusted(-2, -2, 2, 2);
    }
    return r;
}

void MoneyFlowChart::setHover(MoneyFlowHover hover)
{
    if (hover == m_hover)
        return;
    // Taken before m_hover changes, because hoverRegion reads it; otherwise the old line and card
    // would stay on screen.
    const QRect before = hoverRegion();
    m_hover = std::move(hover);
    // Only the line and the card move; the series layer stays as drawn.
    update(before | hoverRegion());
    Q_EMIT hoverChanged();
}

SeriesLinePainter MoneyFlowChart::seriesPainter() const
{
    // Every value set here ends up in the cached layer, so whatever changes one has to clear
    // m_layerValid, as setData, setForceCompact, refresh and resizeEvent do.
    SeriesLinePainter s;
    s.times = m_data.times;
    s.inflowSeries = m_data.inflow;
    s.outflowSeries = m_data.outflow;
    s.highlightedKey = m_data.selected;
    s.isDark = m_dark;
    s.compact = compact();
    return s;
}

void MoneyFlowChart::resizeEvent(QResizeEvent* event)
{
    m_layerValid = false;
    QWidget::resizeEvent(event);
}

void MoneyFlowChart::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    // The size check also catches a change of pixel ratio without a resize: 800 x 400 at 1.5 needs
    // a layer of 1200 x 600.
    if (!m_layerValid || m_layer.size() != size() * dpr) {
        m_layer = QPixmap(size() * dpr);
        m_layer.setDevicePixelRatio(dpr);
        m_layer.fill(Qt::transparent);
        QPainter lp(&m_layer);
        seriesPainter().paint(lp, QRectF(QPointF(0, 0), QSizeF(size())));
        m_layerValid = true;
        ++m_seriesPaints;
    }
    QPainter p(this);
    p.setClipRect(rect());
    p.drawPixmap(0, 0, m_layer);
    if (!m_hover.index || !m_hover.position || *m_hover.index >= count())
        return;
    const SeriesOverlayPainter overlay{count(), *m_hover.index, m_dark, compact()};
    overlay.paint(p, QRectF(rect()));
    paintCard(p);
}

void MoneyFlowChart::paintCard(QPainter& p) const
{
    // A box that is not empty means the index lies within the times, so they can be read below
    // without another check.
    const QRectF box = hoverCardRect();
    if (box.isEmpty())
        return;
    const ThemeTokens& t = ThemeTokens::current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QColor fill = t.surface;
    fill.setAlphaF(0.96);
    QColor edge = t.border;
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const double left = box.left() + kCardPad;
    const double inner = box.width() - 2 * kCardPad;
    double y = box.top() + kCardPad;
    p.setPen(t.text);
    p.setFont(t.bodyFont(11.5, 700));
    const QString time = m_data.times->at(*m_hover.index);
    p.drawText(QRectF(left, y, inner, kCardTitle), Qt::AlignLeft | Qt::AlignVCenter,
               localizeText(QStringLiteral("时序点: ")) + time);
    y += kCardTitle + kCardDivider / 2;
    p.setPen(QPen(t.divider, 1));
    p.drawLine(QPointF(left, y), QPointF(left + inner, y));
    y += kCardDivider / 2;

    const QFont nameFont = t.bodyFont(11, 500);
    const QFont valueFont = t.monoFont(10.5, 600);
    // y is captured by reference, so the second section goes on where the first ended.
    const auto section = [&](const QString& heading, const QList<MoneyFlowCardRow>& rows, QRgb color) {
        p.setPen(QColor::fromRgba(color));
        p.setFont(t.bodyFont(11, 700));
        p.drawText(QRectF(left, y, inner, kCardHeading), Qt::AlignLeft | Qt::AlignVCenter, localizeText(heading));
        y += kCardHeading;
        for (const MoneyFlowCardRow& row : rows) {
            const QString value = formatAmount(row.value, true);
            p.setFont(valueFont);
            const double valueWidth = QFontMetricsF(valueFont).horizontalAdvance(value);
            p.setPen(QColor::fromRgba(color));
            p.drawText(QRectF(left, y, inner, kCardRow), Qt::AlignRight | Qt::AlignVCenter, value);
            p.setFont(nameFont);
            p.setPen(t.text);
            // The value is measured first and shown whole, and the name gets what is left: of 150
            // px inside, a 60 px value and the 8 px gap leave 82.
            const double nameWidth = std::max(0.0, inner - valueWidth - 8);
            p.drawText(QRectF(left, y, nameWidth, kCardRow), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(nameFont).elidedText(row.name, Qt::ElideRight, nameWidth));
            y += kCardRow;
        }
    };
    const QList<MoneyFlowCardRow> in = cardInflowRows();
    const QList<MoneyFlowCardRow> out = cardOutflowRows();
    if (!in.isEmpty())
        section(QStringLiteral("多头净流入前列"), in, kCardRise);
    if (!in.isEmpty() && !out.isEmpty())
        y += kCardGap;
    if (!out.isEmpty())
        section(QStringLiteral("空头净流出前列"), out, kCardFall);
    p.restore();
}

void MoneyFlowChart::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // A press turns into a drag once the pointer is Qt's start distance away, and stays one until
    // release even if it comes back. Smaller jitter still counts as a click.
    if (m_pressedAt && !m_dragging
        && (at.toPoint() - *m_pressedAt).manhattanLength() >= QApplication::startDragDistance())
        m_dragging = true;
    const auto index = hoverIndexAt(at.x(), count(), width(), compact());
    if (m_dragging) {
        // A drag off the plot keeps the last minute shown.
        if (index)
            setHover({index, at});
        return;
    }
    setHover(index ? MoneyFlowHover{index, at} : MoneyFlowHover{});
}

void MoneyFlowChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressedAt = event->position().toPoint();
    m_dragging = false;
}

void MoneyFlowChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressedAt)
        return;
    const bool dragged = m_dragging;
    m_pressedAt.reset();
    m_dragging = false;
    if (dragged) {
        setHover({});
        return;
    }
    const Pick pick = pickAt(event->position());
    // Without picks the handler is not called at all; with picks but no symbol it is called with
    // no theme.
    if (pick.picks && m_onSelect)
        m_onSelect(pick.symbol);
}

void MoneyFlowChart::leaveEvent(QEvent* event)
{
    // No move event follows once the pointer is outside, so the card would stay without this.
    setHover({});
    QWidget::leaveEvent(event);
}

} // namespace tavo
