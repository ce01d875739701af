/*
 * Paints the cards that explain a strategy's four rule sets and stacks them in a scroll column. A
 * card keeps its source title and text, and refresh() derives the shown texts, fonts and icon from
 * them, once at construction and again when it is called later. The frame's colours are worked out
 * anew in paintEvent(), so both paths go through tokens() and agree on the brightness given at
 * construction. The list pairs titles and texts with kRuleSets by index, so callers must pass them
 * in that order.
 */
#include "strategy/editor/ui/explanation_card.h"

#include "text/localization.h"
#include "theme/theme_palette.h"
#include "widgets/ui/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tavo {


// Draws at twice the pixels with a device pixel ratio of 2, so all coordinates stay logical. Size
// 26 gives a 52 by 52 pixmap with an inset of 5.72, which leaves 14.56 for the icon. The ratio is
// set before the painter opens, as the painter takes its scale from it.
QPixmap explanationBadgePixmap(MaterialIconName icon, const QColor& color, int size)
{
    QPixmap pm(size * 2, size * 2);
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(2);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(color, 0.14));
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.3, size * 0.3);
    const qreal inset = size * 0.22;
    paintMaterialIcon(p, QRectF(inset, inset, size - 2 * inset, size - 2 * inset), icon, color);
    return pm;
}

// Stop-loss leaves the switch for the final return, so a value outside the four cases gets its
// icon as well; ruleSetColor() is built the same way.
MaterialIconName ruleSetIcon(RuleSet set)
{
    switch (set) {
    case RuleSet::Buy:
        return "arrow_downward";
    case RuleSet::Sell:
        return "arrow_upward";
    case RuleSet::TakeProfit:
        return "monetization_on";
    case RuleSet::StopLoss:
        break;
    }
    return "verified_user";
}

QColor ruleSetColor(RuleSet set, const ThemeTokens& t)
{
    switch (set) {
    case RuleSet::Buy:
        return t.dark ? QColor(0x34, 0xD3, 0x99) : QColor(0x10, 0xB9, 0x81);
    case RuleSet::Sell:
        return t.dark ? QColor(0xF8, 0x71, 0x71) : QColor(0xEF, 0x44, 0x44);
    case RuleSet::TakeProfit:
        return t.dark ? QColor(0xFB, 0xBF, 0x24) : QColor(0xF5, 0x9E, 0x0B);
    case RuleSet::StopLoss:
        break;
    }
    return t.dark ? QColor(0xA7, 0x8B, 0xFA) : QColor(0x8B, 0x5C, 0xF6);
}

ExplanationCard::ExplanationCard(RuleSet set, const QString& title, const QString& text, bool dark, QWidget* parent)
    : QWidget(parent), m_set(set), m_title(title), m_text(text), m_dark(dark), m_icon(new QLabel(this)),
      m_titleLabel(new QLabel(this)), m_body(new QLabel(this))
{
    setObjectName(QStringLiteral("explanationCard_%1").arg(int(set)));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 14);
    col->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    m_icon->setFixedSize(26, 26);
    head->addWidget(m_icon);
    m_titleLabel->setTextFormat(Qt::PlainText);
    head->addWidget(m_titleLabel, 1);
    col->addLayout(head);
    m_body->setObjectName(QStringLiteral("explanationText"));
    m_body->setTextFormat(Qt::PlainText);
    m_body->setWordWrap(true);
    m_body->setTextInteractionFlags(Qt::NoTextInteraction);
    col->addWidget(m_body);
    RefreshHub::instance().add(this, this);
    refresh();
}

// Builds new tokens only when the app's brightness differs from the card's; the scheme and text
// scale still follow the app.
ThemeTokens ExplanationCard::tokens() const
{
    const ThemeTokens& now = ThemeTokens::current();
    return now.dark == m_dark ? now : ThemeTokens::make(m_dark, now.scheme, now.textScale);
}

QString ExplanationCard::titleText() const
{
    return m_titleLabel->text();
}

QString ExplanationCard::bodyText() const
{
    return m_body->text();
}

// Localises from the stored source strings, not from the labels, so a repeated refresh never
// converts text that was converted before. The closing update() repaints the frame, which no label
// change covers.
void ExplanationCard::refresh()
{
    const ThemeTokens t = tokens();
    const QColor accent = ruleSetColor(m_set, t);
    m_icon->setPixmap(explanationBadgePixmap(ruleSetIcon(m_set), accent, 26));
    m_titleLabel->setFont(t.bodyFont(14, 600));
    m_titleLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(accent.name()));
    m_titleLabel->setText(localizeText(m_title));
    m_body->setText(localizeText(m_text));
    m_body->setFont(t.bodyFont(14));
    m_body->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    update();
}

void ExplanationCard::paintEvent(QPaintEvent*)
{
    const ThemeTokens t = tokens();
    const QColor accent = ruleSetColor(m_set, t);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the 1 px border is centred on the outermost pixels and not cut at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(accent, t.dark ? 0.35 : 0.25), 1));
    p.setBrush(withOpacity(accent, t.dark ? 0.1 : 0.06));
    p.drawRoundedRect(box, 12, 12);
}

ExplanationCardList::ExplanationCardList(const std::array<QString, 4>& titles, const std::array<QString, 4>& texts, bool dark,
                                         int width, QWidget* parent)
    : QScrollArea(parent), m_width(width), m_column(new QWidget)
{
    setObjectName(QStringLiteral("explanationCards"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(m_column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    for (int i = 0; i < 4; ++i) {
        auto* card = new ExplanationCard(kRuleSets[i], titles[i], texts[i], dark, m_column);
        m_cards << card;
        col->addWidget(card);
    }
    // Takes the spare height when the viewport is taller than the cards, which would otherwise be
    // stretched.
    col->addStretch(1);
    setWidget(m_column);
    // setWidget fills the column with the window colour: the sheet's own surface shows through.
    m_column->setAutoFillBackground(false);
}

// The height of wrapped text depends on the width, so the real viewport width counts once the list
// is visible; before that the planned m_width stands in.
QSize ExplanationCardList::sizeHint() const
{
    const int w = viewport()->width() > 0 && isVisible() ? viewport()->width() : m_width;
    return {m_width, m_column->layout()->hasHeightForWidth() ? m_column->layout()->heightForWidth(w) : m_column->sizeHint().height()};
}

// A small minimum lets the surrounding frame cap the list, which then scrolls.
QSize ExplanationCardList::minimumSizeHint() const
{
    return {0, 120};
}

} // namespace tavo
