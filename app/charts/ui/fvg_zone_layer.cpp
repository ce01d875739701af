#include "charts/ui/chart_drawing.h"
#include "charts/ui/kline_layer_painter.h"
#include "text/formatters.h"

#include <QPainter>
#include <QVarLengthArray>

namespace tavo {

namespace {

QString rankMark(const std::optional<int>& rank)
{
    static const QString marks[] = {QStringLiteral("①"), QStringLiteral("②"), QStringLiteral("③"),
        QStringLiteral("④"), QStringLiteral("⑤")};
    if (!rank)
        return {};
    if (*rank >= 1 && *rank <= 5)
        return marks[*rank - 1];
    return QString::number(*rank);
}

bool overlapsAny(const QRectF& box, const QVarLengthArray<QRectF, 16>& placed)
{
    for (const QRectF& r : placed) {
        const QRectF g = r.adjusted(-0.5, -0.5, 0.5, 0.5);
        // Touching edges do not overlap.
        if (box.left() < g.right() && box.right() > g.left() && box.top() < g.bottom() && box.bottom() > g.top())
            return true;
    }
    return false;
}

} // namespace

void FvgZoneLayer::paintFinish(QPainter& p, const ChartLayout& l)
{
    const ChartStyle& s = *l.style;
    if (!s.showFvg || !l.fvgZones || l.fvgZones->empty() || !(l.mainHeight > 0))
        return;
    const double w = l.barWidth;
    const double c = l.firstBarCenterX;
    p.save();
    p.setClipRect(QRectF(-c, l.mainTop, l.plotWidth, l.mainHeight), Qt::IntersectClip);
    const double half = std::max(0.68 * w, 0.8) / 2;
    const double historyWidth = std::max(3.5 * w, 18.0);
    const double plainWidth = std::max(48.0, 3 * w);
    const double reach = std::max(140.0, 3 * w);
    const double leftLimit = -c - 2 * w;
    ChartTextStyle labelStyle{9, 0, 600, -0.2};
    QVarLengthArray<QRectF, 16> placed;
    const PixelGrid grid(p);

    for (const FvgZone& z : *l.fvgZones) {
        const bool mitigated = z.mitigatedAt.has_value();
        if (mitigated && !s.showHistoryFvg)
            continue;
        const double x0 = (z.k2 - l.firstIndex) * w;
        if (x0 > l.plotWidth - c)
            continue;
        double left = x0 + half;
        if (!mitigated && left + reach < leftLimit)
            continue;
        if (mitigated && left + historyWidth < leftLimit)
            continue;
        const QRgb color = mitigated ? 0xFF94A3B8 : (z.isSupport ? 0xFF0EA5E9 : 0xFF8B5CF6);
        const double fillAlpha = mitigated ? 0.12 : 0.14;
        const bool labelled = !mitigated && w >= 1.8;
        labelStyle.color = qRgba(qRed(color), qGreen(color), qBlue(color), qRound(255 * 0.96));

        std::shared_ptr<const LaidOutText> label1, label2;
        double a = mitigated ? historyWidth : plainWidth;
        if (labelled) {
            label1 = layoutText(
                QStringLiteral("FVG") + rankMark(z.rank) + QLatin1Char(' ') + formatFixed(z.top, l.decimals), labelStyle);
            label2 = layoutText(formatFixed(z.bottom, l.decimals), labelStyle);
            a = std::max(std::max(label1->width(), label2->width()) + 12, 3 * w);
        }
        const double right = std::min(left + a, l.plotWidth - c);
        if (left + a > l.plotWidth - c)
            left = std::max(-c, right - a);
        if (right < leftLimit)
            continue;
        double yTop = l.priceToY(z.top);
        double yBottom = l.priceToY(z.bottom);
        if (yTop > yBottom)
            std::swap(yTop, yBottom);
        if (yBottom - yTop < 2.5)
            yBottom = yTop + 2.5;
        p.setPen(Qt::NoPen);
        p.setBrush(colorWithAlpha(color, fillAlpha));
        p.drawRoundedRect(QRectF(QPointF(grid.edgeX(left), grid.edgeY(yTop)), QPointF(grid.edgeX(right), grid.edgeY(yBottom))), 2, 2);
        if (!labelled)
            continue;

        const double pad = (yBottom - yTop < label1->height() + label2->height() + 6) ? 1.5 : 2.5;
        const QColor labelBg = colorWithAlpha(color, 0.16);
        const QPointF t1(left + 6, yTop + pad);
        const QRectF box1(t1.x() - 3.5, t1.y() - 1.5, label1->width() + 7, label1->height() + 3);
        bool drew1 = false;
        if (!overlapsAny(box1, placed)) {
            placed.append(box1);
            p.setBrush(labelBg);
            p.drawRoundedRect(box1, 3, 3);
            label1->draw(p, t1);
            drew1 = true;
        }
        const QString bottomText = formatFixed(z.bottom, l.decimals);
        if (bottomText == formatFixed(z.top, l.decimals))
            continue;
        double y2 = yBottom - label2->height() - pad;
        if (drew1 && y2 < box1.bottom() + 2)
            y2 = box1.bottom() + 2;
        const QPointF t2(right - label2->width() - 6, y2);
        const QRectF box2(t2.x() - 3.5, t2.y() - 1.5, label2->width() + 7, label2->height() + 3);
        if (!overlapsAny(box2, placed)) {
            placed.append(box2);
            p.setPen(Qt::NoPen);
            p.setBrush(labelBg);
            p.drawRoundedRect(box2, 3, 3);
            label2->draw(p, t2);
        }
    }
    p.restore();
}

} // namespace tavo
