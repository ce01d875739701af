/*
 * Edits a volume-multiple block through two dialogs, one for the comparator of its count and one
 * for a number. An opener first checks that the context holds a current DvHistory token and
 * otherwise returns nullptr. Chips, presets and 确定 then take the same path: stop if the dialog is
 * closing, write the token through change(), close with Accepted. redraw() runs the other way and
 * brings the widgets in line with the held token or the field's spec.
 */
#include "strategy/editor/ui/volume_multiple_editors.h"

#include "base/toast.h"
#include "strategy/conditions/ui/picker_chip.h"
#include "strategy/editor/ui/builder_sheet.h"
#include "widgets/ui/surface_card.h"
#include "text/localization.h"
#include "widgets/ui/wrap_layout.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace tavo {

// ---- Comparator of the count

CountRelationDialog::CountRelationDialog(const BlockEditorContext& context)
    : BlockEditorDialog(context, MaterialIconName("swap_horiz"), QStringLiteral("CountRelationDialog"))
{
    setTitle(QStringLiteral("选择倍量次数比较关系"));
    auto* box = new QWidget(card());
    box->setObjectName(QStringLiteral("countRelationChips"));
    box->setFixedWidth(kWidth);
    auto* wrap = new WrapLayout(box, 8, 8);
    const QList<CountRelationOption>& options = countRelationOptions();
    for (qsizetype i = 0; i < options.size(); ++i) {
        auto* chip = new PickerChip(options.at(i).label, accent(), dark(), PickerChip::Look::Filled, box);
        // i is captured by value, because the loop variable is gone when the click arrives.
        connect(chip, &PickerChip::clicked, this, [this, i] { choose(int(i)); });
        wrap->addWidget(chip);
        m_chips << chip;
    }
    content()->addWidget(box);
    addActionButton(QStringLiteral("取消"), false);
    refresh();
}

void CountRelationDialog::choose(int option)
{
    const QList<CountRelationOption>& options = countRelationOptions();
    // Chips send valid indexes, but choose() is public, so the range is checked before at().
    // isClosing() drops a second click after the first has written.
    if (option < 0 || option >= options.size() || isClosing())
        return;
    const QString op = options.at(option).op;
    change([&](ConditionToken& t) { t.dvOp = op; });
    closeWithResult(QDialog::Accepted);
}

void CountRelationDialog::redraw()
{
    const QString current = volumeComparatorOf(m_held.token());
    const QList<CountRelationOption>& options = countRelationOptions();
    // Chip i was made from option i, so one index serves both lists. A comparator that matches no
    // option leaves every chip unselected.
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setSelected(options.at(i).op == current);
}

// ---- Window or count

CountEditorDialog::CountEditorDialog(const BlockEditorContext& context, VolumeField field)
    : BlockEditorDialog(context, MaterialIconName("tune"), QStringLiteral("CountEditorDialog")), m_field(field), m_spec(volumeFieldSpec(field))
{
    setTitle(m_spec.title);
    auto* body = new QWidget(card());
    body->setObjectName(QStringLiteral("countEditorBody"));
    body->setFixedWidth(kWidth);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* presets = new QWidget(body);
    auto* wrap = new WrapLayout(presets, 6, 6);
    for (int v : m_spec.presets) {
        auto* chip = new PickerChip(QString::number(v) + m_spec.presetSuffix, accent(), dark(), PickerChip::Look::Filled, presets);
        connect(chip, &PickerChip::clicked, this, [this, v] { choosePreset(v); });
        wrap->addWidget(chip);
        m_presets << chip;
    }
    col->addWidget(presets);
    // The field keeps what the user types from the opening on.
    SeededBuilderSheet* sheet = seededField(QString::number(volumeFieldValue(m_held.token(), field)), QStringLiteral("countEditorField"), body, m_edit);
    // seededField() has just filled m_edit, which has no initial value and can't be used above.
    // Digits-only is a hint to input methods, not a check, so confirm() still validates the text.
    m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
    col->addWidget(sheet);
    content()->addWidget(body);
    connect(m_edit, &QLineEdit::returnPressed, this, &CountEditorDialog::confirm);
    addActionButton(QStringLiteral("取消"), false);
    addActionButton(QStringLiteral("确定"), true, [this] { confirm(); });
    refresh();
    m_edit->setFocus(Qt::OtherFocusReason);
    // With the seeded number selected, the first typed digit replaces it.
    m_edit->selectAll();
}

void CountEditorDialog::choosePreset(int value)
{
    if (isClosing())
        return;
    // Skips readVolumeEntry(), so the spec's presets must themselves lie within the field's
    // limits.
    change([&](ConditionToken& t) { writeVolumeField(t, m_field, value); });
    closeWithResult(QDialog::Accepted);
}

void CountEditorDialog::confirm()
{
    if (isClosing())
        return;
    const VolumeEntry entry = readVolumeEntry(m_field, m_edit->text());
    // No value means the text was refused. Returning keeps the dialog open with its text and makes
    // the dereference below valid.
    if (!entry.value) {
        showWarningToast(entry.warning);
        return;
    }
    change([&](ConditionToken& t) { writeVolumeField(t, m_field, *entry.value); });
    closeWithResult(QDialog::Accepted);
}

void CountEditorDialog::redraw()
{
    // Sets only the hint, so a redraw can't overwrite a half-typed number.
    m_edit->setPlaceholderText(localizeText(m_spec.hint));
}

// ---- Openers

namespace {
bool holdsVolumeBlock(const BlockEditorContext& context)
{
    const HeldBlockToken held(context.row, context.index);
    // isCurrent() comes first so that && skips token() for a stale block.
    return held.isCurrent() && held.token().value == QLatin1String("DvHistory");
}

// A template keeps the concrete type, so each opener can return its own dialog class.
template <class Dialog>
Dialog* presentVolumeEditor(Dialog* dialog)
{
    dialog->present();
    return dialog;
}
} // namespace

CountRelationDialog* VolumeMultipleEditors::showCountRelationPicker(const BlockEditorContext& context)
{
    return holdsVolumeBlock(context) ? presentVolumeEditor(new CountRelationDialog(context)) : nullptr;
}

CountEditorDialog* VolumeMultipleEditors::showCountEditor(const BlockEditorContext& context, VolumeField field)
{
    return holdsVolumeBlock(context) ? presentVolumeEditor(new CountEditorDialog(context, field)) : nullptr;
}

} // namespace tavo
