/*
 * A push button drawn either as a gradient box with a shadow or as an accent outline, with an
 * optional icon before its label. The options keep the label as given; refresh localises it, sets
 * text and font, and works out the room the shadow needs, and measuring and painting then read
 * those results. The widget is larger than its visible box by that room on each side, so drawing
 * and hit testing go through boxRect. Whether the button is enabled follows from having an action.
 */
#include "widgets/ui/gradient_button.h"

#include "widgets/responsive_layout.h"
#include "theme/ui/box_shadow_painter.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace tavo {

namespace {
constexpr qreal kButtonPadH = 16;
constexpr qreal kButtonIcon = 18;
constexpr qreal kButtonIconGap = 8;
constexpr int kMinHeight = 36;

QPixmap tintedIcon(const QIcon& icon, const QColor& color, qreal size, qreal dpr)
{
    const int px = int(std::ceil(size * dpr));
    QPixmap pm = icon.pixmap(QSize(px, px));
    if (pm.isNull())
        return pm;
    QPainter p(&pm);
    // SourceIn keeps the icon's transparency and replaces its colours, so any icon becomes a
    // one-colour shape.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pm.rect(), color);
    p.end();
    pm.setDevicePixelRatio(dpr);
    return pm;
}
} // namespace

GradientButton::GradientButton(Options options, QWidget* parent)
    : QAbstractButton(parent), m_options(std::move(options))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // The action is looked up at each click, so setOnPressed can swap it without connecting again.
    connect(this, &QAbstractButton::clicked, this, [this]() {
        if (m_options.onPressed)
            m_options.onPressed();
    });
    setEnabled(bool(m_options.onPressed));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
    refresh();
}

void GradientButton::setOnPressed(std::function<void()> onPressed)
{
    m_options.onPressed = std::move(onPressed);
    setEnabled(bool(m_options.onPressed));
}

void GradientButton::setContent(const QIcon& icon, const QString& label)
{
    // QIcon has no equality operator; copies of one icon share a cache key, so setting the same
    // content again costs no new layout.
    if (label == m_options.label && icon.cacheKey() == m_options.icon.cacheKey())
        return;
    m_options.icon = icon;
    m_options.label = label;
    refresh();
}

QColor GradientButton::foregroundColor() const
{
    const ThemeTokens& t = ThemeTokens::current();
    return m_options.outlined ? themeAccentColor(t.dark, t.scheme) : QColor(Qt::white);
}

void GradientButton::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    // The stored label is left untranslated, so a later refresh can localise it again.
    setText(localizeText(m_options.label));
    setFont(t.bodyFont(m_options.labelSize, 600));
    // The filled box carries the scheme's edge shadow (a glow in some schemes), drawn inside the
    // button's own room around the box so no parent cuts it off; outlined buttons have none.
    m_glowRoom = m_options.outlined ? 0 : int(std::ceil(boxShadowExtent(schemeCardShadow(t.dark, t.scheme))));
    // The given height is that of the visible box: 40 with a room of 12 makes the widget 64 high.
    // The room must therefore be known first.
    if (m_options.height)
        setFixedHeight(int(std::lround(*m_options.height)) + 2 * m_glowRoom);
    updateGeometry();
    update();
}

QSize GradientButton::sizeHint() const
{
    const QFontMetricsF fm(font());
    // A 50 px label with an icon needs 32 + 50 + 18 + 8 = 108 px, plus the shadow's room on both
    // sides. Without a given height, a font 18 px high asks for 34 and gets the minimum of 36.
    qreal w = 2 * kButtonPadH + std::ceil(fm.horizontalAdvance(text()));
    if (!m_options.icon.isNull())
        w += kButtonIcon + (text().isEmpty() ? 0 : kButtonIconGap);
    const int h = m_options.height ? int(std::lround(*m_options.height))
                                   : std::max(kMinHeight, int(std::ceil(fm.height() + 16)));
    return {int(std::ceil(w)) + 2 * m_glowRoom, h + 2 * m_glowRoom};
}

QSize GradientButton::minimumSizeHint() const
{
    // Layouts are told not to squeeze the button below its content, since the label is never
    // elided.
    return sizeHint();
}

QRectF GradientButton::boxRect() const
{
    return QRectF(rect()).adjusted(m_glowRoom, m_glowRoom, -m_glowRoom, -m_glowRoom);
}

bool GradientButton::hitButton(const QPoint& pos) const
{
    // Clicks on the shadow around the box do not count as clicks on the button.
    return boxRect().contains(pos);
}

void GradientButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GradientButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GradientButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void GradientButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    const QColor accent = themeAccentColor(t.dark, t.scheme);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);
    const qreal r = UiRadii::medium;
    const QRectF box = boxRect();
    if (m_options.outlined) {
        const QRectF line = box.adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = accent;
        // Pressed wins over hovered; at rest the fill is fully transparent and only the outline
        // shows.
        fill.setAlphaF(isDown() ? 0.16 : (m_hovered && isEnabled() ? 0.08 : 0.0));
        p.setPen(QPen(accent, hasFocus() ? 2.0 : 1.0));
        p.setBrush(fill);
        p.drawRoundedRect(line, r, r);
    } else {
        // A disabled button does not glow.
        if (isEnabled()) {
            p.save();
            p.setOpacity(1.0);
            paintBoxShadows(p, box, r, schemeCardShadow(t.dark, t.scheme));
            p.restore();
        }
        p.setPen(Qt::NoPen);
        // The gradient spans the visible box, not the whole widget, so its end colours are not
        // lost in the shadow's room.
        p.setBrush(schemeGradient(t.dark, t.scheme).toLinearGradient(box));
        p.drawRoundedRect(box, r, r);
        if (isEnabled() && (m_hovered || isDown())) {
            // A thin veil over the gradient: darker while pressed, lighter while hovered.
            p.setBrush(isDown() ? QColor(0, 0, 0, 26) : QColor(255, 255, 255, 26));
            p.drawRoundedRect(box, r, r);
        }
        if (hasFocus()) {
            p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
            p.setBrush(Qt::NoBrush);
            // The focus ring sits 2 px in, and its radius shrinks by the same 2 px to keep the
            // corners concentric with the box.
            p.drawRoundedRect(box.adjusted(2, 2, -2, -2), r - 2, r - 2);
        }
    }

    const QColor fg = foregroundColor();
    const QFontMetricsF fm(font());
    const qreal textW = std::ceil(fm.horizontalAdvance(text()));
    const bool hasIcon = !m_options.icon.isNull();
    // This must add up the same parts as sizeHint: in a 108 px box, 76 px of content starts 16 px
    // in, exactly the side padding.
    const qreal contentW = textW + (hasIcon ? kButtonIcon + (text().isEmpty() ? 0 : kButtonIconGap) : 0);
    qreal x = box.left() + (box.width() - contentW) / 2;
    if (hasIcon) {
        const QPixmap pm = tintedIcon(m_options.icon, fg, kButtonIcon, devicePixelRatioF());
        p.drawPixmap(QPointF(x, box.top() + (box.height() - kButtonIcon) / 2), pm);
        x += kButtonIcon + kButtonIconGap;
    }
    p.setPen(fg);
    p.setFont(font());
    // The extra pixel keeps rounding from clipping the last letter.
    p.drawText(QRectF(x, box.top(), textW + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace tavo
