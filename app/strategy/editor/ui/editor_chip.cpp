/*
 * Sizes and paints a small rounded button carrying an optional leading icon, text and a trailing
 * icon. Callers set the content and a look; the look supplies padding, font, icon size and colours
 * to both the size hint and the painter, so the two must add up the same widths. A change of look
 * can fade: an animation moves a blend factor from 0 to 1, and painting mixes the old and new
 * colours by it. Busy and inert states alter the painting and the mouse handling without touching
 * the look.
 */
#include "strategy/editor/ui/editor_chip.h"

#include "theme/theme_tokens.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace tavo {

EditorChip::EditorChip(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Layouts give the chip exactly its size hint, so a change that affects the hint has to call
    // updateGeometry().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void EditorChip::setContent(MaterialIconName icon, const QString& text, MaterialIconName trailing)
{
    if (icon == m_icon && text == this->text() && trailing == m_trailing)
        return;
    m_icon = icon;
    m_trailing = trailing;
    setText(text); // updates the geometry and repaints
    updateGeometry();
}

namespace {
// Linear per channel, alpha included: red 0.2 to 0.6 at t = 0.25 gives 0.3.
QColor mix(const QColor& from, const QColor& to, double t)
{
    const auto at = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(at(from.redF(), to.redF())), float(at(from.greenF(), to.greenF())),
                            float(at(from.blueF(), to.blueF())), float(at(from.alphaF(), to.alphaF())));
}
} // namespace

void EditorChip::setLook(const EditorChipLook& look)
{
    setLook(look, 0);
}

void EditorChip::setLook(const EditorChipLook& look, int blendMs)
{
    // A repeated look returns early, so a blend already running towards it is not restarted. The
    // first look always passes, even when it equals the default one.
    if (m_hasLook && look == m_look)
        return;
    const bool blend = blendMs > 0 && m_hasLook;
    // Taken before m_look is replaced: if a blend is cut short, the next one starts from the
    // colours on screen and does not jump.
    if (blend)
        m_from = shownLook();
    m_look = look;
    m_hasLook = true;
    // A running animation would go on writing m_blend, so it stops before the factor is set to 1,
    // the settled state that an unblended change keeps.
    if (m_blendAnimation)
        m_blendAnimation->stop();
    m_blend = 1;
    if (blend) {
        if (!m_blendAnimation) {
            // Made at the first blend and reused; the chip owns it as its parent.
            m_blendAnimation = new QVariantAnimation(this);
            m_blendAnimation->setStartValue(0.0);
            m_blendAnimation->setEndValue(1.0);
            m_blendAnimation->setEasingCurve(QEasingCurve::OutCubic);
            connect(m_blendAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
                m_blend = v.toDouble();
                update();
            });
            connect(m_blendAnimation, &QVariantAnimation::finished, this, [this] {
                m_blend = 1;
                update();
            });
        }
        m_blend = 0;
        m_blendAnimation->setDuration(blendMs);
        m_blendAnimation->start();
    }
    updateGeometry();
    update();
}

EditorChipLook EditorChip::shownLook() const
{
    if (m_blend >= 1)
        return m_look;
    // Only the three colours blend. Sizes, radius and font come from the new look at once, so the
    // layout moves once and not on every frame.
    EditorChipLook l = m_look;
    l.ink = mix(m_from.ink, m_look.ink, m_blend);
    l.fill = mix(m_from.fill, m_look.fill, m_blend);
    l.border = mix(m_from.border, m_look.border, m_blend);
    return l;
}

bool EditorChip::isBlending() const
{
    return m_blend < 1;
}

void EditorChip::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    update();
}

void EditorChip::setInert(bool inert)
{
    if (inert == m_inert)
        return;
    m_inert = inert;
    setCursor(inert ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QFont EditorChip::chipFont() const
{
    // Used for measuring and for painting, so the text is drawn in the font its width was computed
    // with.
    const ThemeTokens& t = ThemeTokens::current();
    QFont f = m_look.mono ? t.numberFont(m_look.fontSize, m_look.weight) : t.bodyFont(m_look.fontSize, m_look.weight);
    if (m_look.mono)
        f.setStyleHint(QFont::Monospace);
    return f;
}

QSize EditorChip::sizeHint() const
{
    const QFontMetrics fm(chipFont());
    // A little slack: advances are rounded and the painter must not elide what fits.
    int w = 2 * m_look.padding + (text().isEmpty() ? 0 : fm.horizontalAdvance(text()) + 4);
    // The busy arc takes the icon's place, so a chip that has an icon keeps its width when it
    // turns busy.
    const bool hasIcon = m_icon != MaterialIconName() || m_busy;
    if (hasIcon)
        w += m_look.iconSize + (text().isEmpty() ? 0 : 5);
    if (m_trailing != MaterialIconName())
        w += m_look.iconSize + 4;
    // Without text the chip is at least square: padding 6 and icon 14 give 26, raised to 28 when
    // the height is 28.
    if (text().isEmpty() && hasIcon)
        w = std::max(w, m_look.height);
    return {w, m_look.height};
}

void EditorChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the 1 px border lies wholly inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A large radius ends as a pill: at height 24 the box is 23 high and the radius at most 11.5.
    const double radius = std::min(m_look.radius, r.height() / 2);
    const EditorChipLook shown = shownLook();
    QColor fill = shown.fill;
    if (m_hovered && !m_inert && isEnabled()) {
        QColor over = shown.ink;
        over.setAlphaF(0.08);
        // A fully transparent fill has no colour worth mixing, so the hover is the ink at 8 %
        // alone. Otherwise 8 % ink goes into the fill and its alpha rises by 0.06, say from 0.5 to
        // 0.56, capped at 1.
        if (fill.alpha() == 0)
            fill = over;
        else
            fill = QColor::fromRgbF(fill.redF() * 0.92 + over.redF() * 0.08, fill.greenF() * 0.92 + over.greenF() * 0.08,
                                    fill.blueF() * 0.92 + over.blueF() * 0.08, std::min(1.0, fill.alphaF() + 0.06));
    }
    p.setPen(shown.border.alpha() ? QPen(shown.border, 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    if (hasFocus()) {
        QColor ring = shown.ink;
        ring.setAlphaF(0.6);
        p.setPen(QPen(ring, 1.2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
    }
    double x = m_look.padding;
    const double cy = height() / 2.0;
    const int is = m_look.iconSize;
    if (m_busy) {
        p.setPen(QPen(shown.ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree: from twelve o'clock, 270 degrees clockwise,
        // leaving the upper left quarter open.
        p.drawArc(QRectF(x + 1, cy - is / 2.0 + 1, is - 2, is - 2), 90 * 16, -270 * 16);
        x += is + 5;
    } else if (m_icon != MaterialIconName()) {
        QRectF box(x, cy - is / 2.0, is, is);
        if (text().isEmpty())
            box.moveCenter(QRectF(rect()).center());
        paintMaterialIcon(p, box, m_icon, shown.ink);
        x += is + 5;
    }
    if (!text().isEmpty()) {
        p.setFont(chipFont());
        p.setPen(shown.ink);
        const QFontMetrics fm(p.font());
        // The text ends before the trailing icon and its gap of 4, as counted in sizeHint(); in a
        // narrower chip it is elided.
        const double right = width() - m_look.padding - (m_trailing != MaterialIconName() ? is + 4 : 0);
        p.drawText(QRectF(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(text(), Qt::ElideRight, int(right - x)));
    }
    if (m_trailing != MaterialIconName())
        paintMaterialIcon(p, QRectF(width() - m_look.padding - is, cy - is / 2.0, is, is), m_trailing, shown.ink);
}

void EditorChip::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void EditorChip::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void EditorChip::mousePressEvent(QMouseEvent* event)
{
    // The base class never sees the press, so the button does not go down or click; accepting it
    // keeps it from passing on to the parent widget.
    if (m_inert) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void EditorChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_inert) {
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

} // namespace tavo
