#pragma once
// The sheet in which one number of a condition row is typed or stepped: − / + buttons around the
// field, "确定", and quick presets. It hands back the trimmed text; the caller reads it.
#include "strategy/conditions/ui/picker_sheet.h"

#include <QStringList>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavo {

class PickerChip;
class SheetHeader;

// What the number input shows.
struct NumberInputRequest {
    QString title;                // e.g. "设置倍数"
    QString value;                // the current value, in the field at start
    QStringList presets;          // quick values; may be empty
    std::optional<QString> unit;  // after the number and on the preset chips: "倍", "天", "次", "%"
};

class NumberInput : public PickerSheetContent {
    Q_OBJECT
public:
    static constexpr PickerSheetSize kSize{460, 0.85};

    NumberInput(const PickerContext& context, NumberInputRequest request, QWidget* parent = nullptr);

    // Fixed at opening from the unit and the configured value.
    double step() const { return m_step; }
    QLineEdit* field() const { return m_field; }
    QLabel* unitLabel() const { return m_unit; }
    QPushButton* minusButton() const { return m_minus; }
    QPushButton* plusButton() const { return m_plus; }
    QPushButton* confirmButton() const { return m_confirm; }
    SheetHeader* header() const { return m_header; }
    const QList<PickerChip*>& presetChips() const { return m_presets; }

    // One step of −step (down) or +step.
    void stepBy(bool up);
    void applyPreset(const QString& preset);
    // Closes with the trimmed text; an empty one keeps the sheet open.
    void confirm();

    void refresh() override;

Q_SIGNALS:
    void chosen(const QString& text);

protected:
    QWidget* initialFocus() const override;

private:
    NumberInputRequest m_request;
    double m_step;
    SheetHeader* m_header;
    QPushButton* m_minus;
    QPushButton* m_plus;
    QWidget* m_fieldBox;
    QLineEdit* m_field;
    QLabel* m_unit;
    QPushButton* m_confirm;
    QLabel* m_presetHeading = nullptr;
    QList<PickerChip*> m_presets;
};

} // namespace tavo
