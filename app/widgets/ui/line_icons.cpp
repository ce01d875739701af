#include "widgets/ui/line_icons.h"

#include "widgets/ui/icon_geometry.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace tavo {

namespace {
using icon_geometry::at;
using icon_geometry::part;

void lockBody(QPainter& p, const QRectF& b)
{
    p.drawRoundedRect(part(b, 0.2, 0.45, 0.6, 0.45), b.width() * 0.08, b.width() * 0.08);
    QPainterPath shackle;
    shackle.moveTo(at(b, 0.32, 0.45));
    shackle.lineTo(at(b, 0.32, 0.3));
    shackle.arcTo(part(b, 0.32, 0.1, 0.36, 0.36), 180, -180);
    shackle.lineTo(at(b, 0.68, 0.45));
    p.drawPath(shackle);
}

void eye(QPainter& p, const QRectF& b)
{
    QPainterPath path;
    path.moveTo(at(b, 0.08, 0.5));
    path.quadTo(at(b, 0.5, 0.1), at(b, 0.92, 0.5));
    path.quadTo(at(b, 0.5, 0.9), at(b, 0.08, 0.5));
    p.drawPath(path);
    p.drawEllipse(at(b, 0.5, 0.5), b.width() * 0.12, b.width() * 0.12);
}

void wechat(QPainter& p, const QRectF& b, const QColor& c)
{
    // Two speech bubbles, filled, with eyes cut out.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath big;
    big.addEllipse(part(b, 0.04, 0.12, 0.62, 0.52));
    big.moveTo(at(b, 0.16, 0.56));
    big.lineTo(at(b, 0.12, 0.72));
    big.lineTo(at(b, 0.3, 0.62));
    QPainterPath small;
    small.addEllipse(part(b, 0.4, 0.38, 0.56, 0.46));
    small.moveTo(at(b, 0.82, 0.78));
    small.lineTo(at(b, 0.88, 0.92));
    small.lineTo(at(b, 0.7, 0.82));
    QPainterPath eyes;
    const qreal r = b.width() * 0.045;
    eyes.addEllipse(at(b, 0.24, 0.32), r, r);
    eyes.addEllipse(at(b, 0.46, 0.32), r, r);
    QPainterPath eyes2;
    eyes2.addEllipse(at(b, 0.58, 0.58), r, r);
    eyes2.addEllipse(at(b, 0.78, 0.58), r, r);
    // The small bubble stands apart from the big one by a thin gap.
    QPainterPath gap;
    gap.addEllipse(part(b, 0.37, 0.35, 0.62, 0.52));
    p.drawPath(big.subtracted(gap).subtracted(eyes));
    p.drawPath(small.subtracted(eyes2));
}

void apple(QPainter& p, const QRectF& b, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath body;
    body.addEllipse(part(b, 0.14, 0.3, 0.4, 0.62));
    body.addEllipse(part(b, 0.46, 0.3, 0.4, 0.62));
    body = body.simplified();
    QPainterPath bite;
    bite.addEllipse(part(b, 0.74, 0.38, 0.24, 0.26));
    p.drawPath(body.subtracted(bite));
    QPainterPath leaf;
    leaf.moveTo(at(b, 0.5, 0.26));
    leaf.quadTo(at(b, 0.52, 0.06), at(b, 0.68, 0.04));
    leaf.quadTo(at(b, 0.66, 0.22), at(b, 0.5, 0.26));
    p.drawPath(leaf);
}
} // namespace

void drawLineIcon(QPainter& p, const QRectF& b, LineIcon icon, const QColor& c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(c, qMax<qreal>(1.2, b.width() * 0.085), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case LineIcon::Person:
        p.drawEllipse(at(b, 0.5, 0.32), b.width() * 0.17, b.width() * 0.17);
        p.drawArc(part(b, 0.18, 0.56, 0.64, 0.6), 0, 180 * 16);
        break;
    case LineIcon::Lock:
        lockBody(p, b);
        break;
    case LineIcon::LockClock:
        lockBody(p, part(b, 0, 0, 0.8, 0.8));
        p.drawEllipse(at(b, 0.74, 0.74), b.width() * 0.2, b.width() * 0.2);
        p.drawLine(at(b, 0.74, 0.74), at(b, 0.74, 0.64));
        p.drawLine(at(b, 0.74, 0.74), at(b, 0.82, 0.78));
        break;
    case LineIcon::LockReset: {
        p.drawArc(part(b, 0.1, 0.1, 0.8, 0.8), 120 * 16, 300 * 16);
        p.drawLine(at(b, 0.3, 0.16), at(b, 0.3, 0.02));
        p.drawLine(at(b, 0.3, 0.16), at(b, 0.16, 0.2));
        p.drawRoundedRect(part(b, 0.36, 0.48, 0.28, 0.2), 1, 1);
        p.drawArc(part(b, 0.41, 0.36, 0.18, 0.22), 0, 180 * 16);
        break;
    }
    case LineIcon::Eye:
        eye(p, b);
        break;
    case LineIcon::EyeOff:
        eye(p, b);
        p.drawLine(at(b, 0.14, 0.14), at(b, 0.86, 0.86));
        break;
    case LineIcon::Phone:
        p.drawRoundedRect(part(b, 0.28, 0.08, 0.44, 0.84), b.width() * 0.08, b.width() * 0.08);
        p.drawLine(at(b, 0.44, 0.8), at(b, 0.56, 0.8));
        break;
    case LineIcon::Mail:
        p.drawRoundedRect(part(b, 0.1, 0.22, 0.8, 0.56), b.width() * 0.06, b.width() * 0.06);
        p.drawPolyline(QPolygonF({at(b, 0.12, 0.26), at(b, 0.5, 0.54), at(b, 0.88, 0.26)}));
        break;
    case LineIcon::Shield:
    case LineIcon::Verified: {
        QPainterPath s;
        s.moveTo(at(b, 0.5, 0.08));
        s.lineTo(at(b, 0.84, 0.2));
        s.quadTo(at(b, 0.86, 0.72), at(b, 0.5, 0.92));
        s.quadTo(at(b, 0.14, 0.72), at(b, 0.16, 0.2));
        s.closeSubpath();
        p.drawPath(s);
        p.drawPolyline(QPolygonF({at(b, 0.36, 0.5), at(b, 0.47, 0.61), at(b, 0.66, 0.4)}));
        break;
    }
    case LineIcon::Close:
        p.drawLine(at(b, 0.25, 0.25), at(b, 0.75, 0.75));
        p.drawLine(at(b, 0.75, 0.25), at(b, 0.25, 0.75));
        break;
    case LineIcon::Back:
        p.drawLine(at(b, 0.2, 0.5), at(b, 0.82, 0.5));
        p.drawPolyline(QPolygonF({at(b, 0.46, 0.22), at(b, 0.18, 0.5), at(b, 0.46, 0.78)}));
        break;
    case LineIcon::Refresh:
        p.drawArc(part(b, 0.16, 0.16, 0.68, 0.68), 60 * 16, 290 * 16);
        p.drawPolyline(QPolygonF({at(b, 0.56, 0.06), at(b, 0.7, 0.2), at(b, 0.54, 0.3)}));
        break;
    case LineIcon::PhoneLink:
        p.drawRoundedRect(part(b, 0.14, 0.12, 0.4, 0.76), b.width() * 0.07, b.width() * 0.07);
        p.drawArc(part(b, 0.5, 0.34, 0.2, 0.32), -60 * 16, 120 * 16);
        p.drawArc(part(b, 0.5, 0.22, 0.36, 0.56), -60 * 16, 120 * 16);
        break;
    case LineIcon::CheckCircle:
        p.drawEllipse(part(b, 0.1, 0.1, 0.8, 0.8));
        p.drawPolyline(QPolygonF({at(b, 0.32, 0.52), at(b, 0.45, 0.64), at(b, 0.68, 0.38)}));
        break;
    case LineIcon::QrScan: {
        const qreal k = 0.26;
        p.drawPolyline(QPolygonF({at(b, 0.1, 0.1 + k), at(b, 0.1, 0.1), at(b, 0.1 + k, 0.1)}));
        p.drawPolyline(QPolygonF({at(b, 0.9 - k, 0.1), at(b, 0.9, 0.1), at(b, 0.9, 0.1 + k)}));
        p.drawPolyline(QPolygonF({at(b, 0.9, 0.9 - k), at(b, 0.9, 0.9), at(b, 0.9 - k, 0.9)}));
        p.drawPolyline(QPolygonF({at(b, 0.1 + k, 0.9), at(b, 0.1, 0.9), at(b, 0.1, 0.9 - k)}));
        p.drawLine(at(b, 0.22, 0.5), at(b, 0.78, 0.5));
        break;
    }
    case LineIcon::BrokenImage:
        p.drawPolyline(QPolygonF({at(b, 0.12, 0.56), at(b, 0.12, 0.12), at(b, 0.88, 0.12), at(b, 0.88, 0.48)}));
        p.drawPolyline(QPolygonF({at(b, 0.88, 0.64), at(b, 0.88, 0.88), at(b, 0.12, 0.88), at(b, 0.12, 0.72)}));
        p.drawPolyline(QPolygonF({at(b, 0.12, 0.56), at(b, 0.36, 0.44), at(b, 0.52, 0.62), at(b, 0.88, 0.48)}));
        p.drawPolyline(QPolygonF({at(b, 0.12, 0.72), at(b, 0.36, 0.6), at(b, 0.52, 0.78), at(b, 0.88, 0.64)}));
        break;
    case LineIcon::Wechat:
        wechat(p, b, c);
        break;
    case LineIcon::Apple:
        apple(p, b, c);
        break;
    case LineIcon::Info:
        p.drawEllipse(part(b, 0.1, 0.1, 0.8, 0.8));
        p.drawLine(at(b, 0.5, 0.46), at(b, 0.5, 0.7));
        p.drawPoint(at(b, 0.5, 0.32));
        break;
    case LineIcon::Gear: {
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            p.drawLine(at(b, 0.5 + 0.3 * qCos(a), 0.5 + 0.3 * qSin(a)), at(b, 0.5 + 0.42 * qCos(a), 0.5 + 0.42 * qSin(a)));
        }
        p.drawEllipse(at(b, 0.5, 0.5), b.width() * 0.27, b.width() * 0.27);
        p.drawEllipse(at(b, 0.5, 0.5), b.width() * 0.1, b.width() * 0.1);
        break;
    }
    case LineIcon::Cloud: {
        QPainterPath c;
        c.moveTo(at(b, 0.26, 0.74));
        c.arcTo(part(b, 0.06, 0.42, 0.34, 0.32), 270, -180);
        c.arcTo(part(b, 0.24, 0.2, 0.44, 0.44), 160, -150);
        c.arcTo(part(b, 0.58, 0.4, 0.36, 0.34), 90, -180);
        c.closeSubpath();
        p.drawPath(c);
        break;
    }
    case LineIcon::Star: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const qreal r = i % 2 ? 0.18 : 0.42;
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            star << at(b, 0.5 + r * qCos(a), 0.54 + r * qSin(a));
        }
        p.drawPolygon(star);
        break;
    }
    case LineIcon::Stats:
        p.drawLine(at(b, 0.12, 0.88), at(b, 0.88, 0.88));
        p.drawLine(at(b, 0.26, 0.8), at(b, 0.26, 0.56));
        p.drawLine(at(b, 0.5, 0.8), at(b, 0.5, 0.3));
        p.drawLine(at(b, 0.74, 0.8), at(b, 0.74, 0.44));
        break;
    case LineIcon::Bell: {
        QPainterPath bell;
        bell.moveTo(at(b, 0.2, 0.72));
        bell.lineTo(at(b, 0.26, 0.62));
        bell.lineTo(at(b, 0.26, 0.44));
        bell.arcTo(part(b, 0.26, 0.16, 0.48, 0.52), 180, -180);
        bell.lineTo(at(b, 0.74, 0.62));
        bell.lineTo(at(b, 0.8, 0.72));
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawArc(part(b, 0.4, 0.72, 0.2, 0.16), 180 * 16, 180 * 16);
        break;
    }
    case LineIcon::Copy:
        p.drawRoundedRect(part(b, 0.32, 0.3, 0.5, 0.56), 2, 2);
        p.drawPolyline(QPolygonF({at(b, 0.2, 0.68), at(b, 0.2, 0.14), at(b, 0.64, 0.14)}));
        break;
    case LineIcon::External:
        p.drawPolyline(QPolygonF({at(b, 0.46, 0.18), at(b, 0.16, 0.18), at(b, 0.16, 0.84), at(b, 0.82, 0.84), at(b, 0.82, 0.54)}));
        p.drawLine(at(b, 0.44, 0.56), at(b, 0.84, 0.16));
        p.drawPolyline(QPolygonF({at(b, 0.58, 0.16), at(b, 0.84, 0.16), at(b, 0.84, 0.42)}));
        break;
    case LineIcon::Globe:
        p.drawEllipse(part(b, 0.1, 0.1, 0.8, 0.8));
        p.drawEllipse(part(b, 0.32, 0.1, 0.36, 0.8));
        p.drawLine(at(b, 0.12, 0.5), at(b, 0.88, 0.5));
        break;
    case LineIcon::Palette:
        p.drawEllipse(part(b, 0.1, 0.1, 0.8, 0.8));
        p.setBrush(c);
        for (const QPointF& d : {at(b, 0.34, 0.36), at(b, 0.56, 0.28), at(b, 0.7, 0.48), at(b, 0.36, 0.6)})
            p.drawEllipse(d, b.width() * 0.05, b.width() * 0.05);
        break;
    case LineIcon::TextSize:
        p.drawPolyline(QPolygonF({at(b, 0.1, 0.86), at(b, 0.34, 0.18), at(b, 0.58, 0.86)}));
        p.drawLine(at(b, 0.2, 0.6), at(b, 0.48, 0.6));
        p.drawPolyline(QPolygonF({at(b, 0.62, 0.86), at(b, 0.76, 0.46), at(b, 0.9, 0.86)}));
        break;
    case LineIcon::Candles:
        p.drawLine(at(b, 0.3, 0.1), at(b, 0.3, 0.9));
        p.drawRect(part(b, 0.2, 0.3, 0.2, 0.38));
        p.drawLine(at(b, 0.7, 0.16), at(b, 0.7, 0.8));
        p.drawRect(part(b, 0.6, 0.26, 0.2, 0.3));
        break;
    case LineIcon::Sliders:
        for (qreal y : {0.26, 0.5, 0.74})
            p.drawLine(at(b, 0.12, y), at(b, 0.88, y));
        p.setBrush(c);
        p.drawEllipse(at(b, 0.34, 0.26), b.width() * 0.07, b.width() * 0.07);
        p.drawEllipse(at(b, 0.66, 0.5), b.width() * 0.07, b.width() * 0.07);
        p.drawEllipse(at(b, 0.42, 0.74), b.width() * 0.07, b.width() * 0.07);
        break;
    case LineIcon::Logout:
        p.drawPolyline(QPolygonF({at(b, 0.5, 0.16), at(b, 0.16, 0.16), at(b, 0.16, 0.84), at(b, 0.5, 0.84)}));
        p.drawLine(at(b, 0.38, 0.5), at(b, 0.86, 0.5));
        p.drawPolyline(QPolygonF({at(b, 0.68, 0.32), at(b, 0.86, 0.5), at(b, 0.68, 0.68)}));
        break;
    case LineIcon::Trash:
        p.drawLine(at(b, 0.14, 0.24), at(b, 0.86, 0.24));
        p.drawPolyline(QPolygonF({at(b, 0.38, 0.24), at(b, 0.4, 0.12), at(b, 0.6, 0.12), at(b, 0.62, 0.24)}));
        p.drawPolyline(QPolygonF({at(b, 0.24, 0.24), at(b, 0.3, 0.88), at(b, 0.7, 0.88), at(b, 0.76, 0.24)}));
        p.drawLine(at(b, 0.44, 0.4), at(b, 0.44, 0.72));
        p.drawLine(at(b, 0.56, 0.4), at(b, 0.56, 0.72));
        break;
    case LineIcon::Ticket:
        p.drawRoundedRect(part(b, 0.1, 0.24, 0.8, 0.52), 2, 2);
        p.drawLine(at(b, 0.3, 0.42), at(b, 0.7, 0.42));
        p.drawLine(at(b, 0.3, 0.58), at(b, 0.56, 0.58));
        break;
    case LineIcon::Desktop:
        p.drawRoundedRect(part(b, 0.08, 0.14, 0.84, 0.56), 2, 2);
        p.drawLine(at(b, 0.5, 0.7), at(b, 0.5, 0.86));
        p.drawLine(at(b, 0.3, 0.86), at(b, 0.7, 0.86));
        break;
    case LineIcon::ChevronRight:
        p.drawPolyline(QPolygonF({at(b, 0.38, 0.2), at(b, 0.66, 0.5), at(b, 0.38, 0.8)}));
        break;
    case LineIcon::Sparkle: {
        QPainterPath s;
        s.moveTo(at(b, 0.5, 0.08));
        s.quadTo(at(b, 0.56, 0.44), at(b, 0.92, 0.5));
        s.quadTo(at(b, 0.56, 0.56), at(b, 0.5, 0.92));
        s.quadTo(at(b, 0.44, 0.56), at(b, 0.08, 0.5));
        s.quadTo(at(b, 0.44, 0.44), at(b, 0.5, 0.08));
        p.drawPath(s);
        break;
    }
    case LineIcon::AspectRatio:
        p.drawRoundedRect(part(b, 0.08, 0.2, 0.84, 0.6), 2, 2);
        p.drawPolyline(QPolygonF({at(b, 0.22, 0.44), at(b, 0.22, 0.34), at(b, 0.34, 0.34)}));
        p.drawPolyline(QPolygonF({at(b, 0.78, 0.56), at(b, 0.78, 0.66), at(b, 0.66, 0.66)}));
        break;
    case LineIcon::Blur:
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const qreal r = (i == 1 && j == 1) ? 0.1 : 0.055;
                p.drawEllipse(at(b, 0.22 + 0.28 * i, 0.22 + 0.28 * j), b.width() * r, b.width() * r);
            }
        break;
    case LineIcon::Warning:
        p.drawPolygon(QPolygonF({at(b, 0.5, 0.1), at(b, 0.92, 0.86), at(b, 0.08, 0.86)}));
        p.drawLine(at(b, 0.5, 0.38), at(b, 0.5, 0.6));
        p.drawPoint(at(b, 0.5, 0.74));
        break;
    case LineIcon::Devices:
        p.drawRoundedRect(part(b, 0.06, 0.18, 0.62, 0.46), 1.5, 1.5);
        p.drawLine(at(b, 0.2, 0.8), at(b, 0.54, 0.8));
        p.drawRoundedRect(part(b, 0.7, 0.34, 0.24, 0.5), 1.5, 1.5);
        break;
    }
    p.restore();
}

QIcon paintedIcon(int size, const std::function<void(QPainter&, const QRectF&)>& draw)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    draw(p, QRectF(0, 0, size, size));
    p.end();
    return QIcon(pixmap);
}

QIcon lineIcon(LineIcon icon, const QColor& color, int size)
{
    return paintedIcon(size, [&](QPainter& p, const QRectF& box) { drawLineIcon(p, box, icon, color); });
}

} // namespace tavo
