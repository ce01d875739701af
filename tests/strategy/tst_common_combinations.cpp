// Common combinations in both editor layouts over the real local database: the presets of an
// empty store, a row or group saved through the dialog and seen again in a newly opened editor
// only in its own rule set, the stored text byte for byte, adding copies with fresh ids,
// deleting, the refused saves, and stored texts that cannot be read whole.
#include "chart_screen_fixture.h"
#include "recording_presenter.h"
#include "base/json_reader.h"
#include "platform/logger.h"
#include "stocks/stock_data_service.h"
#include "store/local_database.h"
#include "strategy/editor/common_combinations.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/ui/common_combination_dialog.h"
#include "strategy/editor/ui/common_combination_strip.h"
#include "strategy/editor/ui/editor_chip.h"
#include "strategy/editor/ui/form_strategy_editor.h"
#include "strategy/editor/ui/strategy_editor_hooks.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/model/condition_templates.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "test_env.h"
#include "ui_test_helpers.h"

#include <QLineEdit>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// Builds the logical node by hand, so the editor later parses its trees from JSON and holds its
// own node objects. A test must therefore take nodes from state()->trees: the pointers it passed
// in are not in the editor. A null child would crash at toJson().
Json groupJson(const QString& id, const char* logic, const QList<ConditionNodePtr>& children)
{
    Json list = Json::array();
    for (const ConditionNodePtr& c : children)
        list.push_back(c->toJson());
    return Json{{"type", "logical"}, {"id", json::ss(id)}, {"logicType", logic}, {"children", std::move(list)}};
}

// A strategy whose trees hold these children under their roots.
StrategyRecord withTrees(const QList<ConditionNodePtr>& buy, const QList<ConditionNodePtr>& sell = {})
{
    // Both roots are OR groups with fixed ids. The take-profit and stop-loss trees are left out,
    // so those sets start with whatever the editor makes of a missing tree.
    Json meta{{"buyTree", groupJson(QStringLiteral("buy_root"), "OR", buy)},
              {"sellTree", groupJson(QStringLiteral("sell_root"), "OR", sell)}};
    return StrategyRecord(5, QString(), QStringLiteral("组合测试")).withUiMeta(std::move(meta));
}

QString storedText()
{
    const auto r = StockDataService::instance().getConfigValue(kCommonCombinationsKey);
    return r.ok() && r.value() ? *r.value() : QStringLiteral("<none>");
}

// Writes around the editor, so the tests call it before open(). A failing QVERIFY here leaves this
// helper only: the calling test is marked failed but runs on.
void store(const QString& text)
{
    QVERIFY(StockDataService::instance().putConfigValue(kCommonCombinationsKey, text).ok());
}

// Lists the node's own id first, then its children depth first. For g1[row, g2[row]] that gives
// four ids: g1, its row, g2, the row of g2. groupRoundTrip relies on this order when it reads
// index 0 as the group and index 1 as its first child.
QStringList allIds(const ConditionNode& node)
{
    QStringList ids{node.id};
    if (const auto* g = dynamic_cast<const LogicGroup*>(&node))
        for (const ConditionNodePtr& c : g->children)
            ids << allIds(*c);
    return ids;
}

// Folds name, order and close mark into one list, so a single comparison covers all three: a
// closable entry reads "放量 ×", a preset just "金叉". A contains() check for the marked form does not
// match a chip of that name without the mark.
QStringList chipNames(CommonCombinationStrip* strip)
{
    QStringList out;
    for (CombinationChip* c : strip->chips())
        out << c->name() + (c->isClosable() ? QStringLiteral(" ×") : QString());
    return out;
}

} // namespace

// Each function, and each data row of it, runs between init() and cleanup() with a freshly set up
// fixture. One editor is open at a time; open() swaps it, and state() and strip() look through
// m_editor to hide which layout is showing.
class TstCommonCombinations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void emptyStoreShowsPresets_data();
    void emptyStoreShowsPresets();
    void savedRowStaysInItsSet_data();
    void savedRowStaysInItsSet();
    void groupRoundTrip();
    void refusedSaves_data();
    void refusedSaves();
    void deleteWritesTheStore_data();
    void deleteWritesTheStore();
    void storedTexts_data();
    void storedTexts();
    void schemaPresetIsNeverWritten();
    void compactCardKeepsChipsInView();

private:
    QWidget* open(bool form, const StrategyRecord& s);
    // The base class both layouts share, which lets one test body check the form and the canvas
    // alike.
    EditorStateBase* state() const;
    CommonCombinationStrip* strip(RuleSet set) const;
    // Types the name into the open dialog and presses 确定保存.
    void saveInDialog(const QString& name);

    test::ChartScreenFixture m_fx;
    // The window owns the editor once it is the central widget. The QPointer turns null when the
    // editor dies by any route, so deleting it again in open() or cleanup() does nothing.
    QPointer<QWidget> m_editor;
    // Lines caught by the log sink since the last init(); storedTexts searches them for the load
    // failure.
    QStringList m_log;
};

void TstCommonCombinations::initTestCase()
{
    // Installed once for the whole run; cleanup() does not take the hooks out again.
    installStrategyEditorHooks();
}

void TstCommonCombinations::init()
{
    QVERIFY(m_fx.setUp(QSize(1100, 760)));
    test::setTestTheme(false);
    m_log.clear();
    // Set after the fixture is up, so lines logged while it starts are not counted. The lambda
    // writes into this object's m_log and stays installed until cleanup() replaces it.
    Log::setSink([this](Log::Level, const QString&, const QString& line) { m_log << line; });
}

void TstCommonCombinations::cleanup()
{
    // The sink goes first, so whatever the teardown logs no longer reaches m_log.
    Log::setSink({});
    // The editor goes while the fixture's window and database are still up; tearDown() comes after
    // it.
    delete m_editor;
    m_fx.tearDown();
    // The service and the schema are reached through statics and outlive the fixture. Two tests
    // replace the schema's presets, while emptyStoreShowsPresets counts on the built-in ones, so
    // the state is reset after every test.
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
}

// Replaces the open editor by one of the asked layout. Pointers taken from the earlier editor,
// such as its state, strips, chips and tree nodes, dangle afterwards, so tests keep copies (JSON,
// names, counts) across a call and look the rest up again.
QWidget* TstCommonCombinations::open(bool form, const StrategyRecord& s)
{
    // On a test's first call the pointer is null and the delete does nothing. Later the old editor
    // is gone before the new one is built, so what the new one shows can come only from the store
    // and the presets.
    delete m_editor;
    StrategyEditorViewConfig c;
    c.strategy = s;
    // The casts give both branches the one type the conditional operator needs.
    QWidget* w = form ? static_cast<QWidget*>(new FormStrategyEditor(c)) : static_cast<QWidget*>(new StrategyEditorView(c));
    m_fx.window->setCentralWidget(w);
    w->show();
    m_editor = w;
    return w;
}

// Whatever is not a form is taken for the canvas without a check, so this needs an editor opened
// by open() before it.
EditorStateBase* TstCommonCombinations::state() const
{
    if (auto* f = qobject_cast<FormStrategyEditor*>(m_editor.data()))
        return f->state();
    return static_cast<StrategyEditorView*>(m_editor.data())->state();
}

// The form keeps its strips in sections, the canvas in cards. As in state(), an editor must be
// open. Tests call this anew after each change instead of holding on to a strip.
CommonCombinationStrip* TstCommonCombinations::strip(RuleSet set) const
{
    if (auto* f = qobject_cast<FormStrategyEditor*>(m_editor.data()))
        return f->section(set)->combinationStrip();
    return static_cast<StrategyEditorView*>(m_editor.data())->card(set)->combinationStrip();
}

// Expects the dialog to have been asked for already, by saveAsCommonCombination() or a bookmark
// click. Returns right after the press without waiting for the outcome, since some callers await
// the closing and refusedSaves awaits the dialog staying open.
void TstCommonCombinations::saveInDialog(const QString& name)
{
    // Also covers a dialog that appears only after some event processing. On a timeout just this
    // helper returns, and the caller goes on with a failed test.
    QTRY_VERIFY(CommonCombinationDialog::current() && CommonCombinationDialog::current()->isVisible());
    CommonCombinationDialog* d = CommonCombinationDialog::current();
    d->nameField()->setFocus();
    // Typed as an input method commits it (key clicks carry Latin-1 only).
    d->nameField()->insert(name);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
}

void TstCommonCombinations::emptyStoreShowsPresets_data()
{
    QTest::addColumn<bool>("form");
    QTest::newRow("form") << true;
    QTest::newRow("canvas") << false;
}

void TstCommonCombinations::emptyStoreShowsPresets()
{
    QFETCH(bool, form);
    open(form, withTrees({}));
    const QList<Json> presets = builtInPresetCombinations();
    // With nothing stored, the list holds the presets and nothing else.
    QCOMPARE(state()->commonCombinations.size(), presets.size());
    QStringList buyPresets;
    // Const access with [] does not create a missing key in nlohmann::json, so this loop needs a
    // name and a category in each built-in preset.
    for (const Json& p : presets)
        if (p["category"] == "buy")
            buyPresets << json::qs(p["name"].get<std::string>());
    // In preset order, none with a close mark.
    QCOMPARE(chipNames(strip(RuleSet::Buy)), buyPresets);
    QVERIFY(strip(RuleSet::Buy)->isVisible());
    for (RuleSet set : kRuleSets)
        for (CombinationChip* c : strip(set)->chips())
            QVERIFY(!c->isClosable());
    // Opening the editor must not copy the presets into the store.
    QCOMPARE(storedText(), QStringLiteral("<none>"));
}

void TstCommonCombinations::savedRowStaysInItsSet_data()
{
    QTest::addColumn<bool>("form");
    QTest::addColumn<bool>("tokenless");
    QTest::newRow("form") << true << false;
    QTest::newRow("canvas") << false << false;
    // A row without tokens can be saved, unlike the group without children in refusedSaves.
    QTest::newRow("form, row without tokens") << true << true;
    QTest::newRow("canvas, row without tokens") << false << true;
}

// Saves a sell row through the dialog, changes the row afterwards, then checks the stored text and
// the strips in this editor and in two newly opened ones.
void TstCommonCombinations::savedRowStaysInItsSet()
{
    QFETCH(bool, form);
    QFETCH(bool, tokenless);
    // The buy row in the other tree gives the save a wrong set to land in, should the category not
    // come from the tree that holds the row.
    ConditionLeafPtr sellRow = tokenless ? ConditionLeaf::create(QStringLiteral("sell_empty"), {}) : buildMacdCrossCondition(false);
    open(form, withTrees({buildMaCrossCondition()}, {sellRow}));
    // Counted before the save, while the list holds only presets; the editors opened later must
    // show exactly one more.
    const int presets = int(state()->commonCombinations.size());
    const QStringList sellBefore = chipNames(strip(RuleSet::Sell));
    // The row as it is when saved; a later edit does not reach the entry.
    const Json snapshot = state()->trees.sell->children.at(0)->toJson();
    // Called directly rather than through a bookmark button, so the same step serves both layouts.
    // groupRoundTrip and refusedSaves click the real button.
    saveAsCommonCombination(m_editor, state(), state()->trees.sell->children.at(0));
    // The blanks around the name are trimmed: toast, stored text and chip all show "放量".
    saveInDialog(QStringLiteral("  放量  "));
    // The dialog may still exist while it closes, so either state counts as done.
    QTRY_VERIFY(!CommonCombinationDialog::current() || CommonCombinationDialog::current()->isClosing());
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("已成功保存常用组合: 放量"));
    // Empties the live row after the save. If the entry shared the row's tokens instead of holding
    // a copy, the comparisons with the snapshot below would fail. In the rows without tokens there
    // is nothing to clear.
    std::static_pointer_cast<ConditionLeaf>(state()->trees.sell->children.at(0))->tokens.clear();
    // Spelled out as text to pin the key order name, isPreset, node, category. Comparing parsed
    // JSON would not notice reordered keys, since objects can compare equal while their bytes
    // differ.
    const QString expected = QStringLiteral("[{\"name\":\"放量\",\"isPreset\":false,\"node\":") + json::dump(snapshot)
                             + QStringLiteral(",\"category\":\"sell\"}]");
    QCOMPARE(storedText(), expected);
    // The new chip comes last, and the chips before it are unchanged.
    QCOMPARE(chipNames(strip(RuleSet::Sell)), sellBefore + QStringList{QStringLiteral("放量 ×")});
    QVERIFY(!chipNames(strip(RuleSet::Buy)).contains(QStringLiteral("放量 ×")));

    // Both layouts opened later list it after the presets, in the sell set only.
    for (bool layout : {form, !form}) {
        open(layout, withTrees({}));
        QCOMPARE(state()->commonCombinations.size(), presets + 1);
        QCOMPARE(state()->commonCombinations.last().name(), QStringLiteral("放量"));
        QCOMPARE(state()->commonCombinations.last().entry["node"], snapshot);
        QVERIFY(chipNames(strip(RuleSet::Sell)).contains(QStringLiteral("放量 ×")));
        for (RuleSet set : {RuleSet::Buy, RuleSet::TakeProfit, RuleSet::StopLoss})
            QVERIFY(!chipNames(strip(set)).contains(QStringLiteral("放量 ×")));
    }
}

void TstCommonCombinations::groupRoundTrip()
{
    // A nested AND group of two rows under the buy root, saved from its bookmark button.
    auto nested = LogicGroup::init(QStringLiteral("g1"), QStringLiteral("AND"),
                                   {buildMaCrossCondition(), LogicGroup::init(QStringLiteral("g2"), QStringLiteral("OR"),
                                                                              {buildZxTrendCondition()})});
    // The cast is sound because open(false, ...) builds the canvas view.
    auto* v = static_cast<StrategyEditorView*>(open(false, withTrees({nested})));
    // The group in the editor's tree, not the one built above: groupViewFor() is asked with a node
    // of the live tree, and open() passed on only JSON.
    LogicGroupPtr g1 = std::static_pointer_cast<LogicGroup>(state()->trees.buy->children.at(0));
    QTest::mouseClick(v->groupViewFor(g1.get())->bookmarkButton(), Qt::LeftButton);
    saveInDialog(QStringLiteral("双均线"));
    QTRY_VERIFY(!CommonCombinationDialog::current() || CommonCombinationDialog::current()->isClosing());
    // The category follows the tree the group sits in, here the buy tree.
    QCOMPARE(state()->commonCombinations.last().category(), QStringLiteral("buy"));

    CombinationChip* chip = strip(RuleSet::Buy)->chips().last();
    QCOMPARE(chip->name(), QStringLiteral("双均线"));
    // A press near the left edge, on the name, adds the entry. deleteWritesTheStore presses inside
    // closeRect() on such a chip and removes it instead.
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(12, chip->height() / 2));
    QTest::mouseClick(strip(RuleSet::Buy)->chips().last(), Qt::LeftButton, {}, QPoint(12, chip->height() / 2));
    // The last two toasts only, because the save has already left one of its own before them.
    QCOMPARE(m_fx.presenter->toasts().mid(m_fx.presenter->toasts().size() - 2),
             (QStringList{QStringLiteral("已加入: 双均线"), QStringLiteral("已加入: 双均线")}));
    const LogicGroupPtr& buy = state()->trees.buy;
    // The original group and one copy for each of the two clicks.
    QCOMPARE(buy->children.size(), 3);
    auto first = std::dynamic_pointer_cast<LogicGroup>(buy->children.at(1));
    auto second = std::dynamic_pointer_cast<LogicGroup>(buy->children.at(2));
    // The casts give null for anything but a group, so this check has to come before the copies
    // are dereferenced.
    QVERIFY(first && second);
    // Logic and nesting as saved, tokens as saved.
    for (const auto& copy : {first, second}) {
        QCOMPARE(copy->logicType, QStringLiteral("AND"));
        QCOMPARE(copy->children.size(), 2);
        auto inner = std::dynamic_pointer_cast<LogicGroup>(copy->children.at(1));
        QVERIFY(inner && inner->logicType == QStringLiteral("OR") && inner->children.size() == 1);
        // Compared with the original row in the live tree, which this test leaves unedited.
        QCOMPARE(std::static_pointer_cast<ConditionLeaf>(copy->children.at(0))->tokens,
                 std::static_pointer_cast<ConditionLeaf>(g1->children.at(0))->tokens);
    }
    // Every id new, each beginning with common_, no two alike.
    const QStringList ids = allIds(*first) + allIds(*second);
    // Each copy has four ids (group, row, inner group, inner row), so eight ids must make a set of
    // eight. A repeat within one copy or between the two would shrink it.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    for (const QString& id : ids) {
        QVERIFY2(id.startsWith(QStringLiteral("common_")), qPrintable(id));
        QVERIFY(!allIds(*g1).contains(id));
    }
    // allIds() puts the copied group first, so its id carries the logic mark. The next entry is
    // its first child, a row at position 0, hence "_0_cond_".
    QVERIFY(ids.at(0).contains(QStringLiteral("_logic_")));
    QVERIFY(allIds(*first).at(1).contains(QStringLiteral("_0_cond_")));
}

void TstCommonCombinations::refusedSaves_data()
{
    QTest::addColumn<bool>("form");
    QTest::newRow("form") << true;
    QTest::newRow("canvas") << false;
}

// Goes through the two refusals, an empty group and a blank name, then 取消, and checks that neither
// the list nor the store changes.
void TstCommonCombinations::refusedSaves()
{
    QFETCH(bool, form);
    auto empty = LogicGroup::init(QStringLiteral("g_empty"), QStringLiteral("AND"));
    QWidget* w = open(form, withTrees({buildMaCrossCondition(), empty}));
    const int before = int(state()->commonCombinations.size());
    // An empty group: the warning, and no dialog.
    const ConditionNode* group = state()->trees.buy->children.at(1).get();
    // Each layout returns its own type of group view; the bookmark chip is the first type they
    // have in common.
    EditorChip* bookmark = form ? static_cast<FormStrategyEditor*>(w)->groupViewFor(group)->bookmarkButton()
                                : static_cast<StrategyEditorView*>(w)->groupViewFor(group)->bookmarkButton();
    QTest::mouseClick(bookmark, Qt::LeftButton);
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("当前条件组内没有可保存的条件，请先添加条件"));
    QVERIFY(!test::shownDialog<CommonCombinationDialog>());

    // A blank name: the warning, and the dialog stays open.
    saveAsCommonCombination(w, state(), state()->trees.buy->children.at(0));
    saveInDialog(QStringLiteral("   "));
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("请输入组合名称"));
    // Gives a dialog that wrongly began to close the time to disappear, so the check after it does
    // not pass on one still on its way out.
    QTest::qWait(300);
    CommonCombinationDialog* d = test::shownDialog<CommonCombinationDialog>();
    QVERIFY(d);
    // The form speaks of a library, the canvas of the quick panel on the right, so the text
    // depends on the layout that opened the dialog.
    QCOMPARE(d->explanationLabel()->text(), form ? QStringLiteral("将当前拼装好的条件或组合另存到常用组合库，之后可以一键快速复用。")
                                                 : QStringLiteral("将当前拼装好的条件或组合另存到右侧的快捷面板，之后可以一键添加到任意条件集中。"));
    QCOMPARE(d->nameField()->placeholderText(), QStringLiteral("输入常用组合名称 (例如: RSI底背离)..."));
    QCOMPARE(state()->commonCombinations.size(), before);
    QCOMPARE(storedText(), QStringLiteral("<none>"));
    // 取消 closes without saving.
    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!test::shownDialog<CommonCombinationDialog>());
    QCOMPARE(state()->commonCombinations.size(), before);
}

void TstCommonCombinations::deleteWritesTheStore_data()
{
    QTest::addColumn<bool>("form");
    QTest::newRow("form") << true;
    QTest::newRow("canvas") << false;
}

void TstCommonCombinations::deleteWritesTheStore()
{
    QFETCH(bool, form);
    // Both entries share one node, so they differ just in their name and category.
    const Json node = buildRsiOversoldCondition()->toJson();
    // Written in the key order the editor itself uses, which lets the text left after the deletion
    // be compared with b byte for byte.
    const QString a = QStringLiteral("{\"name\":\"超卖\",\"isPreset\":false,\"node\":") + json::dump(node) + QStringLiteral(",\"category\":\"buy\"}");
    const QString b = QStringLiteral("{\"name\":\"通用\",\"isPreset\":false,\"node\":") + json::dump(node) + QStringLiteral("}");
    store(QLatin1Char('[') + a + QLatin1Char(',') + b + QLatin1Char(']'));
    open(form, withTrees({}));
    // The one without a category shows in every set.
    for (RuleSet set : kRuleSets)
        QVERIFY(chipNames(strip(set)).contains(QStringLiteral("通用 ×")));
    CombinationChip* chip = nullptr;
    for (CombinationChip* c : strip(RuleSet::Buy)->chips())
        if (c->name() == QStringLiteral("超卖"))
            chip = c;
    // Checked before the chip is used below, since the search leaves null when the name is not
    // found.
    QVERIFY(chip && chip->isClosable());
    const int rows = int(state()->trees.buy->children.size());
    // closeRect() is in the chip's own coordinates, which is what mouseClick expects for its
    // position.
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->closeRect().center());
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("已删除常用组合: 超卖"));
    // Nothing was added; the entry is gone from every set and from the store.
    QCOMPARE(int(state()->trees.buy->children.size()), rows);
    for (RuleSet set : kRuleSets)
        QVERIFY(!chipNames(strip(set)).contains(QStringLiteral("超卖 ×")));
    // The remaining entry is written back as it was: it gains no category key, although it had
    // none.
    QCOMPARE(storedText(), QLatin1Char('[') + b + QLatin1Char(']'));
}

// "loaded" names the entries of the user that survive reading, "logged" tells whether the failure
// line must appear. Five texts for each of the two layouts make ten rows.
void TstCommonCombinations::storedTexts_data()
{
    QTest::addColumn<bool>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<bool>("logged");
    // Has no isPreset key and still counts as the user's own entry. The next one lacks the
    // category instead.
    const QString a = QStringLiteral("{\"name\":\"A\",\"node\":{\"type\":\"condition\",\"id\":\"a\",\"tokens\":[]},\"category\":\"buy\"}");
    const QString b = QStringLiteral("{\"name\":\"B\",\"isPreset\":false,\"node\":{\"type\":\"condition\",\"id\":\"b\",\"tokens\":[]}}");
    const QString preset = QStringLiteral("{\"name\":\"P\",\"isPreset\":true,\"node\":{}}");
    const QString odd = QStringLiteral("{\"name\":\"X\",\"node\":{},\"category\":\"exit\"}");
    for (bool form : {true, false}) {
        // The row names are put together in temporaries, which is fine because newRow() copies the
        // name.
        const char* l = form ? "form" : "canvas";
        QTest::newRow(QByteArray(l).append(", an object").constData()) << form << a << QStringList() << !form;
        QTest::newRow(QByteArray(l).append(", not JSON").constData()) << form << QStringLiteral("[{") << QStringList() << !form;
        // Here the layouts differ: the form skips the number and keeps A and B without logging,
        // while the canvas gives up the whole list and logs it.
        QTest::newRow(QByteArray(l).append(", a number first").constData())
            << form << QStringLiteral("[5,%1,%2]").arg(a, b) << (form ? QStringList{"A", "B"} : QStringList()) << !form;
        // An entry stored with isPreset true is dropped quietly in both layouts, and B after it is
        // still read.
        QTest::newRow(QByteArray(l).append(", a stored preset").constData())
            << form << QStringLiteral("[%1,%2]").arg(preset, b) << QStringList{"B"} << false;
        // X is loaded into the list without a log line, though no set shows it.
        QTest::newRow(QByteArray(l).append(", an unknown category").constData())
            << form << QStringLiteral("[%1]").arg(odd) << QStringList{"X"} << false;
    }
}

void TstCommonCombinations::storedTexts()
{
    QFETCH(bool, form);
    QFETCH(QString, text);
    QFETCH(QStringList, loaded);
    QFETCH(bool, logged);
    store(text);
    open(form, withTrees({}));
    QStringList custom;
    for (const CommonCombination& c : state()->commonCombinations)
        if (!c.fromPresetList)
            custom << c.name();
    QCOMPARE(custom, loaded);
    // What is left after the user's entries must be the full number of presets, so an unreadable
    // text never costs a preset.
    QCOMPARE(int(state()->commonCombinations.size()) - int(custom.size()), int(builtInPresetCombinations().size()));
    const bool hasLine = std::any_of(m_log.cbegin(), m_log.cend(), [](const QString& line) {
        return line.contains(QStringLiteral("Failed to load custom common combinations: "));
    });
    // Works both ways: a row with logged false fails if the line does turn up.
    QCOMPARE(hasLine, logged);
    // An unknown category shows in no set.
    if (loaded == QStringList{"X"})
        for (RuleSet set : kRuleSets)
            QVERIFY(!chipNames(strip(set)).contains(QStringLiteral("X ×")));
    // The editor stays usable.
    QVERIFY(!strip(RuleSet::Buy)->chips().isEmpty());
    // Opening the editor does not rewrite the stored text, even when it could not be read.
    QCOMPARE(storedText(), text);
}

void TstCommonCombinations::schemaPresetIsNeverWritten()
{
    // A schema preset without isPreset true carries a close mark but is not stored with the
    // user's entries, so it is never listed twice.
    Json preset{{"name", "服务端组合"}, {"node", buildMaCrossCondition()->toJson()}, {"category", "buy"}};
    // Set before open(), and replaces the built-in presets: the strip below lists this one alone.
    StrategySchema::setPresetCombinations({preset});
    open(false, withTrees({buildZxTrendCondition()}));
    QCOMPARE(chipNames(strip(RuleSet::Buy)), QStringList{QStringLiteral("服务端组合 ×")});
    saveAsCommonCombination(m_editor, state(), state()->trees.buy->children.at(0));
    saveInDialog(QStringLiteral("知行"));
    // Waits for the save to reach the list: the schema preset and the new entry make two.
    QTRY_COMPARE(state()->commonCombinations.size(), 2);
    const std::optional<Json> stored = json::parse(storedText());
    // One stored entry for two listed ones shows that the preset was left out of the write. A
    // write that included it would list it twice in the next editor, once from the schema and once
    // from the store.
    QVERIFY(stored && stored->is_array() && stored->size() == 1);
    QCOMPARE((*stored)[0]["name"], Json("知行"));
    open(true, withTrees({}));
    QCOMPARE(chipNames(strip(RuleSet::Buy)), (QStringList{QStringLiteral("服务端组合 ×"), QStringLiteral("知行 ×")}));
}

void TstCommonCombinations::compactCardKeepsChipsInView()
{
    // A short preset and a saved entry with a long name in the buy set, whose chips do not fit
    // beside the title of a narrow card; the card is watched wide, narrow, wide.
    Json preset{{"name", "金叉"}, {"isPreset", true}, {"node", buildMaCrossCondition()->toJson()}, {"category", "buy"}};
    StrategySchema::setPresetCombinations({preset});
    // Longer than the header has room for at 560 wide, so the strip must move to its own line
    // there, yet it fits beside the title at 1100.
    const QString name = QStringLiteral("放量突破 (成交量 > 5日均量×2)");
    store(QStringLiteral("[{\"name\":\"") + name + QStringLiteral("\",\"isPreset\":false,\"node\":") + json::dump(buildZxTrendCondition()->toJson())
          + QStringLiteral(",\"category\":\"buy\"}]"));
    auto* view = static_cast<StrategyEditorView*>(open(false, withTrees({buildMaCrossCondition()})));
    // The checks below read positions and visible regions, which mean little before the window is
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_fx.window.get()));
    CanvasRuleSetCard* card = view->card(RuleSet::Buy);
    QTRY_COMPARE(chipNames(card->combinationStrip()), (QStringList{QStringLiteral("金叉"), name + QStringLiteral(" ×")}));
    // A failing check macro inside a lambda returns from the lambda only, so the loop below asks
    // currentTestFailed() after each width.
    const auto check = [&](int width, bool compact) {
        m_fx.window->resize(width, 760);
        QTRY_COMPARE(view->isCompact(), compact);
        QCOMPARE(card->isCompact(), compact);
        // The compact flag can change before the layout has settled; the short wait lets pending
        // layout work run before positions are read.
        QTest::qWait(50);
        // Title, root view and chips are all mapped into the card's coordinates, as they may sit
        // in different parents and could not be compared otherwise.
        const QRect title(card->titleLabel()->mapTo(card, QPoint(0, 0)), card->titleLabel()->size());
        const QRect root(card->rootView()->mapTo(card, QPoint(0, 0)), card->rootView()->size());
        for (CombinationChip* chip : card->combinationStrip()->chips()) {
            const QString what = QStringLiteral("%1 at %2").arg(chip->name()).arg(width);
            QVERIFY2(chip->isVisible(), qPrintable(what));
            const QRect at(chip->mapTo(card, QPoint(0, 0)), chip->size());
            QVERIFY2(!at.isEmpty() && card->rect().contains(at), qPrintable(what));
            // Whole, not clipped by the strip.
            QVERIFY2(chip->visibleRegion().boundingRect() == chip->rect(), qPrintable(what));
            if (compact) {
                // A line of its own between the header and the conditions, from the left.
                QVERIFY2(at.top() >= title.bottom() && at.bottom() <= root.top(), qPrintable(what));
                QVERIFY2(at.left() < card->width() / 2, qPrintable(what));
            } else {
                // At the header's end, level with the title.
                QVERIFY2(at.top() < title.bottom() && at.bottom() > title.top() && at.left() > title.right(), qPrintable(what));
            }
        }
        test::saveScreenshot(m_fx.window.get(), QStringLiteral("combination_chips_%1").arg(width));
    };
    // Each width comes up twice, so the change is tested in both directions and again after a full
    // round, where a strip left in the wrong place would show.
    for (const auto& [width, compact] : {std::pair{1100, false}, std::pair{560, true}, std::pair{1100, false}, std::pair{560, true}}) {
        check(width, compact);
        if (QTest::currentTestFailed())
            return;
    }
    // A chip of the narrow line still adds its entry.
    const qsizetype before = state()->trees.buy->children.size();
    // Index 1 is the saved entry, after the preset at 0.
    QTest::mouseClick(card->combinationStrip()->chips().at(1), Qt::LeftButton, {}, QPoint(12, 12));
    QTRY_COMPARE(state()->trees.buy->children.size(), before + 1);
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("已加入: ") + name);
}

// The class is declared in a .cpp file, so its moc output has to be included after it, as the next
// line does; without it the test would not link.
QTEST_MAIN(TstCommonCombinations)
#include "tst_common_combinations.moc"
