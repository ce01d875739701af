/*
 * Imitates a window manager and a list of displays in memory, so window code can be tested without
 * a real window or screen. The setters log their call as text and change the stored state but send
 * no events. The methods starting with user do the opposite: they change the state as a person at
 * the window would and send the events, without logging.
 */
#include "fake_window.h"

#include <QTimer>
#include <QWidget>

namespace tavo::test {

namespace {
QString pt(const QPointF& p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }
// A size of 800 by 600 reads 800x600 in the log that tests compare.
QString sz(const QSizeF& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }
} // namespace

void FakeWindowManager::waitUntilReadyToShow(const WindowOptions& o, std::function<void()> ready)
{
    options = o;
    calls << QStringLiteral("waitUntilReadyToShow(%1,center=%2,min=%3)").arg(sz(o.size)).arg(o.center).arg(sz(o.minimumSize));
    m_size = o.size;
    minimumSize = o.minimumSize;
    // ready runs from the event loop after this call has returned, so a test must let events run
    // before it sees the effect.
    QTimer::singleShot(0, [ready] { if (ready) ready(); });
}

void FakeWindowManager::setSize(const QSizeF& s) { calls << "setSize(" + sz(s) + ")"; m_size = s; }
void FakeWindowManager::setMinimumSize(const QSizeF& s) { calls << "setMinimumSize(" + sz(s) + ")"; minimumSize = s; }

std::optional<QPointF> FakeWindowManager::position() const
{
    if (positionHidden)
        return std::nullopt;
    return m_position;
}

void FakeWindowManager::setPosition(const QPointF& p)
{
    calls << "setPosition(" + pt(p) + ")";
    // With the position hidden the call is still logged, but the stored position stays as it was.
    if (!positionHidden)
        m_position = p;
}

void FakeWindowManager::setBounds(const QPointF& p, const QSizeF& s)
{
    calls << "setBounds(" + pt(p) + "," + sz(s) + ")";
    if (!positionHidden)
        m_position = p;
    m_size = s;
}

void FakeWindowManager::setAspectRatio(double r) { calls << QStringLiteral("setAspectRatio(%1)").arg(r); aspectRatio = r; }
// Sets the flag alone; the size changes only in userMaximizes.
void FakeWindowManager::maximize() { calls << "maximize"; m_maximized = true; }
void FakeWindowManager::unmaximize() { calls << "unmaximize"; m_maximized = false; }
void FakeWindowManager::restore() { calls << "restore"; m_minimized = false; }
void FakeWindowManager::show() { calls << "show"; shown = true; }
void FakeWindowManager::focus() { calls << "focus"; focused = true; }

void FakeWindowManager::setContentWidget(QWidget* widget)
{
    calls << "setContentWidget";
    // The fake owns its content, so the previous widget ends here.
    delete content;
    content = widget;
}

void FakeWindowManager::send(WindowEvent e)
{
    // Loops over a copy, so a listener may change the list while it runs.
    const auto listeners = m_listeners;
    for (const auto& l : listeners)
        l(e);
}

void FakeWindowManager::userResizesTo(const QSizeF& s)
{
    // Stored before the events, so listeners already read the new size.
    m_size = s;
    send(WindowEvent::Resize);
    send(WindowEvent::Resized);
}

void FakeWindowManager::userMovesTo(const QPointF& p)
{
    if (!positionHidden)
        m_position = p;
    send(WindowEvent::Move);
    send(WindowEvent::Moved);
}

void FakeWindowManager::userMaximizes()
{
    m_maximized = true;
    // Kept for userUnmaximizes. The Maximize event goes out while the old size still stands; 1920
    // by 1040 is in place only for Resized.
    m_restoreSize = m_size;
    send(WindowEvent::Maximize);
    m_size = QSizeF(1920, 1040);
    send(WindowEvent::Resized);
}

void FakeWindowManager::userUnmaximizes()
{
    m_maximized = false;
    // Relies on an earlier userMaximizes for the size, which here is back before the first event.
    m_size = m_restoreSize;
    send(WindowEvent::Unmaximize);
    send(WindowEvent::Resized);
}

std::variant<DisplayInfo, DisplayError> FakeDisplays::primaryDisplay() const
{
    // An index past the end, as with an empty list, gives the same error as failing.
    if (failing || primaryIndex >= displays.size())
        return DisplayError{QStringLiteral("displays unavailable")};
    return displays[primaryIndex];
}

std::variant<QVector<DisplayInfo>, DisplayError> FakeDisplays::allDisplays() const
{
    if (failing)
        return DisplayError{QStringLiteral("displays unavailable")};
    return displays;
}

DisplayInfo FakeDisplays::display(double x, double y, double w, double h)
{
    // The visible area is as large as the display itself, as on a screen without a taskbar.
    DisplayInfo d;
    d.size = QSizeF(w, h);
    d.visiblePosition = QPointF(x, y);
    d.visibleSize = QSizeF(w, h);
    return d;
}

} // namespace tavo::test
