#pragma once
// The sheet that picks the signal tags of a condition row (one or several) and the day they are
// looked for on. Works on its own copy of the mask and offset; "确定" hands them over.
#include "strategy/conditions/signal_tag_selection.h"
#include "strategy/conditions/ui/picker_sheet.h"

#include <QList>
#include <QPair>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tavo {

class DayOffsetBar;
class ElidedLabel;
class SheetHeader;
class TickBox;

class SignalTagPicker : public PickerSheetContent {
    Q_OBJECT
public:
    static constexpr PickerSheetSize kSize{520, 0.82};

    // mask: the row's tag mask (0 or less starts on the first tag); shift: its day offset.
    SignalTagPicker(const PickerContext& context, int mask, int shift, QWidget* parent = nullptr);

    const SignalTagSelection& selection() const { return m_selection; }
    SheetHeader* header() const { return m_header; }
    DayOffsetBar* offsetBar() const { return m_offsets; }
    // The tags listed, in order: (bit, name as shown).
    QList<QPair<int, QString>> listedTags() const;
    // The row of a listed bit (a click on it toggles the tag), its check box; nullptr when unlisted.
    QWidget* tagRow(int bit) const;
    TickBox* tickBox(int bit) const;
    QString footerText() const;
    QPushButton* confirmButton() const { return m_confirm; }

    void tapShift(int shift);
    void tapTag(int bit);
    void confirm();

    void refresh() override;

Q_SIGNALS:
    void chosen(const SignalTagChoice& choice);

private:
    struct Row {
        int bit = 0;
        QWidget* widget = nullptr;
        TickBox* tick = nullptr;
        QLabel* name = nullptr;
        QLabel* desc = nullptr;
    };
    void rebuildRows();
    void showSelection();

    SignalTagSelection m_selection;
    SheetHeader* m_header;
    DayOffsetBar* m_offsets;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QList<Row> m_rows;
    QList<QPair<int, QString>> m_table; // the tag table the rows were built from
    ElidedLabel* m_footer;
    QPushButton* m_confirm;
};

} // namespace tavo
