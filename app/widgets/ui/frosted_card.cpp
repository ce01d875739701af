/*
 * Paints a rounded translucent panel in colours chosen by the theme's dark flag. When shown, it
 * hands a copy of its look to a worker, and the next paint uses that image if the look still
 * matches, or else paints directly. Both ways run the same static function, which must keep off
 * the widget because it can run outside the GUI thread.
 */
#include "widgets/ui/frosted_card.h"

#include "theme/theme_tokens.h"

#include <QPainter>

namespace tavo {

void setInk(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    widget->setPalette(pal);
}

FrostedCard::FrostedCard(qreal radius, QWidget* parent)
    : QWidget(parent), m_radius(radius)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void FrostedCard::setFillOpacity(double light, double dark)
{
    m_lightOpacity = light;
    m_darkOpacity = dark;
    update();
}

QPainterPath FrostedCard::cardOutline() const
{
    return roundedCardOutline(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius);
}

FrostedCard::Look FrostedCard::currentLook() const
{
    const bool dark = ThemeTokens::current().dark;
    return {size(), devicePixelRatioF(), dark, dark ? m_darkOpacity : m_lightOpacity, m_radius};
}

void FrostedCard::paintCard(QPainter& p, const Look& look)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The 1 px pen is centred on this box: on a 100 px wide card the box runs from 1 to 99 and the
    // line reaches 0.5 and 99.5, the edges cardOutline gives.
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(look.size)).adjusted(1, 1, -1, -1);
    QColor fill = look.dark ? QColor(0x1A, 0x1F, 0x2B) : QColor(255, 255, 255);
    fill.setAlphaF(look.opacity);
    p.setBrush(fill);
    QColor outline = look.dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    outline.setAlphaF(look.dark ? 0.10 : 0.06);
    p.setPen(QPen(outline, 1));
    p.drawRoundedRect(box, look.radius, look.radius);
}

void FrostedCard::showEvent(QShowEvent*)
{
    // A large antialiased shape costs the painter several hand-offs to its helper threads; for the
    // first frame a worker paints it while the rest of the window is shown.
    if (size().isEmpty())
        return;
    const Look look = currentLook();
    // The look is stored only when a worker was started, so it always describes the pending image.
    if (m_prepared.start(size(), look.pixelRatio, QImage::Format_ARGB32_Premultiplied,
                         [look](QPainter& p) { paintCard(p, look); }))
        m_preparedLook = look;
}

void FrostedCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_prepared.pending()) {
        // A resize, theme switch, opacity change or move to another pixel ratio makes the looks
        // differ; take() then gives a null image and the card is painted below.
        const QImage prepared = m_prepared.take(m_preparedLook == currentLook());
        if (!prepared.isNull()) {
            p.drawImage(QPointF(0, 0), prepared);
            return;
        }
    }
    paintCard(p, currentLook());
}

} // namespace tavo
