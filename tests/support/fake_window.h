#pragma once
// A window manager and display list without a window system: records what the app asked for
// and lets a test send window events.
#include "platform/displays.h"
#include "platform/window_manager.h"

#include <QStringList>
#include <vector>

namespace tavo::test {

class FakeWindowManager : public WindowManager {
public:
    void waitUntilReadyToShow(const WindowOptions& options, std::function<void()> ready) override;
    QSizeF size() const override { return m_size; }
    void setSize(const QSizeF& size) override;
    void setMinimumSize(const QSizeF& size) override;
    std::optional<QPointF> position() const override;
    void setPosition(const QPointF& topLeft) override;
    void setBounds(const QPointF& topLeft, const QSizeF& size) override;
    void setAspectRatio(double ratio) override;
    bool isMaximized() const override { return m_maximized; }
    void maximize() override;
    void unmaximize() override;
    bool isMinimized() const override { return m_minimized; }
    void restore() override;
    void show() override;
    void focus() override;
    bool canSetPosition() const override { return !positionHidden; }
    QMarginsF frameMargins() const override { return frame; }
    void setContentWidget(QWidget* widget) override;
    void addListener(Listener listener) override { m_listeners.push_back(std::move(listener)); }

    // What the user does: the window system's events follow.
    void userResizesTo(const QSizeF& size);
    void userMovesTo(const QPointF& position);
    void userMaximizes();
    void userUnmaximizes();
    void send(WindowEvent event);

    int listenerCount() const { return int(m_listeners.size()); }

    QStringList calls;             // in order, e.g. "setPosition(10,20)"
    std::optional<WindowOptions> options;
    QSizeF m_size{800, 600};
    QSizeF minimumSize;
    QPointF m_position{0, 0};
    double aspectRatio = 0;
    bool m_maximized = false;
    bool m_minimized = false;
    bool shown = false;
    bool focused = false;
    bool positionHidden = false;   // as on Wayland
    QMarginsF frame;               // what the window manager puts around the content
    QWidget* content = nullptr;

private:
    std::vector<Listener> m_listeners;
    QSizeF m_restoreSize;
};

class FakeDisplays : public Displays {
public:
    std::variant<DisplayInfo, DisplayError> primaryDisplay() const override;
    std::variant<QVector<DisplayInfo>, DisplayError> allDisplays() const override;
    std::optional<QPointF> cursorPosition() const override { return cursor; }

    // A display at (x, y) of the given size whose visible area is all of it.
    static DisplayInfo display(double x, double y, double w, double h);

    QVector<DisplayInfo> displays;
    int primaryIndex = 0;
    std::optional<QPointF> cursor;
    bool failing = false;
};

} // namespace tavo::test
