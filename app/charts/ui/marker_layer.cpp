#include "charts/ui/marker_layer.h"

#include "charts/chart_math.h"
#include "charts/chart_redraw_ticker.h"
#include "charts/ui/chart_drawing.h"
#include "config/signal_tags.h"
#include "text/formatters.h"
#include "text/localization.h"

#include <QDate>
#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tavo {

namespace {

constexpr QRgb kHighlight = 0xFFFF5722;
constexpr QRgb kNeedle = 0xFFF44336;

QPointF bezier(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double t)
{
    const double u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

void circle(QPainter& p, QPointF c, double r, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(c, r, r);
}

double needleBottom(const ChartLayout& l, double yLow)
{
    const double w = l.barWidth;
    const double g = std::clamp(w / 3, 2.5, 14.0);
    return yLow + 0.8 * w + 2 * g;
}

} // namespace

MarkerLayer::MarkerLayer(HighlightDates highlightDates, TradeMarkerList markers, const ChartRedrawTicker* trigger)
    : m_highlightDates(std::move(highlightDates)), m_markers(std::move(markers)), m_trigger(trigger)
{
    if (!m_highlightDates)
        m_highlightDates = std::make_shared<const QHash<QString, QString>>();
    if (!m_markers)
        m_markers = std::make_shared<const QList<TradeMarker>>();
}

KlineCompositePainter::MarkerLayerFactory MarkerLayer::factory()
{
    return [](HighlightDates dates, TradeMarkerList markers, const ChartRedrawTicker* trigger) {
        return std::unique_ptr<KlineLayerPainter>(new MarkerLayer(std::move(dates), std::move(markers), trigger));
    };
}

std::optional<double> MarkerLayer::tagY(const ChartLayout& l, const CandleData& c, int bit)
{
    if (c.tag == 0 || !(c.tag & bit))
        return std::nullopt;
    const ChartStyle& s = *l.style;
    const double yLow = l.priceToY(c.low);
    double cursor = (s.showSingleNeedle && c.dzh == 1) ? needleBottom(l, yLow) : yLow;
    cursor += 0.8 * l.barWidth;
    const QList<int>& bits = c.tagBits();
    for (int j = 0; j < bits.size(); ++j) {
        if (s.isTagHidden(bits[j]))
            continue;
        cursor += j == 0 ? 1.5 : 6;
        if (bits[j] == bit)
            return cursor;
    }
    return std::nullopt;
}

int MarkerLayer::matchDate(const ChartLayout& l, const QString& date)
{
    const QString d = date.trimmed();
    if (d.isEmpty())
        return -1;
    const int n = l.visibleCount();
    for (int j = 0; j < n; ++j) {
        const CandleData& c = *(*l.visibleCandles)[size_t(j)];
        const QString& dt = c.dateText();
        if (dt == d)
            return j;
        if (dt < d && (j == n - 1 || (*l.visibleCandles)[size_t(j + 1)]->dateText() > d)) {
            const QDate target = QDate::fromString(d.left(10), QStringLiteral("yyyy-MM-dd"));
            if (!target.isValid())
                return -1;
            const QDate bar = QDateTime::fromMSecsSinceEpoch(c.time).date();
            return std::abs(bar.daysTo(target)) <= 10 ? j : -1;
        }
    }
    return -1;
}

void MarkerLayer::paintCandle(QPainter& p, const ChartLayout& l, int i)
{
    if (m_lastLayout == &l && i == m_lastIndex + 1) {
        m_previousTagY.swap(m_currentTagY);
        m_currentTagY.clear();
    } else {
        m_previousTagY.clear();
        m_currentTagY.clear();
        m_lastLayout = &l;
    }
    m_lastIndex = i;
    const CandleData* c = l.visibleAt(i);
    if (!c)
        return;
    const ChartStyle& s = *l.style;
    const double w = l.barWidth;
    const double x = i * w;

    if (!m_highlightDates->isEmpty() && m_highlightDates->contains(c->dateText())) {
        const PixelGrid grid(p);
        fillPixelRect(p, grid.snap(QRectF(QPointF(x - 0.4 * w, 0), QPointF(x + 0.4 * w, l.plotHeight - 8))),
            colorWithAlpha(kHighlight, 0.2));
    }

    const double yLow = l.priceToY(c->low);
    double cursor = yLow;
    if (s.showSingleNeedle && c->dzh == 1) {
        const double g = std::clamp(w / 3, 2.5, 14.0);
        const QPointF centre(x, yLow + 0.8 * w + g);
        const QPointF pts[4] = {centre + QPointF(0, -g), centre + QPointF(g, 0), centre + QPointF(0, g),
            centre + QPointF(-g, 0)};
        p.setPen(Qt::NoPen);
        p.setBrush(colorWithAlpha(kNeedle, 0.8));
        p.drawPolygon(pts, 4);
        cursor = needleBottom(l, yLow);
    }

    if (c->tag != 0) {
        cursor += 0.8 * w;
        const bool wide = l.size.width() >= 600;
        const CandleData* prev = l.visibleAt(i - 1);
        const QList<int>& bits = c->tagBits();
        for (int j = 0; j < bits.size(); ++j) {
            const int bit = bits[j];
            if (s.isTagHidden(bit))
                continue;
            cursor += j == 0 ? 1.5 : 6;
            const double y = cursor;
            m_currentTagY.insert(bit, y);
            const QRgb color = signalTagColor(bit).rgba();
            if (i > 0 && prev && (prev->tag & bit)) {
                std::optional<double> yPrev;
                if (auto it = m_previousTagY.constFind(bit); it != m_previousTagY.constEnd())
                    yPrev = *it;
                else
                    yPrev = tagY(l, *prev, bit);
                if (!yPrev)
                    yPrev = y;
                const QPointF p0(x - w, *yPrev), p1(x - w / 2, *yPrev), p2(x - w / 2, y), p3(x, y);
                QPainterPath curve(p0);
                curve.cubicTo(p1, p2, p3);
                p.setBrush(Qt::NoBrush);
                QPen glow(colorWithAlpha(color, 0.1), 3.5);
                glow.setCapStyle(Qt::RoundCap);
                p.setPen(glow);
                p.drawPath(curve);
                QPen line(colorWithAlpha(color, 0.85), 1.2);
                line.setCapStyle(Qt::RoundCap);
                p.setPen(line);
                p.drawPath(curve);
                if (s.pulseAnimationOn() && m_trigger) {
                    const QPointF dot = bezier(p0, p1, p2, p3, std::clamp(m_trigger->lastValue(), 0.0, 1.0));
                    circle(p, dot, wide ? 4 : 2.8, colorWithAlpha(color, 0.6));
                    circle(p, dot, wide ? 1.5 : 1, Qt::white);
                }
                circle(p, QPointF(x, y), wide ? 3 : 2, colorWithAlpha(color, 0.4));
                circle(p, QPointF(x, y), wide ? 1 : 0.7, Qt::white);
            } else {
                QPen dash(colorWithAlpha(color, 0.8), 3);
                dash.setCapStyle(Qt::RoundCap);
                p.setPen(dash);
                p.drawLine(QPointF(x - 0.3 * w, y), QPointF(x + 0.3 * w, y));
            }
        }
        cursor += 1.5;
    }

    if (s.showAmvHit && c->amvh == 1) {
        const double size = std::round(std::clamp(w / 2, 5.0, 9.5) * 10) / 10;
        const auto text = layoutText(QStringLiteral("0AMV"), ChartTextStyle{size, 0xFFFFFFFF, 800, -0.2});
        const double hp = std::clamp(0.25 * w, 2.0, 4.0);
        const double vp = std::clamp(0.14 * w, 1.2, 2.2);
        const double ah = std::clamp(0.22 * w, 1.8, 3.2);
        const double aw = std::clamp(0.2 * w, 1.8, 3.0);
        const double radius = std::clamp(0.25 * w, 2.2, 4.0);
        const double bw = text->width() + 2 * hp;
        const double bh = text->height() + 2 * vp;
        const double tip = std::min(cursor + 0.48 * w, l.mainTop + l.mainHeight - bh - ah - 2);
        const double top = tip + ah;
        const QRectF badge(x - bw / 2, top, bw, bh);
        const QRgb halo = s.isDark ? 0xFFFBBF24 : 0xFFD97706;
        const QRgb fill = s.isDark ? 0xFFF59E0B : 0xFFD97706;
        p.setPen(Qt::NoPen);
        p.setBrush(colorWithAlpha(halo, 0.2));
        p.drawRoundedRect(badge.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
        p.setBrush(colorWithAlpha(fill, 0.95));
        const QPointF arrow[3] = {QPointF(x, tip), QPointF(x + aw, top + 0.5), QPointF(x - aw, top + 0.5)};
        p.drawPolygon(arrow, 3);
        p.drawRoundedRect(badge, radius, radius);
        text->draw(p, QPointF(x - text->width() / 2, top + vp));
    }
}

void MarkerLayer::paintFinish(QPainter& p, const ChartLayout& l)
{
    if (m_markers->isEmpty() || l.visibleCount() == 0)
        return;
    paintHoldingLines(p, l);
    paintMarkerBoxes(p, l);
}

QList<MarkerLayer::HoldingSegment> MarkerLayer::holdingSegments(const ChartLayout& l, const QList<TradeMarker>& markers)
{
    QList<HoldingSegment> out;
    for (int k = 0; k < markers.size(); ++k) {
        const TradeMarker& m = markers[k];
        if (m.isEntry())
            continue;
        const int exit = matchDate(l, m.date);
        if (exit < 0 || m.price <= 0)
            continue;
        int entry = -1;
        double entryPrice = 0;
        if (m.pairedDate && !m.pairedDate->isEmpty()) {
            entry = matchDate(l, *m.pairedDate);
            entryPrice = m.pairedPrice.value_or(0);
        }
        if (entry < 0) {
            for (int b = k - 1; b >= 0; --b) {
                if (markers[b].isEntry()) {
                    entry = matchDate(l, markers[b].date);
                    entryPrice = markers[b].price;
                    break;
                }
            }
        }
        if (entry < 0 || entryPrice <= 0 || exit < entry)
            continue;
        out.append({entry, exit, entryPrice, m.price, m.returnRate.value_or((m.price - entryPrice) / entryPrice), m.holdDays});
    }
    return out;
}

void MarkerLayer::paintHoldingLines(QPainter& p, const ChartLayout& l)
{
    const ChartStyle& s = *l.style;
    const double w = l.barWidth;
    const double bottom = l.mainTop + l.mainHeight - 4;
    auto yOf = [&](double price) { return safeClamp(l.priceToY(price), 36, bottom); };
    const QList<HoldingSegment> segments = holdingSegments(l, *m_markers);
    for (const HoldingSegment& seg : segments) {
        const double ret = seg.returnRate;
        const QRgb color = ret >= 0 ? (s.isDark ? 0xFFF87171 : 0xFFEF4444) : (s.isDark ? 0xFF34D399 : 0xFF10B981);
        const QPointF a(seg.entryIndex * w, yOf(seg.entryPrice));
        const QPointF b(seg.exitIndex * w, yOf(seg.exitPrice));
        QPen wide(colorWithAlpha(color, 0.12), 3.2);
        wide.setCapStyle(Qt::RoundCap);
        drawDashedSegment(p, a, b, wide, 5, 3.5);
        QPen thin(colorWithAlpha(color, 0.75), 1.1);
        thin.setCapStyle(Qt::RoundCap);
        drawDashedSegment(p, a, b, thin, 5, 3.5);
        if (std::abs(b.x() - a.x()) < 36 || w < 7)
            continue;
        QString text = (ret >= 0 ? QStringLiteral("+") : QString()) + formatFixed(ret * 100, 1) + QStringLiteral("%");
        if (seg.holdDays && *seg.holdDays > 0)
            text += QStringLiteral(" · ") + QString::number(*seg.holdDays) + localizeText(QStringLiteral("天"));
        const auto t = layoutText(text, ChartTextStyle{7.8, color, 700});
        const QPointF mid = (a + b) / 2;
        const QRectF box(mid.x() - (t->width() + 6) / 2, mid.y() - (t->height() + 4) / 2, t->width() + 6, t->height() + 4);
        p.setPen(QPen(colorWithAlpha(color, 0.45), 0.6));
        p.setBrush(colorWithAlpha(s.isDark ? 0xFF18181B : 0xFFFFFFFF, 0.88));
        p.drawRoundedRect(box, 3, 3);
        t->draw(p, QPointF(box.left() + 3, box.top() + 2));
    }
}

QString MarkerLayer::markerText(const TradeMarker& m, bool compact, int decimals)
{
    const bool entry = m.isEntry();
    const QString sign = m.returnRate.value_or(0) >= 0 ? QStringLiteral("+") : QString();
    if (compact) {
        if (entry)
            return localizeText(QStringLiteral("买"));
        if (!m.returnRate)
            return m.label.left(2);
        return sign + formatFixed(*m.returnRate * 100, 0) + QStringLiteral("%");
    }
    QString text = m.label + QLatin1Char(' ') + formatFixed(m.price, decimals);
    if (!entry && m.returnRate)
        text += QLatin1Char(' ') + sign + formatFixed(*m.returnRate * 100, 1) + QStringLiteral("%");
    return text;
}

void MarkerLayer::paintMarkerBoxes(QPainter& p, const ChartLayout& l)
{
    const ChartStyle& s = *l.style;
    const double w = l.barWidth;
    const double c = l.firstBarCenterX;
    const bool compact = w < 7;
    const double bottom = l.mainTop + l.mainHeight - 4;
    auto yOf = [&](double price) { return safeClamp(l.priceToY(price), 36, bottom); };
    for (const TradeMarker& m : *m_markers) {
        if (m.date.trimmed().isEmpty() || m.price <= 0)
            continue;
        const int idx = matchDate(l, m.date);
        const CandleData* candle = l.visibleAt(idx);
        if (!candle)
            continue;
        const double x = idx * w;
        const double yPrice = yOf(m.price);
        const bool entry = m.isEntry();
        const bool gain = m.returnRate.value_or(0) >= 0;
        const QRgb color = entry ? (s.isDark ? 0xFF0284C7 : 0xFF0369A1)
                                 : (gain ? (s.isDark ? 0xFFDC2626 : 0xFFB91C1C) : (s.isDark ? 0xFF059669 : 0xFF047857));
        const QString text = markerText(m, compact, l.decimals);
        const auto t = layoutText(text, ChartTextStyle{8.2, 0xFFFFFFFF, 700});
        const double bw = t->width() + 9;
        const double bh = t->height() + 4.8;
        const double left = safeClamp(x - bw / 2, 2 - c, l.plotWidth - c - bw - 2);
        double top, tip, base;
        if (entry) {
            top = std::min(yOf(candle->low) + 7, bottom - bh);
            tip = top - 3.2;
            base = top;
        } else {
            top = std::max(yOf(candle->high) - 7 - bh, 36.0);
            tip = top + bh + 3.2;
            base = top + bh;
        }
        QPen stem(colorWithAlpha(color, 0.35), 0.8);
        stem.setCapStyle(Qt::RoundCap);
        drawDashedSegment(p, QPointF(x, yPrice), QPointF(x, tip), stem, 2, 2);
        circle(p, QPointF(x, yPrice), 2.4, QColor::fromRgba(color));
        circle(p, QPointF(x, yPrice), 1, Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(colorWithAlpha(color, 0.95));
        const QPointF arrow[3] = {QPointF(x, tip), QPointF(x + 2.8, base), QPointF(x - 2.8, base)};
        p.drawPolygon(arrow, 3);
        p.setPen(QPen(colorWithAlpha(0xFFFFFFFF, 0.25), 0.6));
        p.drawRoundedRect(QRectF(left, top, bw, bh), 3.5, 3.5);
        t->draw(p, QPointF(left + 4.5, top + 2.4));
    }
}

} // namespace tavo
