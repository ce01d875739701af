/*
 * Builds the single-line field of the tracking forms and the helpers beside it. refresh() sets the
 * ink and reserves a right margin for the icon or unit, and paintEvent() draws that icon or unit
 * into the reserved strip after the base field has painted, so the two must agree on sizes.
 * trackingNumber() turns typed text into a checked number.
 */
#include "watchlist/ui/tracking_field.h"

#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/line_edit_style.h"
#include "widgets/ui/material_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tavo {

TrackingField::TrackingField(Options options, QString suffix, std::optional<MaterialIconName> icon,
                             std::function<QColor()> ink, QWidget* parent)
    : CompactTextField(std::move(options), parent), m_suffix(std::move(suffix)), m_icon(icon), m_ink(std::move(ink))
{
    // The base constructor cannot reach this override through a virtual call, so the ink and
    // margins are applied here, once the members are set.
    refresh();
}

void TrackingField::refresh()
{
    CompactTextField::refresh();
    const ThemeTokens& t = ThemeTokens::current();
    if (m_ink)
        styleBareLineEdit(this, m_ink(), t.textMuted, withOpacity(t.primary, 0.3));
    const QFontMetricsF fm(t.bodyFont(13, 500));
    // An icon wins over a suffix, as in paintEvent(). Its right margin is 36 and it starts 30 from
    // the edge, leaving 6 pixels after the text.
    const int room = m_icon ? 26 : (m_suffix.isEmpty() ? 0 : int(std::ceil(fm.horizontalAdvance(localizeText(m_suffix)))) + 10);
    setTextMargins(10, 0, 10 + room, 0);
}

void TrackingField::paintEvent(QPaintEvent* event)
{
    CompactTextField::paintEvent(event);
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_icon) {
        paintMaterialIcon(p, QRectF(width() - 30, (height() - 18) / 2.0, 18, 18), *m_icon, t.textMuted);
    } else if (!m_suffix.isEmpty()) {
        p.setFont(t.bodyFont(13, 500));
        p.setPen(t.textMuted);
        p.drawText(QRectF(0, 0, width() - 12, height()), Qt::AlignRight | Qt::AlignVCenter, localizeText(m_suffix));
    }
}

QColor trackingFieldFill(bool dark)
{
    QColor c = mutedColor(dark);
    c.setAlphaF(dark ? 0.22 : 0.18);
    return c;
}

std::optional<double> trackingNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace tavo
