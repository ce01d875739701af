#pragma once
// Whether the display blends see-through windows. On X11 that takes a compositing manager, which
// owns the _NET_WM_CM_S<screen> selection; without one the transparent parts of a window paint
// black. The answer follows the selection's owner (asked once a second) as compositors start and
// stop. Other platforms (Wayland, offscreen) always composite.
#include <QObject>
#include <optional>

namespace tavo {

class Compositing : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;
    static Compositing& instance();

    bool isActive() const;
    // Tests: a fixed answer (none: the display's own again).
    void setOverride(std::optional<bool> active);

Q_SIGNALS:
    void changed(bool active);

private:
    Compositing();
    void watchX11();
    bool queryX11Owner() const;
    void update();

    bool m_x11 = false;
    bool m_active = true;
    std::optional<bool> m_override;
    quint32 m_selectionAtom = 0;
};

} // namespace tavo
