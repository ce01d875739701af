/*
 * Paints one centred column on a market card: icon tile, title, one-line description, badge and,
 * when set, a note. There are no child widgets; paintEvent measures and places everything itself.
 * It reads the theme and localises title and description afresh, so the repaint asked for by the
 * refresh hub is enough to bring them up to date.
 */
#include "market/ui/market_tab_placeholder.h"

#include "market/ui/market_card.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/material_icon.h"

#include <QPainter>

namespace tavo {

MarketTabPlaceholder::MarketTabPlaceholder(const QString& objectName, QString title, QString description, MaterialIconName icon,
                                           QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_description(std::move(description)), m_icon(icon)
{
    setObjectName(objectName);
    RefreshHub::instance().add(this, this);
}

QString MarketTabPlaceholder::title() const
{
    return localizeText(m_title);
}

QString MarketTabPlaceholder::description() const
{
    return localizeText(m_description);
}

void MarketTabPlaceholder::setNote(const QString& note)
{
    // An equal note asks for no repaint. The text is kept and drawn as given, never localised
    // here.
    if (note == m_note)
        return;
    m_note = note;
    update();
}

void MarketTabPlaceholder::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintMarketCard(p, rect());

    const QFont titleFont = t.titleFont(16, 700);
    const QFont textFont = t.bodyFont(12.5);
    const QFont badgeFont = t.bodyFont(11.5, 600);
    const int tile = 52;
    const qreal titleH = QFontMetricsF(titleFont).height();
    const qreal textH = QFontMetricsF(textFont).height();
    const QString badge = localizeText(QStringLiteral("即将推出"));
    // Leaves 12 px at either end, so a longer translation widens the badge.
    const qreal badgeW = QFontMetricsF(badgeFont).horizontalAdvance(badge) + 24;
    const QFont noteFont = t.bodyFont(11.5, 500);
    // Includes the 10 px gap above the note, so an empty note adds nothing and the rest stays
    // centred.
    const qreal noteH = m_note.isEmpty() ? 0 : QFontMetricsF(noteFont).height() + 10;
    // The terms must match the steps y takes below. With a height of 360, a title of 20, a text of
    // 16 and no note the sum is 144, so y starts at 108; under 168 px the 12 px minimum takes
    // over.
    const qreal total = tile + 14 + titleH + 6 + textH + 14 + 22 + noteH;
    qreal y = std::max(12.0, (height() - total) / 2);

    const QRectF tileBox((width() - tile) / 2.0, y, tile, tile);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(t.primary, t.dark ? 0.16 : 0.10));
    p.drawRoundedRect(tileBox, 15, 15);
    paintMaterialIcon(p, tileBox.adjusted(12, 12, -12, -12), m_icon, t.primary);
    y += tile + 14;

    p.setFont(titleFont);
    p.setPen(t.text);
    p.drawText(QRectF(12, y, width() - 24, titleH), Qt::AlignCenter, title());
    y += titleH + 6;
    p.setFont(textFont);
    p.setPen(t.textMuted);
    p.drawText(QRectF(12, y, width() - 24, textH), Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetricsF(textFont).elidedText(description(), Qt::ElideRight, width() - 24));
    y += textH + 14;

    const QRectF badgeBox((width() - badgeW) / 2.0, y, badgeW, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(t.primary, t.dark ? 0.16 : 0.10));
    p.drawRoundedRect(badgeBox, 11, 11);
    p.setFont(badgeFont);
    p.setPen(t.primary);
    p.drawText(badgeBox, Qt::AlignCenter, badge);
    if (!m_note.isEmpty()) {
        p.setFont(noteFont);
        p.setPen(t.textMuted);
        p.drawText(QRectF(12, badgeBox.bottom() + 10, width() - 24, noteH - 10), Qt::AlignCenter, m_note);
    }
}

} // namespace tavo
