/*
 * Draws one selectable tile and turns clicks and key presses on it into a single callback. The
 * look comes from the fixed input, the hover flag and the current theme through the target
 * functions, and painting blends from a stored starting look towards those targets by m_progress.
 * A hover change stores the look drawn at that moment and restarts the blend, while a refresh
 * jumps to its end. Mouse and keyboard both end in tap(), which runs the callback.
 */
#include "screening/ui/industry_tile.h"

#include "platform/haptics.h"
#include "widgets/ui/material_icon.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"
#include "widgets/ui/elided_label.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace tavo {

namespace {
constexpr double kTileRadius = 12;
constexpr double kPad = 10;
constexpr double kTileIcon = 14;
// Serves both as the card's inset and as a measure handed to the shadow painter, so changing it
// moves the two together.
constexpr double kTileShadowRoom = 4;
const QColor kSelectedDot(0xFFFF9800);
} // namespace

// 3 rising and 2 falling give 3 / 5 = 0.6. The cast comes before the division, as whole numbers
// would divide to 0.
double IndustryTile::riseShare(int rising, int falling)
{
    const int moved = rising + falling;
    return moved > 0 ? double(rising) / double(moved) : 0.5;
}

IndustryTile::Tint IndustryTile::tintOf(int rising, int falling)
{
    if (rising + falling <= 0)
        return Tint::Neutral;
    // Both limits count as tinted: 3 against 2 is 0.6 and rises, 2 against 3 is 0.4 and falls, 1
    // against 1 stays neutral.
    const double share = riseShare(rising, falling);
    if (share >= 0.6)
        return Tint::Rise;
    if (share <= 0.4)
        return Tint::Fall;
    return Tint::Neutral;
}

QColor IndustryTile::riseColor(bool dark)
{
    return QColor::fromRgba(dark ? 0xFFFF5252 : 0xFFF43F5E);
}

QColor IndustryTile::fallColor(bool dark)
{
    // The current theme answers directly when its brightness is the one asked for. Otherwise a
    // token set of the other brightness is built, with the same scheme and text scale, just to
    // read its green.
    const ThemeTokens& t = ThemeTokens::current();
    return t.dark == dark ? t.success : ThemeTokens::make(dark, t.scheme, t.textScale).success;
}

QString IndustryTile::countText(int count, int total)
{
    QString s = QString::number(count);
    if (total != count)
        s += QStringLiteral(" / ") + QString::number(total);
    return s + QStringLiteral(" ") + localizeText(QStringLiteral("支"));
}

IndustryTile::IndustryTile(Input input, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_input(std::move(input)), m_onTap(std::move(onTap)), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("IndustryTile"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setMaximumWidth(kMaxWidth);
    m_animation->setDuration(kAnimationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toReal();
        update();
    });
    // The starting look has to hold real colours before the first hover, which mixes from it.
    m_fromBackground = targetBackground();
    m_fromBorder = targetBorder();
    m_fromBorderWidth = targetBorderWidth();
    RefreshHub::instance().add(this, this);
    refresh();
}

QString IndustryTile::displayedLabel() const
{
    return m_input.allIndustries ? localizeText(m_input.label) : localizeName(m_input.label);
}

// Selection wins over the tint, and the tint over hovering: a tinted tile keeps its background
// under the mouse and shows the hover by its border and shadow.
QColor IndustryTile::targetBackground() const
{
    const ThemeTokens& t = ThemeTokens::current();
    if (m_input.selected)
        return withOpacity(t.primary, t.dark ? 0.20 : 0.12);
    switch (tint()) {
    case Tint::Rise: return withOpacity(riseColor(t.dark), t.dark ? 0.14 : 0.08);
    case Tint::Fall: return withOpacity(fallColor(t.dark), t.dark ? 0.14 : 0.08);
    case Tint::Neutral: break;
    }
    const QColor base = t.dark ? withOpacity(Qt::white, 0.04) : QColor(Qt::white);
    return m_hovered ? mixColor(base, t.primary, t.dark ? 0.08 : 0.04) : base;
}

// Here hovering comes before the tint, the reverse of the background's order.
QColor IndustryTile::targetBorder() const
{
    const ThemeTokens& t = ThemeTokens::current();
    if (m_input.selected)
        return t.primary;
    if (m_hovered)
        return withOpacity(t.primary, 0.6);
    switch (tint()) {
    case Tint::Rise: return withOpacity(riseColor(t.dark), 0.45);
    case Tint::Fall: return withOpacity(fallColor(t.dark), 0.45);
    case Tint::Neutral: break;
    }
    return borderColor(t.dark);
}

double IndustryTile::targetBorderWidth() const
{
    return m_input.selected ? 1.2 : 0.6;
}

void IndustryTile::refresh()
{
    setAccessibleName(displayedLabel() + QStringLiteral(" ") + countText(m_input.count, m_input.total));
    // Stopped before the progress is set, since a running animation would write its own value over
    // the 1. At 1 the stored starting look no longer shows, so it need not be recomputed for a new
    // theme.
    m_animation->stop();
    m_progress = 1;
    update();
}

void IndustryTile::setHovered(bool hovered)
{
    // A repeated event must not restart the blend.
    if (hovered == m_hovered)
        return;
    // The change starts from the look drawn now.
    m_fromBackground = mixColor(m_fromBackground, targetBackground(), m_progress);
    m_fromBorder = mixColor(m_fromBorder, targetBorder(), m_progress);
    m_fromBorderWidth = m_fromBorderWidth + (targetBorderWidth() - m_fromBorderWidth) * m_progress;
    // Flipped after the three mixes above, because the target functions read this flag. If the
    // mouse leaves at progress 0.5, the new blend starts from the half-way colours and does not
    // jump.
    m_hovered = hovered;
    m_animation->stop();
    m_progress = 0;
    // A hidden tile has nothing to animate and goes straight to the final look.
    if (isVisible())
        m_animation->start();
    else
        m_progress = 1;
    update();
}

void IndustryTile::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void IndustryTile::leaveEvent(QEvent* event)
{
    setHovered(false);
    // Forgets an unfinished press, so a later release does not count as a tap.
    m_pressed = false;
    QWidget::leaveEvent(event);
}

void IndustryTile::tap()
{
    hapticLightImpact();
    if (m_onTap)
        m_onTap();
}

// Each press overwrites the flag, so pressing another button while the left one is held cancels
// the pending tap.
void IndustryTile::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void IndustryTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Tested against the whole widget, so the margin kept for the shadow is clickable too.
    const bool inside = rect().contains(event->position().toPoint());
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && inside;
    // The flag is cleared and the event accepted before tap(), because the callback is the host's
    // code and may close the picker.
    m_pressed = false;
    event->accept();
    if (tapped)
        tap();
}

void IndustryTile::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        event->accept();
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Layers go from back to front: shadow, opaque ground, tint with border, then the texts. The label
// is laid out from the top down, the count and badges from the bottom up.
void IndustryTile::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double q = m_progress;
    const QColor bg = mixColor(m_fromBackground, targetBackground(), q);
    const QColor border = mixColor(m_fromBorder, targetBorder(), q);
    const double bw = m_fromBorderWidth + (targetBorderWidth() - m_fromBorderWidth) * q;
    // The card leaves room inside the tile for its shadow, which the tile cannot paint beyond.
    const QRectF card = QRectF(rect()).adjusted(kTileShadowRoom, kTileShadowRoom - 1, -kTileShadowRoom, -kTileShadowRoom - 1);
    // A tile 135 wide has its card from x 4 to 131 and y 3 to 91. The extra room below matches the
    // shadow's offset of 1. Selection's shadow replaces the hover one.
    if (m_input.selected)
        paintBoxShadows(p, card, kTileRadius, {BoxShadow{withOpacity(t.primary, 0.28), QPointF(0, 1), kTileShadowRoom, 0}});
    else if (m_hovered)
        paintBoxShadows(p, card, kTileRadius, {BoxShadow{withOpacity(Qt::black, t.dark ? 0.30 : 0.08), QPointF(0, 1), kTileShadowRoom, 0}});
    // The tints are translucent: an opaque ground keeps the shadow from showing through them.
    const QRectF shape = card.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    // The shape is inset by half the border width because a pen strokes both sides of its path: at
    // 1.2 the inset is 0.6 and the stroke ends at the card's edge.
    p.setPen(Qt::NoPen);
    p.setBrush(t.surface);
    p.drawRoundedRect(shape, kTileRadius, kTileRadius);
    p.setPen(QPen(border, bw));
    p.setBrush(bg);
    p.drawRoundedRect(shape, kTileRadius, kTileRadius);

    const QRectF inner = card.adjusted(kPad - 1, kPad - 2, -kPad + 1, -kPad + 3);
    // Icon and label (two lines at most), the selected dot after the label.
    const QColor ink = m_input.selected ? t.primary : t.text;
    const QRectF icon(inner.left(), inner.top() + 2, kTileIcon, kTileIcon);
    if (m_input.allIndustries)
        paintMaterialIcon(p, icon, "grid_view", m_input.selected ? t.primary : t.textMuted);
    else
        paintMaterialIcon(p, icon, "insert_chart_outlined", m_input.selected ? t.primary : t.textMuted);
    const QFont lf = t.bodyFont(12.5, m_input.selected ? 700 : 600);
    const QFontMetricsF lm(lf);
    const double labelLeft = icon.right() + 6;
    // The dot's centre is 5 past the text and its radius 2.5, so it ends 7.5 past it, within these
    // 9.
    const double dotRoom = m_input.selected ? 9 : 0;
    const QStringList lines = ElidedLabel::wrapLines(displayedLabel(), lf, int(inner.right() - labelLeft - dotRoom), 2);
    p.setFont(lf);
    p.setPen(ink);
    double y = inner.top();
    double lastRight = labelLeft;
    for (const QString& line : lines) {
        p.drawText(QRectF(labelLeft, y, inner.right() - labelLeft, lm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        lastRight = labelLeft + lm.horizontalAdvance(line);
        y += lm.height();
    }
    if (m_input.selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(kSelectedDot);
        // After the loop y is one line below the last one, so half a line back up is that line's
        // middle.
        p.drawEllipse(QPointF(lastRight + 5, y - lm.height() / 2), 2.5, 2.5);
    }

    // From the bottom: the rise and fall badges (when any hit moved), the count above them.
    const bool moved = m_input.rising + m_input.falling > 0;
    const QFont bf = t.numberFont(10.5, 700);
    const QFontMetricsF bm(bf);
    const double bh = std::ceil(bm.height() + 2);
    const QFont cf = t.numberFont(12, 600);
    const QFontMetricsF cm(cf);
    // With badges the count moves up by their height and a gap of 3: for a badge height of 16,
    // that is 19.
    const double countBottom = moved ? inner.bottom() - bh - 3 : inner.bottom();
    p.setFont(cf);
    p.setPen(m_input.selected ? t.primary : t.textMuted);
    p.drawText(QRectF(inner.left(), countBottom - cm.height(), inner.width(), cm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               countText(m_input.count, m_input.total));
    if (moved) {
        const double by = inner.bottom() - bh;
        // The width adds 5 on each side of the text, and a radius of half the height makes the
        // ends round.
        const auto badge = [&](const QString& text, const QColor& c, bool atRight) {
            const double w = std::ceil(bm.horizontalAdvance(text) + 10);
            const QRectF r(atRight ? inner.right() - w : inner.left(), by, w, bh);
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(c, t.dark ? 0.18 : 0.10));
            p.drawRoundedRect(r, bh / 2, bh / 2);
            p.setFont(bf);
            p.setPen(c);
            p.drawText(r, Qt::AlignCenter, text);
        };
        // Both badges appear as soon as either number is above zero: 4 rising and none falling
        // show "↑4" and "↓0".
        badge(QStringLiteral("↑") + QString::number(m_input.rising), riseColor(t.dark), false);
        badge(QStringLiteral("↓") + QString::number(m_input.falling), fallColor(t.dark), true);
    }
}

} // namespace tavo
