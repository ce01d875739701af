/*
 * Builds each curve once, on first use, and hands out copies; a helper ends running animations
 * early.
 */
#include "widgets/ui/motion.h"

#include "widgets/ui/barrier_dialog.h"

#include <QVariantAnimation>

namespace tavo {

QEasingCurve easeOutCubicCurve()
{
    static const QEasingCurve c = cubicBezierCurve(0.215, 0.61, 0.355, 1);
    return c;
}

QEasingCurve easeInOutCubicCurve()
{
    static const QEasingCurve c = cubicBezierCurve(0.645, 0.045, 0.355, 1);
    return c;
}

QEasingCurve easeOutCurve()
{
    static const QEasingCurve c = cubicBezierCurve(0, 0, 0.58, 1);
    return c;
}

QEasingCurve overshootCurve()
{
    static const QEasingCurve c = cubicBezierCurve(0.175, 0.885, 0.32, 1.275);
    return c;
}

void finishAnimation(QVariantAnimation* animation)
{
    if (!animation || animation->state() == QAbstractAnimation::Stopped)
        return;
    const bool forward = animation->direction() == QAbstractAnimation::Forward;
    // A backward run ends at time 0, not at the total duration. Setting the time makes the
    // animation emit its final value, which stop() alone would not do, leaving the listener at a
    // value in between.
    animation->setCurrentTime(forward ? animation->totalDuration() : 0);
    animation->stop();
}

} // namespace tavo
