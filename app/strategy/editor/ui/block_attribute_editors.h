#pragma once
// The dialogs a block of the canvas row opens to change its own token: the operator's quick
// switch, the indicator's attributes (offset and indicator), a constant's value, the day offset
// of a tag or volume-multiple block and the signal tags. Each one changes the token at the moment
// of the tap or keystroke, so closing never undoes anything; only the value editor writes on its
// "确定" alone. Removing a block asks nothing.
#include "strategy/editor/ui/block_editor_dialog.h"
#include "strategy/model/strategy_component.h"

#include <QAbstractButton>
#include <QPointer>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tavo {

class PickerChip;
class WrapLayout;

// Offsets 0..4 as a column of chips; the token's own one filled.
class BlockOffsetList : public QWidget {
    Q_OBJECT
public:
    explicit BlockOffsetList(QWidget* parent = nullptr);
    void showShift(int shift, QColor accent, bool dark);
    QList<PickerChip*> chips() const { return m_chips; }
    PickerChip* chip(int shift) const;

Q_SIGNALS:
    void chosen(int shift);

private:
    QList<PickerChip*> m_chips;
};

class OperatorQuickSwitchDialog : public BlockEditorDialog {
    Q_OBJECT
public:
    explicit OperatorQuickSwitchDialog(const BlockEditorContext& context);
    bool crossFamily() const { return m_cross; }
    QList<PickerChip*> options() const { return m_chips; }
    QScrollArea* optionArea() const { return m_area; }
    void choose(int option);

protected:
    void redraw() override;

private:
    bool m_cross;
    QList<StrategyComponent> m_entries;
    QList<PickerChip*> m_chips;
    QScrollArea* m_area;
};

class IndicatorAttributeDialog : public BlockEditorDialog {
    Q_OBJECT
public:
    IndicatorAttributeDialog(const BlockEditorContext& context, const StrategyComponent& entry);
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 280;

    QLineEdit* manualField() const { return m_field; }
    BlockOffsetList* offsets() const { return m_offsets; }
    const QStringList& categories() const { return m_categories; }
    QString shownCategory() const { return m_category; }
    QList<PickerChip*> categoryChips() const { return m_categoryChips; }
    // The indicators of the shown category, in catalogue order.
    const QList<StrategyComponent>& shownIndicators() const { return m_indicators; }
    QList<PickerChip*> indicatorChips() const { return m_indicatorChips; }
    QLabel* parameterCaption() const { return m_caption; }
    QWidget* body() const { return m_body; }

    void chooseOffset(int shift);
    void showCategory(const QString& category);
    void chooseIndicator(int index);

protected:
    void redraw() override;

private:
    void fillIndicators();
    void typed(const QString& text);

    QWidget* m_body;
    BlockOffsetList* m_offsets;
    QLineEdit* m_field;
    QStringList m_categories;
    QString m_category;
    QList<PickerChip*> m_categoryChips;
    QLabel* m_caption;
    QWidget* m_indicatorBox;
    WrapLayout* m_indicatorWrap;
    QList<StrategyComponent> m_indicators;
    QList<PickerChip*> m_indicatorChips;
    QLabel* m_offsetCaption;
    QLabel* m_manualCaption;
    QLabel* m_suffix;
};

class ValueEditorDialog : public BlockEditorDialog {
    Q_OBJECT
public:
    explicit ValueEditorDialog(const BlockEditorContext& context);
    QLineEdit* field() const { return m_field; }
    // "确定": a finite number is written; the dialog closes in every case.
    void confirm();

protected:
    void redraw() override;

private:
    QLineEdit* m_field;
};

class TimeOffsetDialog : public BlockEditorDialog {
    Q_OBJECT
public:
    explicit TimeOffsetDialog(const BlockEditorContext& context);
    BlockOffsetList* offsets() const { return m_offsets; }

protected:
    void redraw() override;

private:
    BlockOffsetList* m_offsets;
};

// One tag of the tag dialog: a dot in the tag's colour, its name, its description under it and
// a check box; ticked and tinted when the bit is in the mask.
class TagAttributeRow : public QAbstractButton {
    Q_OBJECT
public:
    TagAttributeRow(int bit, QWidget* parent = nullptr);
    int bit() const { return m_bit; }
    void showState(bool ticked, QColor accent, bool dark);
    bool isTicked() const { return m_ticked; }
    QString name() const;
    QString description() const;
    QColor dotColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_bit;
    bool m_ticked = false;
    QColor m_accent;
    bool m_dark = false;
};

class TagAttributeDialog : public BlockEditorDialog {
    Q_OBJECT
public:
    explicit TagAttributeDialog(const BlockEditorContext& context);
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 360;

    BlockOffsetList* offsets() const { return m_offsets; }
    QList<TagAttributeRow*> rows() const { return m_rows; }
    TagAttributeRow* row(int bit) const;
    QLabel* listHeader() const { return m_header; }
    QAbstractButton* resetLink() const { return m_reset; }

    void tapTag(int bit);
    void reset();
    void chooseOffset(int shift);

protected:
    void redraw() override;

private:
    BlockOffsetList* m_offsets;
    QLabel* m_offsetCaption;
    QLabel* m_header;
    QAbstractButton* m_reset;
    QList<TagAttributeRow*> m_rows;
};

// The openers. Each returns the dialog it showed, or nothing where nothing opens.
class BlockAttributeEditors {
public:
    // A tap on a plain block: indicator, operator or constant; brackets and signs open nothing.
    static BlockEditorDialog* openBlockEditor(const BlockEditorContext& context);
    static OperatorQuickSwitchDialog* showOperatorQuickSwitch(const BlockEditorContext& context);
    // Nothing opens for a code without a catalogue entry or an entry without a category.
    static IndicatorAttributeDialog* showIndicatorAttributeDialog(const BlockEditorContext& context);
    static ValueEditorDialog* showValueEditor(const BlockEditorContext& context);
    static TimeOffsetDialog* showTimeOffsetDialog(const BlockEditorContext& context);
    static TagAttributeDialog* showTagAttributeDialog(const BlockEditorContext& context);
    // Takes the block out of its row and notifies; false when the row no longer holds it there.
    static bool removeBlock(const BlockEditorContext& context);
};

} // namespace tavo
