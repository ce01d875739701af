/*
 * Moves a hover level between 0 and 1 by animation on enter and leave, and notes whether focus
 * came by Tab or Backtab. Both changes just ask for a repaint; the look is left to the subclass.
 */
#include "shell/ui/hover_fade_button.h"

#include <QFocusEvent>
#include <QVariantAnimation>

namespace tavo {

HoverFadeButton::HoverFadeButton(QWidget* parent, int fadeMs) : QAbstractButton(parent), m_anim(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    m_anim->setDuration(fadeMs);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hover = v.toDouble();
        update();
    });
}

void HoverFadeButton::fadeTo(double to)
{
    m_anim->stop();
    // A hidden button has nothing to fade, so the level jumps straight to its end.
    if (!isVisible()) {
        m_hover = to;
        return;
    }
    const double from = m_hover;
    // Changing the range and rewinding can emit valueChanged, so signals stay blocked until the
    // new range is complete.
    m_anim->blockSignals(true);
    m_anim->setStartValue(from);
    m_anim->setEndValue(to);
    m_anim->setCurrentTime(0);
    m_anim->blockSignals(false);
    m_anim->start();
}

void HoverFadeButton::enterEvent(QEnterEvent* event)
{
    fadeTo(1);
    QAbstractButton::enterEvent(event);
}

void HoverFadeButton::leaveEvent(QEvent* event)
{
    fadeTo(0);
    QAbstractButton::leaveEvent(event);
}

void HoverFadeButton::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QAbstractButton::focusInEvent(event);
}

void HoverFadeButton::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QAbstractButton::focusOutEvent(event);
}

} // namespace tavo
