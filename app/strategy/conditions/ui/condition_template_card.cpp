/*
 * Shows one condition template as a clickable card: a tinted icon tile, a title over a
 * description, and a plus sign at the right. The two texts are child labels, while the tile, the
 * plus and the frame are painted here. refresh() fills the labels in the current language and font
 * and places them, and heightForWidth() must reserve the same text width that placeTexts() uses.
 */
#include "strategy/conditions/ui/condition_template_card.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/material_icon.h"

#include <QPainter>

namespace tavo {

namespace {
constexpr int kCardPad = 14;
constexpr int kTile = 40;
constexpr int kPlusRoom = 34;
constexpr int kTitleGap = 3;
} // namespace

ConditionTemplateCard::ConditionTemplateCard(const PickerContext& context, const ConditionTemplate& entry, QWidget* parent)
    : QAbstractButton(parent), m_entry(entry), m_accent(context.accentColor), m_dark(context.isDark),
      m_colors(PickerPalette::of(context.isDark))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_title = new ElidedLabel(2, this);
    // The labels let the mouse through, so a click on the text reaches the button beneath.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_desc = new ElidedLabel(2, this);
    m_desc->setAttribute(Qt::WA_TransparentForMouseEvents);
    RefreshHub::instance().add(this, this);
    refresh();
}

QString ConditionTemplateCard::displayedTitle() const
{
    return m_title->text();
}

QString ConditionTemplateCard::displayedDescription() const
{
    return m_desc->text();
}

// At width 480 the texts get 480 - 28 - 40 - 12 - 34 = 366 pixels. With a title of 18 and a
// description of 16 they take 37 in height, less than the tile, so the card is 40 + 28 = 68 high.
int ConditionTemplateCard::heightForWidth(int width) const
{
    const int textW = std::max(40, width - kCardPad * 2 - kTile - 12 - kPlusRoom);
    const int texts = m_title->heightForWidth(textW) + kTitleGap + m_desc->heightForWidth(textW);
    return std::max(kTile, texts) + 2 * kCardPad;
}

QSize ConditionTemplateCard::sizeHint() const
{
    return QSize(480, heightForWidth(480));
}

void ConditionTemplateCard::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setText(localizeText(m_entry.title));
    m_title->setTextFont(t.bodyFont(14, 700));
    m_title->setColor(m_colors.text);
    m_desc->setText(localizeText(m_entry.desc));
    m_desc->setTextFont(t.bodyFont(12));
    m_desc->setColor(m_colors.muted);
    setAccessibleName(m_title->text());
    setAccessibleDescription(m_desc->text());
    updateGeometry();
    // Called directly because new words need not change the card's size, and then no resize event
    // would place them. It has to come after the texts and fonts are set, as it measures the
    // labels.
    placeTexts();
    update();
}

void ConditionTemplateCard::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeTexts();
}

void ConditionTemplateCard::placeTexts()
{
    const int left = kCardPad + kTile + 12;
    const int textW = std::max(40, width() - left - kCardPad - kPlusRoom);
    const int titleH = m_title->heightForWidth(textW);
    const int descH = m_desc->heightForWidth(textW);
    // Centres the two texts as one block: 37 pixels in a height of 68 start at 15. When the card
    // is too low for them they start at the top padding and run over at the bottom.
    const int top = std::max(kCardPad, (height() - titleH - kTitleGap - descH) / 2);
    m_title->setGeometry(left, top, textW, titleH);
    m_desc->setGeometry(left, top + titleH + kTitleGap, textW, descH);
}

void ConditionTemplateCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ConditionTemplateCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ConditionTemplateCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor own = QColor::fromRgba(m_entry.color);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_dark ? QColor(255, 255, 255, 8) : QColor(Qt::white);
    // Pressed takes precedence over hovered, as a card pressed with the mouse is normally both.
    if (isDown())
        fill = withOpacity(m_accent, 0.12);
    else if (m_hovered)
        fill = withOpacity(m_accent, m_dark ? 0.10 : 0.05);
    p.setBrush(fill);
    p.setPen(QPen(m_hovered || hasFocus() ? withOpacity(m_accent, 0.55) : m_colors.outline, hasFocus() ? 1.4 : 1.0));
    p.drawRoundedRect(card, 14, 14);

    const QRectF tile(kCardPad, (height() - kTile) / 2.0, kTile, kTile);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(own, m_dark ? 0.22 : 0.13));
    p.drawRoundedRect(tile, 11, 11);
    paintMaterialIcon(p, tile.adjusted(10, 10, -10, -10), m_entry.icon, own);

    // A 22-pixel box against the right padding; kPlusRoom reserves these 22 plus 12 of gap, so the
    // texts don't run under it. The hover disc is inset by 1 to a width of 20.
    const QRectF plus(width() - kCardPad - 22, (height() - 22) / 2.0, 22, 22);
    if (m_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(m_accent, 0.14));
        p.drawEllipse(plus.adjusted(1, 1, -1, -1));
    }
    // The ring of the font's icon spans 20 of its 24 units: as wide as the hover disc.
    paintMaterialIcon(p, plus.adjusted(-1, -1, 1, 1), "add_circle_outline", m_accent);
}

} // namespace tavo
