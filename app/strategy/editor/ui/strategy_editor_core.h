#pragma once
// What both strategy editor layouts do alike, around the widgets each arranges itself: the host
// strategy and the editor state, the re-sync of the views from the state after every change (a
// view kept per node, held by the node itself since ids may repeat; only what is gone is deleted,
// later; a rule set whose tree reads the same is left as it is), the rule sets' headers, the
// groups' buttons and connectors, the rows' callbacks, the buy-rule status and the confirmations
// of deleting and clearing.
#include "base/refresh_hub.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/ui/rule_set_boxes.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "strategy/ui/strategy_screen_hooks.h"

#include <QHash>
#include <QPointer>
#include <QMargins>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tavo {

class ExitRulesBar;
struct ConfirmDialogOptions;

class StrategyEditorCore : public QWidget, public Refreshable, public StrategyPaneView {
    Q_OBJECT
public:
    ~StrategyEditorCore() override;

    EditorLayout layout() const { return m_layout; }
    const StrategyEditorViewConfig& config() const { return m_config; }
    ExitRulesBar* exitBar() const { return m_exitBar; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // A rebuild by the host: the same sid keeps everything, another reloads.
    void setHostStrategy(const StrategyRecord& strategy) override;
    bool hasUnsavedChanges() const override;
    void refresh() override;
    // Re-reads the state into the views (after every change of it).
    void sync();

    // The actions behind the controls; the confirmations come first.
    void clearRuleSet(RuleSet set);
    void deleteGroup(const LogicGroupPtr& group, const LogicGroupPtr& parent);
    virtual void showExplanation() = 0;

protected:
    StrategyEditorCore(EditorLayout layout, StrategyEditorViewConfig config, QWidget* parent);

    // The layout's state, made by the layout's constructor: the host's actions go to it.
    void adoptState(EditorStateBase* state);
    // The scrolling column of the rule sets: the buy set, the exit bar, then the exit sets, each
    // box made by the layout on the column's content (named contentName, with these margins).
    // It takes the free height of the given column.
    using SetBoxMaker = std::function<RuleSetBox*(RuleSet set, QWidget* content)>;
    void addSetColumn(QVBoxLayout* into, const QString& contentName, const QMargins& margins, const SetBoxMaker& make);
    // A column without margins or spacing on the widget.
    static QVBoxLayout* bareColumn(QWidget* widget);
    // Once the layout's widgets exist: the sets, the exit bar and the trial chip are wired, and
    // the first sync runs.
    void finishSetup(QAbstractButton* trialChip);
    EditorStateBase* coreState() const { return m_state; }
    QColor accent(RuleSet set) const { return ruleSetAccent(m_layout, set); }
    // The theme, the language or the layout's arrangement changed: every set again.
    void syncAllAgain() { m_syncAll = true; }

    // The view shown for a node now; nullptr when it has none or it is of another kind.
    template <class V>
    V* viewFor(const ConditionNode* node) const
    {
        const auto it = m_views.constFind(node);
        return it == m_views.cend() ? nullptr : qobject_cast<V*>(it->view.data());
    }
    // A shown node and the group holding it, while the views are those of the current trees.
    std::pair<ConditionNodePtr, LogicGroupPtr> shownNode(const ConditionNode* node) const;

    // ---- What each layout adds to the re-sync ----
    // Around the rule sets of one pass.
    virtual void beforeSets() {}
    virtual void afterSets() {}
    // Per set, before its tree is compared (also for a set left as it is).
    virtual void prepareSet(RuleSetBox*) {}
    // The set's header look: title, icon, clear button (its content and visibility are shared).
    virtual void styleSetHeader(RuleSetBox* set) = 0;
    // A group's view: whether one made earlier still fits the place, a new one (its own buttons
    // wired; the logic chip, bookmark, delete and connectors are wired here), and its look.
    virtual bool groupViewFits(RuleGroupBox* view, int depth) const = 0;
    virtual RuleGroupBox* makeGroupView(const LogicGroupPtr& group, int depth, RuleSet set) = 0;
    virtual void styleGroupView(RuleGroupBox* view, const LogicGroupPtr& group, const LogicGroupPtr& parent, int depth, RuleSet set) = 0;
    // A row's view, made or brought up to date (nullptr: none yet).
    struct RowView {
        ConditionLeafPtr leaf;
        LogicGroupPtr parent;
        RuleSet set = RuleSet::Buy;
        std::optional<int> position;
        std::optional<QString> error;
        std::function<void()> changed, edited, remove, duplicate;
    };
    virtual QWidget* showRow(QWidget* existing, const RowView& row) = 0;
    // A row's delete and copy buttons.
    virtual void deleteRow(const ConditionLeafPtr& row, const LogicGroupPtr& parent) = 0;
    virtual void duplicateRow(const ConditionLeafPtr& row, const LogicGroupPtr& parent) = 0;
    // The question before a group goes with its children.
    virtual QString deleteGroupQuestion() const = 0;
    // The buy-rule status, as the layout words it.
    virtual void showStatus(const BuyRuleStatus& status) = 0;

    // The trial chip: busy and inert with its running label while a trial runs, the hits of a
    // current result, else "试算命中" with the idle icon.
    struct TrialChipWords {
        QString running;
        std::function<QString(int hits)> hits;
        MaterialIconName idleIcon = "track_changes";
    };
    void showTrialChip(EditorChip* chip, const EditorChipLook& look, const TrialChipWords& words) const;

    // A danger confirmation; the action runs on the state only when confirmed while it is open.
    void confirmThen(const ConfirmDialogOptions& options, std::function<void(EditorStateBase& state)> action);

private:
    struct Cached {
        ConditionNodePtr node; // keeps the address from being reused while cached
        QPointer<QWidget> view;
        quint64 generation = 0;
        RuleSet set = RuleSet::Buy;
        std::weak_ptr<LogicGroup> parent; // the one the view's buttons were wired for
        bool wired = false;
    };
    void syncSet(RuleSetBox* set);
    RuleGroupBox* syncGroup(const LogicGroupPtr& group, const LogicGroupPtr& parent, int depth, RuleSet set);
    void wireGroupView(RuleGroupBox* view, const LogicGroupPtr& group);
    QWidget* syncRow(const ConditionLeafPtr& leaf, const LogicGroupPtr& parent, RuleSet set);
    void dropUnshown(const std::array<bool, 4>& kept);

    EditorLayout m_layout;
    StrategyEditorViewConfig m_config;
    EditorStateBase* m_state = nullptr;
    std::array<RuleSetBox*, 4> m_sets{};
    ExitRulesBar* m_exitBar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QHash<const ConditionNode*, Cached> m_views;
    // What each set shows now; a set whose tree reads the same is left as it is.
    std::array<std::optional<RuleTreeSnapshot>, 4> m_shown;
    bool m_syncAll = true;
    quint64 m_generation = 0;
    bool m_syncing = false;
    bool m_syncAgain = false;
};

} // namespace tavo
