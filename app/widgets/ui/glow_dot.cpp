/*
 * Moves a round colour gradient across the window by repositioning a small widget on every tick of
 * an endless animation. The exact position is kept in fractions in m_motion; the widget stands on
 * the whole pixel below it, and painting adds the fraction back, so slow drifts stay smooth. Ticks
 * run only while the widget is shown, and the motion resumes from where it stopped.
 */
#include "widgets/ui/glow_dot.h"

#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

GlowDot::Motion GlowDot::advance(Motion m, double diameter, const QSizeF& window)
{
    m.top += m.verticalStep;
    m.left += m.horizontalStep;
    const double half = diameter / 2;
    // With diameter 320 and a window 800 high the limits are -160 and 640. From 639 with step 2
    // the blob lands on 641 and the step becomes -2, so the next frame brings it back to 639.
    if (m.top < -half || m.top > window.height() - half)
        m.verticalStep = -m.verticalStep;
    if (m.left < -half || m.left > window.width() - half)
        m.horizontalStep = -m.horizontalStep;
    return m;
}

GlowDot::GlowDot(Options options, QWidget* stack) : QWidget(stack), m_options(std::move(options))
{
    m_motion = {m_options.top, m_options.left, m_options.verticalStep, m_options.horizontalStep};
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The ticker's value is never read: it only delivers one tick per frame.
    m_ticker = new QVariantAnimation(this);
    m_ticker->setStartValue(0.0);
    m_ticker->setEndValue(1.0);
    m_ticker->setDuration(10000);
    m_ticker->setLoopCount(-1);
    connect(m_ticker, &QVariantAnimation::valueChanged, this, [this]() { tick(); });
    place();
}

void GlowDot::setColor(const QColor& color)
{
    m_options.color = color;
    update();
}

bool GlowDot::isTicking() const
{
    return m_ticker->state() == QAbstractAnimation::Running;
}

void GlowDot::tick()
{
    const QWidget* w = window();
    if (!w)
        return;
    m_motion = advance(m_motion, m_options.diameter, QSizeF(w->size()));
    place();
}

void GlowDot::place()
{
    // The spare 2 px hold the fraction and the soft edge: at left 10.6 the widget stands at 10 and
    // a 320 px circle spans 0.6 to 320.6 of its 322.
    const int d = int(std::ceil(m_options.diameter)) + 2;
    // floor, not a plain cast, because positions go negative: -0.5 must become -1 for the fraction
    // in paintEvent to match.
    setGeometry(int(std::floor(m_motion.left)), int(std::floor(m_motion.top)), d, d);
    update();
}

void GlowDot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!isTicking())
        m_ticker->start();
}

void GlowDot::hideEvent(QHideEvent* event)
{
    // While hidden no ticks arrive and the blob stands still.
    m_ticker->stop();
    QWidget::hideEvent(event);
}

void GlowDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = m_options.diameter / 2;
    // The box may stand on a fraction of a pixel.
    const QPointF c(m_motion.left - std::floor(m_motion.left) + r, m_motion.top - std::floor(m_motion.top) + r);
    QRadialGradient g(c, r);
    QColor clear = m_options.color;
    clear.setAlpha(0);
    g.setColorAt(0.0, m_options.color);
    // Full colour holds for the first fifth of the radius, then fades out at the rim: for diameter
    // 320, solid to 32 px and gone at 160.
    g.setColorAt(0.2, m_options.color);
    g.setColorAt(1.0, clear);
    g.setSpread(QGradient::PadSpread);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

} // namespace tavo
