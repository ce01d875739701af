#include "strategy/editor/ui/editor_chip.h"

#include "theme/theme_tokens.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tavo {

EditorChip::EditorChip(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void EditorChip::setContent(EditorIcon icon, const QString& text, EditorIcon trailing)
{
    if (icon == m_icon && text == this->text() && trailing == m_trailing)
        return;
    m_icon = icon;
    m_trailing = trailing;
    setText(text); // updates the geometry and repaints
    updateGeometry();
}

void EditorChip::setLook(const EditorChipLook& look)
{
    if (look == m_look)
        return;
    m_look = look;
    updateGeometry();
    update();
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
    const bool hasIcon = m_icon != EditorIcon::None || m_busy;
    if (hasIcon)
        w += m_look.iconSize + (text().isEmpty() ? 0 : 5);
    if (m_trailing != EditorIcon::None)
        w += m_look.iconSize + 4;
    if (text().isEmpty() && hasIcon)
        w = std::max(w, m_look.height);
    return {w, m_look.height};
}

void EditorChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(m_look.radius, r.height() / 2);
    QColor fill = m_look.fill;
    if (m_hovered && !m_inert && isEnabled()) {
        QColor over = m_look.ink;
        over.setAlphaF(0.08);
        if (fill.alpha() == 0)
            fill = over;
        else
            fill = QColor::fromRgbF(fill.redF() * 0.92 + over.redF() * 0.08, fill.greenF() * 0.92 + over.greenF() * 0.08,
                                    fill.blueF() * 0.92 + over.blueF() * 0.08, std::min(1.0, fill.alphaF() + 0.06));
    }
    p.setPen(m_look.border.alpha() ? QPen(m_look.border, 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    if (hasFocus()) {
        QColor ring = m_look.ink;
        ring.setAlphaF(0.6);
        p.setPen(QPen(ring, 1.2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
    }
    double x = m_look.padding;
    const double cy = height() / 2.0;
    const int is = m_look.iconSize;
    if (m_busy) {
        p.setPen(QPen(m_look.ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(x + 1, cy - is / 2.0 + 1, is - 2, is - 2), 90 * 16, -270 * 16);
        x += is + 5;
    } else if (m_icon != EditorIcon::None) {
        QRectF box(x, cy - is / 2.0, is, is);
        if (text().isEmpty())
            box.moveCenter(QRectF(rect()).center());
        drawEditorIcon(p, box, m_icon, m_look.ink);
        x += is + 5;
    }
    if (!text().isEmpty()) {
        p.setFont(chipFont());
        p.setPen(m_look.ink);
        const QFontMetrics fm(p.font());
        const double right = width() - m_look.padding - (m_trailing != EditorIcon::None ? is + 4 : 0);
        p.drawText(QRectF(x, 0, right - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(text(), Qt::ElideRight, int(right - x)));
    }
    if (m_trailing != EditorIcon::None)
        drawEditorIcon(p, QRectF(width() - m_look.padding - is, cy - is / 2.0, is, is), m_trailing, m_look.ink);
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
