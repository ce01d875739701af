/*
 * Runs one animation forwards on press and backwards on release, turning its progress into a scale
 * for a graphics effect. Presses arrive through an event filter on the child's widget tree and
 * through this widget's own mouse and key handlers, and both routes meet in press() and release().
 * The tap callback runs from release(), and only when a press was open. Without a callback,
 * neither the effect nor the animation is created and no filter is installed.
 */
#include "widgets/ui/press_scale.h"

#include "widgets/ui/motion.h"
#include "widgets/ui/transform_effect.h"
#include "theme/theme_tokens.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tavo {

PressScale::PressScale(QWidget* child, std::function<void()> onTap, double pressedScale, QWidget* parent)
    : QWidget(parent), m_child(child), m_onTap(std::move(onTap)), m_pressedScale(pressedScale)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    if (!m_onTap)
        return; // a plain holder: no scaling, no taps
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_effect = new TransformEffect(this);
    setGraphicsEffect(m_effect);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(kDurationMs);
    m_anim->setEasingCurve(easeOutCurve());
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Progress 0 is full size and 1 the pressed size: with 0.96, progress 0.5 gives 1 - 0.04 *
        // 0.5 = 0.98.
        m_scale = 1 - (1 - m_pressedScale) * v.toReal();
        m_effect->setScale(m_scale);
    });
    if (child)
        watch(child);
}

// Covers the whole widget subtree, because a mouse event goes first to the innermost widget under
// the pointer. Widgets added later are picked up by the ChildAdded case below.
void PressScale::watch(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* c : object->children())
        if (c->isWidgetType())
            watch(c);
}

void PressScale::press()
{
    if (m_pressed)
        return;
    m_pressed = true;
    m_anim->stop();
    m_anim->setDirection(QAbstractAnimation::Forward);
    m_anim->setCurrentTime(int(std::lround((1 - m_scale) / (1 - m_pressedScale) * kDurationMs)));
    m_anim->start();
}

// Does nothing unless a press is open, so a stray release can't tap. The callback comes last, when
// the pressed state is already cleared.
void PressScale::release(bool tap)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    const int at = m_anim->currentTime();
    m_anim->stop();
    m_anim->setDirection(QAbstractAnimation::Backward);
    m_anim->setCurrentTime(at);
    m_anim->start();
    if (tap && m_onTap)
        m_onTap();
}

// Observes without consuming, so the child still handles its own clicks. If it ignores them, they
// may travel up to the handlers below; m_pressed then keeps the same click from counting twice.
bool PressScale::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* c = static_cast<QChildEvent*>(event)->child();
        if (c->isWidgetType())
            watch(c);
        break;
    }
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            press();
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_pressed) {
            // The event may belong to a nested widget with its own coordinates, so the point goes
            // through global ones before the hit test. Letting go outside ends the press without a
            // tap.
            const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
            release(rect().contains(mapFromGlobal(global).toPoint()));
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void PressScale::mousePressEvent(QMouseEvent* event)
{
    if (m_onTap && event->button() == Qt::LeftButton) {
        press();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PressScale::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onTap && event->button() == Qt::LeftButton) {
        release(rect().contains(event->position().toPoint()));
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PressScale::keyPressEvent(QKeyEvent* event)
{
    if (m_onTap && !event->isAutoRepeat()
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        press();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PressScale::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat events are left out here and in keyPressEvent, so holding the key down gives one
    // tap, when it is let go.
    if (m_onTap && !event->isAutoRepeat()
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        release(true);
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void PressScale::updateRing()
{
    if (!m_effect)
        return;
    const ThemeTokens& t = ThemeTokens::current();
    m_effect->setFocusRing(hasFocus() && focusPolicy() != Qt::NoFocus ? t.primary : QColor(), t.radii.md);
}

void PressScale::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    updateRing();
}

void PressScale::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // The key release would now go to another widget, so the press is closed here, without a tap.
    if (m_pressed)
        release(false);
    updateRing();
}

void PressScale::hideEvent(QHideEvent* event)
{
    // Resets at once instead of animating, so a widget hidden in mid-press comes back at full size
    // and unpressed. The effect exists whenever the animation does.
    if (m_anim) {
        m_pressed = false;
        m_anim->stop();
        m_scale = 1;
        m_effect->setScale(1);
    }
    QWidget::hideEvent(event);
}

} // namespace tavo
