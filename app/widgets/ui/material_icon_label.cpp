/*
 * Paints one icon over its fixed square; the setters only store a value and schedule the repaint.
 */
#include "widgets/ui/material_icon_label.h"

#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QPainter>

namespace tavo {

MaterialIconLabel::MaterialIconLabel(MaterialIconName icon, int size, QWidget* parent)
    : QWidget(parent), m_icon(icon)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MaterialIconLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void MaterialIconLabel::setIcon(MaterialIconName icon)
{
    m_icon = icon;
    update();
}

void MaterialIconLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // An unset colour is looked up at paint time, so a new theme's ink appears with the next
    // repaint.
    paintMaterialIcon(p, QRectF(rect()), m_icon, m_color.isValid() ? m_color : ThemeTokens::current().text);
}

} // namespace tavo
