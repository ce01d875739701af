/*
 * Shows the items split out of a reason text, either as clickable pills or as selectable lines.
 * The constructor splits the text once into m_items, lets chipFormFor() choose the form and fills
 * m_chips or m_lines, leaving the other list empty. A pill click goes straight to the caller's
 * callback, and the pills work out their hover and theme colours each time they paint.
 */
#include "market/boards/ui/reason_detail_block.h"

#include "market/boards/limit_up_reason.h"
#include "market/boards/ui/board_palette.h"
#include "platform/haptics.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/wrap_layout.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace tavo {

namespace {

// One item of the chip form.
class ReasonChip : public QAbstractButton {
public:
    ReasonChip(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // sizeHint() and paintEvent() both use this font, so a pill is measured in the font it is
        // drawn in.
        setFont(ThemeTokens::current().bodyFont(10.5, 600));
    }
    QSize sizeHint() const override
    {
        // Leaves about 9 pixels on each side of the centred text: an advance of 44.7 is cut to 44
        // and gives a width of 62.
        return QSize(int(QFontMetricsF(font()).horizontalAdvance(text())) + 18, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const bool dark = ThemeTokens::current().dark;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor sky(0x38, 0xBD, 0xF8);
        p.setPen(QPen(dark ? withOpacity(sky, 0.3) : QColor(0xBA, 0xE6, 0xFD), 0.8));
        p.setBrush(dark ? withOpacity(sky, underMouse() ? 0.25 : 0.15) : (underMouse() ? QColor(0xCF, 0xEC, 0xFC) : QColor(0xE0, 0xF2, 0xFE)));
        // Half of the 0.8 pen falls outside the path, so the 0.4 inset keeps the outline within
        // the widget. At a height of 22 the shape is 21.2 tall with a radius of 10.6, which rounds
        // the ends fully.
        const QRectF r = QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(boardReasonInk(dark));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    void enterEvent(QEnterEvent* event) override
    {
        // The fill depends on underMouse(), so entering and leaving must each ask for a repaint.
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }
};

// The small cyan dot before a line.
class ReasonDot : public QWidget {
public:
    explicit ReasonDot(QWidget* parent) : QWidget(parent) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(boardReasonInk(ThemeTokens::current().dark));
        p.drawEllipse(QRectF(rect()));
    }
};

} // namespace

bool ReasonDetailBlock::showsAnything(const QString& text)
{
    return !splitReasonItems(text).isEmpty();
}

bool ReasonDetailBlock::chipFormFor(const QStringList& items)
{
    // The size test is needed because std::all_of is true for an empty list; it also sends a
    // single short phrase to the line form.
    return items.size() >= 2 && std::all_of(items.begin(), items.end(), isShortPhrase);
}

ReasonDetailBlock::ReasonDetailBlock(const QString& text, OpenTheme onOpenTheme, QWidget* parent)
    : QWidget(parent), m_items(splitReasonItems(text))
{
    setObjectName(QStringLiteral("ReasonDetailBlock"));
    const ThemeTokens& t = ThemeTokens::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 12, 9);
    row->setSpacing(8);
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(localizeText(QStringLiteral("所属题材: ")));
    label->setFont(t.bodyFont(11, 600));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, boardSecondaryGrey(t.dark));
    label->setPalette(pal);
    row->addWidget(label, 0, Qt::AlignTop);
    if (chipFormFor(m_items)) {
        auto* chips = new QWidget(this);
        auto* wrap = new WrapLayout(chips, 6, 4);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const QString& item : std::as_const(m_items)) {
            auto* chip = new ReasonChip(item, chips);
            // item is copied into the lambda because a click comes after the loop has ended.
            connect(chip, &QAbstractButton::clicked, this, [onOpenTheme, item] {
                hapticSelectionClick();
                if (onOpenTheme)
                    onOpenTheme(QString(), item);
            });
            wrap->addWidget(chip);
            m_chips << chip;
        }
        row->addWidget(chips, 1);
    } else {
        auto* col = new QVBoxLayout;
        col->setSpacing(6);
        const QColor ink = t.dark ? QColor(0xE2, 0xE8, 0xF0) : QColor(0x1A, 0x20, 0x2C);
        for (const QString& item : std::as_const(m_items)) {
            auto* line = new QHBoxLayout;
            line->setSpacing(7);
            // The dot stands by the middle of the item's first line.
            auto* dotBox = new QVBoxLayout;
            // A line height of 18 gives (18 - 6) / 2 = 6 pixels above the 6 pixel dot; the stretch
            // below it takes up the rest when the text wraps.
            dotBox->setContentsMargins(0, qRound((QFontMetricsF(t.bodyFont(11.5)).height() - 6) / 2), 0, 0);
            dotBox->addWidget(new ReasonDot(this));
            dotBox->addStretch(1);
            line->addLayout(dotBox);
            auto* textLabel = new QLabel(this);
            // Plain text keeps a "<" in a reason from being read as markup.
            textLabel->setTextFormat(Qt::PlainText);
            textLabel->setText(item);
            textLabel->setWordWrap(true);
            textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
            textLabel->setCursor(Qt::IBeamCursor);
            textLabel->setFont(t.bodyFont(11.5));
            QPalette lp = textLabel->palette();
            lp.setColor(QPalette::WindowText, ink);
            textLabel->setPalette(lp);
            line->addWidget(textLabel, 1);
            col->addLayout(line);
            m_lines << textLabel;
        }
        row->addLayout(col, 1);
    }
}

void ReasonDetailBlock::paintEvent(QPaintEvent*)
{
    const bool dark = ThemeTokens::current().dark;
    QPainter p(this);
    // Alpha runs to 255, so 3 percent white rounds to 8 and 2 percent black to 5: a faint tint
    // that lets the background behind the block show through.
    p.fillRect(rect(), dark ? QColor(255, 255, 255, qRound(255 * 0.03)) : QColor(0, 0, 0, qRound(255 * 0.02)));
    p.fillRect(QRectF(0, height() - 0.8, width(), 0.8), borderColor(dark));
}

} // namespace tavo
