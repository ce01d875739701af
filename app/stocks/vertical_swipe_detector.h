#pragma once
// Tells a quick vertical swipe over the chart from everything else (a pan, a pinch, a slow
// drag). It only watches pointers; the events themselves go on to the chart.
#include <QPointF>
#include <QSet>
#include <cstdint>
#include <optional>

namespace tavo {

class VerticalSwipeDetector {
public:
    static constexpr double kMaxDrift = 28;       // largest sideways distance from the start, px
    static constexpr double kMinDistance = 48;    // |dy| must exceed it, px
    static constexpr double kMinRatio = 1.8;      // |dy| must exceed this times |dx|
    static constexpr double kMinSpeed = 300;      // px per second, must be exceeded

    enum class Swipe { None, Up, Down };

    void pointerDown(int id, const QPointF& pos, std::int64_t timeMs);
    void pointerMove(int id, const QPointF& pos);
    // Up: the next stock; down: the previous one.
    Swipe pointerUp(int id, const QPointF& pos, std::int64_t timeMs);
    void pointerCancel(int id);

    bool isTracking() const { return m_tracked.has_value() && !m_invalidated; }
    bool isInvalidated() const { return m_invalidated; }
    int pointerCount() const { return int(m_pointers.size()); }

private:
    void releasePointer(int id);

    QSet<int> m_pointers;
    std::optional<int> m_tracked;
    QPointF m_start;
    std::int64_t m_startMs = 0;
    double m_maxDrift = 0;
    bool m_invalidated = false;
};

} // namespace tavo
