/*
 * A button that paints itself whole: shadow, gradient box, hover or press tint, focus ring, then
 * an icon or a turning arc beside the text. The setters and mouse events just change flags and ask
 * for a repaint, and paintEvent reads them all. While busy, a timer advances the arc's angle.
 */
#include "support/ui/ticket_submit_button.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "theme/ui/box_shadow_painter.h"

#include <QPainter>
#include <QTimer>

namespace tavo {

namespace {
// Margin kept inside the widget on each side, since a shadow can't be painted beyond its edges: a
// height of 48 makes the widget 60 tall.
constexpr int kShadowRoom = 6;
constexpr qreal kRadius = 12;
} // namespace

TicketSubmitButton::TicketSubmitButton(MaterialIconName icon, QString label, int height, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_label(std::move(label)), m_height(height), m_spin(new QTimer(this))
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height + 2 * kShadowRoom);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spin->setInterval(16);
    connect(m_spin, &QTimer::timeout, this, [this] {
        // Six degrees every 16 ms is 60 steps a turn, a little under a second.
        m_angle = (m_angle + 6) % 360;
        update();
    });
    RefreshHub::instance().add(this, this);
    refresh();
}

// Changes the look only; the button stays enabled and can still be clicked.
void TicketSubmitButton::setDimmed(bool dimmed)
{
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    update();
}

// Disabling the button while busy stops further clicks. The text is shown as given, unlike the
// label, which is translated on each use, so callers pass it ready for display.
void TicketSubmitButton::setBusy(bool busy, const QString& text)
{
    m_busy = busy;
    m_busyText = text;
    setEnabled(!busy);
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
    refresh();
}

QString TicketSubmitButton::shownText() const
{
    return m_busy ? m_busyText : localizeText(m_label);
}

void TicketSubmitButton::refresh()
{
    setFont(ThemeTokens::current().bodyFont(15, 700));
    // setBusy comes through here too, so screen readers get the busy text as well.
    setAccessibleName(shownText());
    update();
}

QSize TicketSubmitButton::sizeHint() const
{
    return {360, m_height + 2 * kShadowRoom};
}

void TicketSubmitButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TicketSubmitButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TicketSubmitButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
    p.setOpacity(drawnOpacity());
    if (!m_dimmed && !m_busy)
        paintBoxShadows(p, box, kRadius, schemeCardShadow(t.dark, t.scheme));
    p.setPen(Qt::NoPen);
    p.setBrush(schemeGradient(t.dark, t.scheme).toLinearGradient(box));
    p.drawRoundedRect(box, kRadius, kRadius);
    // A press wins over hover: darker when down, lighter when hovered, neither when disabled.
    if (isEnabled() && (m_hovered || isDown())) {
        p.setBrush(isDown() ? QColor(0, 0, 0, 26) : QColor(255, 255, 255, 26));
        p.drawRoundedRect(box, kRadius, kRadius);
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), kRadius - 2, kRadius - 2);
    }
    const QString text = shownText();
    const QFontMetricsF fm(font());
    const qreal lead = 18;
    const qreal gap = 8;
    // Icon, gap and text are centred as one group. A 348 wide box allows 298 for text, which
    // leaves 12 at each side; longer text is elided.
    const qreal textW = std::min(fm.horizontalAdvance(text), box.width() - lead - gap - 24);
    qreal x = box.left() + (box.width() - (lead + gap + textW)) / 2;
    const QRectF leadBox(x, box.center().y() - lead / 2, lead, lead);
    if (m_busy) {
        p.setPen(QPen(QColor(255, 255, 255, 90), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(leadBox.adjusted(1, 1, -1, -1));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, anticlockwise, so the negated angle makes the
        // 100 degree arc turn clockwise.
        p.drawArc(leadBox.adjusted(1, 1, -1, -1), -m_angle * 16, 100 * 16);
    } else {
        paintMaterialIcon(p, leadBox, m_icon, Qt::white);
    }
    x += lead + gap;
    p.setPen(Qt::white);
    // The extra pixel keeps rounding from eliding text that just fits.
    p.drawText(QRectF(x, box.top(), textW + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(text, Qt::ElideRight, textW + 1));
}

} // namespace tavo
