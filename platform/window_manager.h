#pragma once
// The application's one window as the app sees it: size, minimum size, position, ratio lock,
// maximise, show and focus, and the window's events. The host registers the Linux implementation
// over its main window; tests register a fake. Sizes and positions are logical pixels.
#include <QColor>
#include <QMarginsF>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <thread>
#include <optional>

class QWidget;

namespace tavo {

enum class WindowEvent {
    Close,
    Focus,
    Blur,
    Maximize,
    Unmaximize,
    Minimize,
    Restore,
    Hide,     // the window was hidden (not minimised)
    Show,     // the window was shown again
    Resize,   // while a resize goes on
    Resized,  // a resize has ended
    Move,     // while a move goes on
    Moved,    // a move has ended
    EnterFullScreen,
    LeaveFullScreen,
};

QString windowEventName(WindowEvent event);

// What start-up asks of the window before it is shown.
struct WindowOptions {
    QSizeF size;
    bool center = false;
    QSizeF minimumSize;
    QColor backgroundColor;
    bool skipTaskbar = false;
    bool titleBarHidden = false;
};

class WindowManager {
public:
    using Listener = std::function<void(WindowEvent)>;

    virtual ~WindowManager() = default;

    // Applies the options (leaves full screen, un-maximises, restores, sizes, centres when asked,
    // sets the minimum size and background), then runs ready on the event loop.
    virtual void waitUntilReadyToShow(const WindowOptions& options, std::function<void()> ready) = 0;

    virtual QSizeF size() const = 0;
    virtual void setSize(const QSizeF& size) = 0;
    virtual void setMinimumSize(const QSizeF& size) = 0;
    // Top-left corner of the window frame; nothing where the window system does not tell
    // (Wayland keeps window positions to itself).
    virtual std::optional<QPointF> position() const = 0;
    virtual void setPosition(const QPointF& topLeft) = 0;
    virtual void setBounds(const QPointF& topLeft, const QSizeF& size) = 0;
    // Width divided by height held while the user resizes; 0 removes the lock.
    virtual void setAspectRatio(double ratio) = 0;

    virtual bool isMaximized() const = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual bool isMinimized() const = 0;
    virtual void restore() = 0;
    virtual void show() = 0;
    virtual void focus() = 0;

    // Whether setPosition has an effect on this window system.
    virtual bool canSetPosition() const = 0;
    // The frame the window system draws around the content (title bar, borders): the window's own
    // once it shows, asked of the window manager before that where it can tell; none otherwise.
    virtual QMarginsF frameMargins() const { return {}; }

    // The window's content: the application's root widget (the window takes ownership).
    virtual void setContentWidget(QWidget* widget) = 0;
    // Where the content widget is best made: a widget that moves to another parent is styled
    // again, every child with it. Nothing where the window is not a widget.
    virtual QWidget* contentParent() const { return nullptr; }

    // Listeners stay for the life of the window.
    virtual void addListener(Listener listener) = 0;
};

} // namespace tavo

namespace tavo {

// The Linux window manager over a top-level widget (the host's main window).
class QtWindowManager : public WindowManager {
public:
    // The window must outlive the manager's use; end-of-move and end-of-resize are reported
    // after the events have been quiet for settleMs (X11 and Wayland say nothing when a drag ends).
    explicit QtWindowManager(QWidget* window, int settleMs = 400);
    ~QtWindowManager() override;

    void waitUntilReadyToShow(const WindowOptions& options, std::function<void()> ready) override;
    QSizeF size() const override;
    void setSize(const QSizeF& size) override;
    void setMinimumSize(const QSizeF& size) override;
    std::optional<QPointF> position() const override;
    void setPosition(const QPointF& topLeft) override;
    void setBounds(const QPointF& topLeft, const QSizeF& size) override;
    void setAspectRatio(double ratio) override;
    bool isMaximized() const override;
    void maximize() override;
    void unmaximize() override;
    bool isMinimized() const override;
    void restore() override;
    void show() override;
    void focus() override;
    bool canSetPosition() const override;
    QMarginsF frameMargins() const override;
    void setContentWidget(QWidget* widget) override;
    QWidget* contentParent() const override;
    void addListener(Listener listener) override;

    double aspectRatio() const;

private:
    class Watcher;
    Watcher* m_watcher;
    // Faults in the backing store of the window's first show (joined on the way out).
    std::thread m_backingStoreWarmUp;
};

} // namespace tavo
