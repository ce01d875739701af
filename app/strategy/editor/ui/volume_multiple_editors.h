#pragma once
// The editors of a volume-multiple block's parts on the canvas row: the comparator of its count
// and the number editor of its window or count. A preset or a chip writes and closes at once;
// "确定" writes a typed number only within the limits (window 1..60, count 1 or more) and else
// warns and stays open.
#include "strategy/conditions/volume_multiple_edits.h"
#include "strategy/editor/ui/block_editor_dialog.h"

class QLineEdit;

namespace tavo {

class PickerChip;

class CountRelationDialog : public BlockEditorDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    explicit CountRelationDialog(const BlockEditorContext& context);
    QList<PickerChip*> chips() const { return m_chips; }
    void choose(int option);

protected:
    void redraw() override;

private:
    QList<PickerChip*> m_chips;
};

class CountEditorDialog : public BlockEditorDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 260;
    CountEditorDialog(const BlockEditorContext& context, VolumeField field);
    VolumeField field() const { return m_field; }
    QLineEdit* numberField() const { return m_edit; }
    QList<PickerChip*> presets() const { return m_presets; }
    void choosePreset(int value);
    // "确定": writes and closes, or warns and stays open.
    void confirm();

protected:
    void redraw() override;

private:
    VolumeField m_field;
    VolumeFieldSpec m_spec;
    QLineEdit* m_edit;
    QList<PickerChip*> m_presets;
};

class VolumeMultipleEditors {
public:
    static CountRelationDialog* showCountRelationPicker(const BlockEditorContext& context);
    static CountEditorDialog* showCountEditor(const BlockEditorContext& context, VolumeField field);
};

} // namespace tavo
