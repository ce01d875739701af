#include "market/overview/ui/refresh_icon_button.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>
#include <cmath>

namespace tavo {

namespace {

void drawRefreshArrow(QPainter& p, const QRectF& box, const QColor& c)
{
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRectF ring = box.adjusted(2, 2, -2, -2);
    p.drawArc(ring, 60 * 16, 280 * 16);
    const qreal a = qDegreesToRadians(60.0);
    const QPointF end(ring.center().x() + ring.width() / 2 * std::cos(a), ring.center().y() - ring.height() / 2 * std::sin(a));
    p.drawLine(end, end + QPointF(-3.6, -0.6));
    p.drawLine(end, end + QPointF(0.4, 3.6));
}

} // namespace

RefreshIconButton::RefreshIconButton(int size, int ring, qreal stroke, QWidget* parent)
    : RoundIconButton(size, parent), m_ring(ring), m_stroke(stroke)
{
    m_spin = new QTimer(this);
    m_spin->setInterval(33);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void RefreshIconButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    busy && isVisible() ? m_spin->start() : m_spin->stop();
    update();
}

void RefreshIconButton::showEvent(QShowEvent* event)
{
    if (m_busy)
        m_spin->start();
    RoundIconButton::showEvent(event);
}

void RefreshIconButton::hideEvent(QHideEvent* event)
{
    m_spin->stop();
    RoundIconButton::hideEvent(event);
}

void RefreshIconButton::paintIcon(QPainter& p)
{
    const ThemeTokens& t = ThemeTokens::current();
    if (m_busy) {
        const qreal d = m_ring - m_stroke;
        const QRectF box(QPointF((width() - d) / 2.0, (height() - d) / 2.0), QSizeF(d, d));
        p.setPen(QPen(t.primary, m_stroke, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(box, -m_angle * 16, 270 * 16);
        return;
    }
    const QColor ink = QColor::fromRgba(t.dark ? 0xFFA0AEC0 : 0xFF718096);
    drawRefreshArrow(p, QRectF(rect()).adjusted(7, 7, -7, -7), isEnabled() ? ink : withOpacity(ink, 0.5));
}

} // namespace tavo
