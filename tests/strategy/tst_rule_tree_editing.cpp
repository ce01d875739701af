// Rule-tree editing in both editor layouts through their real controls: adding rows and groups
// (also with the add dialog dismissed), the alternating logic of new groups, duplicates, deletes
// and clears with their confirmations (confirmed and cancelled), positions, connectors, the exit
// section and its pill, library components turned into rows, and dialogs that outlive the editor.
#include "chart_screen_fixture.h"
#include "recording_presenter.h"
#include "store/preferences_store.h"
#include "strategy/conditions/ui/add_condition_dialog.h"
#include "strategy/conditions/ui/condition_row_card.h"
#include "strategy/editor/rule_tree_editing.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/ui/form_strategy_editor.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/model/condition_templates.h"
#include "strategy/model/strategy_schema.h"
#include "test_env.h"
#include "ui_test_helpers.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/confirm_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// Builds a record that carries one rule set in its UI meta. The children go in as JSON through
// toJson(), so the editor parses nodes of its own and the pointers passed here never join its
// tree. Tests therefore take the nodes they check or click from state()->trees, while ids and
// tokens can still be compared with the originals.
StrategyRecord strategyWith(RuleSet set, const QList<ConditionNodePtr>& children, const QString& logic = QStringLiteral("OR"))
{
    // Starting from an explicit array matters for an empty child list: a default Json value that
    // nothing is pushed to stays null, whereas this one is written as [].
    Json list = Json::array();
    for (const ConditionNodePtr& n : children)
        list.push_back(n->toJson());
    Json meta = Json::object();
    // The root's id is derived from the set, as the editor expects it; for RuleSet::Buy it is
    // "buy_root", which clearKeepsRoot() checks after clearing.
    meta[ruleSetMetaKey(set)] = Json{{"type", "logical"}, {"id", ruleSetRootId(set).toStdString()}, {"logicType", logic.toStdString()},
                                     {"children", std::move(list)}};
    return StrategyRecord(5, QString(), QStringLiteral("编辑")).withUiMeta(std::move(meta));
}

// Answers the confirmation shown now; its message first.
QString answerConfirm(bool confirm)
{
    // The predicate writes the dialog it finds into d, so the wait and the lookup are one step.
    // Waiting up to three seconds covers a dialog that needs a few turns of the event loop to
    // appear.
    ConfirmDialog* d = nullptr;
    (void)QTest::qWaitFor([&d] { return (d = test::shownDialog<ConfirmDialog>()) != nullptr; }, 3000);
    // Without a dialog the placeholder is returned instead of touching a null pointer, so the
    // caller's comparison with the expected question fails with a readable text.
    if (!d)
        return QStringLiteral("<none>");
    // The message is shown as rich text with its line height; only the words matter here.
    const QString text = d->contentLabel()->text().remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // The text was read before this click because the dialog may be gone afterwards. The wait that
    // follows lets the answer take effect before callers look at the tree.
    QTest::mouseClick(confirm ? d->confirmButton() : d->cancelButton(), Qt::LeftButton);
    (void)QTest::qWaitFor([] { return test::shownDialog<ConfirmDialog>() == nullptr; }, 3000);
    return text;
}

// Waits for the sheet that contains the add-condition content. AdaptiveSheetDialog is a general
// frame, so finding one is not enough: the wait goes on until an AddConditionDialog sits inside
// it. Callers check the result with QVERIFY and then reach the content through findChild().
AdaptiveSheetDialog* addDialog()
{
    AdaptiveSheetDialog* d = nullptr;
    (void)QTest::qWaitFor([&d] {
        // Assigned anew on each poll, so a sheet that closes while waiting is not returned from an
        // earlier look.
        d = test::shownDialog<AdaptiveSheetDialog>();
        return d && d->findChild<AddConditionDialog*>();
    }, 3000);
    return d;
}

} // namespace

class TstRuleTreeEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void addRowsAndBranchGroups_data();
    void addRowsAndBranchGroups();
    void subGroupsAlternate();
    void duplicates_data();
    void duplicates();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void clearKeepsRoot_data();
    void clearKeepsRoot();
    void positions_data();
    void positions();
    void connectorSwitchesGroup_data();
    void connectorSwitchesGroup();
    void exitSection_data();
    void exitSection();
    void components_data();
    void components();
    void closedEditorIgnoresDialogs();

private:
    QWidget* make(bool form, const StrategyRecord& s);
    EditorStateBase* state() const;

    // Declared before the fixture and the editor pointer, so it is destroyed after them when the
    // test object goes away.
    std::unique_ptr<test::TestEnv> m_prefsEnv;
    test::ChartScreenFixture m_fx;
    // A QPointer because the editor can die before cleanup(): the window owns it as its central
    // widget, and closedEditorIgnoresDialogs() deletes it by hand. In both cases it turns null
    // instead of dangling.
    QPointer<QWidget> m_editor;
};

void TstRuleTreeEditing::initTestCase()
{
    // The environment has to exist before the preferences store is opened, so that the store opens
    // within it. Both are set up once and shared by all the test functions.
    m_prefsEnv = std::make_unique<test::TestEnv>();
    PreferencesStore::openDefault();
}

// Runs before each data row, so every row starts with a newly set up fixture and the same theme.
// The fixed window size keeps the layout, and with it what isVisible() reports, the same between
// runs.
void TstRuleTreeEditing::init()
{
    QVERIFY(m_fx.setUp(QSize(1100, 800)));
    test::setTestTheme(false);
}

// Undoes one data row. The editor goes first, while the window and the presenter of the fixture
// still exist, and the schema is reset last so that nothing loaded there reaches the next row.
void TstRuleTreeEditing::cleanup()
{
    // Deleting the widget detaches it from its parent window, so the window does not delete it a
    // second time. If the test has already deleted the editor, this is a delete of null and does
    // nothing.
    delete m_editor;
    m_fx.tearDown();
    StrategySchema::resetForTests();
}

// Creates one of the two editors and places it in the fixture's window, which takes ownership.
// m_editor is set as well, so state() and the casts in the tests work from then on. The casts on
// both branches are needed because the conditional operator wants one common type.
QWidget* TstRuleTreeEditing::make(bool form, const StrategyRecord& s)
{
    StrategyEditorViewConfig c;
    c.strategy = s;
    QWidget* w = form ? static_cast<QWidget*>(new FormStrategyEditor(c)) : static_cast<QWidget*>(new StrategyEditorView(c));
    m_fx.window->setCentralWidget(w);
    w->show();
    m_editor = w;
    return w;
}

// Gives the shared base of both editors' states, so a test can check the tree without knowing the
// layout. Call it after make(): a widget that is not a FormStrategyEditor is taken to be the
// canvas without a further check, and a null m_editor would be dereferenced.
EditorStateBase* TstRuleTreeEditing::state() const
{
    if (auto* f = qobject_cast<FormStrategyEditor*>(m_editor.data()))
        return f->state();
    return static_cast<StrategyEditorView*>(m_editor.data())->state();
}

// The two rows vary both columns at once: an OR root with the dialog dismissed must give an empty
// AND group, and an AND root with a template picked must give an OR group with one row.
void TstRuleTreeEditing::addRowsAndBranchGroups_data()
{
    QTest::addColumn<QString>("rootLogic");
    QTest::addColumn<bool>("pick");
    QTest::newRow("OR root, dialog dismissed") << QStringLiteral("OR") << false;
    QTest::newRow("AND root, template picked") << QStringLiteral("AND") << true;
}

void TstRuleTreeEditing::addRowsAndBranchGroups()
{
    QFETCH(QString, rootLogic);
    QFETCH(bool, pick);
    auto* f = static_cast<FormStrategyEditor*>(make(true, strategyWith(RuleSet::Buy, {buildMaCrossCondition()}, rootLogic)));
    // The shared pointer refers to the live tree, which is edited in place, so root->children
    // shows each change without fetching it again.
    LogicGroupPtr root = f->state()->trees.buy;
    FormGroupView* view = f->groupViewFor(root.get());
    QCOMPARE(view->addButton()->text(), QStringLiteral("添加条件"));
    // The branch button leads to the add dialog for the new group's first row. Dismissing that
    // dialog does not withdraw the group: in both cases the root ends up with two children.
    QTest::mouseClick(view->branchButton(), Qt::LeftButton);
    AdaptiveSheetDialog* d = addDialog();
    QVERIFY(d);
    if (pick)
        d->findChild<AddConditionDialog*>()->tapTemplate(0);
    else
        d->dismiss();
    // The sheet may deliver its result through the event loop, so the size is polled instead of
    // compared once.
    QTRY_COMPARE(root->children.size(), 2);
    auto group = std::dynamic_pointer_cast<LogicGroup>(root->children.at(1));
    QVERIFY(group);
    QCOMPARE(group->logicType, rootLogic == QLatin1String("OR") ? QStringLiteral("AND") : QStringLiteral("OR"));
    // The form's group ids have 13 digits, the length of a millisecond timestamp, and a suffix.
    // The canvas ids in subGroupsAlternate() have 16 digits and no suffix, so the two patterns are
    // not interchangeable.
    QVERIFY2(QRegularExpression(QStringLiteral("^logic_\\d{13}_1$")).match(group->id).hasMatch(), qPrintable(group->id));
    QCOMPARE(group->children.size(), pick ? 1 : 0);
    FormGroupView* nested = f->groupViewFor(group.get());
    QVERIFY(nested && nested->isVisible());
    QCOMPARE(nested->addButton()->text(), QStringLiteral("添加组内条件"));
    // In the form a nested group offers no branch button, so no deeper group can be started from
    // it. The canvas does allow deeper nesting, as subGroupsAlternate() shows.
    QVERIFY(!nested->branchButton()->isVisible());
    QCOMPARE(nested->emptyLabel()->isVisible(), !pick);
    // "添加组内条件" with a picked template appends to that group.
    QTest::mouseClick(nested->addButton(), Qt::LeftButton);
    d = addDialog();
    QVERIFY(d);
    d->findChild<AddConditionDialog*>()->tapTemplate(1);
    // Starting from one row (picked) or none (dismissed), this second dialog adds exactly one,
    // giving 2 or 1.
    QTRY_COMPARE(group->children.size(), pick ? 2 : 1);
    QTRY_VERIFY(f->cardFor(group->children.last().get()));
    // The pill counts rows through all levels but not the group itself: one row in the root plus
    // two in the group make 3, or one plus one make 2 after a dismissal.
    QCOMPARE(f->section(RuleSet::Buy)->countPill()->text(), QStringLiteral("%1 条规则").arg(pick ? 3 : 2));
}

// Nests two groups on the canvas, where a new group takes the logic opposite to its parent: AND
// root, OR group, AND group. No dialog is involved here, so the tree can be compared right after
// each click.
void TstRuleTreeEditing::subGroupsAlternate()
{
    auto* v = static_cast<StrategyEditorView*>(make(false, strategyWith(RuleSet::Buy, {}, QStringLiteral("AND"))));
    LogicGroupPtr root = v->state()->trees.buy;
    // The drop box stands in for missing children: it shows while a group is empty and is hidden
    // once the group has a row, which is checked for the innermost group below.
    QVERIFY(v->groupViewFor(root.get())->dropBox()->isVisible());
    QTest::mouseClick(v->groupViewFor(root.get())->addGroupButton(), Qt::LeftButton);
    QCOMPARE(root->children.size(), 1);
    auto orGroup = std::dynamic_pointer_cast<LogicGroup>(root->children.first());
    QCOMPARE(orGroup->logicType, QStringLiteral("OR"));
    QVERIFY2(QRegularExpression(QStringLiteral("^logic_\\d{16}$")).match(orGroup->id).hasMatch(), qPrintable(orGroup->id));
    // The view is looked up by its node again instead of being kept, so the test does not depend
    // on a view surviving the edit before it.
    QTest::mouseClick(v->groupViewFor(orGroup.get())->addGroupButton(), Qt::LeftButton);
    auto andGroup = std::dynamic_pointer_cast<LogicGroup>(orGroup->children.first());
    QCOMPARE(andGroup->logicType, QStringLiteral("AND"));
    // The drop box's button adds an empty row cond_<µs>.
    QTest::mouseClick(v->groupViewFor(andGroup.get())->dropBoxButton(), Qt::LeftButton);
    QCOMPARE(andGroup->children.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^cond_\\d{16}$")).match(andGroup->children.first()->id).hasMatch());
    QVERIFY(!v->groupViewFor(andGroup.get())->dropBox()->isVisible());
    // Root, OR group and AND group count for nothing; the single row inside them gives 1, although
    // it has no tokens yet.
    QCOMPARE(v->card(RuleSet::Buy)->countPill()->text(), QStringLiteral("1 条规则"));
}

void TstRuleTreeEditing::duplicates_data()
{
    QTest::addColumn<bool>("form");
    QTest::newRow("form") << true;
    QTest::newRow("canvas") << false;
}

// Duplicates one row twice and then one of the copies. The form is driven through the callback in
// its card's config, the canvas through a click on the row's own button; the tree and the ids must
// come out alike.
void TstRuleTreeEditing::duplicates()
{
    QFETCH(bool, form);
    ConditionLeafPtr original = buildMaCrossCondition();
    make(form, strategyWith(RuleSet::Buy, {original, buildZxTrendCondition()}));
    LogicGroupPtr root = state()->trees.buy;
    // The raw pointer stays usable because the root still holds the row: copies are inserted after
    // it and the row itself is not replaced.
    const ConditionNode* row = root->children.first().get();
    const auto duplicate = [this, form](const ConditionNode* node) {
        if (form)
            static_cast<FormStrategyEditor*>(m_editor.data())->cardFor(node)->config().onDuplicate();
        else
            QTest::mouseClick(static_cast<StrategyEditorView*>(m_editor.data())->rowViewFor(node)->duplicateButton(), Qt::LeftButton);
    };
    duplicate(row);
    duplicate(row);
    // Two copies, each directly after the row, the newer first.
    QCOMPARE(root->children.size(), 4);
    // With row R and neighbour Z the list goes from [R, Z] to [R, A, Z] and then to [R, B, A, Z].
    // The older copy A is therefore at index 2 and the newer copy B at index 1.
    const QString first = root->children.at(2)->id;
    const QString second = root->children.at(1)->id;
    const QRegularExpression dup(QStringLiteral("^dup_\\d{16}_") + QRegularExpression::escape(row->id) + QLatin1Char('$'));
    QVERIFY2(dup.match(first).hasMatch() && dup.match(second).hasMatch(), qPrintable(first + QLatin1Char(' ') + second));
    // Both ids have the same prefix and 16 digits, so comparing them as text orders them by time.
    // It must be strictly greater: two copies made one after the other may not share an id.
    QVERIFY(second > first);
    auto copy = std::static_pointer_cast<ConditionLeaf>(root->children.at(1));
    // The original never went through JSON, so this compares the copied tokens with the source and
    // covers the round trip through the record too.
    QCOMPARE(copy->tokens, original->tokens);
    // A copy of a copy prefixes its id again.
    duplicate(copy.get());
    QVERIFY(QRegularExpression(QStringLiteral("^dup_\\d{16}_dup_\\d{16}_") + QRegularExpression::escape(row->id) + QLatin1Char('$'))
                .match(root->children.at(2)->id).hasMatch());
    // The canvas confirms each copy with a toast.
    QCOMPARE(m_fx.presenter->toasts().count(QStringLiteral("已复制该条件行")), form ? 0 : 3);
}

// The layouts word the question for a group differently, so the expected text is part of each row.
// Single rows are deleted here on the canvas alone; the click code below relies on every form case
// being a group.
void TstRuleTreeEditing::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("form");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("question");
    QTest::newRow("form group") << true << true << true << QStringLiteral("确认要删除该逻辑分支组及其所有子条件吗？");
    QTest::newRow("form group, cancelled") << true << true << false << QStringLiteral("确认要删除该逻辑分支组及其所有子条件吗？");
    QTest::newRow("canvas group") << false << true << true << QStringLiteral("确认要删除该逻辑组合及其所有子条件吗？");
    QTest::newRow("canvas row") << false << false << true << QStringLiteral("确认要删除该条件表达式吗？");
    QTest::newRow("canvas row, cancelled") << false << false << false << QStringLiteral("确认要删除该条件表达式吗？");
}

void TstRuleTreeEditing::deleteAsksFirst()
{
    QFETCH(bool, form);
    QFETCH(bool, group);
    QFETCH(bool, confirm);
    QFETCH(QString, question);
    ConditionLeafPtr row = buildMaCrossCondition();
    LogicGroupPtr sub = LogicGroup::init(QStringLiteral("logic_sub"), QStringLiteral("AND"), {buildZxTrendCondition()});
    make(form, strategyWith(RuleSet::Buy, {row, sub}));
    LogicGroupPtr root = state()->trees.buy;
    // The root holds the row at index 0 and the group at index 1, so the flag picks the index.
    const ConditionNode* target = root->children.at(group ? 1 : 0).get();
    // The error is keyed by the row's id, which survives the trip through the record, so the id of
    // the node built here also matches the editor's own node.
    state()->setRowErrors({{row->id, QStringLiteral("错误")}});
    if (form)
        QTest::mouseClick(static_cast<FormStrategyEditor*>(m_editor.data())->groupViewFor(target)->deleteButton(), Qt::LeftButton);
    else if (group)
        QTest::mouseClick(static_cast<StrategyEditorView*>(m_editor.data())->groupViewFor(target)->deleteButton(), Qt::LeftButton);
    else
        QTest::mouseClick(static_cast<StrategyEditorView*>(m_editor.data())->rowViewFor(target)->deleteButton(), Qt::LeftButton);
    // The click has to return while the question is still open, because the answer is given by
    // this call. A dialog that blocked inside the click would never be reached.
    QCOMPARE(answerConfirm(confirm), question);
    QCOMPARE(root->children.size(), confirm ? 1 : 2);
    // A deleted row takes its error along at once.
    QCOMPARE(state()->rowErrors.contains(row->id), group || !confirm);
}

void TstRuleTreeEditing::clearKeepsRoot_data()
{
    QTest::addColumn<bool>("form");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("form") << true << true;
    QTest::newRow("canvas") << false << true;
    QTest::newRow("canvas, cancelled") << false << false;
}

// Clearing empties the root but does not replace it: the object, its id and its logic stay, so
// whoever holds the shared pointer still sees the live tree.
void TstRuleTreeEditing::clearKeepsRoot()
{
    QFETCH(bool, form);
    QFETCH(bool, confirm);
    make(form, strategyWith(RuleSet::Buy, {buildMaCrossCondition(), buildZxTrendCondition()}, QStringLiteral("AND")));
    LogicGroupPtr root = state()->trees.buy;
    EditorChip* clear = form ? static_cast<FormStrategyEditor*>(m_editor.data())->section(RuleSet::Buy)->clearButton()
                             : static_cast<StrategyEditorView*>(m_editor.data())->card(RuleSet::Buy)->clearButton();
    QVERIFY(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(answerConfirm(confirm), QStringLiteral("确认清空「买入条件集 (选股触发规则)」下的所有条件吗？"));
    QCOMPARE(root->children.size(), confirm ? 0 : 2);
    // Compares the pointers, not the contents, so a fresh root with the same id would fail here.
    QCOMPARE(state()->trees.buy, root);
    QCOMPARE(root->id, QStringLiteral("buy_root"));
    QCOMPARE(root->logicType, QStringLiteral("AND"));
    // The clear chip is offered while the set has rows, so it is hidden after a confirmed clear
    // and remains after a cancelled one.
    QCOMPARE(clear->isVisible(), !confirm);
}

void TstRuleTreeEditing::positions_data()
{
    QTest::addColumn<bool>("form");
    QTest::newRow("form") << true;
    QTest::newRow("canvas") << false;
}

// Positions start at 1 and count all siblings, groups included, and start over inside each group.
// In the tree used here the first row is 1, the group takes 2, the last row is 3, and the row
// inside the group is 1 again.
void TstRuleTreeEditing::positions()
{
    QFETCH(bool, form);
    LogicGroupPtr sub = LogicGroup::init(QStringLiteral("logic_sub"), QStringLiteral("AND"), {buildZxTrendCondition()});
    make(form, strategyWith(RuleSet::Buy, {buildMaCrossCondition(), sub, buildMacdCrossCondition()}));
    LogicGroupPtr root = state()->trees.buy;
    // The editor reads its own tree from the record.
    sub = std::static_pointer_cast<LogicGroup>(root->children.at(1));
    if (form) {
        auto* f = static_cast<FormStrategyEditor*>(m_editor.data());
        QCOMPARE(f->cardFor(root->children.at(0).get())->config().index, 1);
        QCOMPARE(f->cardFor(root->children.at(2).get())->config().index, 3);
        QCOMPARE(f->cardFor(sub->children.at(0).get())->config().index, 1);
        // Connectors stand between neighbours, so three children give two.
        QCOMPARE(f->groupViewFor(root.get())->connectors().size(), 2);
    } else {
        auto* v = static_cast<StrategyEditorView*>(m_editor.data());
        QCOMPARE(v->rowViewFor(root->children.at(0).get())->positionLabel()->text(), QStringLiteral("条件1"));
        QCOMPARE(v->rowViewFor(root->children.at(2).get())->positionLabel()->text(), QStringLiteral("条件3"));
        QCOMPARE(v->groupViewFor(sub.get())->label()->text(), QStringLiteral("条件组2"));
        // A nested group shows its position label, while the root, which has no siblings, keeps
        // its label hidden.
        QVERIFY(v->groupViewFor(sub.get())->label()->isVisible());
        QVERIFY(!v->groupViewFor(root.get())->label()->isVisible());
    }
}

void TstRuleTreeEditing::connectorSwitchesGroup_data()
{
    QTest::addColumn<bool>("form");
    QTest::newRow("form") << true;
    QTest::newRow("canvas") << false;
}

// A connector has no logic of its own: its chip switches the logicType of the whole group, so
// every connector and the header chip must change together. The header chip then switches the
// group back.
void TstRuleTreeEditing::connectorSwitchesGroup()
{
    QFETCH(bool, form);
    make(form, strategyWith(RuleSet::Buy, {buildMaCrossCondition(), buildZxTrendCondition(), buildMacdCrossCondition()}, QStringLiteral("AND")));
    LogicGroupPtr root = state()->trees.buy;
    // The chips are collected once and read again after the click. This holds only as long as the
    // views update their chips in place; rebuilding them on a logic change would leave these
    // pointers dangling.
    QList<EditorChip*> chips;
    EditorChip* header = nullptr;
    if (form) {
        auto* g = static_cast<FormStrategyEditor*>(m_editor.data())->groupViewFor(root.get());
        for (FormConnector* c : g->connectors())
            chips << c->chip();
        header = g->logicChip();
        QCOMPARE(header->text(), QStringLiteral("满足所有条件 (且)"));
        QCOMPARE(chips.at(0)->text(), QStringLiteral("· 且 (AND) ·"));
        QCOMPARE(chips.at(0)->toolTip(), QStringLiteral("当前为同时满足 (且)，点击切换为任一满足 (或)"));
    } else {
        auto* g = static_cast<StrategyEditorView*>(m_editor.data())->groupViewFor(root.get());
        for (CanvasConnector* c : g->connectors())
            chips << c->chip();
        header = g->logicChip();
        QCOMPARE(header->text(), QStringLiteral("满足所有条件 (且) · 点击切为或"));
    }
    QCOMPARE(chips.size(), 2);
    // The second connector is clicked while the loop below checks both, so a chip that changed
    // only its own text would be noticed.
    QTest::mouseClick(chips.at(1), Qt::LeftButton);
    QCOMPARE(root->logicType, QStringLiteral("OR"));
    for (EditorChip* c : chips)
        QCOMPARE(c->text(), form ? QStringLiteral("· 或 (OR) ·") : QStringLiteral("或 (OR)"));
    QCOMPARE(header->text(), form ? QStringLiteral("满足任一条件 (或)") : QStringLiteral("满足任一条件 (或) · 点击切为且"));
    if (form) {
        // After the switch to OR the ink must be the colour for a true first argument. The next
        // check makes sure the AND colour differs, as otherwise this comparison would also pass
        // with a colour that never changed.
        QCOMPARE(chips.at(0)->look().ink, formConnectorColor(true, false));
        QVERIFY(formConnectorColor(true, false) != formConnectorColor(false, false));
    }
    QTest::mouseClick(header, Qt::LeftButton);
    QCOMPARE(root->logicType, QStringLiteral("AND"));
}

void TstRuleTreeEditing::exitSection_data()
{
    QTest::addColumn<bool>("form");
    QTest::addColumn<QString>("tokenlessPill");
    QTest::newRow("form") << true << QStringLiteral("可选");
    QTest::newRow("canvas") << false << QStringLiteral("已设 1 条");
}

// Starts without rules and appends rows straight to the state, so the bar has to follow changes
// that did not come from its own controls. It covers opening on its own, and how a tap takes that
// decision over.
void TstRuleTreeEditing::exitSection()
{
    QFETCH(bool, form);
    QFETCH(QString, tokenlessPill);
    make(form, StrategyRecord());
    EditorStateBase* st = state();
    ExitRulesBar* bar = form ? static_cast<FormStrategyEditor*>(m_editor.data())->exitBar()
                             : static_cast<StrategyEditorView*>(m_editor.data())->exitBar();
    QWidget* sell = form ? static_cast<QWidget*>(static_cast<FormStrategyEditor*>(m_editor.data())->section(RuleSet::Sell))
                         : static_cast<QWidget*>(static_cast<StrategyEditorView*>(m_editor.data())->card(RuleSet::Sell));
    QCOMPARE(bar->pillText(), QStringLiteral("可选"));
    QVERIFY(!bar->isOpen());
    QVERIFY(!sell->isVisible());
    QCOMPARE(bar->hintText(), form ? QString() : QStringLiteral("点击展开配置"));
    // A token-less exit row: counted by the canvas only.
    st->appendRow(*st->trees.sell, ConditionLeaf::create(QStringLiteral("cond_blank"), {}));
    // The form leaves a row without tokens out of its count and still reads as optional, so it
    // stays closed. The canvas counts 1 and therefore opens at once.
    QCOMPARE(bar->pillText(), tokenlessPill);
    QCOMPARE(bar->isOpen(), !form);
    // Rows arriving while nothing was chosen open the section.
    st->appendRow(*st->trees.stopLoss, buildProfitCondition(false, 5));
    QVERIFY(bar->isOpen());
    QVERIFY(sell->isVisible());
    // The stop-loss row has tokens and counts in both layouts: the form goes from 0 to 1, the
    // canvas from 1 to 2.
    QCOMPARE(bar->pillText(), form ? QStringLiteral("已设 1 条") : QStringLiteral("已设 2 条"));
    // After the first tap only taps decide.
    QTest::mouseClick(bar, Qt::LeftButton);
    QVERIFY(!bar->isOpen());
    QVERIFY(!sell->isVisible());
    st->appendRow(*st->trees.takeProfit, buildProfitCondition(true, 10));
    // The take-profit row arrives after a tap has closed the section, so it must not reopen it as
    // the stop-loss row did.
    QVERIFY(!bar->isOpen());
    QTest::mouseClick(bar, Qt::LeftButton);
    QVERIFY(bar->isOpen());
    QCOMPARE(bar->hintText(), form ? QString() : QStringLiteral("点击收起"));
}

void TstRuleTreeEditing::components_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected"); // kind:label:value:tagMask per token, or "group:<logic>"
    QTest::newRow("Gte") << int(ComponentType::Operator) << QStringLiteral("Gte") << QStringList{"operator:大于等于:>=:0"};
    // A crossing operator makes no sense alone, so it becomes a whole row with MA5 and MA20 around
    // it and keeps its code. Gte above stays a single token, and its value turns into the symbol.
    QTest::newRow("OverDown") << int(ComponentType::Operator) << QStringLiteral("OverDown")
                              << QStringList{"indicator:MA5:MA5:0", "operator:死叉:OverDown:0", "indicator:MA20:MA20:0"};
    QTest::newRow("YdTags") << int(ComponentType::Indicator) << QStringLiteral("YdTags") << QStringList{"indicator:缩量:YdTags:1"};
    QTest::newRow("DvHistory") << int(ComponentType::Indicator) << QStringLiteral("DvHistory") << QStringList{"indicator:倍量统计:DvHistory:2"};
    // The component is a constant, but its value decides the token type: an arithmetic sign
    // becomes a mathOp and a parenthesis a bracket.
    QTest::newRow("constant *") << int(ComponentType::Constant) << QStringLiteral("*") << QStringList{"mathOp:乘:*:0"};
    QTest::newRow("constant (") << int(ComponentType::Constant) << QStringLiteral("(") << QStringList{"bracket:左括号:(:0"};
    // Both component types used for groups, LogicGroup and Logic, produce an empty group whose
    // logic comes from the value.
    QTest::newRow("GROUP_OR") << int(ComponentType::LogicGroup) << QStringLiteral("GROUP_OR") << QStringList{"group:OR"};
    QTest::newRow("GROUP_AND") << int(ComponentType::Logic) << QStringLiteral("GROUP_AND") << QStringList{"group:AND"};
}

// Calls addComponentToGroup() directly, with no editor or window content involved, and adds the
// same component twice to the same group.
void TstRuleTreeEditing::components()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    StrategyComponent c;
    c.type = ComponentType(type);
    c.value = value;
    // The component's label is cut from the expected text, for example "大于等于" from
    // "operator:大于等于:>=:0".
    c.label = expected.first().section(QLatin1Char(':'), 1, 1);
    // Here the component's label deliberately differs from the expected one. The token must read
    // 缩量, the name for mask 1, so the label is not simply copied from the component.
    if (value == QLatin1String("YdTags"))
        c.label = QStringLiteral("异动标签");
    LogicGroupPtr group = LogicGroup::init(QStringLiteral("g"), QStringLiteral("AND"));
    ConditionNodePtr first = addComponentToGroup(c, *group);
    ConditionNodePtr second = addComponentToGroup(c, *group);
    // Two adds within one millisecond still differ: the child count is part of the id.
    QVERIFY(first->id != second->id);
    QVERIFY2(first->id.endsWith(QStringLiteral("_0")) && second->id.endsWith(QStringLiteral("_1")), qPrintable(first->id));
    if (expected.first().startsWith(QLatin1String("group:"))) {
        auto g = std::dynamic_pointer_cast<LogicGroup>(first);
        QVERIFY(g && g->children.isEmpty());
        // The six characters of "group:" are cut off, leaving OR or AND.
        QCOMPARE(g->logicType, expected.first().mid(6));
        QVERIFY(g->id.startsWith(QLatin1String("logic_")));
        return;
    }
    auto leaf = std::dynamic_pointer_cast<ConditionLeaf>(first);
    QVERIFY(leaf && leaf->id.startsWith(QLatin1String("cond_")));
    QStringList got;
    for (const ConditionToken& t : leaf->tokens) {
        got << QStringLiteral("%1:%2:%3:%4").arg(tokenTypeName(t.type), t.label, t.value).arg(t.tagMask);
        // These defaults must be present on every token, including operators and brackets that
        // have no use for a shift or a day count.
        QCOMPARE(t.shift, 0);
        QCOMPARE(t.dvDays, 30);
        QCOMPARE(t.dvOp, QStringLiteral(">="));
    }
    QCOMPARE(got, expected);
}

// Closes each editor while one of its dialogs is open and then answers the dialog. The shared root
// keeps the tree alive after the editor, so the test can still see that no late answer changed it.
void TstRuleTreeEditing::closedEditorIgnoresDialogs()
{
    auto* f = static_cast<FormStrategyEditor*>(make(true, strategyWith(RuleSet::Buy, {buildMaCrossCondition()})));
    LogicGroupPtr root = f->state()->trees.buy;
    QTest::mouseClick(f->groupViewFor(root.get())->branchButton(), Qt::LeftButton);
    AdaptiveSheetDialog* d = addDialog();
    QVERIFY(d);
    // The sheet is used after this line, so it must not be a child of the editor. m_editor becomes
    // null here, which leaves make() free to create the second editor.
    delete f;
    d->findChild<AddConditionDialog*>()->tapTemplate(0);
    // Waiting for the sheet to close gives its result time to arrive before the tree is checked,
    // and lets the second half start without an open sheet.
    QTRY_VERIFY(!test::shownDialog<AdaptiveSheetDialog>());
    QCOMPARE(root->children.size(), 1);

    auto* v = static_cast<StrategyEditorView*>(make(false, strategyWith(RuleSet::Buy, {buildMaCrossCondition()})));
    root = v->state()->trees.buy;
    QTest::mouseClick(v->card(RuleSet::Buy)->clearButton(), Qt::LeftButton);
    QTRY_VERIFY(test::shownDialog<ConfirmDialog>());
    delete v;
    // The confirmation may close with the editor or outlive it. Either is accepted; if it is still
    // there it is confirmed, and the row must remain in both cases.
    if (ConfirmDialog* c = test::shownDialog<ConfirmDialog>())
        QTest::mouseClick(c->confirmButton(), Qt::LeftButton);
    QCOMPARE(root->children.size(), 1);
}

// Creates a QApplication, which the widgets need. The moc include after it is required because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(TstRuleTreeEditing)
#include "tst_rule_tree_editing.moc"
