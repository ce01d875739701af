#pragma once
// The strategy editor's form layout: one scrolling column of the buy set, the bar that opens the
// exit sets and those sets, every row a sentence card, and the buy-rule status line at the foot.
// Views are re-synced from the state after each change; a view is kept per node (held by the
// node itself, since ids may repeat) and only what is gone is deleted, later.
#include "base/refresh_hub.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/ui/editor_chip.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "strategy/ui/strategy_screen_hooks.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tavo {

class CommonCombinationStrip;
class ConditionRowCard;
class ElidedLabel;
class ExitRulesBar;
class FormGroupView;
class SaveButtons;
class SettingsPanel;

// The chip between two children of a group: "· 且 (AND) ·" blue or "· 或 (OR) ·" amber.
class FormConnector : public QWidget {
    Q_OBJECT
public:
    explicit FormConnector(QWidget* parent = nullptr);
    void setLogic(bool isOr, bool dark);
    EditorChip* chip() const { return m_chip; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorChip* m_chip;
    QColor m_line;
};

class FormGroupView : public QWidget {
    Q_OBJECT
public:
    FormGroupView(int depth, QWidget* parent = nullptr);
    int depth() const { return m_depth; }
    EditorChip* logicChip() const { return m_logic; }
    EditorChip* deleteButton() const { return m_delete; }
    EditorChip* bookmarkButton() const { return m_bookmark; }
    EditorChip* addButton() const { return m_add; }
    EditorChip* branchButton() const { return m_branch; }
    QLabel* emptyLabel() const { return m_empty; }
    // The connectors shown now, in order.
    QList<FormConnector*> connectors() const;
    // The body's widgets in order (children and connectors).
    QList<QWidget*> bodyWidgets() const { return m_body; }

private:
    friend class FormStrategyEditor;
    void paintEvent(QPaintEvent* event) override;
    void setBody(const QList<QWidget*>& widgets);
    FormConnector* connector(int index);

    int m_depth;
    QColor m_accent;
    EditorChip* m_logic;
    EditorChip* m_delete;
    EditorChip* m_bookmark;
    EditorChip* m_add;
    EditorChip* m_branch;
    QLabel* m_empty;
    QVBoxLayout* m_bodyLayout;
    QList<QWidget*> m_body;
    QList<FormConnector*> m_connectors;
};

class FormRuleSetSection : public QWidget {
    Q_OBJECT
public:
    FormRuleSetSection(RuleSet set, QWidget* parent = nullptr);
    RuleSet ruleSet() const { return m_set; }
    QLabel* titleLabel() const { return m_title; }
    EditorChip* countPill() const { return m_pill; }
    EditorChip* clearButton() const { return m_clear; }
    CommonCombinationStrip* combinationStrip() const { return m_strip; }
    FormGroupView* rootView() const { return m_root; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class FormStrategyEditor;
    RuleSet m_set;
    QLabel* m_title;
    EditorChip* m_pill;
    EditorChip* m_clear;
    CommonCombinationStrip* m_strip;
    QVBoxLayout* m_column;
    FormGroupView* m_root = nullptr;
};

// The status line: the buy rules' state (a tap opens the explanation) and, when they are valid,
// the trial chip.
class FormStatusLine : public QWidget {
    Q_OBJECT
public:
    explicit FormStatusLine(QWidget* parent = nullptr);
    ElidedLabel* text() const { return m_text; }
    EditorChip* trialChip() const { return m_trial; }
    QWidget* explainArea() const { return m_area; }
    QColor statusColor() const { return m_color; }
    MaterialIconName statusIcon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class FormStrategyEditor;
    QWidget* m_area;
    QWidget* m_iconView;
    ElidedLabel* m_text;
    EditorChip* m_trial;
    QColor m_color;
    MaterialIconName m_icon = "info";
};

class FormStrategyEditor : public QWidget, public Refreshable, public StrategyPaneView {
    Q_OBJECT
public:
    explicit FormStrategyEditor(StrategyEditorViewConfig config, QWidget* parent = nullptr);
    ~FormStrategyEditor() override;

    FormStrategyEditorState* state() const { return m_state; }
    FormRuleSetSection* section(RuleSet set) const;
    ExitRulesBar* exitBar() const { return m_exitBar; }
    FormStatusLine* statusLine() const { return m_status; }
    // The settings block on top and the save buttons under the status line.
    SettingsPanel* settingsBlock() const { return m_settings; }
    SaveButtons* saveButtons() const { return m_saveButtons; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The views shown for a node now; nullptr when it has none.
    ConditionRowCard* cardFor(const ConditionNode* leaf) const;
    FormGroupView* groupViewFor(const ConditionNode* group) const;

    // A rebuild by the host: the same sid keeps everything, another reloads.
    void setHostStrategy(const StrategyRecord& strategy) override;
    void refresh() override;
    // Re-reads the state into the views (after every change of it).
    void sync();

    // The actions behind the controls (the confirmations and the add dialog come first).
    void addCondition(const LogicGroupPtr& group, RuleSet set);
    void addBranchGroup(const LogicGroupPtr& root, RuleSet set);
    void deleteBranchGroup(const LogicGroupPtr& group, const LogicGroupPtr& parent);
    void clearRuleSet(RuleSet set);
    void showExplanation();

private:
    struct Cached {
        ConditionNodePtr node; // keeps the address from being reused while cached
        QPointer<QWidget> view;
        quint64 generation = 0;
        RuleSet set = RuleSet::Buy;
    };
    void syncSection(FormRuleSetSection* section);
    FormGroupView* syncGroup(const LogicGroupPtr& group, const LogicGroupPtr& parent, int depth, RuleSet set);
    ConditionRowCard* syncRow(const ConditionLeafPtr& leaf, const LogicGroupPtr& parent, RuleSet set);
    void syncStatus();
    QColor accent(RuleSet set) const;

    StrategyEditorViewConfig m_config;
    FormStrategyEditorState* m_state;
    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    std::array<FormRuleSetSection*, 4> m_sections{};
    ExitRulesBar* m_exitBar;
    FormStatusLine* m_status;
    SettingsPanel* m_settings = nullptr;
    SaveButtons* m_saveButtons = nullptr;
    QHash<const ConditionNode*, Cached> m_views;
    // What each section shows now; a section whose tree reads the same is left as it is.
    std::array<std::optional<RuleTreeSnapshot>, 4> m_shown;
    // The theme or the language changed: every section again.
    bool m_syncAll = true;
    quint64 m_generation = 0;
    bool m_syncing = false;
    bool m_syncAgain = false;
};

} // namespace tavo
