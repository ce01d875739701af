#pragma once
// For the start-up benchmark: prints "first-paint" on stdout once the window has painted its
// first frame (or, armed later, its first frame after arm()), and ends the program when asked to.
#include <QObject>

class QWidget;

namespace tavo {

class FirstPaintProbe : public QObject {
    Q_OBJECT
public:
    // From TAVO_FIRST_PAINT_PROBE: unset does nothing (null), "exit" ends the program after
    // reporting, "home" and "home-exit" wait for arm() before they look for a frame, anything else
    // only reports.
    static FirstPaintProbe* installFromEnvironment(QWidget* window);

    FirstPaintProbe(QWidget* window, bool exitAfter, bool waitForArm = false);

    bool waitsForArm() const { return m_waiting; }
    // The frame to report is the first one painted from now on.
    void arm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    QWidget* m_window;
    bool m_exitAfter;
    bool m_waiting;
    bool m_painting = false; // a widget of the window has had its first paint event
    bool m_done = false;
};

} // namespace tavo
