/*
 * Reports a tapped day offset to its owner and shows the one the owner sets. A chip's click leaves
 * as shiftTapped, and the owner answers with setSelectedShift() to move the fill; filledShift()
 * reads the state back from the chips. The constructor builds m_chips in the order of
 * dayOffsetChoices(), and the later lookups pair the two by position, so that order has to stay
 * the same for the widget's life.
 */
#include "strategy/conditions/ui/day_offset_bar.h"

#include "strategy/conditions/day_offset_choices.h"
#include "strategy/conditions/ui/picker_chip.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace tavo {

DayOffsetBar::DayOffsetBar(const PickerContext& context, bool tinted, QWidget* parent)
    : QWidget(parent), m_tinted(tinted), m_colors(PickerPalette::of(context.isDark)), m_accent(context.accentColor)
{
    setObjectName(QStringLiteral("DayOffsetBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(tinted ? 12 : 2, tinted ? 8 : 2, tinted ? 8 : 2, tinted ? 8 : 2);
    row->setSpacing(10);
    m_label = new QLabel(this);
    row->addWidget(m_label, 0, Qt::AlignVCenter);

    // The chips scroll sideways when the sheet is narrower than their row.
    auto* strip = new QWidget;
    strip->setAttribute(Qt::WA_TranslucentBackground);
    auto* chips = new QHBoxLayout(strip);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    for (const DayOffsetChoice& c : dayOffsetChoices()) {
        auto* chip = new PickerChip(c.text, context.accentColor, context.isDark, PickerChip::Look::Filled, strip);
        chip->setObjectName(QStringLiteral("dayOffset%1").arg(c.shift));
        // Copied so that the lambda holds a plain int instead of a reference to the loop's entry.
        const int shift = c.shift;
        connect(chip, &QAbstractButton::clicked, this, [this, shift] { Q_EMIT shiftTapped(shift); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed height keeps the row as low as one chip, with two pixels to spare.
    scroll->setFixedHeight(PickerChip::kHeight + 2);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    row->addWidget(scroll, 1);
    // Comes after m_label is created, because refresh() writes to it; the direct call gives the
    // label its first text and font.
    RefreshHub::instance().add(this, this);
    refresh();
}

void DayOffsetBar::setLabelText(const QString& text)
{
    // The text is stored before localization, so each refresh() localizes it afresh and can follow
    // a language change.
    m_labelText = text;
    refresh();
}

void DayOffsetBar::setSelectedShift(int shift)
{
    // Every chip is set, not just the matching one, so the earlier choice loses its fill in the
    // same pass.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setSelected(dayOffsetChoices().at(i).shift == shift);
}

PickerChip* DayOffsetBar::chip(int shift) const
{
    for (int i = 0; i < m_chips.size(); ++i)
        if (dayOffsetChoices().at(i).shift == shift)
            return m_chips.at(i);
    return nullptr;
}

std::optional<int> DayOffsetBar::filledShift() const
{
    for (int i = 0; i < m_chips.size(); ++i)
        if (m_chips.at(i)->isSelected())
            return dayOffsetChoices().at(i).shift;
    return std::nullopt;
}

void DayOffsetBar::refresh()
{
    m_label->setText(localizeText(m_labelText));
    m_label->setFont(ThemeTokens::current().bodyFont(13, 600));
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(m_colors.muted.name()));
    update();
}

void DayOffsetBar::paintEvent(QPaintEvent*)
{
    if (!m_tinted)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(m_accent, 0.06));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace tavo
