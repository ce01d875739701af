#pragma once
// The strategy editor's form layout: one scrolling column of the buy set, the bar that opens the
// exit sets and those sets, every row a sentence card, and the buy-rule status line at the foot.
// What it shares with the canvas layout is the editor core's.
#include "strategy/editor/ui/strategy_editor_core.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tavo {

class ConditionRowCard;
class ElidedLabel;
class EditorIconWidget;
class SaveButtons;
class SettingsPanel;

// The chip between two children of a group: "· 且 (AND) ·" blue or "· 或 (OR) ·" amber.
class FormConnector : public RuleConnector {
    Q_OBJECT
public:
    explicit FormConnector(QWidget* parent = nullptr);
    // The form colours by the logic alone.
    void setLogic(bool isOr, const QColor& accent, bool dark) override;
};

class FormGroupView : public RuleGroupBox {
    Q_OBJECT
public:
    FormGroupView(int depth, QWidget* parent = nullptr);
    int depth() const { return m_depth; }
    EditorChip* addButton() const { return m_add; }
    EditorChip* branchButton() const { return m_branch; }
    QLabel* emptyLabel() const { return m_empty; }
    // The connectors shown now, in order.
    QList<FormConnector*> connectors() const { return connectorsOf<FormConnector>(); }
    QWidget* emptyBody() const override { return m_empty; }

protected:
    RuleConnector* makeConnector() override { return new FormConnector(this); }
    void paintEvent(QPaintEvent* event) override;

private:
    friend class FormStrategyEditor;

    int m_depth;
    EditorChip* m_add;
    EditorChip* m_branch;
    QLabel* m_empty;
};

class FormRuleSetSection : public RuleSetBox {
    Q_OBJECT
public:
    FormRuleSetSection(RuleSet set, QWidget* parent = nullptr);
    FormGroupView* rootView() const { return static_cast<FormGroupView*>(rootBox()); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The status line: the buy rules' state (a tap opens the explanation) and, when they are valid,
// the trial chip.
class FormStatusLine : public RuleStatusBox {
    Q_OBJECT
public:
    explicit FormStatusLine(QWidget* parent = nullptr);
    ElidedLabel* text() const { return m_message; }
    QWidget* explainArea() const { return m_area; }

private:
    QWidget* m_area;
};

class FormStrategyEditor : public StrategyEditorCore {
    Q_OBJECT
public:
    explicit FormStrategyEditor(StrategyEditorViewConfig config, QWidget* parent = nullptr);

    // Top to bottom: the settings block, the rule sets, the status line and the save buttons.
    SettingsPanel* settingsBlock() const { return m_settings; }
    FormRuleSetSection* section(RuleSet set) const { return m_sections[std::size_t(set)]; }
    FormStatusLine* statusLine() const { return m_status; }
    SaveButtons* saveButtons() const { return m_saveButtons; }
    FormStrategyEditorState* state() const { return m_state; }
    // The views shown for a node now; nullptr when it has none.
    ConditionRowCard* cardFor(const ConditionNode* leaf) const;
    FormGroupView* groupViewFor(const ConditionNode* group) const { return viewFor<FormGroupView>(group); }

    // The add dialog comes first.
    void addCondition(const LogicGroupPtr& group, RuleSet set);
    void addBranchGroup(const LogicGroupPtr& root, RuleSet set);
    void deleteBranchGroup(const LogicGroupPtr& group, const LogicGroupPtr& parent) { deleteGroup(group, parent); }
    void showExplanation() override;

protected:
    void styleSetHeader(RuleSetBox* set) override;
    bool groupViewFits(RuleGroupBox* view, int depth) const override;
    RuleGroupBox* makeGroupView(const LogicGroupPtr& group, int depth, RuleSet set) override;
    void styleGroupView(RuleGroupBox* view, const LogicGroupPtr& group, const LogicGroupPtr& parent, int depth, RuleSet set) override;
    QWidget* showRow(QWidget* existing, const RowView& row) override;
    void deleteRow(const ConditionLeafPtr& row, const LogicGroupPtr& parent) override;
    void duplicateRow(const ConditionLeafPtr& row, const LogicGroupPtr& parent) override;
    QString deleteGroupQuestion() const override;
    void showStatus(const BuyRuleStatus& status) override;

private:
    FormStrategyEditorState* m_state;
    std::array<FormRuleSetSection*, 4> m_sections{};
    FormStatusLine* m_status;
    SettingsPanel* m_settings = nullptr;
    SaveButtons* m_saveButtons = nullptr;
};

} // namespace tavo
