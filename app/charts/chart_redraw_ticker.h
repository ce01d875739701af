#pragma once
// Drives repaints of the composite chart painter while the signal-tag pulse runs: the pulse
// controller ticks with the display, this notifier lets at most one repaint through per 66 ms.
#include "base/value_notifier.h"

#include <functional>

namespace tavo {

class ChartRedrawTicker : public ChangeNotifier {
public:
    static constexpr int kIntervalMs = 66;

    explicit ChartRedrawTicker(std::function<bool()> shouldTick, QObject* parent = nullptr)
        : ChangeNotifier(parent), m_shouldTick(std::move(shouldTick))
    {
    }

    // The pulse position (0..1) at the last repaint it let through.
    double lastValue() const { return m_lastValue; }
    qint64 lastTickMs() const { return m_lastTickMs; }

    // One controller tick. Returns false when the pulse should stop.
    bool tick(double controllerValue, qint64 nowMs)
    {
        if (!m_shouldTick || !m_shouldTick())
            return false;
        if (nowMs - m_lastTickMs >= kIntervalMs) {
            m_lastValue = controllerValue;
            m_lastTickMs = nowMs;
            notifyListeners();
        }
        return true;
    }

private:
    std::function<bool()> m_shouldTick;
    double m_lastValue = 0;
    qint64 m_lastTickMs = 0;
};

} // namespace tavo
