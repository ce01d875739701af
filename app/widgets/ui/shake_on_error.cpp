/*
 * Holds a child in a layout without margins and shifts its drawing sideways while an animation
 * runs from 0 to 1. Progress becomes an offset, which goes to the graphics effect, so the layout
 * is left alone. Finishing and hiding both return the offset to zero.
 */
#include "widgets/ui/shake_on_error.h"

#include "widgets/ui/transform_effect.h"

#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

double ShakeOnError::offsetAt(double t, double amplitude, int shakes)
{
    // With amplitude 10 and 5 shakes, t = 0.05 gives 10 × sin(π/2) × 0.95 = 9.5.
    return amplitude * std::sin(2 * M_PI * shakes * t) * (1 - t);
}

ShakeOnError::ShakeOnError(QWidget* child, double amplitude, int shakes, int durationMs, QWidget* parent)
    : QWidget(parent), m_child(child), m_amplitude(amplitude), m_shakes(shakes)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    m_effect = new TransformEffect(this);
    m_effect->setReach(std::abs(amplitude) + 1);
    setGraphicsEffect(m_effect);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(std::max(1, durationMs));
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_offset = offsetAt(v.toReal(), m_amplitude, m_shakes);
        m_effect->setOffset(QPointF(m_offset, 0));
    });
    connect(m_anim, &QVariantAnimation::finished, this, [this]() {
        m_offset = 0;
        m_effect->setOffset({});
    });
}

void ShakeOnError::shake()
{
    m_anim->stop();
    m_anim->setCurrentTime(0);
    m_anim->start();
}

bool ShakeOnError::isShaking() const
{
    return m_anim->state() == QAbstractAnimation::Running;
}

void ShakeOnError::hideEvent(QHideEvent* event)
{
    // Stopping in mid-run does not emit finished, so the offset has to be cleared here.
    m_anim->stop();
    m_offset = 0;
    m_effect->setOffset({});
    QWidget::hideEvent(event);
}

} // namespace tavo
