/*
 * Drives one top-level widget and reports what happens to it as window events. The manager's
 * methods act on the widget, while Watcher filters its Qt events, calls the listeners and holds
 * the state both sides share: the window pointer, the aspect ratio and the start-up colour flag.
 * Resizes and moves are reported twice, at once and again when they have settled, and a settled
 * resize is also where the ratio is enforced. The pointer clears itself when the widget is
 * destroyed, so methods test it and then do nothing or return an empty value.
 */
#include "platform/window_manager.h"

#include "platform/backing_store_warm_up.h"
#include "platform/clock.h"
#include "platform/wayland.h"
#include "platform/x11_frame_extents.h"
#include "platform/x11_size_hints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <cmath>
#include <vector>

namespace tavo {

QString windowEventName(WindowEvent event)
{
    switch (event) {
    case WindowEvent::Close: return QStringLiteral("close");
    case WindowEvent::Focus: return QStringLiteral("focus");
    case WindowEvent::Blur: return QStringLiteral("blur");
    case WindowEvent::Maximize: return QStringLiteral("maximize");
    case WindowEvent::Unmaximize: return QStringLiteral("unmaximize");
    case WindowEvent::Minimize: return QStringLiteral("minimize");
    case WindowEvent::Restore: return QStringLiteral("restore");
    case WindowEvent::Hide: return QStringLiteral("hide");
    case WindowEvent::Show: return QStringLiteral("show");
    case WindowEvent::Resize: return QStringLiteral("resize");
    case WindowEvent::Resized: return QStringLiteral("resized");
    case WindowEvent::Move: return QStringLiteral("move");
    case WindowEvent::Moved: return QStringLiteral("moved");
    case WindowEvent::EnterFullScreen: return QStringLiteral("enter-full-screen");
    case WindowEvent::LeaveFullScreen: return QStringLiteral("leave-full-screen");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn when a new event lacks a name.
    return QString();
}

namespace {
QSize rounded(const QSizeF& s)
{
    // Rounds to the nearest pixel, where a plain conversion would cut off: 800.6 becomes 801, not
    // 800.
    return QSize(int(std::lround(s.width())), int(std::lround(s.height())));
}
} // namespace

// Watches the window's events and turns them into window events; owns the ratio lock.
class QtWindowManager::Watcher : public QObject {
public:
    Watcher(QWidget* window, int settleMs)
        : m_window(window), m_settleMs(settleMs)
    {
        // The window must exist here; only later may it go away, which the QPointer notices.
        window->installEventFilter(this);
        // A new application palette is announced to the application object (windows with a
        // palette of their own are not told).
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
    }

    ~Watcher() override
    {
        // The waiting callbacks refer to the timer members of this object, so they must not
        // outlive it.
        Clock::instance().cancel(m_resizeTimer);
        Clock::instance().cancel(m_moveTimer);
    }

    QPointer<QWidget> m_window;
    std::vector<Listener> m_listeners;
    double m_ratio = 0;
    // The window was given a start-up colour: it takes the application's palette at each change.
    bool m_startupBackground = false;

    void emitEvent(WindowEvent e)
    {
        // A listener may add another listener; iterate over a copy.
        const auto listeners = m_listeners;
        // A listener added during the loop gets its first call with the next event.
        for (const auto& l : listeners)
            l(e);
    }

    // Qt rewrites the X11 size hints whenever it touches size constraints: put ours back.
    void reapplyHints()
    {
        // Before the native window exists there is nothing to put hints on; a ratio set that early
        // is kept in m_ratio and applied after the Show event.
        if (m_window && m_window->windowHandle())
            x11::setAspectHint(m_window->windowHandle(), m_ratio);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (obj == QCoreApplication::instance() && ev->type() == QEvent::ApplicationPaletteChange) {
            // The app's theme is in place (or changed): the window, which was given its start-up
            // colour, follows the app's palette from now on.
            if (m_startupBackground && m_window)
                m_window->setPalette(QGuiApplication::palette());
            return false;
        }
        // The filter also sits on the application object, so events that are not the window's own
        // end here.
        if (obj != m_window)
            return false;
        switch (ev->type()) {
        case QEvent::Resize:
            emitEvent(WindowEvent::Resize);
            settle(m_resizeTimer, WindowEvent::Resized);
            break;
        case QEvent::Move:
            emitEvent(WindowEvent::Move);
            settle(m_moveTimer, WindowEvent::Moved);
            break;
        case QEvent::Show:
            // A filter runs before the window handles the event. Waiting one turn of the loop puts
            // the hints on after Qt has done its own work for the show.
            QTimer::singleShot(0, this, [this] { reapplyHints(); });
            emitEvent(WindowEvent::Show);
            break;
        case QEvent::Hide:
            emitEvent(WindowEvent::Hide);
            break;
        case QEvent::WindowActivate:
            emitEvent(WindowEvent::Focus);
            break;
        case QEvent::WindowDeactivate:
            emitEvent(WindowEvent::Blur);
            break;
        case QEvent::Close:
            emitEvent(WindowEvent::Close);
            break;
        case QEvent::WindowStateChange: {
            // The event carries the old state and the window the new one; comparing them flag by
            // flag lets one change send several events. Going from maximized to full screen with
            // the maximized flag dropped sends Unmaximize, then EnterFullScreen.
            const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(ev)->oldState();
            const Qt::WindowStates now = m_window->windowState();
            auto entered = [&](Qt::WindowState s) { return !(before & s) && (now & s); };
            auto left = [&](Qt::WindowState s) { return (before & s) && !(now & s); };
            if (entered(Qt::WindowMinimized))
                emitEvent(WindowEvent::Minimize);
            if (left(Qt::WindowMinimized))
                emitEvent(WindowEvent::Restore);
            if (entered(Qt::WindowMaximized))
                emitEvent(WindowEvent::Maximize);
            if (left(Qt::WindowMaximized))
                emitEvent(WindowEvent::Unmaximize);
            if (entered(Qt::WindowFullScreen))
                emitEvent(WindowEvent::EnterFullScreen);
            if (left(Qt::WindowFullScreen))
                emitEvent(WindowEvent::LeaveFullScreen);
            break;
        }
        default:
            break;
        }
        // Events are only observed; returning true would keep them from the window.
        return false;
    }

private:
    void settle(std::uint64_t& timer, WindowEvent ended)
    {
        // Each new event starts the wait again, so a drag gives many Resize events and one
        // Resized, m_settleMs after the last. Resize and move pass different timers and settle
        // independently.
        Clock::instance().cancel(timer);
        timer = Clock::instance().singleShot(m_settleMs, this, [this, &timer, ended] {
            timer = 0;
            // The snap comes first, so listeners to Resized see the window after the correction
            // was requested. The correction is itself a resize and starts another wait.
            if (ended == WindowEvent::Resized)
                snapToRatio();
            emitEvent(ended);
        });
    }

    // Where the window system ignores aspect hints (Wayland, some X11 window managers), bring the
    // height back to the ratio once the user lets go.
    void snapToRatio()
    {
        if (m_ratio <= 0 || !m_window)
            return;
        // In these states the window system decides the size, and a resize would work against it.
        if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
            return;
        const QSize now = m_window->size();
        int w = now.width();
        // The width is kept and the height follows. With a ratio of 1.5, 900x500 becomes 900x600;
        // if the minimum height is 640, the height wins and the width is worked out from it,
        // giving 960x640.
        int h = int(std::lround(w / m_ratio));
        const QSize minSize = m_window->minimumSize();
        if (h < minSize.height()) {
            h = minSize.height();
            w = int(std::lround(h * m_ratio));
        }
        const QSize target(w, h);
        // One pixel of difference is rounding: at 1.5, a width of 901 asks for a height of 601,
        // and 600 is left alone.
        if (std::abs(target.width() - now.width()) <= 1 && std::abs(target.height() - now.height()) <= 1)
            return;
        if (target == m_lastSnap)
            return; // the window system refused it once; do not fight it
        m_lastSnap = target;
        m_window->resize(target);
    }

    int m_settleMs;
    // 0 stands for no wait in progress.
    std::uint64_t m_resizeTimer = 0;
    std::uint64_t m_moveTimer = 0;
    QSize m_lastSnap;
};

QtWindowManager::QtWindowManager(QWidget* window, int settleMs)
    : m_watcher(new Watcher(window, settleMs))
{
}

QtWindowManager::~QtWindowManager()
{
    // The warm-up started by show() is waited for before anything is taken down, so destruction
    // can block until it ends.
    if (m_backingStoreWarmUp.joinable())
        m_backingStoreWarmUp.join();
    delete m_watcher;
}

void QtWindowManager::waitUntilReadyToShow(const WindowOptions& options, std::function<void()> ready)
{
    QWidget* w = m_watcher->m_window;
    if (w) {
        Qt::WindowStates state = w->windowState();
        // The size and position below are meant for the normal state, so the special states are
        // cleared first.
        state &= ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
        w->setWindowState(state);
        if (options.size.isValid())
            w->resize(rounded(options.size));
        if (options.center) {
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                // Uses the size set just above, so the resize has to come first. In an available
                // area of 1920x1040 at the origin, an 800x600 window goes to (560, 220).
                QRect frame(QPoint(), w->size());
                frame.moveCenter(screen->availableGeometry().center());
                w->move(frame.topLeft());
            }
        }
        if (options.minimumSize.isValid())
            w->setMinimumSize(rounded(options.minimumSize));
        if (options.backgroundColor.isValid()) {
            QPalette p = w->palette();
            p.setColor(QPalette::Window, options.backgroundColor);
            w->setPalette(p);
            w->setAutoFillBackground(true);
            m_watcher->m_startupBackground = true;
        }
        // Skip-taskbar stays off and the standard title bar stays: both are the window's defaults.
        m_watcher->reapplyHints();
    }
    // ready runs on a later turn of the loop, never inside this call, and even when the window is
    // gone. With the watcher as context, it is dropped if the manager is destroyed first.
    QTimer::singleShot(0, m_watcher, [ready = std::move(ready)] {
        if (ready)
            ready();
    });
}

QSizeF QtWindowManager::size() const
{
    return m_watcher->m_window ? QSizeF(m_watcher->m_window->size()) : QSizeF();
}

void QtWindowManager::setSize(const QSizeF& size)
{
    if (auto* w = m_watcher->m_window.data()) {
        w->resize(rounded(size));
        m_watcher->reapplyHints();
    }
}

void QtWindowManager::setMinimumSize(const QSizeF& size)
{
    if (auto* w = m_watcher->m_window.data()) {
        w->setMinimumSize(rounded(size));
        m_watcher->reapplyHints();
    }
}

std::optional<QPointF> QtWindowManager::position() const
{
    if (!m_watcher->m_window || onWayland())
        return std::nullopt;
    // pos() and move() both count from the corner of the frame, so a position read here can be
    // given back to setPosition().
    return QPointF(m_watcher->m_window->pos());
}

void QtWindowManager::setPosition(const QPointF& topLeft)
{
    if (auto* w = m_watcher->m_window.data())
        w->move(int(std::lround(topLeft.x())), int(std::lround(topLeft.y())));
}

void QtWindowManager::setBounds(const QPointF& topLeft, const QSizeF& size)
{
    setPosition(topLeft);
    setSize(size);
}

QMarginsF QtWindowManager::frameMargins() const
{
    QWidget* w = m_watcher->m_window.data();
    if (!w)
        return {};
    if (w->isVisible() && w->windowHandle()) {
        const QMargins shown = w->windowHandle()->frameMargins();
        // Empty margins on a visible window are taken as the answer: the code below returns zeros
        // and does not ask the window manager.
        if (!shown.isNull())
            return QMarginsF(shown);
    }
    if (w->isVisible())
        return {};
    // Not shown yet: the window manager can say what it will put around it.
    if (const std::optional<QMargins> asked = x11::requestFrameExtents())
        return QMarginsF(*asked);
    return {};
}

void QtWindowManager::setAspectRatio(double ratio)
{
    // The ratio is width divided by height; zero, negative and NaN values turn the lock off. The
    // window is not resized here, the next settled resize does that.
    m_watcher->m_ratio = ratio > 0 ? ratio : 0;
    m_watcher->reapplyHints();
}

double QtWindowManager::aspectRatio() const
{
    return m_watcher->m_ratio;
}

bool QtWindowManager::isMaximized() const
{
    return m_watcher->m_window && m_watcher->m_window->isMaximized();
}

void QtWindowManager::maximize()
{
    if (auto* w = m_watcher->m_window.data())
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void QtWindowManager::unmaximize()
{
    if (auto* w = m_watcher->m_window.data())
        w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
}

bool QtWindowManager::isMinimized() const
{
    return m_watcher->m_window && m_watcher->m_window->isMinimized();
}

void QtWindowManager::restore()
{
    // Only the minimized flag goes, so a window that was maximized before comes back maximized.
    if (auto* w = m_watcher->m_window.data())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
}

void QtWindowManager::show()
{
    if (auto* w = m_watcher->m_window.data()) {
        const bool wasHidden = !w->isVisible();
        w->show();
        // The handle stays joinable until the destructor joins it, so hiding and showing again
        // does not start a second warm-up over the first.
        if (wasHidden && !m_backingStoreWarmUp.joinable())
            m_backingStoreWarmUp = warmUpBackingStore(w);
    }
}

void QtWindowManager::focus()
{
    if (auto* w = m_watcher->m_window.data()) {
        w->raise();
        w->activateWindow();
        w->setFocus(Qt::ActiveWindowFocusReason);
    }
}

bool QtWindowManager::canSetPosition() const
{
    return !onWayland();
}

void QtWindowManager::setContentWidget(QWidget* widget)
{
    QWidget* w = m_watcher->m_window;
    if (!w || !widget)
        return;
    if (auto* main = qobject_cast<QMainWindow*>(w)) {
        // QMainWindow takes ownership and deletes the previous central widget itself.
        main->setCentralWidget(widget);
        return;
    }
    auto* layout = w->layout();
    if (!layout) {
        layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // takeAt() gives up ownership of the item, so the item and its widget are both deleted here,
    // and pointers to the old content become invalid. Spacers have no widget, and deleting null
    // does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(widget);
}

QWidget* QtWindowManager::contentParent() const
{
    return m_watcher->m_window;
}

void QtWindowManager::addListener(Listener listener)
{
    // Calling an empty std::function throws, so empty listeners are dropped here and emitEvent()
    // needs no test.
    if (listener)
        m_watcher->m_listeners.push_back(std::move(listener));
}

} // namespace tavo
