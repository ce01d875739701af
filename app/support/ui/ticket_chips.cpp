/*
 * Draws the small controls of the ticket screens: tinted chips, outlined action pills and the
 * status colours behind them. Both controls keep their label untranslated and their colour as a
 * function, so a refresh needs only to translate again, ask the layout for a new size and repaint.
 * sizeHint and paintEvent share the same icon sizes and gaps, so a change to one must be made in
 * the other.
 */
#include "support/ui/ticket_chips.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QPainter>
#include <cmath>

namespace tavo {

namespace {
constexpr int kChipHeight = 22;
constexpr int kChipIcon = 13;
constexpr int kPillHeight = 28;
constexpr int kPillIcon = 15;

QFont chipFont()
{
    return ThemeTokens::current().bodyFont(11.5, 600);
}

QFont pillFont()
{
    return ThemeTokens::current().bodyFont(12.5, 600);
}
} // namespace

// Orange leaves the switch by break and shares the final return, so a value outside the listed
// cases is drawn in orange too.
QColor ticketStatusColor(TicketStatusFamily family, bool dark)
{
    switch (family) {
    case TicketStatusFamily::Blue:
        return QColor::fromRgb(dark ? 0x60A5FA : 0x2563EB);
    case TicketStatusFamily::Green:
        return QColor::fromRgb(dark ? 0x4ADE80 : 0x16A34A);
    case TicketStatusFamily::Grey:
        return QColor::fromRgb(dark ? 0x94A3B8 : 0x64748B);
    case TicketStatusFamily::Orange:
        break;
    }
    return QColor::fromRgb(dark ? 0xFB923C : 0xEA580C);
}

// The match is exact, so an empty or differently cased status takes the orange branch. The theme
// plays no part here.
QColor ticketHeaderStatusColor(const QString& status)
{
    return status == QLatin1String("in_progress") ? QColor::fromRgb(0x3B82F6) : QColor::fromRgb(0xF97316);
}

// The colour function must not be empty: color() and paintEvent call it without a check, and an
// empty std::function throws when called.
TicketChip::TicketChip(MaterialIconName icon, QString label, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_label(std::move(label)), m_color(std::move(color))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
    refresh();
}

QString TicketChip::text() const
{
    return localizeText(m_label);
}

void TicketChip::refresh()
{
    setAccessibleName(text());
    updateGeometry();
    update();
}

QSize TicketChip::sizeHint() const
{
    const QFontMetricsF fm(chipFont());
    // The 4 is the gap between icon and label, and the 16 below is 8 on either side. A label 40.3
    // wide with an icon gives 40.3 + 17 + 16 = 73.3, rounded up to 74 so that the text is not cut.
    const qreal icon = m_icon.isNull() ? 0 : kChipIcon + 4;
    return {int(std::ceil(fm.horizontalAdvance(text()) + icon + 16)), kChipHeight};
}

void TicketChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = m_color();
    const QRectF box = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(c, 0.15));
    p.drawRoundedRect(box, 6, 6);
    qreal x = 8;
    if (!m_icon.isNull()) {
        paintMaterialIcon(p, QRectF(x, (height() - kChipIcon) / 2.0, kChipIcon, kChipIcon), m_icon, c);
        x += kChipIcon + 4;
    }
    p.setPen(c);
    p.setFont(chipFont());
    // Only 6 is held back on the right, though sizeHint counts 8, which leaves the text 2 spare:
    // at width 74 it starts at 25 and has 43.
    p.drawText(QRectF(x, 0, width() - x - 6, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

TicketActionButton::TicketActionButton(std::function<QColor()> color, MaterialIconName icon, QString label,
                                       std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_color(std::move(color)), m_icon(icon), m_label(std::move(label))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Hover tracking brings a repaint when the pointer enters or leaves, which paintEvent needs
    // because it reads underMouse().
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    RefreshHub::instance().add(this, this);
    refresh();
}

void TicketActionButton::refresh()
{
    // The translation starts from m_label and not from text(), so repeated refreshes never
    // translate a translation.
    setText(localizeText(m_label));
    setAccessibleName(text());
    updateGeometry();
    update();
}

QSize TicketActionButton::sizeHint() const
{
    const QFontMetricsF fm(pillFont());
    return {int(std::ceil(fm.horizontalAdvance(text()) + kPillIcon + 5 + 24)), kPillHeight};
}

void TicketActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = m_color();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = box.height() / 2;
    // Pressed is tested before hovered because a pressed pill is normally under the mouse as well.
    p.setBrush(isDown() ? withOpacity(c, 0.16) : underMouse() ? withOpacity(c, 0.08) : QColor(Qt::transparent));
    p.setPen(QPen(withOpacity(c, hasFocus() ? 0.9 : 0.45), hasFocus() ? 1.4 : 1.0));
    p.drawRoundedRect(box, r, r);
    const qreal x = 12;
    paintMaterialIcon(p, QRectF(x, (height() - kPillIcon) / 2.0, kPillIcon, kPillIcon), m_icon, c);
    p.setPen(c);
    p.setFont(pillFont());
    p.drawText(QRectF(x + kPillIcon + 5, 0, width() - x - kPillIcon - 5, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace tavo
