/*
 * Edits one number as text and hands it back as text. The line edit holds the only working value:
 * the step buttons and the preset chips rewrite it, and confirm() reads it when the user presses
 * Enter or the confirm button. The request supplies the title, starting value, optional unit and
 * presets, while refresh() sets the localized texts, fonts and colours and leaves the typed number
 * alone.
 */
#include "strategy/conditions/ui/number_input.h"

#include "platform/haptics.h"
#include "strategy/conditions/number_step.h"
#include "strategy/conditions/ui/picker_chip.h"
#include "strategy/conditions/ui/sheet_header.h"
#include "text/localization.h"
#include "theme/theme_palette.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {
// Shared by the buttons and the field box. The step buttons' style in refresh() has a radius of
// 23, half of this, which makes them round; change the two together.
constexpr int kRowHeight = 46;
} // namespace

NumberInput::NumberInput(const PickerContext& context, NumberInputRequest request, QWidget* parent)
    : PickerSheetContent(context, kSize, false, parent), m_request(std::move(request)),
      m_step(numberInputStep(m_request.unit, m_request.value))
{
    setObjectName(QStringLiteral("NumberInput"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(16);
    m_header = new SheetHeader(m_request.title, context.isDark, SheetHeader::Options{false, false, 2}, this);
    connect(m_header, &SheetHeader::closeRequested, this, &PickerSheetContent::dismissRequested);
    col->addWidget(m_header);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_minus = new QPushButton(QStringLiteral("−"), this);
    m_minus->setObjectName(QStringLiteral("numberMinus"));
    m_plus = new QPushButton(QStringLiteral("+"), this);
    m_plus->setObjectName(QStringLiteral("numberPlus"));
    for (QPushButton* b : {m_minus, m_plus}) {
        // In a QDialog, Enter can click an auto-default button; turning this off keeps Enter in
        // the field from also stepping the number.
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedSize(kRowHeight, kRowHeight);
    }
    connect(m_minus, &QPushButton::clicked, this, [this] { stepBy(false); });
    connect(m_plus, &QPushButton::clicked, this, [this] { stepBy(true); });

    m_fieldBox = new QWidget(this);
    m_fieldBox->setObjectName(QStringLiteral("numberFieldBox"));
    // Lets the plain widget paint the background and border that refresh() gives it by style
    // sheet.
    m_fieldBox->setAttribute(Qt::WA_StyledBackground);
    m_fieldBox->setFixedHeight(kRowHeight);
    auto* box = new QHBoxLayout(m_fieldBox);
    box->setContentsMargins(12, 0, 12, 0);
    box->setSpacing(4);
    m_field = new QLineEdit(m_request.value, m_fieldBox);
    m_field->setObjectName(QStringLiteral("numberField"));
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFrame(false);
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhPreferNumbers);
    connect(m_field, &QLineEdit::returnPressed, this, &NumberInput::confirm);
    box->addWidget(m_field, 1);
    m_unit = new QLabel(m_fieldBox);
    m_unit->setObjectName(QStringLiteral("numberUnit"));
    // A missing unit and an empty one both hide the label, which still exists so that refresh()
    // can style it without a check.
    m_unit->setVisible(m_request.unit && !m_request.unit->isEmpty());
    box->addWidget(m_unit);

    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("numberConfirm"));
    m_confirm->setAutoDefault(false);
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setFixedHeight(kRowHeight);
    connect(m_confirm, &QPushButton::clicked, this, &NumberInput::confirm);

    row->addWidget(m_minus);
    row->addWidget(m_fieldBox, 1);
    row->addWidget(m_plus);
    row->addWidget(m_confirm);
    col->addLayout(row);

    // Without presets neither the heading nor the chips are made, which is why refresh() tests the
    // heading before using it.
    if (!m_request.presets.isEmpty()) {
        m_presetHeading = new QLabel(this);
        col->addWidget(m_presetHeading);
        auto* holder = new QWidget(this);
        holder->setAttribute(Qt::WA_TranslucentBackground);
        auto* wrap = new WrapLayout(holder, 8, 8);
        const QString unit = m_request.unit.value_or(QString());
        for (const QString& preset : m_request.presets) {
            // The unit is only shown on the chip. With the unit "%" a preset "5" reads "5%" but
            // puts "5" in the field, next to the separate unit label.
            auto* chip = new PickerChip(preset + unit, accent(), isDark(), PickerChip::Look::Tinted, holder);
            chip->setObjectName(QStringLiteral("numberPreset"));
            connect(chip, &QAbstractButton::clicked, this, [this, preset] { applyPreset(preset); });
            wrap->addWidget(chip);
            m_presets.append(chip);
        }
        col->addWidget(holder);
    }
    col->addStretch(1);

    RefreshHub::instance().add(this, this);
    refresh();
    // Selects the starting value, so the first typed digit replaces it.
    m_field->selectAll();
}

QWidget* NumberInput::initialFocus() const
{
    return m_field;
}

void NumberInput::stepBy(bool up)
{
    hapticSelectionClick();
    // Steps from what the field holds now, including typed text, and not from the value the sheet
    // opened with. Down is the same step with its sign turned.
    m_field->setText(steppedNumberText(m_field->text(), up ? m_step : -m_step));
    m_field->setCursorPosition(int(m_field->text().size()));
}

void NumberInput::applyPreset(const QString& preset)
{
    hapticLightImpact();
    // Replaces the whole text but doesn't confirm it, so a preset can still be stepped or edited
    // first.
    m_field->setText(preset);
    m_field->setCursorPosition(int(preset.size()));
}

void NumberInput::confirm()
{
    hapticLightImpact();
    const QString text = m_field->text().trimmed();
    // With an empty or blank field nothing is emitted and the sheet stays as it is. Otherwise the
    // trimmed string goes out without conversion, so " 12.50 " arrives as "12.50" and keeps its
    // last zero.
    if (text.isEmpty())
        return;
    Q_EMIT chosen(text);
}

void NumberInput::refresh()
{
    const PickerPalette& c = colors();
    const ThemeTokens& t = ThemeTokens::current();
    m_field->setPlaceholderText(localizeText(QStringLiteral("请输入数值")));
    m_field->setFont(t.numberFont(20, 700));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }").arg(c.text.name()));
    // The selector names the object, so the border stays on the box and isn't inherited by the
    // field and unit label inside it. It must match the object name set in the constructor.
    m_fieldBox->setStyleSheet(QStringLiteral("QWidget#numberFieldBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                  .arg(c.subtleFill.name(QColor::HexArgb), c.outline.name(QColor::HexArgb)));
    if (m_request.unit)
        m_unit->setText(localizeText(*m_request.unit));
    m_unit->setFont(t.bodyFont(14, 600));
    m_unit->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(c.muted.name()));
    // Colours that may be translucent are written with HexArgb, because plain name() drops the
    // alpha.
    const QString stepStyle = QStringLiteral(
        "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 23px; font-size: 22px; }"
        "QPushButton:hover { background: %4; }"
        "QPushButton:pressed { background: %5; }")
        .arg(c.subtleFill.name(QColor::HexArgb), c.text.name(), c.outline.name(QColor::HexArgb),
             withOpacity(accent(), 0.10).name(QColor::HexArgb), withOpacity(accent(), 0.18).name(QColor::HexArgb));
    m_minus->setStyleSheet(stepStyle);
    m_plus->setStyleSheet(stepStyle);
    m_minus->setToolTip(localizeText(QStringLiteral("减少")));
    m_plus->setToolTip(localizeText(QStringLiteral("增加")));
    m_confirm->setText(localizeText(QStringLiteral("确定")));
    m_confirm->setFont(t.bodyFont(14, 700));
    // Hover and pressed shades are derived from the accent, about 12 percent lighter and darker,
    // so they follow whatever accent the context gives.
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                            " padding: 0 22px; font-weight: 700; }"
                                            "QPushButton:hover { background: %2; }"
                                            "QPushButton:pressed { background: %3; }")
                                 .arg(accent().name(), accent().lighter(112).name(), accent().darker(112).name()));
    if (m_presetHeading) {
        m_presetHeading->setText(localizeText(QStringLiteral("快速预设")));
        m_presetHeading->setFont(t.bodyFont(13, 600));
        m_presetHeading->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(c.muted.name()));
    }
}

} // namespace tavo
