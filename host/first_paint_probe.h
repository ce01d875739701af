#pragma once
// For the start-up benchmark: prints "first-paint" on stdout once the window has painted its
// first frame, and ends the program when asked to.
#include <QObject>

class QWidget;

namespace tavo {

class FirstPaintProbe : public QObject {
    Q_OBJECT
public:
    // From TAVO_FIRST_PAINT_PROBE: unset does nothing, "exit" ends the program after reporting,
    // anything else only reports.
    static void installFromEnvironment(QWidget* window);

    FirstPaintProbe(QWidget* window, bool exitAfter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    QWidget* m_window;
    bool m_exitAfter;
    bool m_painting = false; // a widget of the window has had its first paint event
    bool m_done = false;
};

} // namespace tavo
