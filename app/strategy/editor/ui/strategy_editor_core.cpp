/*
 * Keeps a tree of widgets in step with the rule trees of the editor state. A click calls the
 * state; its changed signal leads to sync(), which re-reads the sets whose snapshot differs,
 * reuses the view cached under each node's address and finally drops the views no longer reached.
 * A layout first hands over its state with adoptState, builds the column with addSetColumn and
 * then calls finishSetup, which needs both. Handlers and dialog answers can arrive late, so they
 * hold weak pointers to nodes and look again before acting.
 */
#include "strategy/editor/ui/strategy_editor_core.h"

#include "platform/haptics.h"
#include "strategy/editor/ui/common_combination_dialog.h"
#include "strategy/editor/ui/common_combination_strip.h"
#include "strategy/editor/ui/editor_save_controls.h"
#include "text/localization.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/confirm_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavo {

StrategyEditorCore::StrategyEditorCore(EditorLayout layout, StrategyEditorViewConfig config, QWidget* parent)
    : QWidget(parent), m_layout(layout), m_config(std::move(config))
{
}

StrategyEditorCore::~StrategyEditorCore()
{
    // The state is null until adoptState has run; it is closed here, not deleted.
    if (m_state)
        m_state->close();
}

// Comes before finishSetup and the first sync, which use m_state without a null check.
void StrategyEditorCore::adoptState(EditorStateBase* state)
{
    m_state = state;
    attachEditorHost(state, m_config, this);
}

QVBoxLayout* StrategyEditorCore::bareColumn(QWidget* widget)
{
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

void StrategyEditorCore::addSetColumn(QVBoxLayout* into, const QString& contentName, const QMargins& margins, const SetBoxMaker& make)
{
    m_scroll = new QScrollArea(into->parentWidget());
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(contentName);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->setSpacing(12);
    // Each box is stored under its enum value, the index that m_shown and kept use too. The rows
    // below follow those values, not the order of kRuleSets, and later loops expect all four
    // places to be filled.
    for (RuleSet set : kRuleSets)
        m_sets[std::size_t(set)] = make(set, content);
    m_exitBar = new ExitRulesBar(m_layout, content);
    column->addWidget(m_sets[0]);
    column->addWidget(m_exitBar);
    for (std::size_t i = 1; i < m_sets.size(); ++i)
        column->addWidget(m_sets[i]);
    column->addStretch(1);
    // The content has its layout by now: QScrollArea does not show a widget whose layout is added
    // after setWidget. The scroll area owns the content from here on.
    m_scroll->setWidget(content);
    into->addWidget(m_scroll, 1);
}

void StrategyEditorCore::finishSetup(QAbstractButton* trialChip)
{
    const bool form = m_layout == EditorLayout::Form;
    connect(trialChip, &QAbstractButton::clicked, this, [this] { m_state->runTrialScan(); });
    connect(m_exitBar, &ExitRulesBar::tapped, this, [this, form] {
        if (form)
            hapticLightImpact();
        m_state->toggleExitSection();
    });
    for (RuleSetBox* s : m_sets) {
        const RuleSet set = s->ruleSet();
        connect(s->clearButton(), &QAbstractButton::clicked, this, [this, set] { clearRuleSet(set); });
        connect(s->combinationStrip(), &CommonCombinationStrip::addRequested, this, [this, set, form](int index) {
            // The strip sends a position in the list it last showed, so it is checked against the
            // list as it is now: with three combinations 0 to 2 pass, while -1 and 3 are dropped.
            if (index < 0 || index >= m_state->commonCombinations.size())
                return;
            if (form)
                hapticSelectionClick();
            m_state->addCommonCombination(m_state->commonCombinations.at(index), set);
        });
        connect(s->combinationStrip(), &CommonCombinationStrip::deleteRequested, this,
                [this](int index) { m_state->deleteCommonCombination(index); });
    }
    // Restored before changed is connected, so restoring starts no pass of its own; the sync at
    // the end shows the restored trees.
    if (m_config.restoredEdits)
        m_state->restoreEdits(*m_config.restoredEdits);
    connect(m_state, &EditorStateBase::changed, this, &StrategyEditorCore::sync);
    RefreshHub::instance().add(this, this);
    sync();
}

void StrategyEditorCore::setHostStrategy(const StrategyRecord& strategy)
{
    m_config.strategy = strategy;
    m_state->setHostStrategy(strategy);
}

// False before a state is adopted and again once it is closed, so a host can ask at either end of
// the editor's life.
bool StrategyEditorCore::hasUnsavedChanges() const
{
    return m_state && m_state->isOpen() && m_state->hasUnsavedChanges();
}

void StrategyEditorCore::refresh()
{
    // Snapshots compare trees and row errors only, so after a change of theme or language they
    // would still match and the old look would stay. The flag makes the pass re-read all sets
    // regardless.
    m_syncAll = true;
    sync();
}

// Gives an empty pair for a node without a cached view. A root gives itself and a null group,
// since syncSet passes no parent for it.
std::pair<ConditionNodePtr, LogicGroupPtr> StrategyEditorCore::shownNode(const ConditionNode* node) const
{
    const auto it = m_views.constFind(node);
    if (it == m_views.cend() || !it->node)
        return {};
    return {it->node, it->parent.lock()};
}

void StrategyEditorCore::sync()
{
    // A view reports while the editor re-reads: once more afterwards.
    if (m_syncing) {
        // However many nested calls arrive during a pass, they add up to a single further pass,
        // and the views are not walked recursively from within themselves.
        m_syncAgain = true;
        return;
    }
    m_syncing = true;
    do {
        m_syncAgain = false;
        // Entries reached in this pass are stamped with the new number; dropUnshown recognises the
        // left-over ones by an older stamp.
        ++m_generation;
        const bool dark = ThemeTokens::current().dark;
        const bool open = m_state->exitSectionOpen();
        m_exitBar->setState(open, m_state->exitRowCount());
        // Read and cleared in one step before the hooks run, so a request made during the pass
        // stays set for the next one instead of being lost.
        const bool all = std::exchange(m_syncAll, false);
        beforeSets();
        std::array<bool, 4> kept{};
        for (RuleSetBox* s : m_sets) {
            const RuleSet set = s->ruleSet();
            s->setVisible(set == RuleSet::Buy || open);
            prepareSet(s);
            // The chips follow the list, which changes without the trees.
            s->combinationStrip()->showEntries(m_state->commonCombinations, ruleSetIdPrefix(set), accent(set), dark);
            // Only the sets whose trees changed are re-read; the others keep their views as they are.
            const auto i = std::size_t(set);
            // Row errors are part of the snapshot, so a new error re-reads its set even when the
            // tree is unchanged. Before the first pass m_shown is empty and equals no snapshot.
            RuleTreeSnapshot now = ruleTreeSnapshot(*m_state->trees.root(set), m_state->rowErrors);
            if (!all && m_shown[i] == now) {
                // Views of a skipped set keep their old stamp: if it last changed in pass 5, they
                // still say 5 in pass 7. This mark keeps dropUnshown from deleting them.
                kept[i] = true;
                continue;
            }
            syncSet(s);
            // This is the snapshot taken before syncSet, so a change made while the views were
            // being updated still differs in the next pass.
            m_shown[i] = std::move(now);
        }
        afterSets();
        showStatus(m_state->buyStatus());
        // Runs after all sets, so a node moved from one set to another has its new stamp and set
        // before anything is dropped.
        dropUnshown(kept);
    } while (m_syncAgain);
    m_syncing = false;
}

void StrategyEditorCore::dropUnshown(const std::array<bool, 4>& kept)
{
    // Views of nodes no longer in the trees go, after the handler that removed them.
    for (auto it = m_views.begin(); it != m_views.end();) {
        if (it->generation != m_generation && !kept[std::size_t(it->set)]) {
            // The view may be gone already, deleted together with its parent widget; the entry is
            // erased either way, which also releases the node.
            if (it->view) {
                it->view->hide();
                it->view->deleteLater();
            }
            it = m_views.erase(it);
        } else {
            ++it;
        }
    }
}

void StrategyEditorCore::syncSet(RuleSetBox* s)
{
    const ThemeTokens& t = ThemeTokens::current();
    const RuleSet set = s->ruleSet();
    const LogicGroupPtr& root = m_state->trees.root(set);
    styleSetHeader(s);
    s->titleLabel()->setText(localizeText(ruleSetTitle(set)));
    styleCountPill(s->countPill(), m_state->rowCount(root.get()), accent(set), t.dark);
    s->clearButton()->setContent("cleaning_services", localizeText(QStringLiteral("清空")));
    s->clearButton()->setVisible(!root->children.isEmpty());
    s->setRootBox(syncGroup(root, nullptr, 0, set));
}

// Called once for each new view, not on each pass, so a click has one handler. The weak pointer
// keeps the buttons from holding a removed group alive.
void StrategyEditorCore::wireGroupView(RuleGroupBox* view, const LogicGroupPtr& group)
{
    const bool form = m_layout == EditorLayout::Form;
    std::weak_ptr<LogicGroup> weak = group;
    connect(view->logicChip(), &QAbstractButton::clicked, this, [this, weak, form] {
        if (auto g = weak.lock()) {
            if (form)
                hapticLightImpact();
            else
                hapticSelectionClick();
            m_state->toggleLogic(*g);
        }
    });
    connect(view->bookmarkButton(), &QAbstractButton::clicked, this, [this, weak, form] {
        if (auto g = weak.lock()) {
            if (form)
                hapticLightImpact();
            saveAsCommonCombination(this, m_state, g);
        }
    });
}

// Brings one group's view up to date and recurses into its subgroups, with depth 0 for the root. A
// cached view is reused if it is a group box and the layout says it fits this depth; otherwise a
// new one replaces it.
RuleGroupBox* StrategyEditorCore::syncGroup(const LogicGroupPtr& group, const LogicGroupPtr& parent, int depth, RuleSet set)
{
    const ThemeTokens& t = ThemeTokens::current();
    // Use this reference only above the child loop: the recursion adds entries to m_views, and a
    // growing QHash may move those it holds.
    Cached& entry = m_views[group.get()];
    auto* view = qobject_cast<RuleGroupBox*>(entry.view.data());
    if (!view || !groupViewFits(view, depth)) {
        if (entry.view)
            entry.view->deleteLater();
        view = makeGroupView(group, depth, set);
        wireGroupView(view, group);
        entry.view = view;
        // The new view's delete button has no handler yet, though the parent may be the same as
        // before; clearing the flag forces the wiring below.
        entry.wired = false;
    }
    entry.node = group;
    entry.generation = m_generation;
    entry.set = set;
    // The delete button acts on the group in its parent: wired again only when the group moved.
    if (!entry.wired || entry.parent.lock() != parent) {
        entry.wired = true;
        entry.parent = parent;
        // Drops only the connections to this editor. Without it, a group moved from one parent to
        // another would keep the handler naming the old parent beside the new one. A root gets no
        // handler.
        view->deleteButton()->disconnect(this);
        if (parent) {
            std::weak_ptr<LogicGroup> weak = group;
            std::weak_ptr<LogicGroup> weakParent = parent;
            connect(view->deleteButton(), &QAbstractButton::clicked, this, [this, weak, weakParent] {
                auto g = weak.lock();
                auto p = weakParent.lock();
                if (g && p)
                    deleteGroup(g, p);
            });
        }
    }
    const QColor a = accent(set);
    view->setAccent(a);
    styleGroupView(view, group, parent, depth, set);

    const bool isOr = group->isOr();
    QList<QWidget*> body;
    int connectors = 0;
    for (const ConditionNodePtr& child : std::as_const(group->children)) {
        QWidget* w = nullptr;
        if (auto leaf = std::dynamic_pointer_cast<ConditionLeaf>(child))
            w = syncRow(leaf, group, set);
        else if (auto sub = std::dynamic_pointer_cast<LogicGroup>(child))
            w = syncGroup(sub, group, depth + 1, set);
        if (!w)
            continue;
        // A connector goes before each shown child but the first: three children give child,
        // connector 0, child, connector 1, child. Children without a view are skipped above and so
        // leave no stray connector.
        if (!body.isEmpty()) {
            RuleConnector* c = view->connector(connectors++);
            c->setLogic(isOr, a, t.dark);
            // The mark sits on the connector itself, which can come back in later passes. A second
            // connection would toggle the logic twice per click and leave it as it was.
            if (c->property("wired").isNull()) {
                c->setProperty("wired", true);
                std::weak_ptr<LogicGroup> weak = group;
                connect(c->chip(), &QAbstractButton::clicked, this, [this, weak] {
                    if (auto g = weak.lock()) {
                        hapticSelectionClick();
                        m_state->toggleLogic(*g);
                    }
                });
            }
            body << c;
        }
        body << w;
    }
    if (body.isEmpty())
        body << view->emptyBody();
    else
        view->emptyBody()->hide();
    view->setBody(body);
    return view;
}

// Builds the row's callbacks afresh on each pass, with the current parent, so a moved row needs no
// rewiring as a group does. Each callback does nothing once the editor, the row or the parent it
// needs is gone.
QWidget* StrategyEditorCore::syncRow(const ConditionLeafPtr& leaf, const LogicGroupPtr& parent, RuleSet set)
{
    RowView row;
    row.leaf = leaf;
    row.parent = parent;
    row.set = set;
    row.position = nodePosition(leaf.get(), parent.get());
    const auto error = m_state->rowErrors.constFind(leaf->id);
    if (error != m_state->rowErrors.cend())
        row.error = *error;
    QPointer<StrategyEditorCore> self(this);
    std::weak_ptr<ConditionLeaf> weakLeaf = leaf;
    std::weak_ptr<LogicGroup> weakParent = parent;
    const QString id = leaf->id;
    row.changed = [self] {
        if (self)
            self->m_state->update();
    };
    row.edited = [self, id] {
        if (self)
            self->m_state->clearRowError(id);
    };
    row.remove = [self, weakLeaf, weakParent] {
        auto l = weakLeaf.lock();
        auto p = weakParent.lock();
        if (self && l && p)
            self->deleteRow(l, p);
    };
    if (parent)
        row.duplicate = [self, weakLeaf, weakParent] {
            auto l = weakLeaf.lock();
            auto p = weakParent.lock();
            if (self && l && p)
                self->duplicateRow(l, p);
        };
    Cached& entry = m_views[leaf.get()];
    // Gets the cached view or null and may return a different one. The cache then forgets the
    // former view, so disposing of it is up to showRow.
    QWidget* view = showRow(entry.view.data(), row);
    entry.view = view;
    entry.node = leaf;
    entry.generation = m_generation;
    entry.set = set;
    entry.parent = parent;
    entry.wired = true;
    return view;
}

void StrategyEditorCore::showTrialChip(EditorChip* chip, const EditorChipLook& look, const TrialChipWords& words) const
{
    chip->setLook(look);
    chip->setBusy(m_state->trialRunning);
    chip->setInert(m_state->trialRunning);
    // Running is tested first, so a new trial hides the hit count of an earlier result that is
    // still current.
    if (m_state->trialRunning)
        chip->setContent(MaterialIconName(), localizeText(words.running));
    else if (m_state->trialResultCurrent())
        chip->setContent("track_changes", words.hits(m_state->hitCount()));
    else
        chip->setContent(words.idleIcon, localizeText(QStringLiteral("试算命中")));
}

void StrategyEditorCore::confirmThen(const ConfirmDialogOptions& options, std::function<void(EditorStateBase& state)> action)
{
    QPointer<StrategyEditorCore> self(this);
    showConfirmDialog(this, options, [self, action = std::move(action)](std::optional<bool> ok) {
        // The answer comes after this function has returned: a missing or negative one does
        // nothing, and the editor may be gone or its state closed by then. self is tested before
        // m_state is read through it.
        if (ok && *ok && self && self->m_state->isOpen())
            action(*self->m_state);
    }, this);
}

void StrategyEditorCore::deleteGroup(const LogicGroupPtr& group, const LogicGroupPtr& parent)
{
    if (m_layout == EditorLayout::Form)
        hapticLightImpact();
    std::weak_ptr<LogicGroup> weak = group;
    std::weak_ptr<LogicGroup> weakParent = parent;
    ConfirmDialogOptions o;
    o.confirmLabel = QStringLiteral("确认删除");
    o.content = deleteGroupQuestion();
    o.danger = true;
    // Both nodes are looked up again on confirmation, since the trees can change while the
    // question is open; the local p keeps the parent alive during the call.
    confirmThen(o, [weak, weakParent](EditorStateBase& state) {
        auto g = weak.lock();
        auto p = weakParent.lock();
        if (g && p)
            state.deleteGroup(g, p.get());
    });
}

void StrategyEditorCore::clearRuleSet(RuleSet set)
{
    if (m_layout == EditorLayout::Form)
        hapticLightImpact();
    // Remembers the root rather than the set: if other roots take its place while the question is
    // open, a late confirmation does not clear the new tree.
    std::weak_ptr<LogicGroup> weak = m_state->trees.root(set);
    ConfirmDialogOptions o;
    o.confirmLabel = QStringLiteral("确认清空");
    o.localizedContent = [set] {
        return localizeText(QStringLiteral("确认清空")) + QStringLiteral("「") + localizeText(ruleSetTitle(set)) + QStringLiteral("」")
               + localizeText(QStringLiteral("下的所有条件吗？"));
    };
    o.danger = true;
    confirmThen(o, [weak](EditorStateBase& state) {
        if (auto r = weak.lock())
            state.clearRuleSet(*r);
    });
}

} // namespace tavo
