/*
 * Follows one gesture from the first pointer down to the last one up and judges it only on
 * release. A second pointer spoils the gesture until all pointers have left, when releasePointer()
 * resets the state. Each down therefore needs its up or cancel, or later gestures are ignored.
 */
#include "stocks/vertical_swipe_detector.h"

#include <cmath>

namespace tavo {

void VerticalSwipeDetector::pointerDown(int id, const QPointF& pos, std::int64_t timeMs)
{
    m_pointers.insert(id);
    if (m_pointers.size() > 1) {
        // A pinch or a two-finger pan is never a swipe, not even when one finger stays.
        m_invalidated = true;
        return;
    }
    if (m_invalidated)
        return;
    m_tracked = id;
    m_start = pos;
    m_startMs = timeMs;
    m_maxDrift = 0;
}

void VerticalSwipeDetector::pointerMove(int id, const QPointF& pos)
{
    if (m_invalidated || m_pointers.size() != 1 || m_tracked != id)
        return;
    // Keeps the widest sideways excursion, so a path that swings out and comes back is still
    // refused.
    m_maxDrift = std::max(m_maxDrift, std::abs(pos.x() - m_start.x()));
}

VerticalSwipeDetector::Swipe VerticalSwipeDetector::pointerUp(int id, const QPointF& pos, std::int64_t timeMs)
{
    Swipe result = Swipe::None;
    if (!m_invalidated && m_pointers.size() == 1 && m_tracked == id) {
        m_maxDrift = std::max(m_maxDrift, std::abs(pos.x() - m_start.x()));
        const double dx = pos.x() - m_start.x();
        const double dy = pos.y() - m_start.y();
        const std::int64_t elapsed = timeMs - m_startMs;
        // For example dx 20 and dy -90 in 200 ms: 90 exceeds 48 and 1.8 * 20 = 36, and 450 px/s
        // exceeds 300, so it is Up.
        if (elapsed > 0 && m_maxDrift <= kMaxDrift && std::abs(dy) > kMinDistance
            && std::abs(dy) > kMinRatio * std::abs(dx) && std::abs(dy) * 1000.0 / double(elapsed) > kMinSpeed)
            result = dy < 0 ? Swipe::Up : Swipe::Down;
    }
    releasePointer(id);
    return result;
}

void VerticalSwipeDetector::pointerCancel(int id)
{
    releasePointer(id);
}

void VerticalSwipeDetector::releasePointer(int id)
{
    m_pointers.remove(id);
    if (!m_pointers.isEmpty())
        return;
    // The last pointer has left: the next gesture starts clean.
    m_tracked.reset();
    m_invalidated = false;
    m_maxDrift = 0;
}

} // namespace tavo
