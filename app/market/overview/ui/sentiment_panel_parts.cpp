/*
 * Paints the pieces around the sentiment chart: the guide card, the grid of four summary cards and
 * the legend. The guide card holds its own fixed texts, while the panel feeds the grid through
 * setCards() and the legend through setEntries(). Painting code reads the current ThemeTokens each
 * time, so a repaint is enough for a new theme, except for the guide's labels, whose colours and
 * texts are stored and rebuilt in refresh(). The grid places its cards without a layout: it
 * measures them, picks one arrangement for all four and adjusts its own fixed height to match.
 */
#include "market/overview/ui/sentiment_panel_parts.h"

#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace tavo {

namespace {

// Green and red also colour the summary cards, by way of SentimentSummaryCardView::color(), so
// changing them here affects more than the guide.
constexpr QRgb kGuideGreen = 0xFF4CAF50;
constexpr QRgb kGuideRed = 0xFFF44336;
constexpr QRgb kGuideAmber = 0xFFFFC107;

// The accent colour depends on the theme and cannot be stored in a constant table, hence the
// optional. The texts are untranslated literals and are localized where they are used.
struct GuideEntry {
    std::optional<QRgb> color; // none: the accent colour
    const char16_t* title;
    const char16_t* text;
};

// An entry's index here is also the index of its dot and label in the guide card. The card builds
// one row per entry, so adding one needs no other change.
const GuideEntry kGuideEntries[] = {
    {kGuideGreen, u"恐慌股占比 (OS)", u"指处于恐慌状态的个股占比。数值越高（如 >40%），代表短期恐慌盘释放充分，越容易催生阶段性见底反弹。"},
    {kGuideRed, u"亢奋股占比 (OB)", u"指处于亢奋状态的个股占比。数值越高（如 >20%），代表买盘情绪过热，需防范高位回撤。"},
    {kGuideAmber, u"净情绪 (SNI)", u"为亢奋占比与恐慌占比之差（OB - OS），直观反映市场的整体多空倾向及冰点与沸点状态。"},
    {std::nullopt, u"择时信号 (B/S)",
     u"由后端基于历史时序极值滤波计算。B点通常标在恐慌浪潮的局部顶峰（恐慌冰点拐点），S点则标在亢奋情绪的见顶区域。"},
};

// Shared by sideBySideWidth() and paintEvent(), so a value is measured in the font it is drawn in.
// With different fonts, the choice to stack could be wrong.
QFont cardValueFont(const ThemeTokens& t)
{
    return t.numberFont(22, 700);
}

QColor guideColor(const GuideEntry& e)
{
    const ThemeTokens& t = ThemeTokens::current();
    return e.color ? QColor::fromRgba(*e.color) : themeAccentColor(t.dark, t.scheme);
}

// The coloured dot in front of a guide entry, on the first line of its text.
class GuideDot : public QWidget {
public:
    GuideDot(int index, QWidget* parent) : QWidget(parent), m_index(index) { setFixedSize(8, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(guideColor(kGuideEntries[m_index]));
        // The 8 px circle spans y = 6 to 14 of the 18 px widget, which sits at the top of its row
        // and so stays by the first line when the text wraps.
        p.drawEllipse(QRectF(0, 6, 8, 8));
    }

private:
    int m_index;
};

} // namespace

SentimentGuideCard::SentimentGuideCard(std::function<void()> onClose, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sentimentGuide"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 12, 14);
    col->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    m_title = new QLabel(this);
    head->addWidget(m_title, 1);
    m_close = new IconButton("close", 26, 16, this);
    m_close->setObjectName(QStringLiteral("sentimentGuideClose"));
    // The callback is moved into the handler, which lives as long as the button's connection, and
    // may be empty. The card does not hide itself; the callback has to see to that.
    connect(m_close, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] {
        hapticSelectionClick();
        if (onClose)
            onClose();
    });
    head->addWidget(m_close, 0, Qt::AlignTop);
    col->addLayout(head);
    // Dot and label are appended in pairs, so m_dots and m_entries stay parallel to kGuideEntries.
    // refresh() indexes all three with one counter and is therefore called after the loop.
    for (int i = 0; i < int(std::size(kGuideEntries)); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* dot = new GuideDot(i, this);
        m_dots << dot;
        row->addWidget(dot, 0, Qt::AlignTop);
        auto* text = new QLabel(this);
        text->setWordWrap(true);
        text->setTextFormat(Qt::RichText);
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_entries << text;
        row->addWidget(text, 1);
        col->addLayout(row);
    }
    RefreshHub::instance().add(this, this);
    refresh();
}

// Gives the entries as plain "title: text" lines, localized like the labels but without their
// markup or escaping.
QStringList SentimentGuideCard::entryTexts() const
{
    QStringList out;
    for (const GuideEntry& e : kGuideEntries)
        out << localizeText(QString::fromUtf16(e.title)) + QStringLiteral(": ") + localizeText(QString::fromUtf16(e.text));
    return out;
}

// The title colour of each entry is written into the label's rich text, so the text has to be
// rebuilt for a new theme as well as a new language. Escaping matters because the texts contain
// characters such as the ">" in ">40%". Passing all three strings to a single arg() call
// substitutes them in one pass, so a percent sign in a text is not taken for a placeholder.
void SentimentGuideCard::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    m_title->setFont(t.titleFont(14, 700));
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.text.name()));
    m_title->setText(localizeText(QStringLiteral("情绪指标使用指南")));
    m_close->setToolTip(plainToolTipText(localizeText(QStringLiteral("关闭"))));
    for (int i = 0; i < m_entries.size(); ++i) {
        const GuideEntry& e = kGuideEntries[i];
        QLabel* label = m_entries[i];
        label->setFont(t.bodyFont(12.5));
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(t.textMuted.name()));
        // Our own texts: escaped all the same, the title bold in its colour.
        label->setText(QStringLiteral("<span style=\"color:%1; font-weight:700\">%2: </span>%3")
                           .arg(guideColor(e).name(), localizeText(QString::fromUtf16(e.title)).toHtmlEscaped(),
                                localizeText(QString::fromUtf16(e.text)).toHtmlEscaped()));
        m_dots[i]->update();
    }
    update();
}

void SentimentGuideCard::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = themeAccentColor(t.dark, t.scheme);
    p.setPen(QPen(withOpacity(accent, 0.25), 0.9));
    p.setBrush(withOpacity(accent, t.dark ? 0.08 : 0.04));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

SentimentSummaryCardView::SentimentSummaryCardView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sentimentSummaryCard"));
}

// Repaints but does not re-arrange. New text can change sideBySideWidth(), so setCards() calls
// place() after filling the cards.
void SentimentSummaryCardView::setCard(const SentimentSummaryCard& card)
{
    m_card = card;
    update();
}

// The index card is coloured by the sign of its change; the sentiment tones have fixed colours,
// green for panic and fear, red for euphoria and greed. The final return covers a value outside
// the enum; with no default case, the compiler can warn about an unhandled tone.
QColor SentimentSummaryCardView::color() const
{
    using Tone = SentimentSummaryCard::Tone;
    const bool dark = ThemeTokens::current().dark;
    switch (m_card.tone) {
    case Tone::IndexChange: return colorBySign(dark, m_card.change);
    case Tone::Panic:
    case Tone::Fear: return QColor::fromRgba(kGuideGreen);
    case Tone::Euphoria:
    case Tone::Greed: return QColor::fromRgba(kGuideRed);
    }
    return QColor::fromRgba(kGuideRed);
}

// The width needed to draw value and badge on one line: left inset 14, value, gap 10, badge with
// 14 of padding, right inset 12. A value of 80 and a badge text of 30 need 14 + 80 + 10 + 44 + 12
// = 160. The insets repeat those in paintEvent() and must follow them.
int SentimentSummaryCardView::sideBySideWidth() const
{
    const ThemeTokens& t = ThemeTokens::current();
    const double value = QFontMetricsF(cardValueFont(t)).horizontalAdvance(m_card.value);
    const double badge = QFontMetricsF(t.bodyFont(11, 600)).horizontalAdvance(m_card.badge) + 14;
    return int(std::ceil(14 + value + 10 + badge + 12));
}

void SentimentSummaryCardView::setStacked(bool stacked)
{
    if (stacked == m_stacked)
        return;
    m_stacked = stacked;
    update();
}

void SentimentSummaryCardView::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    const QColor c = color();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(c, 0.22), 0.9));
    p.setBrush(withOpacity(c, t.dark ? 0.08 : 0.04));
    p.drawRoundedRect(box, 12, 12);

    const QRectF inner = box.adjusted(14, 10, -12, -10);
    // Title with its dot.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(inner.left(), inner.top() + 5, 7, 7));
    const QFont titleFont = t.bodyFont(12, 500);
    p.setFont(titleFont);
    p.setPen(t.textMuted);
    // The title starts 13 px in: 7 for the dot and a 6 px gap.
    const QRectF titleBox(inner.left() + 13, inner.top(), inner.width() - 13, 17);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(titleFont).elidedText(m_card.title, Qt::ElideRight, int(titleBox.width())));

    // The value, large, with the badge on a tint beside it or beneath it.
    const QFont badgeFont = t.bodyFont(11, 600);
    const QFontMetricsF badgeMetrics(badgeFont);
    // Capped at the inner width so a long badge stays inside the card; its text is then elided to
    // leave 4 px at each end.
    const double badgeWidth = std::min(inner.width(), badgeMetrics.horizontalAdvance(m_card.badge) + 14);
    const QRectF valueBox(inner.left(), inner.top() + 22, inner.width(), 34);
    p.setFont(cardValueFont(t));
    p.setPen(c);
    p.drawText(valueBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(m_card.value, Qt::ElideRight, int(valueBox.width())));
    // Stacked, the content reaches 22 + 34 + 4 + 20 = 80 px below the inner top; side by side it
    // ends with the value at 56, the badge centred on it. Changes to these offsets have to fit the
    // height the grid gives a card.
    const QRectF badge = m_stacked ? QRectF(inner.left(), valueBox.bottom() + 4, badgeWidth, 20)
                                   : QRectF(inner.right() - badgeWidth, valueBox.center().y() - 10, badgeWidth, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(c, t.dark ? 0.2 : 0.12));
    p.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    p.setFont(badgeFont);
    p.setPen(c);
    p.drawText(badge, Qt::AlignCenter, badgeMetrics.elidedText(m_card.badge, Qt::ElideRight, badge.width() - 8));
}

SentimentSummaryGrid::SentimentSummaryGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sentimentSummary"));
    // The height depends on the width, because a narrow grid breaks into two rows. The fixed
    // height set below is a start value that place() corrects.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (int i = 0; i < 4; ++i)
        m_cards << new SentimentSummaryCardView(this);
    setFixedHeight(kCardHeight);
    RefreshHub::instance().add(this, this);
}

// Fills as many cards as both lists have. With fewer than four entries, the remaining cards keep
// their previous content.
void SentimentSummaryGrid::setCards(const QList<SentimentSummaryCard>& cards)
{
    for (int i = 0; i < m_cards.size() && i < cards.size(); ++i)
        m_cards[i]->setCard(cards[i]);
    place();
}

void SentimentSummaryGrid::refresh()
{
    // Placed again, not just repainted, because the fonts come from the theme and the measured
    // widths may have changed with them.
    place();
    for (auto* c : m_cards)
        c->update();
}

int SentimentSummaryGrid::heightForWidth(int width) const
{
    return twoRowsAt(width) ? 2 * cardHeight() + kGap : cardHeight();
}

void SentimentSummaryGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

// Runs after anything that can alter the fit: new cards, a refresh or a resize. Setting the height
// at the end can trigger another resize and so another call, which stops there because the height
// then already matches.
void SentimentSummaryGrid::place()
{
    const bool two = twoRowsAt(width());
    const int perRow = two ? 2 : 4;
    const double w = (width() - (perRow - 1) * kGap) / double(perRow);
    // One arrangement for all four: beneath as soon as one badge does not fit beside its value.
    bool stacked = false;
    for (const auto* c : m_cards)
        stacked = stacked || c->sideBySideWidth() > w;
    // Stored before cardHeight() and heightForWidth() are called, so both work with the new
    // arrangement.
    m_stacked = stacked;
    const int h = cardHeight();
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / perRow;
        const int col = i % perRow;
        // Both edges are rounded, not the width, so errors do not add up and the last card ends at
        // the grid's edge. With a width of 1001 and a gap of 12, say, w is 241.25; the second card
        // runs from 253 to 495 and the fourth ends at 1001.
        const int x = int(std::round(col * (w + kGap)));
        const int right = int(std::round(col * (w + kGap) + w));
        m_cards[i]->setStacked(stacked);
        m_cards[i]->setGeometry(x, row * (h + kGap), right - x, h);
    }
    // The height follows the arrangement; the layout above is told when it changes.
    if (height() != heightForWidth(width()))
        setFixedHeight(heightForWidth(width()));
}

SentimentLegend::SentimentLegend(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sentimentLegend"));
    setFixedHeight(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    RefreshHub::instance().add(this, this);
}

// The panel passes a fresh list on every sync(), so equal entries are detected and cost no
// repaint. The loop is skipped when the sizes differ, which keeps the index valid for both lists.
void SentimentLegend::setEntries(QList<Entry> entries)
{
    bool same = entries.size() == m_entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = entries[i].color == m_entries[i].color && entries[i].text == m_entries[i].text;
    if (same)
        return;
    m_entries = std::move(entries);
    update();
}

void SentimentLegend::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = t.bodyFont(11.5, 500);
    const QFontMetricsF fm(font);
    p.setFont(font);
    // Right-aligned: laid out from the right edge leftwards.
    double x = width();
    // Walking backwards while x moves left keeps the entries in their given order. At a width of
    // 300, a last text 50 wide starts at 250, its 14 px swatch at 230, and the entry before it
    // ends at 212.
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        const QString text = localizeText(it->text);
        const double textWidth = fm.horizontalAdvance(text);
        x -= textWidth;
        p.setPen(t.textMuted);
        // One spare pixel of width guards the text against being clipped by rounding; x itself is
        // unaffected.
        p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        x -= 6 + 14;
        p.setPen(Qt::NoPen);
        p.setBrush(it->color);
        p.drawRoundedRect(QRectF(x, height() / 2.0 - 1.5, 14, 3), 1.5, 1.5);
        x -= 18;
    }
}

} // namespace tavo
