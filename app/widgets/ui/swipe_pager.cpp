/*
 * Lays pages side by side and slides them horizontally by mouse drag, sideways wheel or code.
 * m_position is the fractional page position shown now and m_index the page chosen; place() turns
 * m_position into page geometry, so it must follow each change of m_position. A drag writes
 * m_position directly, while page turns and the snap back after a short drag go through animateTo.
 * Only swipeBy emits swiped, so a change made through setCurrentIndex is not reported as a swipe.
 */
#include "widgets/ui/swipe_pager.h"

#include "platform/clock.h"

#include <QMouseEvent>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {
constexpr double kDragStart = 10;        // pixels before a press becomes a drag
constexpr double kTurnFraction = 0.18;   // of the width, to turn the page on release
constexpr double kWheelTurn = 90;        // summed sideways wheel pixels that turn a page
constexpr qint64 kWheelGestureGap = 300; // a pause this long ends a wheel gesture
constexpr int kSettleMs = 220;
constexpr double kBounceMax = 0.1;       // of a page, past an end
} // namespace

SwipePager::SwipePager(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void SwipePager::addPage(QWidget* page)
{
    page->setParent(this);
    m_pages.append(page);
    page->show();
    place();
}

QWidget* SwipePager::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).data() : nullptr;
}

bool SwipePager::isAnimating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void SwipePager::setCurrentIndex(int index, int durationMs, const QEasingCurve& curve)
{
    // With no pages the upper bound is held at 0, which keeps the clamp's range valid.
    index = std::clamp(index, 0, std::max(0, count() - 1));
    m_index = index;
    if (durationMs <= 0 || !isVisible()) {
        if (m_animation)
            m_animation->stop();
        m_position = index;
        place();
        // A caller that asked for an animation still gets the finished signal when the pager is
        // hidden and jumps; a duration of zero or less emits nothing here.
        if (durationMs > 0)
            Q_EMIT animationFinished();
        return;
    }
    animateTo(index, durationMs, curve);
}

void SwipePager::animateTo(double position, int durationMs, const QEasingCurve& curve)
{
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_position = v.toDouble();
            place();
        });
        connect(m_animation, &QVariantAnimation::finished, this, [this] { Q_EMIT animationFinished(); });
    }
    m_animation->stop();
    // Starts from the position shown now, so a new target chosen midway or after a drag causes no
    // jump.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(position);
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(curve);
    m_animation->start();
}

void SwipePager::swipeBy(int step)
{
    const int target = std::clamp(m_index + step, 0, std::max(0, count() - 1));
    // At either end the clamped target can equal m_index: the pages then settle back and swiped is
    // not emitted.
    const bool turned = target != m_index;
    m_index = target;
    animateTo(target, kSettleMs, QEasingCurve::OutCubic);
    if (turned)
        Q_EMIT swiped(target);
}

void SwipePager::place()
{
    const int w = width();
    for (int i = 0; i < m_pages.size(); ++i) {
        if (QWidget* p = m_pages.at(i)) {
            // At position 0.25 and width 400, page 0 sits at -100 and page 1 at 300; both show,
            // while page 2 is hidden.
            const double x = (i - m_position) * w;
            p->setGeometry(int(std::lround(x)), 0, w, height());
            // Pages out of sight stay alive but take no input and draw nothing.
            p->setVisible(std::abs(i - m_position) < 1.0);
        }
    }
}

void SwipePager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SwipePager::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_swipeEnabled || count() < 2) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->position();
    // A press can land mid-animation, so the fractional position is kept as the drag's origin, not
    // m_index.
    m_pressPosition = m_position;
    event->accept();
}

void SwipePager::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPointF d = event->position() - m_pressPos;
    if (!m_dragging && std::abs(d.x()) > kDragStart && std::abs(d.x()) > std::abs(d.y())) {
        m_dragging = true;
        // A running animation would keep overwriting m_position against the drag.
        if (m_animation)
            m_animation->stop();
    }
    if (!m_dragging || width() <= 0)
        return;
    const double last = double(count() - 1);
    const double wanted = m_pressPosition - d.x() / width();
    if (m_bounce && (wanted < 0 || wanted > last)) {
        // Past an end the pages follow a third of the drag, at most a tenth of a page.
        const double over = wanted < 0 ? wanted : wanted - last;
        // At the first page of a 400 px wide pager, a 60 px drag to the right wants -0.15 and
        // shows -0.05; from 120 px on it stays at -0.1.
        m_position = (wanted < 0 ? 0 : last) + std::clamp(over / 3, -kBounceMax, kBounceMax);
    } else {
        m_position = std::clamp(wanted, 0.0, last);
    }
    place();
}

void SwipePager::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (!m_dragging)
        return;
    m_dragging = false;
    // At width 400 a turn needs 72 px from the press point, and a longer drag still turns only one
    // page. The minimum of 1 avoids dividing by zero.
    const double moved = (event->position().x() - m_pressPos.x()) / std::max(1, width());
    if (moved <= -kTurnFraction)
        swipeBy(1);
    else if (moved >= kTurnFraction)
        swipeBy(-1);
    else
        animateTo(m_index, kSettleMs, QEasingCurve::OutCubic);
}

void SwipePager::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    const double dx = pixels.isNull() ? event->angleDelta().x() : pixels.x();
    const double dy = pixels.isNull() ? event->angleDelta().y() : pixels.y();
    if (!m_swipeEnabled || count() < 2 || std::abs(dx) <= std::abs(dy)) {
        event->ignore();
        return;
    }
    event->accept();
    const qint64 now = Clock::instance().monotonicMs();
    if (now - m_lastWheelMs > kWheelGestureGap) {
        m_wheelSum = 0;
        m_wheelTurned = false;
    }
    m_lastWheelMs = now;
    // One gesture turns at most one page. Its later events are accepted but dropped, and since
    // each has already renewed m_lastWheelMs, only a pause of more than 300 ms allows another
    // turn.
    if (m_wheelTurned)
        return;
    m_wheelSum += dx;
    if (std::abs(m_wheelSum) >= kWheelTurn) {
        m_wheelTurned = true;
        swipeBy(m_wheelSum > 0 ? -1 : 1);
    }
}

} // namespace tavo
