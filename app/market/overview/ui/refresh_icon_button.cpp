/*
 * Draws a still refresh glyph or, while busy, a 270-degree arc turned by a timer. setBusy and the
 * show and hide events share that timer, so it runs only while the button is both busy and
 * visible.
 */
#include "market/overview/ui/refresh_icon_button.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QPainter>
#include <QTimer>

namespace tavo {

RefreshIconButton::RefreshIconButton(int size, int ring, qreal stroke, QWidget* parent)
    : RoundIconButton(size, parent), m_ring(ring), m_stroke(stroke)
{
    m_spin = new QTimer(this);
    m_spin->setInterval(33);
    connect(m_spin, &QTimer::timeout, this, [this] {
        // 12 degrees every 33 ms make a full turn in 30 ticks, about one second.
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void RefreshIconButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // When busy is set on a hidden button only the flag is kept; showEvent starts the timer later.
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
        // The pen straddles its path, so the box is one stroke smaller than the ring: ring 18 and
        // stroke 2 give a box of 16.
        const qreal d = m_ring - m_stroke;
        const QRectF box(QPointF((width() - d) / 2.0, (height() - d) / 2.0), QSizeF(d, d));
        p.setPen(QPen(t.primary, m_stroke, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(box, -m_angle * 16, 270 * 16);
        return;
    }
    const QColor ink = QColor::fromRgba(t.dark ? 0xFFA0AEC0 : 0xFF718096);
    paintMaterialIcon(p, QRectF(rect()).adjusted(6, 6, -6, -6), "refresh", isEnabled() ? ink : withOpacity(ink, 0.5));
}

} // namespace tavo
