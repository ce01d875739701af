#include "account/ui/login_background.h"

#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QPainter>
#include <QRadialGradient>
#include <QTimer>
#include <cmath>

namespace tavo {

namespace {
// Velocities are per displayed frame (60 a second); the backdrop repaints 20 times a second and
// moves three frames' worth each time: the same drift for a third of the painting.
constexpr int kTickMs = 50;
constexpr int kFramesPerTick = 3;

// A blob of the given diameter under a Gaussian blur of sigma: the solid core spreads into a
// wide soft falloff, drawn directly as a radial gradient instead of blurring the window.
void paintBlurredGlow(QPainter& p, const QPointF& centre, double diameter, const QColor& color)
{
    const double radius = diameter / 2 + 2 * LoginBackground::kBlurSigma;
    QRadialGradient g(centre, radius);
    const double core = diameter / 2 / radius;
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0;
        const double x = core * 0.2 + t * (1 - core * 0.2);
        // A Gaussian-looking fall from the core to nothing at the edge.
        const double strength = std::exp(-3.2 * t * t) * (1 - t);
        QColor c = color;
        c.setAlphaF(color.alphaF() * strength);
        g.setColorAt(x, c);
    }
    QColor c = color;
    g.setColorAt(0, c);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}
} // namespace

QColor LoginBackground::secondGlowColor(ThemeScheme scheme)
{
    switch (scheme) {
    case ThemeScheme::Standard: return QColor::fromRgb(0xFF93C5FD);
    case ThemeScheme::Amethyst: return QColor::fromRgb(0xFFC4B5FD);
    case ThemeScheme::Sunset: return QColor::fromRgb(0xFFFBBF24);
    case ThemeScheme::Sakura: return QColor::fromRgb(0xFFFBCFE8);
    case ThemeScheme::Emerald: return QColor::fromRgb(0xFF6EE7B7);
    case ThemeScheme::Rose: return QColor::fromRgb(0xFFFDA4AF);
    case ThemeScheme::Cyberpunk: return QColor::fromRgb(0xFF38BDF8);
    }
    return QColor::fromRgb(0xFF93C5FD);
}

QColor LoginBackground::thirdGlowColor(ThemeScheme scheme)
{
    switch (scheme) {
    case ThemeScheme::Standard: return QColor::fromRgb(0xFFA78BFA);
    case ThemeScheme::Amethyst: return QColor::fromRgb(0xFFEC4899);
    case ThemeScheme::Sunset: return QColor::fromRgb(0xFFEA580C);
    case ThemeScheme::Sakura: return QColor::fromRgb(0xFF3B82F6);
    case ThemeScheme::Emerald: return QColor::fromRgb(0xFF0EA5E9);
    case ThemeScheme::Rose: return QColor::fromRgb(0xFFFBBF24);
    case ThemeScheme::Cyberpunk: return QColor::fromRgb(0xFF8B5CF6);
    }
    return QColor::fromRgb(0xFFA78BFA);
}

LoginBackground::LoginBackground(QWidget* parent)
    : QWidget(parent), m_ticker(new QTimer(this))
{
    setObjectName(QStringLiteral("LoginBackground"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Start positions (x, y) and velocities per frame (x, y).
    m_glows = {Glow{320, GlowDot::Motion{-60, 80, 0.12, 0.06}, {}},
               Glow{380, GlowDot::Motion{180, 500, -0.08, 0.10}, {}},
               Glow{280, GlowDot::Motion{60, 250, 0.09, -0.08}, {}}};
    m_ticker->setInterval(kTickMs);
    connect(m_ticker, &QTimer::timeout, this, &LoginBackground::tick);
    RefreshHub::instance().add(this, this);
    refresh();
    // The page fills its window, whose size is set before the pages are made: the first frame's
    // backdrop is painted on a worker meanwhile, and the first paint only copies it.
    const QWidget* w = window();
    if (w != this && !w->size().isEmpty()) {
        m_preparedKey = currentKey(w->size(), w->devicePixelRatioF());
        m_prepared.start(w->size(), m_preparedKey.pixelRatio, QImage::Format_RGB32, [key = m_preparedKey](QPainter& p) {
            paintBackdrop(p, key.size, key.dark, key.glows, kBackdropScale);
        });
    }
}

LoginBackground::BackdropKey LoginBackground::currentKey(const QSize& size, qreal pixelRatio) const
{
    return {size, pixelRatio, ThemeTokens::current().dark, m_glows};
}

void LoginBackground::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    const double a = t.dark ? 0.25 : 0.18;
    m_glows[0].color = withOpacity(themeAccentColor(t.dark, t.scheme), a);
    m_glows[1].color = withOpacity(secondGlowColor(t.scheme), 0.9 * a);
    m_glows[2].color = withOpacity(thirdGlowColor(t.scheme), 0.8 * a);
    update();
}

void LoginBackground::tick()
{
    const QWidget* w = window();
    const QSizeF area = w ? QSizeF(w->size()) : QSizeF(size());
    for (Glow& g : m_glows)
        for (int i = 0; i < kFramesPerTick; ++i)
            g.motion = GlowDot::advance(g.motion, g.diameter, area);
    update();
}

bool LoginBackground::isDrifting() const
{
    return m_ticker->isActive();
}

void LoginBackground::showEvent(QShowEvent*)
{
    m_ticker->start();
}

void LoginBackground::hideEvent(QHideEvent*)
{
    m_ticker->stop();
}

void LoginBackground::paintBackdrop(QPainter& p, const QSize& size, bool dark, const std::array<Glow, 3>& glows, int scale)
{
    // Drawn small and scaled up smoothly: under a blur this wide the two look alike, and the
    // gradients cover a sixteenth of the pixels (the first frame and every drift step).
    QImage small((size.width() + scale - 1) / scale + 1, (size.height() + scale - 1) / scale + 1, QImage::Format_RGB32);
    {
        QPainter q(&small);
        q.setRenderHint(QPainter::Antialiasing);
        q.fillRect(small.rect(), dark ? QColor::fromRgb(0xFF151921) : QColor(Qt::white));
        q.scale(1.0 / scale, 1.0 / scale);
        for (const Glow& g : glows) {
            const QPointF centre(g.motion.left + g.diameter / 2, g.motion.top + g.diameter / 2);
            paintBlurredGlow(q, centre, g.diameter, g.color);
        }
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, small.width() * scale, small.height() * scale), small);
    p.restore();
}

void LoginBackground::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_prepared.pending()) {
        // A frame after a drift step, a new look or a new size paints itself.
        const QImage prepared = m_prepared.take(m_preparedKey == currentKey(size(), devicePixelRatioF()));
        if (!prepared.isNull()) {
            p.drawImage(QPointF(0, 0), prepared);
            return;
        }
    }
    paintBackdrop(p, size(), ThemeTokens::current().dark, m_glows, kBackdropScale);
}

} // namespace tavo
