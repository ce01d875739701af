/*
 * Paints an icon and an accent-tinted rounded box; each setter stores its values, skips the
 * repaint when they are unchanged, and otherwise leaves the drawing to the next paint event.
 */
#include "strategy/editor/ui/editor_painted_widgets.h"

#include "strategy/editor/ui/rule_set_parts.h"

#include <QPainter>

namespace tavo {

EditorIconWidget::EditorIconWidget(int size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size, size);
}

void EditorIconWidget::set(MaterialIconName icon, const QColor& color)
{
    if (icon == m_icon && color == m_color)
        return;
    m_icon = icon;
    m_color = color;
    update();
}

void EditorIconWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintMaterialIcon(p, QRectF(rect()), m_icon, m_color);
}

TintedBox::TintedBox(qreal radius, qreal lightFill, qreal darkFill, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_lightFill(lightFill), m_darkFill(darkFill)
{
}

void TintedBox::setTint(const QColor& accent, bool dark)
{
    if (accent == m_accent && dark == m_dark)
        return;
    m_accent = accent;
    m_dark = dark;
    update();
}

void TintedBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(m_accent, 0.3), 1));
    p.setBrush(withAlpha(m_accent, m_dark ? m_darkFill : m_lightFill));
    // Inset by half a pixel so the 1 px outline falls on whole pixels and is not clipped at the
    // widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

} // namespace tavo
