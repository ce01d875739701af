#pragma once
// The backdrop of the login and registration pages: the page colour with three large soft glows
// of the scheme's colours that drift slowly and turn back at the window's edges, under a strong
// blur, with the page's content on top.
#include "base/refresh_hub.h"
#include "theme/theme_palette.h"
#include "widgets/ui/first_frame_image.h"
#include "widgets/ui/glow_dot.h"

#include <QWidget>
#include <array>

class QPainter;
class QTimer;

namespace tavo {

class LoginBackground : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr double kBlurSigma = 100;
    // The backdrop is painted at 1/kBackdropScale of its size and scaled up.
    static constexpr int kBackdropScale = 4;

    explicit LoginBackground(QWidget* parent = nullptr);

    struct Glow {
        double diameter;
        GlowDot::Motion motion;
        QColor color;
        bool operator==(const Glow&) const = default;
    };
    const std::array<Glow, 3>& glows() const { return m_glows; }
    // One tick: every glow moves by its velocity for each frame the tick stands for.
    void tick();
    bool isDrifting() const;

    // The second and third glow colours of a scheme.
    static QColor secondGlowColor(ThemeScheme scheme);
    static QColor thirdGlowColor(ThemeScheme scheme);

    void refresh() override;

    // The page colour and the glows over an area of the given size, drawn at 1/scale of it and
    // scaled up (1: at full size).
    static void paintBackdrop(QPainter& p, const QSize& size, bool dark, const std::array<Glow, 3>& glows, int scale);

    // True once a frame was shown from the backdrop painted ahead on a worker.
    bool paintedPreparedBackdrop() const { return m_prepared.used(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What a backdrop was painted for: it can stand for the frame only when all of it still holds.
    struct BackdropKey {
        QSize size;
        qreal pixelRatio = 1;
        bool dark = false;
        std::array<Glow, 3> glows;
        bool operator==(const BackdropKey& o) const = default;
    };
    BackdropKey currentKey(const QSize& size, qreal pixelRatio) const;

    std::array<Glow, 3> m_glows;
    QTimer* m_ticker;
    // The first frame's backdrop, painted on a worker while the page is built.
    FirstFrameImage m_prepared;
    BackdropKey m_preparedKey;
};

} // namespace tavo
