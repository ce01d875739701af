/*
 * Draws the header of a condition card, text pills on the left and round icon buttons on the
 * right, as a single widget. layoutItems places the parts at their natural size, and toWidget maps
 * them to the actual width, shrinking the whole row when it is too narrow. Painting, hit testing
 * and tooltips all go through that mapping, so they agree at any width. A click or a key press
 * ends in the same activated signal; the header does not switch anything itself but shows what the
 * next setState gives it.
 */
#include "strategy/conditions/ui/row_card_header.h"

#include "strategy/conditions/ui/picker_sheet.h"
#include "widgets/ui/material_icon.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace tavo {

namespace {
// These sizes are in natural coordinates, so painting code that uses them inside a part has to
// multiply them by scale().
constexpr double kPillHeight = 24;
constexpr double kPillPad = 9;
constexpr double kGap = 8;
constexpr double kGroupGap = 16;
constexpr double kButton = 28;
constexpr double kIcon = 14;
constexpr double kIconGap = 4;

QFont pillFont()
{
    return ThemeTokens::current().bodyFont(12, 600);
}
} // namespace

RowCardHeader::RowCardHeader(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rowCardHeader"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(kHeight);
    // The header accepts whatever width the card has and never forces it wider; scale() makes up
    // for a lack of room.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
}

void RowCardHeader::setState(const RowCardHeaderState& state)
{
    // The test on m_items lets a first state that equals the default one still be laid out.
    if (state == m_state && !m_items.isEmpty())
        return;
    m_state = state;
    layoutItems();
    update();
}

void RowCardHeader::refresh()
{
    layoutItems();
    update();
}

// The number and the badge only inform: they are skipped by hover, clicks and keyboard focus.
bool RowCardHeader::isControl(HeaderPart part)
{
    return part != HeaderPart::Number && part != HeaderPart::Badge;
}

// Rebuilds the parts from left to right in natural coordinates. The order of m_items matters
// beyond drawing, since controls() passes it on as the order of the arrow keys.
void RowCardHeader::layoutItems()
{
    m_items.clear();
    const QFontMetricsF fm(pillFont());
    double x = 0;
    const double top = (kHeight - kPillHeight) / 2;
    auto pill = [&](HeaderPart part, const QString& text, bool icon) {
        // A text 48 wide with an icon takes 2 * 9 + 48 + 14 + 4 = 84.
        const double w = 2 * kPillPad + fm.horizontalAdvance(text) + (icon ? kIcon + kIconGap : 0);
        m_items.append(Item{part, QRectF(x, top, w, kPillHeight), text});
        x += w + kGap;
    };
    pill(HeaderPart::Number, localizeText(QStringLiteral("条件")) + QLatin1Char(' ') + QString::number(m_state.index), false);
    pill(HeaderPart::Badge, localizeText(m_state.badgeText), false);
    if (m_state.compareSwitch)
        pill(HeaderPart::CompareSwitch, localizeText(*m_state.compareSwitch), true);
    // The label names the view the switch leads to, not the one being shown.
    if (m_state.viewSwitch)
        pill(HeaderPart::ViewSwitch, localizeText(m_state.blockView ? QStringLiteral("语义视图") : QStringLiteral("自由积木")), true);
    // The last pill has already added kGap, so only the difference is added to make the space
    // between the groups 16.
    x += kGroupGap - kGap;
    // toWidget tells the buttons from the pills by this position, so it has to be taken before the
    // first button is placed.
    m_rightGroupStart = x;
    auto button = [&](HeaderPart part) {
        m_items.append(Item{part, QRectF(x, (kHeight - kButton) / 2, kButton, kButton), QString()});
        x += kButton + 2;
    };
    if (m_state.duplicate)
        button(HeaderPart::Duplicate);
    button(HeaderPart::SaveAsCombination);
    button(HeaderPart::Delete);
    // Takes off the gap after the last button: two buttons starting at 300 advance x to 360 and
    // end at 358.
    const double natural = x - 2;
    // The header takes the card's width: only a new natural width can change the layout.
    if (natural != m_natural) {
        m_natural = natural;
        updateGeometry();
    }
}

// Only ever shrinks: a natural width of 400 in a widget of 300 gives 0.75, while in 500 it stays
// 1. A widget with no width also gets 1, so the scale is never zero.
double RowCardHeader::scale() const
{
    return width() > 0 && m_natural > width() ? width() / m_natural : 1.0;
}

// With a natural width of 400 in 500, the buttons shift right by 100 and the pills stay. Below
// full size nothing shifts; everything is multiplied by the scale and the smaller row is centred
// vertically.
QRectF RowCardHeader::toWidget(const QRectF& natural) const
{
    const double s = scale();
    QRectF r = natural;
    // At full size the buttons keep to the right end; drawn smaller, the row is packed.
    if (s >= 1.0 && natural.left() >= m_rightGroupStart)
        r.translate(width() - m_natural, 0);
    const double dy = (height() - kHeight * s) / 2;
    return QRectF(r.left() * s, r.top() * s + dy, r.width() * s, r.height() * s);
}

QPointF RowCardHeader::toNatural(const QPointF& w) const
{
    const double s = scale();
    const double dy = (height() - kHeight * s) / 2;
    return QPointF(w.x() / s, (w.y() - dy) / s);
}

QList<HeaderPart> RowCardHeader::parts() const
{
    QList<HeaderPart> out;
    for (const Item& i : m_items)
        out << i.part;
    return out;
}

bool RowCardHeader::hasPart(HeaderPart part) const
{
    return parts().contains(part);
}

// In widget coordinates, and empty when the current state does not show the part.
QRectF RowCardHeader::partRect(HeaderPart part) const
{
    for (const Item& i : m_items)
        if (i.part == part)
            return toWidget(i.rect);
    return {};
}

QString RowCardHeader::partText(HeaderPart part) const
{
    for (const Item& i : m_items)
        if (i.part == part)
            return i.text;
    return {};
}

// Only the icon buttons have a tip, as the pills carry their own text; event() takes an empty
// string to mean there is nothing to show.
QString RowCardHeader::partToolTip(HeaderPart part) const
{
    switch (part) {
    case HeaderPart::Duplicate:
        return localizeText(QStringLiteral("复制条件"));
    case HeaderPart::SaveAsCombination:
        return localizeText(QStringLiteral("另存为常用组合"));
    case HeaderPart::Delete:
        return localizeText(QStringLiteral("删除此条件"));
    default:
        return {};
    }
}

QColor RowCardHeader::viewSwitchInk() const
{
    return m_state.blockView ? m_state.accent : PickerPalette::of(m_state.dark).muted;
}

QSize RowCardHeader::sizeHint() const
{
    // Rounded up, because a width even a fraction below the natural one would make the row scale
    // down.
    return QSize(int(std::ceil(m_natural)), kHeight);
}

QSize RowCardHeader::minimumSizeHint() const
{
    return QSize(0, kHeight);
}

// Tests the mapped rectangles, so the hit areas follow both the scaling and the shift of the
// buttons.
std::optional<HeaderPart> RowCardHeader::partAt(const QPointF& pos) const
{
    for (const Item& i : m_items)
        if (isControl(i.part) && toWidget(i.rect).contains(pos))
            return i.part;
    return std::nullopt;
}

QList<HeaderPart> RowCardHeader::controls() const
{
    QList<HeaderPart> out;
    for (const Item& i : m_items)
        if (isControl(i.part))
            out << i.part;
    return out;
}

void RowCardHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const PickerPalette colors = PickerPalette::of(m_state.dark);
    const QFont font = pillFont();
    const double s = scale();
    for (const Item& item : m_items) {
        const QRectF r = toWidget(item.rect);
        const bool hovered = m_hovered == item.part;
        const bool focused = hasFocus() && m_focused == item.part;
        p.save();
        QFont f = font;
        // A font has either a pixel size or a point size, and pixelSize() is -1 for the latter, so
        // the one in use is scaled: 12 px at 0.75 becomes 9. The lower bound of 1 is there because
        // Qt rejects sizes of zero or less.
        if (s < 1.0) {
            if (font.pixelSize() > 0)
                f.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * s))));
            else
                f.setPointSizeF(std::max(1.0, font.pointSizeF() * s));
        }
        p.setFont(f);
        const double radius = r.height() / 2;
        switch (item.part) {
        case HeaderPart::Number:
        case HeaderPart::Badge: {
            const QColor c = item.part == HeaderPart::Number ? m_state.accent : m_state.badgeColor;
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(c, 0.15));
            p.drawRoundedRect(r, radius, radius);
            p.setPen(c);
            p.drawText(r, Qt::AlignCenter, item.text);
            break;
        }
        case HeaderPart::CompareSwitch:
        case HeaderPart::ViewSwitch: {
            const bool on = item.part == HeaderPart::ViewSwitch && m_state.blockView;
            const QColor ink = item.part == HeaderPart::ViewSwitch ? viewSwitchInk() : colors.muted;
            // Only the view switch has a lit state, a tint without an outline; while it is lit,
            // hovering does not change the fill.
            p.setPen(on ? Qt::NoPen : QPen(colors.outline, 1));
            p.setBrush(on ? withOpacity(m_state.accent, 0.16) : (hovered ? colors.subtleFill : QColor(Qt::transparent)));
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
            const QRectF icon(r.left() + kPillPad * s, r.center().y() - kIcon * s / 2, kIcon * s, kIcon * s);
            paintMaterialIcon(p, icon, item.part == HeaderPart::ViewSwitch ? MaterialIconName("extension") : MaterialIconName("swap_horiz"), ink);
            p.setPen(ink);
            // What is left after the icon, the gap and the right padding: in the pill of 84 that
            // is 84 - 9 - 14 - 4 - 9 = 48, exactly the text.
            p.drawText(QRectF(icon.right() + kIconGap * s, r.top(), r.right() - icon.right() - kIconGap * s - kPillPad * s, r.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, item.text);
            break;
        }
        case HeaderPart::Duplicate:
        case HeaderPart::SaveAsCombination:
        case HeaderPart::Delete: {
            if (hovered || m_pressed == item.part) {
                p.setPen(Qt::NoPen);
                // A pressed button keeps its stronger fill even when the pointer has moved off it,
                // until the release.
                p.setBrush(m_pressed == item.part ? colors.outline : colors.subtleFill);
                p.drawEllipse(r);
            }
            const MaterialIconName icon = item.part == HeaderPart::Duplicate ? MaterialIconName("content_copy")
                                          : item.part == HeaderPart::Delete  ? MaterialIconName("delete_outline")
                                                                             : MaterialIconName("bookmark_border");
            const QColor ink = item.part == HeaderPart::Delete && hovered ? QColor::fromRgba(0xFFFF5252) : colors.muted;
            const double size = 16 * s;
            paintMaterialIcon(p, QRectF(r.center().x() - size / 2, r.center().y() - size / 2, size, size), icon, ink);
            break;
        }
        }
        if (focused) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(withOpacity(m_state.accent, 0.8), 1.2, Qt::DotLine));
            // The ring lies 1.5 outside the part, and its radius grows by the same amount so that
            // the curves stay parallel.
            p.drawRoundedRect(r.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
        }
        p.restore();
    }
}

bool RowCardHeader::event(QEvent* e)
{
    // The parts are not widgets of their own, so the tip is looked up by position. Passing the
    // part's rectangle makes Qt hide the tip once the pointer leaves that part.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const std::optional<HeaderPart> part = partAt(help->pos());
        const QString tip = part ? partToolTip(*part) : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this, partRect(*part).toRect());
        }
        return true;
    }
    return QWidget::event(e);
}

void RowCardHeader::mouseMoveEvent(QMouseEvent* e)
{
    const std::optional<HeaderPart> part = partAt(e->position());
    // Repaints only when the pointer crosses into another part, not on every move.
    if (part != m_hovered) {
        m_hovered = part;
        setCursor(part ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(e);
}

void RowCardHeader::leaveEvent(QEvent* e)
{
    m_hovered.reset();
    update();
    QWidget::leaveEvent(e);
}

void RowCardHeader::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    m_pressed = partAt(e->position());
    update();
    e->accept();
}

void RowCardHeader::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    const std::optional<HeaderPart> pressed = m_pressed;
    // Cleared before the signal, so a slot that changes the header finds no press pending.
    m_pressed.reset();
    update();
    e->accept();
    // A click counts only if it is released on the part where it began; sliding off cancels it.
    if (pressed && partAt(e->position()) == pressed)
        Q_EMIT activated(*pressed);
}

void RowCardHeader::focusInEvent(QFocusEvent* e)
{
    const QList<HeaderPart> c = controls();
    // Returns to the part that had the focus before, unless the state no longer shows it; then the
    // first control takes over.
    if ((!m_focused || !c.contains(*m_focused)) && !c.isEmpty())
        m_focused = c.first();
    update();
    QWidget::focusInEvent(e);
}

void RowCardHeader::focusOutEvent(QFocusEvent* e)
{
    update();
    QWidget::focusOutEvent(e);
}

void RowCardHeader::keyPressEvent(QKeyEvent* e)
{
    const QList<HeaderPart> c = controls();
    // Save and delete are part of every layout, so this applies only before the first one.
    if (c.isEmpty())
        return QWidget::keyPressEvent(e);
    qsizetype i = m_focused ? c.indexOf(*m_focused) : -1;
    // The focused part can vanish when the state changes, for instance a switch that is no longer
    // offered; the keys then act from the first control.
    if (i < 0)
        i = 0;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Stops at both ends rather than wrapping round.
        i = std::clamp<qsizetype>(i + (e->key() == Qt::Key_Left ? -1 : 1), 0, c.size() - 1);
        m_focused = c.at(i);
        update();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT activated(c.at(i));
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

} // namespace tavo
