#pragma once
// "设为常用条件组合": names a row or group of the rule trees and keeps it as a common combination.
// A click outside closes it without saving; a blank name warns and keeps it open.
#include "base/refresh_hub.h"
#include "strategy/editor/strategy_editor_state.h"
#include "widgets/ui/barrier_dialog.h"

#include <QPointer>

class QLabel;
class QLineEdit;

namespace tavo {

class EditorChip;

class CommonCombinationDialog : public BarrierDialog, public Refreshable {
    Q_OBJECT
public:
    CommonCombinationDialog(QWidget* context, EditorStateBase* state, ConditionNodePtr node);

    QLineEdit* nameField() const { return m_name; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* explanationLabel() const { return m_explanation; }
    EditorChip* cancelButton() const { return m_cancel; }
    EditorChip* saveButton() const { return m_save; }
    // The dialog open now, if any (tests and the e2e host).
    static CommonCombinationDialog* current();

    void refresh() override;

private:
    void save();

    QPointer<EditorStateBase> m_state;
    ConditionNodePtr m_node;
    QWidget* m_card;
    QWidget* m_icon;
    QLabel* m_title;
    QLabel* m_explanation;
    QLineEdit* m_name;
    EditorChip* m_cancel;
    EditorChip* m_save;
};

// The bookmark buttons: an empty group warns; anything else opens the dialog.
void saveAsCommonCombination(QWidget* context, EditorStateBase* state, const ConditionNodePtr& node);

} // namespace tavo
