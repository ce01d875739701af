#pragma once
// The named animation curves of the app, as exact cubic Béziers (built with cubicBezierCurve of
// barrier_dialog.h), and small animation helpers.
#include <QEasingCurve>

class QVariantAnimation;

namespace tavo {

// (0.215, 0.61, 0.355, 1)
QEasingCurve easeOutCubicCurve();
// (0.645, 0.045, 0.355, 1)
QEasingCurve easeInOutCubicCurve();
// (0, 0, 0.58, 1)
QEasingCurve easeOutCurve();
// (0.175, 0.885, 0.32, 1.275): runs slightly past its end before it settles.
QEasingCurve overshootCurve();

// Moves a running animation to its end value at once (a hidden widget does not animate).
void finishAnimation(QVariantAnimation* animation);

} // namespace tavo
