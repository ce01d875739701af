/*
 * Reveals groups of widgets in turn by giving each widget a graphics effect and driving all the
 * effects from one clock. The clock's value is the time elapsed in milliseconds; apply turns it
 * into a progress for each group and passes that to the effects. A group that reaches its place
 * loses its effects and is skipped from then on. Widgets stay invisible from construction until
 * start or finish is called.
 */
#include "widgets/ui/entrance_cascade.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>

namespace tavo {

namespace {

// Draws its widget shifted down and faded by the progress; nothing at all before it begins.
class EntranceEffect : public QGraphicsEffect {
public:
    EntranceEffect(qreal slide, QObject* parent) : QGraphicsEffect(parent), m_slide(slide) {}

    void setProgress(qreal progress)
    {
        if (progress == m_progress)
            return;
        m_progress = progress;
        update();
    }

protected:
    // The extra room below covers the lowest position of the shifted picture; without it the
    // bottom would be cut off during the slide.
    QRectF boundingRectFor(const QRectF& rect) const override { return rect.adjusted(0, 0, 0, m_slide); }

    void draw(QPainter* painter) override
    {
        if (m_progress <= 0)
            return;
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        if (pixmap.isNull())
            return;
        painter->save();
        // The pixmap and its offset are in device coordinates, so the painter's own transform must
        // not be applied a second time.
        painter->setWorldTransform(QTransform());
        painter->setOpacity(painter->opacity() * m_progress);
        const qreal drop = (1 - m_progress) * m_slide * pixmap.devicePixelRatio();
        painter->drawPixmap(QPointF(offset) + QPointF(0, drop), pixmap);
        painter->restore();
    }

private:
    qreal m_slide;
    qreal m_progress = 0;
};

} // namespace

// The effect replaces any the widget already had and belongs to the widget. Null widgets are left
// out, but their group is still added, so the delays of the other groups do not shift.
EntranceCascade::EntranceCascade(const QList<QList<QWidget*>>& groups, const Timing& timing, QObject* parent)
    : QObject(parent), m_timing(timing), m_clock(new QVariantAnimation(this))
{
    for (const QList<QWidget*>& widgets : groups) {
        Group g;
        for (QWidget* w : widgets) {
            if (!w)
                continue;
            w->setGraphicsEffect(new EntranceEffect(timing.slide, w));
            g.widgets.append(w);
        }
        m_groups.append(g);
    }
    m_clock->setStartValue(0);
    // Value and duration are equal, so the linear clock counts milliseconds: 0 to 1000 with the
    // default timing.
    m_clock->setEndValue(timing.lastDelayMs + timing.durationMs);
    m_clock->setDuration(timing.lastDelayMs + timing.durationMs);
    connect(m_clock, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { apply(v.toInt()); });
    connect(m_clock, &QVariantAnimation::finished, this, &EntranceCascade::finish);
}

void EntranceCascade::start()
{
    if (m_finished || isRunning())
        return;
    m_clock->start();
}

void EntranceCascade::finish()
{
    m_clock->stop();
    // At this time even the last group has run its full duration, so every remaining effect is
    // removed, also when the clock was never started.
    apply(m_timing.lastDelayMs + m_timing.durationMs);
    m_finished = true;
}

bool EntranceCascade::isRunning() const
{
    return m_clock->state() == QAbstractAnimation::Running;
}

qreal EntranceCascade::progressAt(int index, int count, int elapsedMs, const Timing& timing)
{
    // With the default timing and 6 groups the step is 100 ms, so group 2 waits 300 ms. At 500 ms
    // t is 0.5 and the result is 1 - 0.125 = 0.875. A single group uses the first delay.
    const double step = count > 1 ? double(timing.lastDelayMs - timing.firstDelayMs) / (count - 1) : 0.0;
    const double delay = timing.firstDelayMs + step * index;
    if (timing.durationMs <= 0)
        return elapsedMs >= delay ? 1.0 : 0.0;
    const double t = std::clamp((elapsedMs - delay) / timing.durationMs, 0.0, 1.0);
    const double rest = 1 - t;
    return 1 - rest * rest * rest; // ease out
}

void EntranceCascade::apply(int elapsedMs)
{
    for (int i = 0; i < m_groups.size(); ++i) {
        Group& g = m_groups[i];
        if (g.done)
            continue;
        const qreal p = progressAt(i, int(m_groups.size()), elapsedMs, m_timing);
        for (const QPointer<QWidget>& w : g.widgets) {
            // A widget deleted meanwhile, or one whose effect was replaced by another kind, is
            // passed over.
            auto* e = w ? dynamic_cast<EntranceEffect*>(w->graphicsEffect()) : nullptr;
            if (!e)
                continue;
            // Removing the effect deletes it, so e must not be used after this.
            if (p >= 1)
                w->setGraphicsEffect(nullptr); // in place: paints as usual again
            else
                e->setProgress(p);
        }
        g.done = p >= 1;
    }
}

} // namespace tavo
