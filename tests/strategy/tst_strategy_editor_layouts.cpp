// The strategy editor in its form and canvas layouts and on its page, with the development
// server behind the client: what a new strategy opens with, the buy-rule status of both layouts,
// a host rebuild with the same or another strategy, the compact canvas, the tooltips' drag gate,
// the stored trees of the "editor" seed set, the page's titles, modes and return value, and the
// editor in the workbench's right pane.
#include "chart_screen_fixture.h"
#include "recording_presenter.h"
#include "shell/ui/strategy_view_placeholders.h"
#include "store/preferences_store.h"
#include "store/session.h"
#include "strategy/editor/kept_strategy_edit.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/ui/editor_chip.h"
#include "strategy/editor/ui/form_strategy_editor.h"
#include "strategy/editor/ui/rule_set_parts.h"
#include "strategy/editor/ui/strategy_editor_hooks.h"
#include "strategy/editor/ui/strategy_editor_page.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/editor/ui/component_library_panel.h"
#include "strategy/model/condition_templates.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "strategy/my_strategies_panel_state.h"
#include "strategy/strategy_workbench_page_state.h"
#include "strategy/ui/my_strategies_panel.h"
#include "strategy/ui/strategy_workbench_page.h"
#include "test_env.h"
#include "ui_test_helpers.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/gradient_button.h"
#include "widgets/selectable_list_controller.h"
#include "widgets/ui/selectable_list.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/elided_label.h"

#include <QLabel>
#include <QScrollArea>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// Builds the stored JSON shape of a root group. The logic type is fixed to OR, which is why a test
// that wants AND has to get it by clicking a connector.
Json rootJson(const char* id, Json children)
{
    return Json{{"type", "logical"}, {"id", id}, {"logicType", "OR"}, {"children", std::move(children)}};
}

// A strategy whose buy tree holds these leaves.
StrategyRecord withBuyRows(std::int64_t sid, const QList<ConditionLeafPtr>& rows, const QString& name = QStringLiteral("测试策略"))
{
    // The empty second argument and the missing exit trees are deliberate inputs: the record
    // carries its conditions in the UI metadata alone, so an editor has to read them from there.
    StrategyRecord r(sid, QString(), name);
    // Starts as an explicit array because a default Json is null: with no rows the tree must still
    // hold an empty list of children.
    Json children = Json::array();
    for (const ConditionLeafPtr& l : rows)
        children.push_back(l->toJson());
    // withUiMeta() gives back a record, so its result has to be assigned. Each leaf goes in as
    // JSON, which makes the editor parse the tree just as it would a stored one.
    r = r.withUiMeta(Json{{"buyTree", rootJson("buy_root", std::move(children))}});
    return r;
}

// Tries the form editor first and takes everything else for a StrategyEditorView without a check.
// Pass only widgets made by showEditor(), or the static_cast is undefined behaviour. statusColor()
// and stateOf() rely on the same rule.
QString statusText(QWidget* editor)
{
    if (auto* f = qobject_cast<FormStrategyEditor*>(editor))
        return f->statusLine()->text()->text();
    return static_cast<StrategyEditorView*>(editor)->statusStrip()->message()->text();
}

QColor statusColor(QWidget* editor)
{
    if (auto* f = qobject_cast<FormStrategyEditor*>(editor))
        return f->statusLine()->statusColor();
    return static_cast<StrategyEditorView*>(editor)->statusStrip()->statusColor();
}

// Both layouts share EditorStateBase, so a test can drive either one through this pointer and
// branch on the layout only where the views differ.
EditorStateBase* stateOf(QWidget* editor)
{
    if (auto* f = qobject_cast<FormStrategyEditor*>(editor))
        return f->state();
    return static_cast<StrategyEditorView*>(editor)->state();
}

// Whatever is not the form counts as the canvas, in line with the casts above.
EditorLayout layoutOf(QWidget* editor)
{
    return qobject_cast<FormStrategyEditor*>(editor) ? EditorLayout::Form : EditorLayout::Canvas;
}

// Counts the paints of the watched widgets and the layout requests of the watched containers.
class RepaintCounter : public QObject {
public:
    // Keyed by the watched object. A widget that was not painted has no entry, so an empty hash
    // means that nothing at all was painted.
    QHash<QObject*, int> paints;
    // One total over all watched widgets; it does not tell which of them asked for a layout.
    int layoutRequests = 0;
    // Watching a widget twice is harmless: Qt moves an already installed filter to the front
    // instead of adding it again, so its events are still counted once.
    void watch(QWidget* w) { w->installEventFilter(this); }
    int paintsOf(const QList<QWidget*>& widgets) const
    {
        // Sums through value(), which gives 0 for a widget without an entry, so widgets that were
        // not painted can be passed in freely.
        int n = 0;
        for (QWidget* w : widgets)
            n += paints.value(w);
        return n;
    }
    void reset()
    {
        // Clears the hash instead of setting the counts to zero, since the callers test it with
        // isEmpty() and compare it with an empty hash.
        paints.clear();
        layoutRequests = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        else if (event->type() == QEvent::LayoutRequest)
            ++layoutRequests;
        // Returning false passes the event on to the widget. Returning true would swallow the
        // paints and layouts that are being counted.
        return false;
    }
};

} // namespace

// Each slot ending in _data supplies the rows for the test of the same name, and Qt Test runs
// init() and cleanup() around every row. The fixture, the user id and the last editor are
// therefore fresh for each row, while the hooks and the preferences from initTestCase() last for
// the whole run.
class TstStrategyEditorLayouts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newStrategy_data();
    void newStrategy();
    void buyStatus_data();
    void buyStatus();
    void trialChip_data();
    void trialChip();
    void hostRebuild_data();
    void hostRebuild();
    void compactWindow_data();
    void compactWindow();
    void toolTipsWaitForNoDrag();
    void resyncTouchesOnlyWhatChanged();
    void seededTrees_data();
    void seededTrees();
    void pageTitlesAndLeave();
    void pageModes();
    void pageSameSidRebuild();
    void workbenchPane();
    void unsavedChangesAsk_data();
    void unsavedChangesAsk();
    void editsKeptAtTheSessionEnd_data();
    void editsKeptAtTheSessionEnd();
    void screenshots();

private:
    QWidget* makeEditor(bool form, const StrategyRecord& s);
    // Shown in the window and deleted after the test (the editor made last).
    QWidget* showEditor(bool form, const StrategyEditorViewConfig& c);
    StrategyWorkbenchPage* makeWorkbench();
    QList<StrategyRecord> seeded();

    std::unique_ptr<test::TestEnv> m_prefsEnv;
    test::ChartScreenFixture m_fx;
    // The demo user's id on the fixture's server, set again by init(). Seeding, the token and the
    // signed-in user of a test must all use this one id.
    qint64 m_userId = 0;
    // A QPointer, because the window or the test itself may delete the editor first; it then reads
    // null and the delete in cleanup() does nothing.
    QPointer<QWidget> m_editor;
};

// Runs once, before any page exists. The placeholders installed here are what pageModes() and
// unsavedChangesAsk() later find as BacktestViewPlaceholder. The test environment is created
// before the preferences store opens and is held in a member so that it outlives every test.
void TstStrategyEditorLayouts::initTestCase()
{
    installStrategyEditorHooks();
    installStrategyScreenPlaceholders();
    m_prefsEnv = std::make_unique<test::TestEnv>();
    PreferencesStore::openDefault();
}

void TstStrategyEditorLayouts::init()
{
    // If the fixture cannot be set up, QVERIFY leaves init() here, before the server pointer is
    // used below.
    QVERIFY(m_fx.setUp(QSize(1100, 760)));
    m_userId = m_fx.server->users().ensureDemo().id;
    // The client's requests need a token that the server issued for the same user whose strategies
    // the tests seed.
    Session::setToken(m_fx.server->users().issueToken(m_userId));
    // False is the light theme. It is set for every row because resyncTouchesOnlyWhatChanged() and
    // screenshots() switch to the dark one.
    test::setTestTheme(false);
}

// Undoes what a test can leave behind outside its own objects: the service, the schema, the
// session, the kept edits and the drag flag all outlive a single row, and a leftover value would
// change the next one.
void TstStrategyEditorLayouts::cleanup()
{
    // The editor goes first, while the window and the server of the fixture still exist.
    delete m_editor;
    m_fx.tearDown();
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    Session::setToken(QString());
    Session::setCurrentUser(std::nullopt);
    KeptStrategyEdits::drop();
    // toolTipsWaitForNoDrag() raises this flag by hand. If that test stops early, the flag would
    // otherwise still blank the tooltips of later rows.
    editorDragActive().setValue(false);
}

// Shorthand for a configuration with nothing but a strategy. A default StrategyRecord opens the
// editor on a new strategy.
QWidget* TstStrategyEditorLayouts::makeEditor(bool form, const StrategyRecord& s)
{
    StrategyEditorViewConfig c;
    c.strategy = s;
    return showEditor(form, c);
}

QWidget* TstStrategyEditorLayouts::showEditor(bool form, const StrategyEditorViewConfig& c)
{
    // Both branches are cast to QWidget* because the conditional operator needs a common type for
    // the two classes.
    QWidget* w = form ? static_cast<QWidget*>(new FormStrategyEditor(c)) : static_cast<QWidget*>(new StrategyEditorView(c));
    // The window takes ownership of the new widget and disposes of its previous central widget. A
    // test that needs two editors alive has to take the first one out with takeCentralWidget()
    // before it calls this again.
    m_fx.window->setCentralWidget(w);
    w->show();
    m_editor = w;
    return w;
}

// Seeds the "starter" set before the page is built, so that the page's own loading finds it. The
// list arrives later: callers wait until the panel's state is no longer loading. The page is
// stored in m_editor, which lets cleanup() delete it like an editor.
StrategyWorkbenchPage* TstStrategyEditorLayouts::makeWorkbench()
{
    m_fx.server->strategies().seed(m_userId, QStringLiteral("starter"));
    auto* page = new StrategyWorkbenchPage;
    m_fx.window->setCentralWidget(page);
    page->show();
    m_editor = page;
    return page;
}

// Fills the server with the "editor" set and reads it back through StrategyService, so the records
// have gone through the client's parsing. A refused seed, a failed fetch and a timeout all give an
// empty list; tests that depend on the records check the size first.
QList<StrategyRecord> TstStrategyEditorLayouts::seeded()
{
    if (!m_fx.server->strategies().seed(m_userId, QStringLiteral("editor")))
        return {};
    // The outer optional separates "no answer yet" from "answered". A failed fetch is stored as an
    // empty list, so the wait ends at once instead of using up its 8 seconds.
    std::optional<QList<StrategyRecord>> got;
    StrategyService().fetchStrategyList(this, [&got](std::optional<QList<StrategyRecord>> list) { got = list ? *list : QList<StrategyRecord>(); });
    (void)QTest::qWaitFor([&got] { return got.has_value(); }, 8000);
    return got.value_or(QList<StrategyRecord>());
}

void TstStrategyEditorLayouts::newStrategy_data()
{
    QTest::addColumn<bool>("form");
    QTest::addColumn<QString>("status");
    QTest::newRow("form") << true << QStringLiteral("请添加至少 1 条买入/选股条件");
    QTest::newRow("canvas") << false << QStringLiteral("请至少配置 1 条买入条件以支持选股与回测");
}

void TstStrategyEditorLayouts::newStrategy()
{
    QFETCH(bool, form);
    QFETCH(QString, status);
    QWidget* editor = makeEditor(form, StrategyRecord());
    EditorStateBase* st = stateOf(editor);
    // Compares the four ids as one list, which fixes both the names and which tree holds which
    // root.
    const QStringList ids{st->trees.buy->id, st->trees.sell->id, st->trees.takeProfit->id, st->trees.stopLoss->id};
    QCOMPARE(ids, (QStringList{"buy_root", "sell_root", "takeProfit_root", "stopLoss_root"}));
    for (RuleSet set : kRuleSets) {
        QCOMPARE(st->trees.root(set)->logicType, QStringLiteral("OR"));
        QVERIFY(st->trees.root(set)->children.isEmpty());
    }
    QCOMPARE(st->radarInterval, 15);
    QVERIFY(!st->pinnedToHome);
    QCOMPARE(statusText(editor), status);
    // The expected colour comes from the function that maps a state to a colour, so this check
    // alone would pass with a wrong colour in that mapping. The range check that follows looks at
    // the real channels.
    QCOMPARE(statusColor(editor), buyStatusColor(layoutOf(editor), BuyRuleState::Incomplete));
    // Amber in both layouts.
    QVERIFY(statusColor(editor).red() > 200 && statusColor(editor).green() > 140 && statusColor(editor).blue() < 80);
    QVERIFY(!st->exitSectionOpen());
    // Opening a strategy without any stored tree must not raise the warning about unreadable
    // conditions.
    QCOMPARE(m_fx.presenter->toasts(), QStringList());
}

void TstStrategyEditorLayouts::buyStatus_data()
{
    QTest::addColumn<bool>("form");
    QTest::addColumn<bool>("tokenless");
    QTest::addColumn<bool>("withError");
    // The number of rows that count as buy rules, which depends on the layout: a row without
    // tokens gives 0 in the form but 1 on the canvas. The state is Incomplete in both cases.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("state");
    QTest::newRow("form, token-less row") << true << true << false << 0 << int(BuyRuleState::Incomplete);
    QTest::newRow("canvas, token-less row") << false << true << false << 1 << int(BuyRuleState::Incomplete);
    QTest::newRow("form, valid row") << true << false << false << 1 << int(BuyRuleState::Valid);
    QTest::newRow("canvas, valid row") << false << false << false << 1 << int(BuyRuleState::Valid);
    QTest::newRow("form, row error") << true << false << true << 1 << int(BuyRuleState::Erroneous);
    QTest::newRow("canvas, row error") << false << false << true << 1 << int(BuyRuleState::Erroneous);
}

void TstStrategyEditorLayouts::buyStatus()
{
    QFETCH(bool, form);
    QFETCH(bool, tokenless);
    QFETCH(bool, withError);
    QFETCH(int, count);
    QFETCH(int, state);
    // A leaf with an empty token list stands for a row the user has added but not filled in; the
    // other rows use a ready template.
    ConditionLeafPtr row = tokenless ? ConditionLeaf::create(QStringLiteral("cond_empty"), {}) : buildMaCrossCondition();
    QWidget* editor = makeEditor(form, withBuyRows(7, {row}));
    EditorStateBase* st = stateOf(editor);
    // The error's id belongs to no row in the tree. The one row is valid by itself, so Erroneous
    // has to come from the presence of any row error. The views must also follow without an
    // update() call from the test.
    if (withError)
        st->setRowErrors({{QStringLiteral("some_other_row"), QStringLiteral("错误")}});
    const BuyRuleStatus s = st->buyStatus();
    QCOMPARE(s.count, count);
    QCOMPARE(int(s.state), state);
    QCOMPARE(statusColor(editor), buyStatusColor(layoutOf(editor), BuyRuleState(state)));
    // For Valid only the start of the text is compared, as the form's text goes on after the
    // separator. Incomplete has no text check here; newStrategy() covers it.
    const QString text = statusText(editor);
    if (state == int(BuyRuleState::Valid))
        QVERIFY2(text.startsWith(form ? QStringLiteral("有效(1条) · ") : QStringLiteral("语法校验通过 (买:1 · 卖:0 · 盈:0 · 损:0)")), qPrintable(text));
    else if (state == int(BuyRuleState::Erroneous))
        QCOMPARE(text, form ? QStringLiteral("公式配置有误，请检查标红条件") : QStringLiteral("检测到条件公式有误，请修正标红项"));
    // The buy set's header counts with the layout's rule as well.
    EditorChip* pill = form ? static_cast<FormStrategyEditor*>(editor)->section(RuleSet::Buy)->countPill()
                            : static_cast<StrategyEditorView*>(editor)->card(RuleSet::Buy)->countPill();
    // The header shows the count from buyStatus(), so a row without tokens reads as not configured
    // in the form and as one rule on the canvas.
    QCOMPARE(pill->text(), count == 0 ? QStringLiteral("未配置") : QStringLiteral("%1 条规则").arg(count));
}

void TstStrategyEditorLayouts::trialChip_data()
{
    QTest::addColumn<bool>("form");
    QTest::newRow("form") << true;
    QTest::newRow("canvas") << false;
}

// Follows the chip through one strategy: no rules, a valid rule, a result for the current formula,
// a changed formula, the old formula again and a running trial.
void TstStrategyEditorLayouts::trialChip()
{
    QFETCH(bool, form);
    QWidget* editor = makeEditor(form, StrategyRecord());
    EditorStateBase* st = stateOf(editor);
    EditorChip* chip = form ? static_cast<FormStrategyEditor*>(editor)->statusLine()->trialChip()
                            : static_cast<StrategyEditorView*>(editor)->statusStrip()->trialChip();
    // The form chip only with valid buy rules, the canvas chip always.
    QCOMPARE(chip->isVisible(), !form);
    // appendRow() refreshes the views by itself, so the chip can be checked on the next line
    // without update().
    st->appendRow(*st->trees.buy, buildMaCrossCondition());
    QVERIFY(chip->isVisible());
    QCOMPARE(chip->text(), QStringLiteral("试算命中"));
    // A result obtained with the formula shown now is current; another formula makes it stale.
    st->lastTrialResult = Json{{"list", Json::array({Json::object(), Json::object()})}};
    // The result is tied to the formula it was made with. Without this line the two hits set above
    // would not count as belonging to the current rules.
    st->trialFormula = st->buyStatus().formula;
    // The fields were written directly, which tells no view about it; update() makes the chip read
    // them.
    st->update();
    QCOMPARE(chip->text(), form ? QStringLiteral("命中 2 只") : QStringLiteral("试算命中 (2只)"));
    // The pointer is kept because deleteRow() below needs this very leaf, together with its parent
    // group.
    ConditionLeafPtr extra = buildZxTrendCondition();
    st->appendRow(*st->trees.buy, extra);
    QCOMPARE(chip->text(), QStringLiteral("试算命中"));
    st->deleteRow(extra, st->trees.buy.get());
    // The result was not thrown away when the formula changed. Removing the extra row brings the
    // formula back to the one in trialFormula, and the count of 2 shows again.
    QCOMPARE(chip->text(), form ? QStringLiteral("命中 2 只") : QStringLiteral("试算命中 (2只)"));
    st->trialRunning = true;
    st->update();
    // While a trial runs the chip is both busy and inert, in either layout.
    QVERIFY(chip->isBusy());
    QVERIFY(chip->isInert());
}

void TstStrategyEditorLayouts::hostRebuild_data()
{
    QTest::addColumn<bool>("form");
    QTest::newRow("form") << true;
    QTest::newRow("canvas") << false;
}

// setHostStrategy() is what a host calls when it rebuilds. The sid decides: the same one must
// leave the user's work alone, another one must replace it.
void TstStrategyEditorLayouts::hostRebuild()
{
    QFETCH(bool, form);
    QWidget* editor = makeEditor(form, withBuyRows(11, {buildMaCrossCondition()}, QStringLiteral("甲")));
    // A cross-cast from QWidget to the host's interface, which both editors implement, so the rest
    // of the test does not depend on the layout.
    auto* pane = dynamic_cast<StrategyPaneView*>(editor);
    EditorStateBase* st = stateOf(editor);
    // From here to the exit section toggle the state is given one of each thing that a reload has
    // to deal with: an extra row, a row error, a trial result and an opened section.
    st->appendRow(*st->trees.buy, buildZxTrendCondition());
    st->setRowErrors({{QStringLiteral("x"), QStringLiteral("错误")}});
    st->lastTrialResult = Json{{"list", Json::array()}};
    st->toggleExitSection();
    // Same sid, other trees: the user's edits stay.
    pane->setHostStrategy(withBuyRows(11, {}, QStringLiteral("乙")));
    // Two is the loaded row plus the appended one. The host's record has no rows, so a reload
    // would show up as 0.
    QCOMPARE(st->trees.buy->children.size(), 2);
    QCOMPARE(st->name, QStringLiteral("甲"));
    QVERIFY(st->exitRulesExpanded.has_value());
    // Another sid reloads; the form clears the row errors, the canvas keeps them until validation.
    pane->setHostStrategy(withBuyRows(12, {buildMacdCrossCondition()}, QStringLiteral("丙")));
    QCOMPARE(st->trees.buy->children.size(), 1);
    QCOMPARE(st->strategyId, std::int64_t(12));
    QCOMPARE(st->name, QStringLiteral("丙"));
    QVERIFY(!st->lastTrialResult);
    QVERIFY(!st->exitRulesExpanded);
    QCOMPARE(st->rowErrors.isEmpty(), form);
    // After a reload the form holds an empty string and the canvas holds no value. The two are
    // different optionals, so the expected value has to be built for each layout.
    QVERIFY(st->trialFormula == (form ? std::optional<QString>(QString()) : std::optional<QString>()));
    // The views show the new tree: one row, no connector.
    if (form) {
        auto* f = static_cast<FormStrategyEditor*>(editor);
        QVERIFY(f->cardFor(st->trees.buy->children.first().get()));
        // Connectors sit between siblings: n rows have n - 1 of them, so a leftover from the
        // earlier two rows would show here as 1.
        QCOMPARE(f->groupViewFor(st->trees.buy.get())->connectors().size(), 0);
    } else {
        auto* v = static_cast<StrategyEditorView*>(editor);
        QVERIFY(v->rowViewFor(st->trees.buy->children.first().get()));
        QCOMPARE(v->groupViewFor(st->trees.buy.get())->connectors().size(), 0);
    }
}

void TstStrategyEditorLayouts::compactWindow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("compact");
    // The two rows sit on either side of the limit: a width of 599 is compact and 600 is not.
    QTest::newRow("599") << 599 << true;
    QTest::newRow("600") << 600 << false;
}

void TstStrategyEditorLayouts::compactWindow()
{
    QFETCH(int, width);
    QFETCH(bool, compact);
    auto* v = static_cast<StrategyEditorView*>(makeEditor(false, withBuyRows(3, {buildMaCrossCondition()})));
    m_fx.window->resize(width, 700);
    // The window system may apply a resize late, so the width is awaited before the layout that
    // follows from it is checked.
    QTRY_COMPARE(m_fx.window->width(), width);
    QTRY_COMPARE(v->isCompact(), compact);
    // The library is reachable in exactly one way at a time: as a side panel in the wide layout,
    // through the button in the compact one.
    QCOMPARE(v->libraryPanel()->isVisible(), !compact);
    QCOMPARE(v->libraryButton()->isVisible(), compact);
    if (!compact)
        return;
    QTest::mouseClick(v->libraryButton(), Qt::LeftButton);
    QTRY_VERIFY(v->librarySheet() && v->librarySheet()->isVisible());
    const auto* hint = v->librarySheet()->findChild<QLabel*>(QStringLiteral("librarySheetHint"));
    QVERIFY(hint && v->librarySheetPanel() && v->librarySheetPanel()->isEmbedded());
    QCOMPARE(hint->text(), QStringLiteral("长按组件拖动至画布中，或双击组件快速添入。"));
    // 45 % of the window's height.
    const double maxHeight = v->librarySheet()->frame()->sheetLayout().maxHeight;
    // For the height of 700 this is 315, and a difference of less than 2 pixels either way is
    // accepted.
    QVERIFY2(qAbs(maxHeight - 700 * 0.45) < 2, qPrintable(QString::number(maxHeight)));
    v->librarySheet()->dismiss();
}

void TstStrategyEditorLayouts::toolTipsWaitForNoDrag()
{
    auto* v = static_cast<StrategyEditorView*>(makeEditor(false, withBuyRows(3, {buildMaCrossCondition(), buildZxTrendCondition()})));
    // value(0) gives null when there is no connector, so the next line fails cleanly instead of
    // reading past the end of the list.
    CanvasConnector* connector = v->groupViewFor(v->state()->trees.buy.get())->connectors().value(0);
    QVERIFY(connector);
    auto* tip = connector->chip()->findChild<DelayedToolTip*>();
    QVERIFY(tip);
    QCOMPARE(tip->currentText(), QStringLiteral("点击切换同级条件运算关系 (且 / 或)"));
    // Only the shared flag is raised, with no real drag behind it. The tooltip has to give an
    // empty text as soon as it is asked.
    editorDragActive().setValue(true);
    QCOMPARE(tip->currentText(), QString());
    // A closing canvas editor ends a drag that never finished.
    delete v;
    // The editor deleted above is also m_editor, which is null from then on, so cleanup() does not
    // delete it a second time.
    QVERIFY(!editorDragActive().value());
}

// Checks that a refresh of the state is limited to the views it affects. The steps build on one
// counter: nothing changed, a connector clicked in the buy set, a row duplicated in the sell set,
// then a theme change.
void TstStrategyEditorLayouts::resyncTouchesOnlyWhatChanged()
{
    StrategyRecord s = withBuyRows(3, {buildMaCrossCondition(), buildZxTrendCondition(), buildMacdCrossCondition()});
    // Dereferencing is fine here because withBuyRows() sets the metadata in every case. The copy
    // keeps its buy tree while the sell tree is added beside it.
    Json meta = *s.uiMeta;
    meta["sellTree"] = rootJson("sell_root", Json::array({buildMaCrossCondition()->toJson(), buildZxTrendCondition()->toJson()}));
    auto* v = static_cast<StrategyEditorView*>(makeEditor(false, s.withUiMeta(meta)));
    m_fx.window->resize(1100, 900);
    // A window that is not exposed gets no paints, and the checks for zero paints would then pass
    // without proving anything.
    QVERIFY(QTest::qWaitForWindowExposed(m_fx.window.get()));
    QTest::qWait(100);
    StrategyEditorState* st = v->state();
    QVERIFY(v->card(RuleSet::Sell)->isVisible());
    RepaintCounter counter;
    // The row views are looked up once and kept. The later checks on the same pointers depend on a
    // refresh reusing these views.
    QList<QWidget*> buyRows, sellRows;
    for (const ConditionNodePtr& n : std::as_const(st->trees.buy->children))
        buyRows << v->rowViewFor(n.get());
    for (const ConditionNodePtr& n : std::as_const(st->trees.sell->children))
        sellRows << v->rowViewFor(n.get());
    QList<QWidget*> watched = buyRows + sellRows;
    // The group, the card and the status strip are watched along with the rows, so a repaint of a
    // whole section does not go unnoticed.
    watched << v->card(RuleSet::Sell) << v->groupViewFor(st->trees.sell.get()) << v->statusStrip();
    for (QWidget* w : watched) {
        QVERIFY(w);
        counter.watch(w);
    }
    // These are the containers whose layout requests matter. The sell card is already watched from
    // the loop above, which does not make it count twice.
    for (QWidget* w : {v->scrollArea()->widget(), static_cast<QWidget*>(v->card(RuleSet::Buy)), static_cast<QWidget*>(v->card(RuleSet::Sell))})
        counter.watch(w);
    // Let the resize's own layouts and paints finish first: on a loaded machine they can still be
    // pending here.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        // Each try starts from zero, so what ends the wait is one quiet round of 50 ms, not a low
        // total. Layout requests still in the queue are delivered inside the round and make it
        // fail, which leads to another try.
        counter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::qWait(50);
        return counter.paints.isEmpty() && counter.layoutRequests == 0;
    }(), 5000);
    // Nothing changed: nothing is painted again and no layout is redone.
    st->update();
    QTest::qWait(100);
    // Compares the whole hash, so a paint of any watched widget fails the test and the message
    // shows the entries.
    QCOMPARE(counter.paints, (QHash<QObject*, int>()));
    QCOMPARE(counter.layoutRequests, 0);
    // A connector of the buy set: its connectors repaint, its rows and the sell set do not.
    CanvasConnector* connector = v->groupViewFor(st->trees.buy.get())->connectors().value(1);
    QVERIFY(connector);
    // Watched only from here on, so its count covers just the click below. The other counts are
    // still zero from the check above and need no reset.
    counter.watch(connector);
    QTest::mouseClick(connector->chip(), Qt::LeftButton);
    QCOMPARE(st->trees.buy->logicType, QStringLiteral("AND"));
    QTRY_VERIFY(counter.paints.value(connector) > 0);
    // Gives late paints time to arrive. Without the wait the zero checks could run before an
    // unwanted repaint had happened.
    QTest::qWait(100);
    QCOMPARE(counter.paintsOf(buyRows), 0);
    QCOMPARE(counter.paintsOf(sellRows), 0);
    QCOMPARE(counter.paints.value(v->card(RuleSet::Sell)), 0);
    // The sell set's views stay as they were and still act: a duplicate there is shown at once.
    QTest::mouseClick(static_cast<ExpressionRowEditor*>(sellRows.first())->duplicateButton(), Qt::LeftButton);
    // The two rows from the stored sell tree plus the duplicate.
    QCOMPARE(st->trees.sell->children.size(), 3);
    QVERIFY(v->rowViewFor(st->trees.sell->children.at(1).get()));
    QCOMPARE(v->card(RuleSet::Sell)->countPill()->text(), QStringLiteral("3 条规则"));
    // A theme change re-reads every set.
    test::setTestTheme(true);
    QTRY_VERIFY(counter.paintsOf(sellRows) > 0);
}

void TstStrategyEditorLayouts::seededTrees_data()
{
    QTest::addColumn<bool>("form");
    QTest::newRow("form") << true;
    QTest::newRow("canvas") << false;
}

void TstStrategyEditorLayouts::seededTrees()
{
    QFETCH(bool, form);
    const QList<StrategyRecord> list = seeded();
    QVERIFY(list.size() >= 7);
    // Gives a copy of the record, or a default one when the name is missing; the sid check after
    // the first lookup is there to notice a name that was not found.
    const auto named = [&list](const QString& name) {
        for (const StrategyRecord& s : list)
            if (s.name == name)
                return s;
        return StrategyRecord();
    };
    // A buy tree stored as one condition: the only child of the empty OR root, same formula.
    const StrategyRecord single = named(QStringLiteral("单条件买入"));
    QVERIFY(single.sid > 0);
    QWidget* editor = makeEditor(form, single);
    EditorStateBase* st = stateOf(editor);
    QCOMPARE(st->trees.buy->id, QStringLiteral("buy_root"));
    QCOMPARE(st->trees.buy->logicType, QStringLiteral("OR"));
    QCOMPARE(st->trees.buy->children.size(), 1);
    QVERIFY(st->trees.buy->children.first()->isLeaf());
    // Wrapping the single condition in an OR root must not alter its formula: it has to equal the
    // expression stored with the strategy.
    QCOMPARE(st->buyStatus().formula, single.buyExpr);
    QCOMPARE(int(st->buyStatus().state), int(BuyRuleState::Valid));
    QCOMPARE(m_fx.presenter->toasts(), QStringList());

    // Three levels deep, with rows in every exit set: the exit section opens by itself.
    dynamic_cast<StrategyPaneView*>(editor)->setHostStrategy(named(QStringLiteral("三层条件组")));
    // One editor is used for all the seeded strategies. That works because each of them has its
    // own sid, which makes setHostStrategy() load it afresh.
    QVERIFY(st->exitSectionOpen());
    QCOMPARE(st->exitRowCount(), 3);
    QCOMPARE(countConditionLeaves(st->trees.buy.get()), 5);

    // Stop-loss rows only: incomplete buy rules, 已设 2 条.
    dynamic_cast<StrategyPaneView*>(editor)->setHostStrategy(named(QStringLiteral("仅止损条件")));
    QCOMPARE(int(st->buyStatus().state), int(BuyRuleState::Incomplete));
    QCOMPARE(st->exitRowCount(), 2);

    // A token whose "type" is a number: the tree opens empty, with a warning.
    dynamic_cast<StrategyPaneView*>(editor)->setHostStrategy(named(QStringLiteral("条件无法读取")));
    QVERIFY(st->trees.buy->children.isEmpty());
    QCOMPARE(st->trees.buy->id, QStringLiteral("buy_root"));
    // The list must hold exactly this one message, which also shows that none of the strategies
    // opened before it raised a warning.
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("部分已保存的条件无法读取，已按空条件打开")});
}

void TstStrategyEditorLayouts::pageTitlesAndLeave()
{
    // Two levels on purpose: the outer optional tells whether onClosed was called at all, the
    // inner one is what it was given. "Closed without a strategy" and "not closed" stay apart.
    std::optional<std::optional<StrategyRecord>> returned;
    StrategyEditorPageConfig c;
    c.onClosed = [&returned](const std::optional<StrategyRecord>& s) { returned = s; };
    // A plain pointer without an owner, because the page deletes itself after it is left; the
    // guard further down waits for that.
    auto* page = new StrategyEditorPage(c);
    page->resize(900, 700);
    page->show();
    QCOMPARE(page->titleLabel()->text(), QStringLiteral("新建自定义策略"));
    QVERIFY(page->editor());
    // The first save gives the strategy its id: a fresh editor from the saved record.
    FormStrategyEditor* before = page->editor();
    StrategyRecord saved = withBuyRows(42, {buildMaCrossCondition()}, QStringLiteral("回踩20日线"));
    page->keepEditingAfterSave(saved);
    QCOMPARE(page->titleLabel()->text(), QStringLiteral("编辑策略: 回踩20日线"));
    QVERIFY(page->editor() && page->editor() != before);
    // In editing mode the key is built from the sid, so the step from a new strategy to number 42
    // changes it, and with it the editor.
    QCOMPARE(page->bodyKey(), QStringLiteral("editor_42"));
    QPointer<StrategyEditorPage> guard(page);
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    QVERIFY(returned && *returned);
    QCOMPARE((*returned)->sid, std::int64_t(42));
    // The deletion is left to the event loop, so it is awaited instead of being checked right
    // after the click.
    QTRY_VERIFY(!guard);

    // Never saved: nothing comes back. Backtest mode without a name: 策略详情.
    returned.reset();
    StrategyEditorPageConfig b;
    b.startEditing = false;
    b.stockCode = QStringLiteral("600519");
    b.onClosed = [&returned](const std::optional<StrategyRecord>& s) { returned = s; };
    page = new StrategyEditorPage(b);
    QCOMPARE(page->titleLabel()->text(), QStringLiteral("策略详情"));
    page->leave();
    // The callback did run, but with an empty inner value, because this page holds no saved
    // strategy.
    QVERIFY(returned && !*returned);
}

void TstStrategyEditorLayouts::pageModes()
{
    StrategyEditorPageConfig c;
    c.strategy = withBuyRows(42, {buildMaCrossCondition()}, QStringLiteral("均线"));
    c.stockCode = QStringLiteral("600519");
    c.stockName = QStringLiteral("贵州茅台");
    auto* page = new StrategyEditorPage(c);
    // Switches the same page from its editor to the backtest body, as after a save from the
    // editor, without closing it.
    page->backtestAfterSave(c.strategy);
    QVERIFY(!page->editing());
    QVERIFY(page->autoRun());
    // In backtest mode the key joins the sid and the stock code, so another stock gives another
    // key.
    QCOMPARE(page->bodyKey(), QStringLiteral("42_600519"));
    QCOMPARE(page->titleLabel()->text(), QStringLiteral("均线"));
    // The stand-in backtest view got the page's stock and auto-run.
    auto* view = qobject_cast<BacktestViewPlaceholder*>(page->body());
    QVERIFY(view);
    QCOMPARE(view->config().initialCode.value_or(QString()), QStringLiteral("600519"));
    QVERIFY(view->config().autoRun);
    // Calls the callback the page handed to the view, as the view would do itself. The way back to
    // editing must also clear auto-run.
    view->config().onEditStrategy();
    QVERIFY(page->editing());
    QVERIFY(!page->autoRun());
    QVERIFY(page->editor());
    // Screening follow-up from the stock menu opens the screening page, the editor stays.
    std::optional<std::int64_t> screened;
    // The hook is shared by the whole process, so the old one is kept and put back. It is restored
    // before the checks: a failing QCOMPARE leaves the function, and the replacement refers to a
    // local variable.
    auto saved = StrategyScreenHooks::instance().openCustomStrategyScreeningPage;
    StrategyScreenHooks::instance().openCustomStrategyScreeningPage = [&screened](std::int64_t sid) { screened = sid; };
    page->screenAfterSave(c.strategy);
    StrategyScreenHooks::instance().openCustomStrategyScreeningPage = saved;
    QCOMPARE(screened.value_or(0), std::int64_t(42));
    QVERIFY(page->editing());
    // This page was not closed and has no parent, so the test has to delete it.
    delete page;

    // From a screening page the same follow-up closes the page with the saved strategy.
    std::optional<std::optional<StrategyRecord>> returned;
    // The same configuration is used again with this flag set; the flag alone turns "stay open"
    // into "close and return the strategy".
    c.openedFromScreening = true;
    c.onClosed = [&returned](const std::optional<StrategyRecord>& s) { returned = s; };
    page = new StrategyEditorPage(c);
    QPointer<StrategyEditorPage> guard(page);
    page->screenAfterSave(c.strategy);
    QVERIFY(returned && *returned);
    QTRY_VERIFY(!guard);
}

void TstStrategyEditorLayouts::pageSameSidRebuild()
{
    StrategyEditorPageConfig c;
    c.strategy = withBuyRows(42, {buildMaCrossCondition()}, QStringLiteral("均线"));
    // The page stays open to the end of this test, so a unique_ptr owns it, unlike the pages that
    // close themselves.
    auto page = std::make_unique<StrategyEditorPage>(c);
    FormStrategyEditor* editor = page->editor();
    editor->state()->appendRow(*editor->state()->trees.buy, buildZxTrendCondition());
    // Same id and start mode: the page keeps its editor and the user's edits.
    c.strategy = withBuyRows(42, {}, QStringLiteral("均线 新"));
    page->setConfig(c);
    // The identical pointer shows that the editor was kept and not rebuilt with equal content.
    QCOMPARE(page->editor(), editor);
    // One stored row and one added by the user; the new configuration has none, so taking over its
    // tree would give 0.
    QCOMPARE(editor->state()->trees.buy->children.size(), 2);
    // Another start mode starts over.
    c.startEditing = false;
    page->setConfig(c);
    QVERIFY(!page->editing());
    // With the start mode changed the page takes the record from the configuration, so the new
    // name shows, where the kept editor above had ignored the new tree.
    QCOMPARE(page->currentStrategy().name, QStringLiteral("均线 新"));
}

void TstStrategyEditorLayouts::workbenchPane()
{
    StrategyWorkbenchPage* page = makeWorkbench();
    // create() is called only after the list has loaded, so that a late list cannot interfere with
    // what the pane shows.
    QTRY_VERIFY(!page->panel()->state()->loading());
    page->state()->create();
    QTRY_VERIFY(qobject_cast<StrategyEditorView*>(page->paneView()));
    auto* view = static_cast<StrategyEditorView*>(page->paneView());
    QVERIFY(view->state()->trees.buy->children.isEmpty());
    QCOMPARE(view->statusStrip()->message()->text(), QStringLiteral("请至少配置 1 条买入条件以支持选股与回测"));
}

void TstStrategyEditorLayouts::unsavedChangesAsk_data()
{
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("asks");
    // change: 0 none, 1 a row added, 2 a row added and a save that failed, 3 a row added and saved.
    QTest::newRow("stored, untouched") << false << 0 << false;
    QTest::newRow("stored, edited") << false << 1 << true;
    QTest::newRow("stored, edited, failed save") << false << 2 << true;
    QTest::newRow("stored, edited, saved") << false << 3 << false;
    QTest::newRow("new, untouched") << true << 0 << false;
    QTest::newRow("new, edited") << true << 1 << true;
}

void TstStrategyEditorLayouts::unsavedChangesAsk()
{
    QFETCH(bool, fresh);
    QFETCH(int, change);
    QFETCH(bool, asks);
    StrategyWorkbenchPage* page = makeWorkbench();
    QTRY_VERIFY(!page->panel()->state()->loading());
    // A copy taken before any change. The row positions clicked below are matched against the sids
    // in this list.
    const QList<StrategyRecord> list = page->panel()->state()->strategies();
    QVERIFY(list.size() >= 2);
    if (fresh)
        page->panel()->createButton()->click();
    else
        page->panel()->editStrategy(list.first());
    QTRY_VERIFY(qobject_cast<StrategyEditorView*>(page->paneView()));
    auto* view = static_cast<StrategyEditorView*>(page->paneView());
    // The list's highlight and the pane's content are separate states; the test checks at each
    // stage that they agree.
    SelectableListController* selection = page->panel()->state()->selection();
    // The highlight follows the editor: the strategy's row, none for a new one.
    QCOMPARE(selection->selectedIndex(), fresh ? -1 : 0);
    QVERIFY(!view->hasUnsavedChanges());
    StrategyEditorState* st = view->state();
    // Changes both a plain field and a tree. For the stored and the new strategy alike this is
    // enough to count as unsaved.
    if (change >= 1) {
        st->name = QStringLiteral("改过的策略");
        st->appendRow(*st->trees.buy, buildZxTrendCondition());
        QVERIFY(view->hasUnsavedChanges());
    }
    if (change == 2 || change == 3) {
        // The fault is added only now, after the list has loaded, so that it meets the save and
        // not an earlier request.
        if (change == 2)
            m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("strategy$"));
        // No value means the save has not answered; false means it answered without a record. The
        // wait therefore ends for the failed save too.
        std::optional<bool> done;
        st->save({}, [&done](std::optional<StrategyRecord> saved) { done = saved.has_value(); });
        QTRY_VERIFY_WITH_TIMEOUT(done.has_value(), 8000);
        QCOMPARE(*done, change == 3);
    }
    // Another strategy from the list: the real click on its row.
    const int target = fresh ? 0 : 1;
    SelectableList* rows = page->panel()->list();
    const double extent = rows->rowExtent();
    // The middle of the target row: with an extent of e, row 0 is hit at e / 2 and row 1 at 1.5 e.
    const QPoint at(40, int(target * extent + extent / 2));
    QTest::mouseClick(rows->rowsView()->viewport(), Qt::LeftButton, {}, at);
    if (!asks) {
        QTRY_VERIFY(qobject_cast<BacktestViewPlaceholder*>(page->paneView()));
        QCOMPARE(page->state()->selectedStrategy()->sid, list.at(target).sid);
        QVERIFY(!test::shownDialog<ConfirmDialog>());
        return;
    }
    ConfirmDialog* ask = nullptr;
    QTRY_VERIFY((ask = test::shownDialog<ConfirmDialog>()));
    QCOMPARE(ask->confirmButton()->text(), QStringLiteral("放弃修改"));
    QCOMPARE(ask->cancelButton()->text(), QStringLiteral("继续编辑"));
    // Keep editing: the editor with its edits, the highlight back on what it shows.
    ask->cancelButton()->click();
    QTRY_VERIFY(!test::shownDialog<ConfirmDialog>());
    // The same view object, not a new editor filled with the same values. The cast gives both
    // sides of QCOMPARE one type.
    QCOMPARE(page->paneView(), static_cast<QWidget*>(view));
    QCOMPARE(st->name, QStringLiteral("改过的策略"));
    QCOMPARE(selection->selectedIndex(), fresh ? -1 : 0);
    // Asked again, discard: the other strategy's backtest view.
    QTest::mouseClick(rows->rowsView()->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY((ask = test::shownDialog<ConfirmDialog>()));
    ask->confirmButton()->click();
    QTRY_VERIFY(qobject_cast<BacktestViewPlaceholder*>(page->paneView()));
    QCOMPARE(page->state()->selectedStrategy()->sid, list.at(target).sid);
    QCOMPARE(selection->selectedIndex(), target);
}

void TstStrategyEditorLayouts::editsKeptAtTheSessionEnd_data()
{
    QTest::addColumn<bool>("form");
    QTest::addColumn<bool>("olderEdited"); // a second editor opened before the one shown
    QTest::addColumn<bool>("newerEdited");
    QTest::addColumn<int>("kept"); // 0 none, 1 the older editor's, 2 the newer's
    QTest::addColumn<bool>("sameAccount"); // who signs in next
    // Five cases for each layout, ten rows in all. The layout's name goes into the tag so that
    // every tag is distinct.
    for (bool form : {true, false}) {
        const char* layout = form ? "form" : "canvas";
        QTest::addRow("%s, newer edited", layout) << form << false << true << 2 << true;
        QTest::addRow("%s, both edited: the newer", layout) << form << true << true << 2 << true;
        QTest::addRow("%s, only the older edited", layout) << form << true << false << 1 << true;
        QTest::addRow("%s, nothing edited", layout) << form << false << false << 0 << true;
        QTest::addRow("%s, another account signs in", layout) << form << false << true << 0 << false;
    }
}

// Opens two editors, ends the session and checks which edits are kept, for whom, and that a new
// editor can take them up. The later opened editor wins if it was edited; otherwise the older
// one's edits are kept.
void TstStrategyEditorLayouts::editsKeptAtTheSessionEnd()
{
    QFETCH(bool, form);
    QFETCH(bool, olderEdited);
    QFETCH(bool, newerEdited);
    QFETCH(int, kept);
    QFETCH(bool, sameAccount);
    const QList<StrategyRecord> list = seeded();
    QVERIFY(list.size() >= 2);
    UserInfo user;
    user.id = m_userId;
    user.phone = QStringLiteral("13800138000");
    // The session needs a current user, because kept edits are later handed out by account.
    Session::setCurrentUser(user);
    // The older editor, out of the window once the newer one is made.
    makeEditor(form, list[1]);
    // Takes the older editor out of the window, which makes the test its owner. Left in place, it
    // would be disposed of when the newer editor becomes the central widget.
    std::unique_ptr<QWidget> older(m_fx.window->takeCentralWidget());
    QWidget* newer = makeEditor(form, list[0]);
    EditorStateBase* olderState = stateOf(older.get());
    EditorStateBase* newerState = stateOf(newer);
    if (olderEdited)
        olderState->name = QStringLiteral("旧编辑器的修改");
    if (newerEdited) {
        // Changes three kinds of value, a text, a tree and a switch, so that the comparison of the
        // kept edits covers each of them.
        newerState->name = QStringLiteral("新编辑器的修改");
        newerState->appendRow(*newerState->trees.buy, buildMaCrossCondition());
        newerState->radarOn = !newerState->radarOn;
    }
    // Both snapshots are taken before the session ends, as the reference for what must be kept.
    const Json olderValues = olderState->editedValues();
    const Json newerValues = newerState->editedValues();

    Session::announceEnding(true);
    // Every editor has closed: a save asked for now sends nothing.
    QVERIFY(!olderState->isOpen() && !newerState->isOpen());
    int posts = 0;
    // Connected after the session's end, so only later requests count. Reads are left out; any
    // other method on a strategy path counts as a save being sent.
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this, [&posts](const QString& method, const QString& path, const Json&) {
        if (path.startsWith(QLatin1String("strategy")) && method != QLatin1String("GET"))
            ++posts;
    });
    newerState->save({});
    QTest::qWait(100);
    QCOMPARE(posts, 0);

    UserInfo next = user;
    if (!sameAccount)
        next.id = m_userId + 1;
    // Asks on behalf of whoever signs in next. For another account this gives nothing and also
    // discards the edits, which the next check confirms with the first user.
    const std::optional<KeptStrategyEdit> edit = KeptStrategyEdits::pendingFor(next);
    QCOMPARE(edit.has_value(), kept != 0);
    if (!sameAccount) {
        // Dropped for good: not offered to the first account either.
        QVERIFY(!KeptStrategyEdits::pendingFor(user));
        return;
    }
    if (!edit)
        return;
    // list[1] was opened in the older editor and list[0] in the newer one, so the positions run
    // opposite to the order of opening.
    const StrategyRecord& from = kept == 1 ? list[1] : list[0];
    QCOMPARE(edit->strategy.sid, from.sid);
    QCOMPARE(edit->edits, kept == 1 ? olderValues : newerValues);
    QCOMPARE(edit->name(), kept == 1 ? QStringLiteral("旧编辑器的修改") : QStringLiteral("新编辑器的修改"));

    // A new editor given the edits holds them as unsaved changes to the strategy.
    delete m_editor;
    older.reset();
    StrategyEditorViewConfig again;
    // The record and the edits are passed separately. The editor can then tell the two apart and
    // report the edits as unsaved, which a record with the edits already merged in would not
    // allow.
    again.strategy = edit->strategy;
    again.restoredEdits = std::make_shared<const Json>(edit->edits);
    EditorStateBase* st = stateOf(showEditor(form, again));
    QCOMPARE(st->editedValues(), edit->edits);
    QVERIFY(st->hasUnsavedChanges());
    QCOMPARE(st->strategyId, from.sid);
}

// Writes images of both layouts in both themes and makes no checks of its own. If the seeded
// strategy is not found, the pictures show a new strategy instead.
void TstStrategyEditorLayouts::screenshots()
{
    const QList<StrategyRecord> list = seeded();
    StrategyRecord deep;
    for (const StrategyRecord& s : list)
        if (s.name == QStringLiteral("三层条件组"))
            deep = s;
    for (bool dark : {false, true}) {
        test::setTestTheme(dark);
        QWidget* editor = makeEditor(true, deep);
        m_fx.window->resize(900, 900);
        QTest::qWait(50);
        test::saveScreenshot(m_fx.window.get(), QStringLiteral("strategy_editor_form_%1").arg(dark ? "dark" : "light"));
        // Deleted here because the next editor replaces it at once; m_editor becomes null and then
        // follows the new one.
        delete editor;
        editor = makeEditor(false, deep);
        m_fx.window->resize(1200, 900);
        QTest::qWait(50);
        test::saveScreenshot(m_fx.window.get(), QStringLiteral("strategy_editor_canvas_%1").arg(dark ? "dark" : "light"));
        // 560 is below the limit of 600, so the same canvas editor changes to its compact layout
        // for the last picture.
        m_fx.window->resize(560, 900);
        QTest::qWait(50);
        test::saveScreenshot(m_fx.window.get(), QStringLiteral("strategy_editor_canvas_compact_%1").arg(dark ? "dark" : "light"));
        delete editor;
    }
}

// Supplies main(), which creates the application object and runs the slots. The .moc file has to
// be included below it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstStrategyEditorLayouts)
#include "tst_strategy_editor_layouts.moc"
