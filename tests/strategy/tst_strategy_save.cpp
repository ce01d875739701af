// Saving a strategy from both editor layouts, the settings and save bar and the trial run, with
// the development server behind the client: the name rules, validation into the row errors, the
// record and uiMeta sent, one POST then PUTs, the stored backtest set-up after an import, the
// logic-warning question, the follow-up and the second button's label, the radar switch and its
// interval menu, the pin chip, the server's faults, and the trial result views with their hits.
#include "chart_screen_fixture.h"
#include "recording_presenter.h"
#include "shell/ui/strategy_view_placeholders.h"
#include "stocks/stock_data_service.h"
#include "stocks/ui/kline_browser_page.h"
#include "store/preferences_store.h"
#include "store/session.h"
#include "strategy/editor/strategy_editor_state.h"
#include "strategy/editor/strategy_save.h"
#include "strategy/editor/ui/editor_save_controls.h"
#include "strategy/editor/ui/form_strategy_editor.h"
#include "strategy/editor/ui/strategy_editor_hooks.h"
#include "strategy/editor/ui/strategy_editor_page.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/editor/ui/trial_result_view.h"
#include "strategy/editor/strategy_editor_seams.h"
#include "strategy/model/condition_templates.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "strategy/my_strategies_panel_state.h"
#include "test_env.h"
#include "tools/devserver/dev_screening.h"
#include "ui_test_helpers.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/gradient_button.h"

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QRegularExpression>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// Builds a root group in the form uiMeta stores it, with the rows joined by OR. The braces become
// a JSON object because each inner pair starts with a string. An empty list still gives a children
// array, so the tree is present but has no rows.
Json groupJson(const char* id, const QList<ConditionLeafPtr>& rows)
{
    Json children = Json::array();
    for (const ConditionLeafPtr& l : rows)
        children.push_back(l->toJson());
    return Json{{"type", "logical"}, {"id", id}, {"logicType", "OR"}, {"children", std::move(children)}};
}

// Makes a record whose rules exist only as trees in uiMeta; no expressions are filled in, so those
// a test finds in a request were built by the editor. Both trees are written last and replace keys
// of the same name in extraMeta. A sid of 0 means a new strategy, whose first save is a POST.
StrategyRecord strategyWith(std::int64_t sid, const QList<ConditionLeafPtr>& buy, const QList<ConditionLeafPtr>& stopLoss = {},
                            const QString& name = QStringLiteral("测试策略"), Json extraMeta = Json::object())
{
    StrategyRecord r(sid, QString(), name);
    Json meta = std::move(extraMeta);
    meta["buyTree"] = groupJson("buy_root", buy);
    meta["stopLossTree"] = groupJson("stopLoss_root", stopLoss);
    return r.withUiMeta(std::move(meta));
}

// The stop-loss "当前盈利% > -5": fires right after buying.
ConditionLeafPtr wrongStopLoss()
{
    return ConditionLeaf::create(QStringLiteral("sl_wrong"), {ConditionToken::make(TokenType::Indicator, QStringLiteral("当前盈利%"), QStringLiteral("RuntimeProfitRatio")),
                                                              ConditionToken::make(TokenType::Operator, QStringLiteral("大于"), QStringLiteral(">")),
                                                              ConditionToken::make(TokenType::Constant, QStringLiteral("-5"), QStringLiteral("-5"))});
}

// One request as the development server reported it, kept by value so that a test can look at it
// after the save or scan has ended.
struct Served {
    QString method;
    QString path;
    Json body;
};

} // namespace

class TstStrategySave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nameRules_data();
    void nameRules();
    void refusals_data();
    void refusals();
    void statusRunsTheSaveChecks_data();
    void statusRunsTheSaveChecks();
    void stopLossOnly();
    void postThenPut();
    void recordAndSetup();
    void logicWarnings();
    void followUp_data();
    void followUp();
    void radarAndInterval_data();
    void radarAndInterval();
    void labelsPerPlace();
    void settingsStripFits_data();
    void settingsStripFits();
    void pinChip();
    void savingDisablesButtons();
    void serverFaults();
    void slowRuleCheck();
    void trialRuns_data();
    void trialRuns();
    void trialEmptyAndWarnings();
    void trialOnPageAndHitTap();
    void saveBarShadow_data();
    void saveBarShadow();
    void screenshots();

private:
    QWidget* makeEditor(bool form, const StrategyRecord& s, bool fromScreening = false);
    EditorStateBase* stateOf(QWidget* editor) const;
    QList<Served> served(const QString& method, const QString& path) const;
    bool saveNow(EditorStateBase* st, EditorStateBase::SaveOptions o, std::optional<StrategyRecord>* out = nullptr);
    ConfirmDialog* waitConfirm() const;
    BarrierDialog* waitTrialView() const;

    std::unique_ptr<test::TestEnv> m_prefsEnv;
    test::ChartScreenFixture m_fx;
    qint64 m_userId = 0;
    // The pointer clears itself when the widget is destroyed elsewhere, for instance by the window
    // that holds it, so cleanup() can delete it without a check: deleting null does nothing.
    QPointer<QWidget> m_editor;
    // Requests in order of arrival since init(). Read them through served(), or check the size to
    // prove that nothing was sent.
    QList<Served> m_served;
    // Which of the editor's three callbacks ran, as "saved", "backtest" or "screen", with the
    // record it was given.
    QList<std::pair<QString, StrategyRecord>> m_handed;
};

// Runs once for the whole class. The environment object is created before the preferences are
// opened and stays in a member, so it lives through all the tests.
void TstStrategySave::initTestCase()
{
    installStrategyEditorHooks();
    installStrategyEditorSeams();
    installStrategyScreenPlaceholders();
    m_prefsEnv = std::make_unique<test::TestEnv>();
    PreferencesStore::openDefault();
}

// The order matters: the server has to exist before it can make the user, and the token must
// belong to the same user whose strategies are seeded. Both logs are emptied here, so counts in a
// test start from zero.
void TstStrategySave::init()
{
    QVERIFY(m_fx.setUp(QSize(1200, 800)));
    m_userId = m_fx.server->users().ensureDemo().id;
    QVERIFY(m_fx.server->strategies().seed(m_userId, QStringLiteral("none")));
    Session::setToken(m_fx.server->users().issueToken(m_userId));
    test::setTestTheme(false);
    m_served.clear();
    m_handed.clear();
    // Passing this as the context ties the connection to the test object as well as to the server,
    // and the lambda runs in the test object's thread.
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this, [this](const QString& m, const QString& p, const Json& b) {
        m_served << Served{m, p, b};
    });
}

// Also runs after a failed check, which leaves a test early and may leave a question or a trial
// view open. The editor goes first, then the dialogs, and only then the server they talk to; the
// shared services and the token are reset last so that the next test starts without them.
void TstStrategySave::cleanup()
{
    delete m_editor;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<BarrierDialog*>(w))
            d->closeNow();
    m_fx.tearDown();
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    Session::setToken(QString());
}

// Creates the form or the canvas layout for a record, with its callbacks writing to m_handed, and
// puts it into the fixture's window. The window size therefore decides the room the editor gets.
// fromScreening marks the editor as opened from a screening page, which changes the save rules and
// the follow-up.
QWidget* TstStrategySave::makeEditor(bool form, const StrategyRecord& s, bool fromScreening)
{
    StrategyEditorViewConfig c;
    c.strategy = s;
    c.openedFromScreening = fromScreening;
    c.onSaved = [this](const StrategyRecord& r) { m_handed << std::make_pair(QStringLiteral("saved"), r); };
    c.onSavedAndBacktest = [this](const StrategyRecord& r) { m_handed << std::make_pair(QStringLiteral("backtest"), r); };
    c.onSavedAndScreen = [this](const StrategyRecord& r) { m_handed << std::make_pair(QStringLiteral("screen"), r); };
    // The two classes are unrelated as far as the conditional operator can tell, so both pointers
    // are cast to the common base.
    QWidget* w = form ? static_cast<QWidget*>(new FormStrategyEditor(c)) : static_cast<QWidget*>(new StrategyEditorView(c));
    m_fx.window->setCentralWidget(w);
    w->show();
    m_editor = w;
    return w;
}

// Whatever is not a form is taken to be a canvas without a check, so pass only widgets that came
// from makeEditor(). An editor inside a StrategyEditorPage is reached through the page instead.
EditorStateBase* TstStrategySave::stateOf(QWidget* editor) const
{
    if (auto* f = qobject_cast<FormStrategyEditor*>(editor))
        return f->state();
    return static_cast<StrategyEditorView*>(editor)->state();
}

// The path must match exactly: asking for "strategy" counts saves but not "strategy/validate" or
// "strategy/scan". The result holds copies, so it does not grow when more requests arrive; call it
// again inside a QTRY macro.
QList<Served> TstStrategySave::served(const QString& method, const QString& path) const
{
    QList<Served> out;
    for (const Served& s : m_served)
        if (s.method == method && s.path == path)
            out << s;
    return out;
}

// Starts a save and runs the event loop until its callback has come, for at most 10 s. True means
// only that the save ended: a refused or failed one also returns true, with an empty record in
// out. Tests that care about the outcome must look at out, the requests or the toasts.
bool TstStrategySave::saveNow(EditorStateBase* st, EditorStateBase::SaveOptions o, std::optional<StrategyRecord>* out)
{
    bool done = false;
    st->save(o, [&done, out](std::optional<StrategyRecord> saved) {
        done = true;
        if (out)
            *out = saved;
    });
    return QTest::qWaitFor([&done] { return done; }, 10000);
}

// Waits up to 8 s for a question, which leaves room for a rule check that runs into its time
// limit, and then for its opening transition. Returns null if none appears; a transition still
// running after 2 s is not treated as a failure.
ConfirmDialog* TstStrategySave::waitConfirm() const
{
    if (!QTest::qWaitFor([] { return test::shownDialog<ConfirmDialog>() != nullptr; }, 8000))
        return nullptr;
    ConfirmDialog* d = test::shownDialog<ConfirmDialog>();
    (void)QTest::qWaitFor([d] { return d->transitionProgress() >= 1.0; }, 2000);
    return d;
}

// Finds the dialog that holds a trial result, or null after 10 s. Dialogs that are closing are
// skipped, because after a rerun the old view can still be on screen while the new one opens.
BarrierDialog* TstStrategySave::waitTrialView() const
{
    BarrierDialog* found = nullptr;
    (void)QTest::qWaitFor([&found] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<BarrierDialog*>(w); d && d->isVisible() && !d->isClosing() && d->findChild<TrialResultView*>())
                found = d;
        return found != nullptr;
    }, 10000);
    return found;
}

void TstStrategySave::nameRules_data()
{
    QTest::addColumn<bool>("form");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("allowDefault");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<QString>("warning");
    const QString fifty(50, QChar(0x7B56));
    // One character outside the basic plane takes two UTF-16 units: 49 + 2 = 51 units but 49 + 1 =
    // 50 characters. A check on QString::size() would refuse this name.
    const QString nonBmp = QString(49, QChar(0x7B56)) + QString::fromUcs4(U"\U00020000"); // 50 code points, 51 units
    // Two spaces count as empty, so the name is judged after trimming.
    QTest::newRow("form, empty") << true << QString("  ") << false << false << QString("请输入策略名称");
    QTest::newRow("canvas, empty, default allowed") << false << QString() << true << true << QString();
    QTest::newRow("form, 50") << true << fifty << false << true << QString();
    QTest::newRow("canvas, 51") << false << fifty + QLatin1Char('x') << false << false
                                << QString("策略名称请精简在 50 个字以内（选股条件请在下方添加）");
    QTest::newRow("form, non-BMP counts once") << true << nonBmp << false << true << QString();
}

void TstStrategySave::nameRules()
{
    QFETCH(bool, form);
    QFETCH(QString, name);
    QFETCH(bool, allowDefault);
    QFETCH(bool, saves);
    QFETCH(QString, warning);
    QWidget* editor = makeEditor(form, strategyWith(0, {buildMaCrossCondition()}, {}, name));
    EditorStateBase* st = stateOf(editor);
    EditorStateBase::SaveOptions o;
    o.allowDefaultName = allowDefault;
    std::optional<StrategyRecord> saved;
    QVERIFY(saveNow(st, o, &saved));
    QCOMPARE(saved.has_value(), saves);
    // A refused name must stop the save before anything reaches the server.
    QCOMPARE(served("POST", "strategy").size(), saves ? 1 : 0);
    if (!warning.isEmpty())
        QCOMPARE(m_fx.presenter->toasts(), QStringList{warning});
    if (allowDefault && name.trimmed().isEmpty()) {
        QCOMPARE(saved->name, QStringLiteral("自定义选股策略"));
        // Written into the field as well.
        auto* field = editor->findChild<StrategyNameField*>();
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("自定义选股策略"));
    }
}

// The kind selects the rules: 0 is a valid row with a broken one after it, 1 has no rows at all,
// and 2 has only a stop-loss while the editor is opened from a screening page. The first row has
// no warning text because only the start of that message is checked.
void TstStrategySave::refusals_data()
{
    QTest::addColumn<bool>("form");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("warning");
    QTest::newRow("form, bad row") << true << 0 << QString();
    QTest::newRow("canvas, all empty") << false << 1 << QString("请至少添加 1 条买入/选股条件后再保存");
    QTest::newRow("form, screening without buy") << true << 2 << QString("选股策略请至少添加 1 条买入/选股条件");
}

void TstStrategySave::refusals()
{
    QFETCH(bool, form);
    QFETCH(int, kind);
    QFETCH(QString, warning);
    // A comparison with nothing on its right-hand side: MA5, then 大于, and no third token.
    ConditionLeafPtr bad = ConditionLeaf::create(QStringLiteral("cond_bad"), {ConditionToken::make(TokenType::Indicator, QStringLiteral("MA5"), QStringLiteral("MA5")),
                                                                          ConditionToken::make(TokenType::Operator, QStringLiteral("大于"), QStringLiteral(">"))});
    StrategyRecord s = kind == 0 ? strategyWith(0, {buildMaCrossCondition(), bad}) : kind == 1 ? strategyWith(0, {}) : strategyWith(0, {}, {buildProfitCondition(false, -5)});
    QWidget* editor = makeEditor(form, s, kind == 2);
    EditorStateBase* st = stateOf(editor);
    // An entry for a row that does not exist is planted first. It has to be gone after each
    // refusal, also when the reason has nothing to do with a single row.
    st->setRowErrors({{QStringLiteral("stale"), QStringLiteral("旧")}});
    QVERIFY(saveNow(st, {}));
    QCOMPARE(served("POST", "strategy").size(), 0);
    QCOMPARE(m_fx.presenter->toasts().size(), 1);
    if (kind == 0) {
        // Validation into a new map: only the bad row is marked, the stale entry is gone.
        QCOMPARE(st->rowErrors.keys(), QStringList{st->trees.buy->children.at(1)->id});
        QVERIFY2(m_fx.presenter->toasts().first().startsWith(QStringLiteral("[买入条件]")), qPrintable(m_fx.presenter->toasts().first()));
    } else {
        QVERIFY(st->rowErrors.isEmpty());
        QCOMPARE(m_fx.presenter->toasts().first(), warning);
    }
    // Both flags must be down after a refusal. A save asked for while one is running is ignored,
    // so a flag left standing would block the next attempt.
    QVERIFY(!st->saving);
    QVERIFY(!st->saveRunning());
}

void TstStrategySave::statusRunsTheSaveChecks_data()
{
    QTest::addColumn<bool>("form");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    const QString noComparator = QStringLiteral("[买入条件]中拼装的公式有误：条件中缺少比较运算符（如“>”、“>=”、“<”、“<=”、“==”、“!=”等），无法进行逻辑判定");
    const QString openCross = QStringLiteral("[买入条件]中拼装的公式有误：“金叉”后面缺少可供比较的指标");
    const QString emptyRow = QStringLiteral("请为[买入条件]添加具体的拼装条件");
    const QString badStopLoss = QStringLiteral("[止损条件]中拼装的公式有误：表达式不能以运算符“大于”结尾");
    // Each of the four rule sets is tried in both layouts, which gives eight rows. The state
    // travels as an int and is cast back where the colour is checked.
    for (bool form : {true, false}) {
        const char* layout = form ? "form" : "canvas";
        QTest::addRow("%s, MA5 alone", layout) << form << 0 << int(BuyRuleState::Erroneous) << noComparator;
        QTest::addRow("%s, MA5 金叉", layout) << form << 1 << int(BuyRuleState::Erroneous) << openCross;
        // A row without tokens is only incomplete, not erroneous, even though the row beside it is
        // valid.
        QTest::addRow("%s, empty row beside a valid one", layout) << form << 2 << int(BuyRuleState::Incomplete) << emptyRow;
        QTest::addRow("%s, bad stop-loss row", layout) << form << 3 << int(BuyRuleState::Erroneous) << badStopLoss;
    }
}

// The same expected message is compared with the live status text and later with the toast of a
// real save, so the two cannot drift apart. The save has to be refused in the client, without a
// request.
void TstStrategySave::statusRunsTheSaveChecks()
{
    QFETCH(bool, form);
    QFETCH(int, rows);
    QFETCH(int, state);
    QFETCH(QString, message);
    const ConditionToken ma5 = ConditionToken::make(TokenType::Indicator, QStringLiteral("MA5"), QStringLiteral("MA5"));
    const ConditionToken cross = ConditionToken::make(TokenType::Operator, QStringLiteral("金叉"), QStringLiteral("OverUp"));
    const ConditionToken above = ConditionToken::make(TokenType::Operator, QStringLiteral("大于"), QStringLiteral(">"));
    QList<ConditionLeafPtr> buy;
    QList<ConditionLeafPtr> stopLoss;
    // The number picks the rows that match the message in the data table. The last case assigns
    // both lists in one statement, with a valid buy rule so that the stop-loss row is the only
    // thing wrong.
    if (rows == 0)
        buy = {ConditionLeaf::create(QStringLiteral("cond_ma5"), {ma5})};
    else if (rows == 1)
        buy = {ConditionLeaf::create(QStringLiteral("cond_open_cross"), {ma5, cross})};
    else if (rows == 2)
        buy = {buildMaCrossCondition(), ConditionLeaf::create(QStringLiteral("cond_empty"), {})};
    else
        buy = {buildMaCrossCondition()}, stopLoss = {ConditionLeaf::create(QStringLiteral("sl_open"), {ma5, above})};
    QWidget* editor = makeEditor(form, strategyWith(0, buy, stopLoss));
    // The live status line says what the save would say, before anything was saved.
    const QString shown = form ? static_cast<FormStrategyEditor*>(editor)->statusLine()->text()->text()
                               : static_cast<StrategyEditorView*>(editor)->statusStrip()->message()->text();
    QCOMPARE(shown, message);
    // A faulty rule set must not carry the wording of a passed one, in whatever place it stands.
    QVERIFY2(!shown.contains(QStringLiteral("通过")) && !shown.startsWith(QStringLiteral("有效")), qPrintable(shown));
    const QColor color = form ? static_cast<FormStrategyEditor*>(editor)->statusLine()->statusColor()
                              : static_cast<StrategyEditorView*>(editor)->statusStrip()->statusColor();
    QCOMPARE(color, buyStatusColor(form ? EditorLayout::Form : EditorLayout::Canvas, BuyRuleState(state)));
    EditorStateBase* st = stateOf(editor);
    QVERIFY(st->rowErrors.isEmpty()); // nothing is marked before a save
    SaveButtons* buttons = form ? static_cast<FormStrategyEditor*>(editor)->saveButtons()
                                : static_cast<StrategyEditorView*>(editor)->topBar()->controls().saveButtons;
    // The real button is clicked, not save() called, so its connection is tested too. The whole
    // toast list is compared: one message and no other.
    buttons->saveOnly()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_fx.presenter->toasts(), QStringList{message}, 5000);
    QCOMPARE(served("POST", "strategy").size(), 0);
}

void TstStrategySave::stopLossOnly()
{
    // Outside a screening page exit rules alone save; radar and pin go off in the record and the editor.
    QWidget* editor = makeEditor(false, strategyWith(0, {}, {buildProfitCondition(false, -5)}));
    EditorStateBase* st = stateOf(editor);
    // The fields are set directly because the switch and the chip refuse to turn on while there
    // are no buy rules.
    st->radarOn = true;
    st->pinnedToHome = true;
    std::optional<StrategyRecord> saved;
    QVERIFY(saveNow(st, {}, &saved));
    QVERIFY(saved);
    // value(0) returns a temporary; binding its member to a const reference keeps it alive until
    // the end of the function. If no request had come, the body would be a null value.
    const Json& body = served("POST", "strategy").value(0).body;
    // The fallback is the opposite of what is expected, here and in the two checks below. A key
    // missing from the request therefore fails the test instead of passing as false or empty.
    QCOMPARE(body.value("radarOn", true), false);
    QCOMPARE(body["uiMeta"].value("pinnedToHome", true), false);
    QCOMPARE(QString::fromStdString(body.value("buyExpr", std::string("x"))), QString());
    QVERIFY(!st->radarOn);
    QVERIFY(!st->pinnedToHome);
    auto* bar = static_cast<StrategyEditorView*>(editor)->topBar();
    QCOMPARE(bar->controls().pin->text(), QStringLiteral("加到首页"));
}

void TstStrategySave::postThenPut()
{
    QWidget* editor = makeEditor(true, strategyWith(0, {buildMaCrossCondition()}));
    EditorStateBase* st = stateOf(editor);
    std::optional<StrategyRecord> first, second;
    QVERIFY(saveNow(st, {}, &first));
    QVERIFY(first && first->sid > 0);
    // The id the server gave is kept in the editor's state. That is what makes the next save a PUT
    // for the same strategy instead of a second POST.
    QCOMPARE(st->strategyId, first->sid);
    QVERIFY(saveNow(st, {}, &second));
    QCOMPARE(second->sid, first->sid);
    QCOMPARE(served("POST", "strategy").size(), 1);
    QCOMPARE(served("PUT", "strategy").size(), 1);
    QCOMPARE(served("PUT", "strategy").first().body.value("sid", 0), first->sid);
    // A second click while the first save runs is ignored.
    int calls = 0;
    st->save({}, [&calls](std::optional<StrategyRecord>) { ++calls; });
    // The ignored save still calls back, with no record, so both callbacks are awaited. The
    // counter goes up before the check, because a failing QVERIFY leaves only the lambda and the
    // wait would otherwise run out as well.
    st->save({}, [&calls](std::optional<StrategyRecord> r) {
        ++calls;
        QVERIFY(!r);
    });
    QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 8000);
    // One PUT was counted before these two calls, so a total of 2 means that the ignored save sent
    // nothing.
    QTRY_COMPARE(served("PUT", "strategy").size(), 2);
}

void TstStrategySave::recordAndSetup()
{
    // Keys the editor does not know survive; without imported codes no fee keys and no set-up.
    QWidget* editor = makeEditor(false, strategyWith(0, {buildMaCrossCondition()}, {}, QStringLiteral("导入的"), Json{{"custom", "keep"}}));
    EditorStateBase* st = stateOf(editor);
    st->radarInterval = 30;
    std::optional<StrategyRecord> saved;
    QVERIFY(saveNow(st, {}, &saved));
    Json meta = served("POST", "strategy").value(0).body["uiMeta"];
    QCOMPARE(QString::fromStdString(meta.value("custom", std::string())), QStringLiteral("keep"));
    QCOMPARE(meta.value("radarInterval", 0), 30);
    for (const char* key : {"buyFee", "sellFee", "buyPercent", "sellPercent", "tpPercent", "slPercent"})
        QVERIFY2(!meta.contains(key), key);
    // The set-up is stored under a key made from the strategy's id, so it can be looked up only
    // after the first save has returned one.
    const QString key = MyStrategiesPanelState::backtestConfigKey(saved->sid);
    QVERIFY(!StockDataService::instance().getConfigValue(key).value().has_value());

    // After an import: the six keys, and the set-up read back byte for byte.
    st->importedStockCodes = QStringLiteral(" 600519 , 000001 ,");
    // Only two of the six values are changed. The others keep what the editor starts with, so the
    // checks below also fix a sell fee of 0.0013 and a take-profit of 100.
    st->buyFee = 0.0005;
    st->slPercent = 50;
    QVERIFY(saveNow(st, {}, &saved));
    meta = served("PUT", "strategy").value(0).body["uiMeta"];
    QCOMPARE(meta.value("buyFee", 0.0), 0.0005);
    QCOMPARE(meta.value("sellFee", 0.0), 0.0013);
    QCOMPARE(meta.value("slPercent", 0.0), 50.0);
    QCOMPARE(meta.value("tpPercent", 0.0), 100.0);
    // The text is read back as it was stored, not through a model, since the last comparison is
    // made byte for byte.
    const std::optional<QString> text = StockDataService::instance().getConfigValue(key).value();
    QVERIFY(text);
    const Json stored = Json::parse(text->toStdString());
    const QString start = QString::fromStdString(stored.value("startDate", std::string()));
    const QString end = QString::fromStdString(stored.value("endDate", std::string()));
    // Local times without a zone suffix.
    const QRegularExpression localIso(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));
    QVERIFY2(localIso.match(start).hasMatch(), qPrintable(start));
    QVERIFY2(localIso.match(end).hasMatch(), qPrintable(end));
    const QDateTime endTime = QDateTime::fromString(end, Qt::ISODateWithMs);
    QCOMPARE(QDateTime::fromString(start, Qt::ISODateWithMs).daysTo(endTime), 365);
    // The list " 600519 , 000001 ," is split at the commas and trimmed, which leaves an empty
    // third entry that is kept. Capital is a string, the percentages carry .0, and
    // selectedPosition is an integer. The two dates depend on the clock, so they are taken from
    // the stored text after their format and their distance of 365 days were checked.
    const QString expected = QStringLiteral(
        "{\"stockCodes\":[\"600519\",\"000001\",\"\"],\"capital\":\"200000\",\"startDate\":\"%1\",\"endDate\":\"%2\","
        "\"selectedPosition\":100,\"buyPercent\":100.0,\"sellPercent\":100.0,\"tpPercent\":100.0,\"slPercent\":50.0,"
        "\"buyFee\":0.0005,\"sellFee\":0.0013}").arg(start, end);
    QCOMPARE(*text, expected);
}

void TstStrategySave::logicWarnings()
{
    QWidget* editor = makeEditor(true, strategyWith(0, {buildMaCrossCondition()}, {wrongStopLoss()}));
    EditorStateBase* st = stateOf(editor);
    auto* buttons = static_cast<FormStrategyEditor*>(editor)->saveButtons();
    QCOMPARE(buttons->saveAndContinue()->label(), QStringLiteral("保存并回测"));
    buttons->saveAndContinue()->click();
    ConfirmDialog* confirm = waitConfirm();
    // On failure the message lists the toasts and the number of callbacks, which tells a refused
    // save from one that went through without asking.
    QVERIFY2(confirm, qPrintable(m_fx.presenter->toasts().join(QLatin1Char('|')) + QString::number(m_handed.size())));
    const QString content = confirm->contentLabel()->text();
    // Shown as rich text: the line feeds become breaks.
    QVERIFY2(content.contains(QStringLiteral("检测到以下条件可能与常规逻辑相反：<br><br>• ")), qPrintable(content));
    QVERIFY2(content.contains(QStringLiteral("<br><br>是否仍要按当前设置保存？")), qPrintable(content));
    QVERIFY2(content.contains(QStringLiteral("止损条件「当前盈利% 大于 -5」方向可能写反")), qPrintable(content));
    QCOMPARE(confirm->confirmButton()->text(), QStringLiteral("仍要保存"));
    QCOMPARE(confirm->cancelButton()->text(), QStringLiteral("返回修改"));
    // 返回修改: nothing saved, the row errors as validation left them.
    confirm->cancelButton()->click();
    // The run ends only after the answer has been handled, so it is awaited before the requests
    // are counted.
    QTRY_VERIFY(!st->saveRunning());
    QCOMPARE(served("POST", "strategy").size(), 0);
    // A logic warning is a question about the rule set, not an error in a row, so no row is
    // marked.
    QVERIFY(st->rowErrors.isEmpty());
    QVERIFY(m_handed.isEmpty());
    // 仍要保存: saved, the success toast, then the backtest follow-up.
    buttons->saveAndContinue()->click();
    // The question comes up again: the earlier answer is not remembered, and the unchanged rules
    // raise the same warning.
    confirm = waitConfirm();
    QVERIFY(confirm);
    confirm->confirmButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_handed.size(), 1, 8000);
    QCOMPARE(m_handed.first().first, QStringLiteral("backtest"));
    QVERIFY(m_fx.presenter->toasts().contains(QStringLiteral("策略保存成功")));
    QCOMPARE(served("POST", "strategy").size(), 1);
    // The form's follow-up never skips the rescan.
    QCOMPARE(served("POST", "strategy").first().body.is_object(), true);
}

void TstStrategySave::followUp_data()
{
    // Backtest is offered only with an exit rule and outside a screening page. With a stop-loss on
    // the backtest page the label is 保存并回测; take away the stop-loss, or open the editor from
    // screening, and it becomes 保存并选股. The handler has to agree with the label.
    QTest::addColumn<bool>("form");
    QTest::addColumn<bool>("fromScreening");
    QTest::addColumn<bool>("exitRow");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("handler");
    QTest::newRow("form, backtest page, stop-loss") << true << false << true << QString("保存并回测") << QString("backtest");
    QTest::newRow("form, screening page, stop-loss") << true << true << true << QString("保存并选股") << QString("screen");
    QTest::newRow("canvas, no exit rows") << false << false << false << QString("保存并选股") << QString("screen");
    QTest::newRow("canvas, screening, stop-loss") << false << true << true << QString("保存并选股") << QString("screen");
}

void TstStrategySave::followUp()
{
    QFETCH(bool, form);
    QFETCH(bool, fromScreening);
    QFETCH(bool, exitRow);
    QFETCH(QString, label);
    QFETCH(QString, handler);
    const QList<ConditionLeafPtr> sl = exitRow ? QList<ConditionLeafPtr>{buildProfitCondition(false, -5)} : QList<ConditionLeafPtr>{};
    QWidget* editor = makeEditor(form, strategyWith(0, {buildMaCrossCondition()}, sl), fromScreening);
    SaveButtons* buttons = form ? static_cast<FormStrategyEditor*>(editor)->saveButtons()
                                : static_cast<StrategyEditorView*>(editor)->topBar()->controls().saveButtons;
    QCOMPARE(buttons->saveAndContinue()->label(), label);
    QCOMPARE(buttons->saveOnly()->label(), QStringLiteral("仅保存"));
    buttons->saveAndContinue()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_handed.size(), 1, 8000);
    QCOMPARE(m_handed.first().first, handler);
    // The plain save goes to its own handler whatever the second button is set to, also on an
    // editor that has already been saved once.
    buttons->saveOnly()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_handed.size(), 2, 8000);
    QCOMPARE(m_handed.at(1).first, QStringLiteral("saved"));
}

void TstStrategySave::radarAndInterval_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("interval");
    // The stored interval is text here. 10 is a number but not one of the four menu entries, and
    // abc is no number, so both fall back to 15; 30 is on the menu and is kept.
    QTest::newRow("10") << QString("10") << 15;
    QTest::newRow("abc") << QString("abc") << 15;
    QTest::newRow("30") << QString("30") << 30;
}

void TstStrategySave::radarAndInterval()
{
    QFETCH(QString, stored);
    QFETCH(int, interval);
    StrategyRecord s = strategyWith(0, {}, {}, QStringLiteral("雷达"), Json{{"radarInterval", stored.toStdString()}});
    auto* f = static_cast<FormStrategyEditor*>(makeEditor(true, s));
    EditorStateBase* st = f->state();
    QCOMPARE(st->radarInterval, interval);
    RadarSwitch* radar = f->settingsBlock()->controls().radar;
    QCOMPARE(radar->label(), QStringLiteral("全市场雷达预警"));
    QVERIFY(!radar->intervalButton()->isVisible());
    // On with empty buy rules is refused.
    radar->toggle()->click();
    // The click was refused, so the state must be unchanged as well, not just the toast shown.
    QVERIFY(!st->radarOn);
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("请先添加至少 1 条买入/选股条件")});
    st->appendRow(*st->trees.buy, buildMaCrossCondition());
    radar->toggle()->click();
    QVERIFY(st->radarOn);
    QCOMPARE(radar->label(), QStringLiteral("全市场雷达"));
    QVERIFY(radar->intervalButton()->isVisible());
    QCOMPARE(radar->intervalButton()->text(), QStringLiteral("%1分钟").arg(interval));
    // The knob slides to the right within its 200 ms.
    QTRY_COMPARE_WITH_TIMEOUT(radar->knobPosition(), 1.0, 1000);
    radar->openIntervalMenu();
    QMenu* menu = radar->intervalMenu();
    QVERIFY(menu);
    QStringList entries;
    QString checked;
    // The current interval is marked by a property on its action, which is read here in place of a
    // check mark.
    for (QAction* a : menu->actions()) {
        entries << a->text();
        if (a->property("current").toBool())
            checked = a->text();
    }
    QCOMPARE(entries, (QStringList{"每 5 分钟扫描", "每 15 分钟扫描", "每 30 分钟扫描", "每 60 分钟扫描"}));
    QCOMPARE(checked, QStringLiteral("每 %1 分钟扫描").arg(interval));
    // The fourth entry is the 60-minute one, as the list above has just shown.
    menu->actions().at(3)->trigger();
    QCOMPARE(st->radarInterval, 60);
    menu->close();
    // With the buy rules emptied afterwards, off still works.
    st->clearRuleSet(*st->trees.buy);
    radar->toggle()->click();
    QVERIFY(!st->radarOn);
    QTRY_COMPARE_WITH_TIMEOUT(radar->knobPosition(), 0.0, 1000);
}

void TstStrategySave::labelsPerPlace()
{
    // The fixture's window is 1200 wide, which gives the full bar with a fixed name field and the
    // trial button.
    auto* v = static_cast<StrategyEditorView*>(makeEditor(false, strategyWith(3, {buildMaCrossCondition()})));
    CanvasTopBar* bar = v->topBar();
    QVERIFY(!bar->isCompact());
    QCOMPARE(bar->controls().radar->label(), QStringLiteral("全市场雷达"));
    QCOMPARE(bar->controls().explain->text(), QStringLiteral("策略解读"));
    QVERIFY(bar->controls().trial);
    QCOMPARE(bar->controls().trial->text(), QStringLiteral("试算命中"));
    QCOMPARE(bar->controls().name->width(), 230);
    auto* tip = bar->controls().trial->findChild<DelayedToolTip*>();
    QVERIFY(tip);
    QCOMPARE(tip->currentText(), QStringLiteral("不退出编辑器，立即扫描全市场最新交易日命中该条件的股票"));
    // Narrowing the window switches the bar to its compact set of controls. They are asked for
    // again after the switch instead of being kept in variables: the trial button, for one, is
    // null there.
    m_fx.window->resize(599, 760);
    QTRY_COMPARE(m_fx.window->width(), 599);
    QTRY_VERIFY(bar->isCompact());
    QCOMPARE(bar->controls().radar->label(), QStringLiteral("全市场雷达预警"));
    QCOMPARE(bar->controls().explain->text(), QStringLiteral("解读"));
    QVERIFY(!bar->controls().trial);
    // The hint only while the radar is off.
    QVERIFY(bar->controls().radarHint->isVisible());
    v->state()->toggleRadar();
    QVERIFY(!bar->controls().radarHint->isVisible());
}

// The widths are chosen around what the pills need. With the radar on its interval button appears
// and takes extra room: the canvas bar holds all of it at 1440 but not at 1100, while the compact
// bar, which has no trial button, fits at 599.
void TstStrategySave::settingsStripFits_data()
{
    QTest::addColumn<bool>("form");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("radarOn");
    QTest::addColumn<bool>("overflows");
    QTest::addColumn<bool>("dark");
    QTest::newRow("canvas wide, radar off") << false << 1440 << false << false << false;
    QTest::newRow("canvas wide, radar on") << false << 1440 << true << false << false;
    QTest::newRow("canvas, radar on, crowded") << false << 1100 << true << true << false;
    QTest::newRow("canvas, crowded, dark") << false << 1100 << true << true << true;
    QTest::newRow("canvas compact, radar on") << false << 599 << true << false << false;
    QTest::newRow("form, radar on, narrow") << true << 320 << true << true << false;
    QTest::newRow("form, narrow, dark") << true << 320 << true << true << true;
}

// The strip of pills sits on the bar's own colour and shows every pill whole on one centre line,
// also when it is wider than its room: then the wheel brings the far end into view.
void TstStrategySave::settingsStripFits()
{
    QFETCH(bool, form);
    QFETCH(int, width);
    QFETCH(bool, radarOn);
    QFETCH(bool, overflows);
    QFETCH(bool, dark);
    test::setTestTheme(dark);
    QWidget* editor = makeEditor(form, strategyWith(3, {buildMaCrossCondition()}));
    m_fx.window->resize(width, 760);
    QTRY_COMPARE(m_fx.window->width(), width);
    SettingsPanel* panel = form ? static_cast<FormStrategyEditor*>(editor)->settingsBlock() : static_cast<StrategyEditorView*>(editor)->topBar()->current();
    if (radarOn)
        stateOf(editor)->toggleRadar();
    // Leaves time for the layout after the resize and for the radar's knob, which slides for 200
    // ms.
    QTest::qWait(300);
    QScrollArea* strip = nullptr;
    // The panel can hold more than one strip of this name; the visible one belongs to the current
    // width.
    for (QScrollArea* s : panel->findChildren<QScrollArea*>(QStringLiteral("settingsStrip")))
        if (s->isVisible())
            strip = s;
    QVERIFY(strip);
    QWidget* viewport = strip->viewport();
    // Equal heights mean that no scroll bar or frame takes room from the pills, also when the
    // strip overflows.
    QCOMPARE(viewport->height(), strip->height());
    const SettingsControls& c = panel->controls();
    QList<QWidget*> pills;
    // The list follows the order on screen, because its last member is used below as the far end.
    // A control can be null, hidden or placed outside the strip, and is then left out.
    for (QWidget* w : std::initializer_list<QWidget*>{c.importPreset, c.explain, c.trial, c.pin, c.radar, c.guide})
        if (w && w->isVisible() && strip->widget()->isAncestorOf(w))
            pills << w;
    QVERIFY(pills.contains(c.radar));
    const int pillHeight = c.pin->height();
    for (QWidget* w : std::as_const(pills)) {
        // The position is taken in the viewport, so it is what the user sees. QRect::bottom() is
        // the last row inside the rectangle, so being less than the height means the pill is not
        // cut off.
        const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
        QVERIFY2(r.top() >= 0 && r.bottom() < viewport->height(), qPrintable(w->objectName()));
        // One pixel is allowed for rounding when the heights are odd.
        QVERIFY2(std::abs(r.center().y() - viewport->height() / 2) <= 1, qPrintable(w->objectName()));
        if (w != c.guide)
            QCOMPARE(w->height(), pillHeight);
    }
    // Beside the pills the strip shows the colour the panel paints around it.
    const QImage shot = panel->grab().toImage();
    // The image is in device pixels and the positions are in logical ones, so the points are
    // multiplied by the ratio before the colours are read.
    const qreal dpr = shot.devicePixelRatio();
    const QPoint stripTop = strip->mapTo(panel, QPoint(0, 0));
    // Both points share one x, 4 pixels into the pin chip: one lies a pixel below the strip's
    // upper edge, the other 3 pixels above the strip. A strip painting its own background would
    // show as a difference.
    const QPoint inside(stripTop.x() + c.pin->mapTo(strip, QPoint(0, 0)).x() + 4, stripTop.y() + 1);
    const QPoint outside(inside.x(), stripTop.y() - 3);
    QCOMPARE(shot.pixelColor(inside * dpr), shot.pixelColor(outside * dpr));
    // The last pill is reachable: the wheel scrolls the strip sideways.
    QWidget* last = pills.last();
    const auto lastShown = [last, viewport] {
        const QRect r(last->mapTo(viewport, QPoint(0, 0)), last->size());
        return r.left() >= 0 && r.right() < viewport->width();
    };
    QCOMPARE(lastShown(), !overflows);
    // Stops at the first step that shows the last pill, so the rows that fit send no event. Ten
    // steps are the limit for the crowded ones.
    for (int i = 0; i < 10 && !lastShown(); ++i) {
        // The event turns a vertical wheel by one notch (120 units), as an ordinary mouse does;
        // the strip has to turn that into sideways movement. It goes to the viewport, where a
        // scroll area receives its wheel events.
        QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    QVERIFY(lastShown());
    test::setTestTheme(false);
}

void TstStrategySave::pinChip()
{
    auto* f = static_cast<FormStrategyEditor*>(makeEditor(true, strategyWith(0, {})));
    EditorStateBase* st = f->state();
    EditorChip* pin = f->settingsBlock()->controls().pin;
    QCOMPARE(pin->text(), QStringLiteral("加到首页"));
    pin->click();
    QVERIFY(!st->pinnedToHome);
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("请先添加至少 1 条买入/选股条件")});
    st->appendRow(*st->trees.buy, buildMaCrossCondition());
    pin->click();
    QVERIFY(st->pinnedToHome);
    QCOMPARE(pin->text(), QStringLiteral("已在首页"));
    // Unpinning always works, also with the buy rules gone; only the editor's flag changes.
    st->clearRuleSet(*st->trees.buy);
    // The click comes with no buy rules left, the same state in which pinning was refused above.
    pin->click();
    QVERIFY(!st->pinnedToHome);
    // Neither the refused click nor the two accepted ones sent a request; the flag travels with
    // the next save.
    QCOMPARE(m_served.size(), 0);
}

void TstStrategySave::savingDisablesButtons()
{
    auto* v = static_cast<StrategyEditorView*>(makeEditor(false, strategyWith(0, {buildMaCrossCondition()})));
    SaveButtons* b = v->topBar()->controls().saveButtons;
    // The pattern ends in $, so the delay of 1500 ms hits the save itself and not
    // strategy/validate. That keeps the saving state up long enough to be looked at.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 1500, QStringLiteral("strategy$"));
    b->saveOnly()->click();
    QTRY_VERIFY(v->state()->saving);
    QCOMPARE(b->saveOnly()->label(), QStringLiteral("保存中..."));
    QVERIFY(!b->saveOnly()->isEnabled());
    QVERIFY(!b->saveAndContinue()->isEnabled());
    // Only the pressed kind of label changes to 保存中...; the second button is disabled but keeps
    // its text.
    QCOMPARE(b->saveAndContinue()->label(), QStringLiteral("保存并选股"));
    // The other controls stay usable.
    QVERIFY(v->topBar()->controls().pin->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!v->state()->saving, 8000);
    QCOMPARE(b->saveOnly()->label(), QStringLiteral("仅保存"));
    QVERIFY(b->saveOnly()->isEnabled());
    QCOMPARE(m_handed.size(), 1);
}

void TstStrategySave::serverFaults()
{
    // An envelope failure of the save alone (the rule check still answers): the client's toast,
    // the radar back to its stored value, the trees kept.
    QWidget* editor = makeEditor(true, strategyWith(0, {buildMaCrossCondition()}));
    EditorStateBase* st = stateOf(editor);
    // The switch goes on only in the editor. The record behind it still says off, and that is the
    // value the failed save has to bring back.
    st->toggleRadar();
    QVERIFY(st->radarOn);
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("strategy$"));
    st->saveAndContinue(false);
    QTRY_VERIFY_WITH_TIMEOUT(!st->saveRunning(), 8000);
    // The rule check was answered, so the failure comes from the save request and not from the
    // step before it.
    QCOMPARE(served("POST", "strategy/validate").size(), 1);
    QVERIFY(!st->radarOn);
    QCOMPARE(st->trees.buy->children.size(), 1);
    QVERIFY(m_handed.isEmpty());
    QVERIFY2(m_fx.presenter->toasts().join(QLatin1Char('|')).contains(QStringLiteral("服务暂时不可用")), qPrintable(m_fx.presenter->toasts().join(QLatin1Char('|'))));

    // A text for data on a new record: no id came back.
    m_fx.presenter->clear();
    m_fx.server->addFault(dev::DevServer::Fault::NonObject, 1, 0, QStringLiteral("strategy$"));
    // True here means only that the save came to its end; the toast and the missing id show that
    // it failed.
    QVERIFY(saveNow(st, {}));
    QVERIFY(m_fx.presenter->toasts().contains(QStringLiteral("保存策略失败：服务器未返回策略编号")));
    // The id stays 0, so the next attempt is again a POST for a new strategy and not a PUT for one
    // that has no number.
    QCOMPARE(st->strategyId, std::int64_t(0));
}

void TstStrategySave::slowRuleCheck()
{
    // A validate slower than its 3 s: the local checker answers, and the window keeps working.
    QWidget* editor = makeEditor(false, strategyWith(0, {buildMaCrossCondition()}, {wrongStopLoss()}));
    EditorStateBase* st = stateOf(editor);
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 4000, QStringLiteral("strategy/validate"));
    int ticks = 0;
    // The timer can fire only while the event loop runs. A wait of 3 s allows about 30 ticks of
    // 100 ms; at least 20 are asked for, which leaves a margin on a slow machine but would not be
    // reached if the check blocked the window.
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start(100);
    QElapsedTimer clock;
    clock.start();
    st->saveAndContinue(true);
    ConfirmDialog* confirm = waitConfirm();
    QVERIFY(confirm);
    // The server answers after 4000 ms at the earliest. A question that is up before 3900 ms must
    // therefore have come from the local checker.
    QVERIFY2(clock.elapsed() < 3900, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    // This is the local checker's wording, which differs from the one in logicWarnings(). The
    // comparison sign is escaped because the question is shown as rich text.
    QVERIFY2(confirm->contentLabel()->text().contains(QStringLiteral("[止损条件]「当前盈利% &gt; -5%」在浮亏未达到 5%")), qPrintable(confirm->contentLabel()->text()));
    confirm->cancelButton()->click();
    QTRY_VERIFY(!st->saveRunning());
}

void TstStrategySave::trialRuns_data()
{
    QTest::addColumn<bool>("form");
    QTest::newRow("form") << true;
    QTest::newRow("canvas") << false;
}

void TstStrategySave::trialRuns()
{
    QFETCH(bool, form);
    dev::setDevScanSize(*m_fx.server, 45);
    // The name is empty and the stop-loss is the one that raises a question on an ordinary save. A
    // trial must get past both: it takes the default name and does not ask.
    QWidget* editor = makeEditor(form, strategyWith(0, {buildMaCrossCondition()}, {wrongStopLoss()}, QString()));
    EditorStateBase* st = stateOf(editor);
    st->runTrialScan();
    // No logic question, a saved default name, then the view.
    BarrierDialog* dialog = waitTrialView();
    QVERIFY(dialog);
    QVERIFY(!test::shownDialog<ConfirmDialog>());
    QCOMPARE(st->name, QStringLiteral("自定义选股策略"));
    QCOMPARE(m_handed.size(), 1);
    QCOMPARE(m_handed.first().first, QStringLiteral("saved"));
    // The trial saves on its way to the scan, and the saved handler is told, but the success toast
    // is left out.
    QVERIFY(!m_fx.presenter->toasts().contains(QStringLiteral("策略保存成功")));
    const QList<Served> scans = served("POST", "strategy/scan");
    QCOMPARE(scans.size(), 1);
    QCOMPARE(QString::fromStdString(scans.first().body.value("date", std::string())), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(QString::fromStdString(scans.first().body.value("klt", std::string())), QStringLiteral("101"));
    QTRY_VERIFY(!st->trialRunning);
    auto* view = dialog->findChild<TrialResultView*>();
    QCOMPARE(view->countChip()->text(), QStringLiteral("命中 45 只"));
    // With 45 hits the form lists the first 30 and the canvas all of them; the chip gives the full
    // count in both.
    QCOMPARE(view->rows().size(), form ? 30 : 45);
    // The first three hits cover the signs: zero has none, a loss has a minus, and a gain gets an
    // explicit plus.
    QCOMPARE(view->rows().at(0)->changeText(), QStringLiteral("0.00%"));
    QCOMPARE(view->rows().at(1)->changeText(), QStringLiteral("-1.50%"));
    QCOMPARE(view->rows().at(2)->changeText(), QStringLiteral("+2.00%"));
    QVERIFY(view->ruleLabel()->text().startsWith(QStringLiteral("规则: ")));
    // The canvas footer after a new run.
    QCOMPARE(view->applyButton() != nullptr, !form);
    QCOMPARE(view->screenButton() != nullptr, form);
    // The chip shows the count; a second trial only reopens the view (canvas: without the footer).
    dialog->closeNow();
    EditorChip* chip = form ? static_cast<FormStrategyEditor*>(editor)->statusLine()->trialChip()
                            : static_cast<StrategyEditorView*>(editor)->statusStrip()->trialChip();
    QCOMPARE(chip->text(), form ? QStringLiteral("命中 45 只") : QStringLiteral("试算命中 (45只)"));
    chip->click();
    dialog = waitTrialView();
    QVERIFY(dialog);
    // Still one scan: the chip shows the stored result again.
    QCOMPARE(served("POST", "strategy/scan").size(), 1);
    view = dialog->findChild<TrialResultView*>();
    QVERIFY(!view->applyButton());
    // 重新试算 always scans again.
    view->rerunButton()->click();
    // The count has to reach 2 before the new view is looked for, which proves that this button
    // does not reuse the result.
    QTRY_COMPARE_WITH_TIMEOUT(served("POST", "strategy/scan").size(), 2, 8000);
    dialog = waitTrialView();
    QVERIFY(dialog);
    QTRY_VERIFY(!st->trialRunning);
    if (!form) {
        view = dialog->findChild<TrialResultView*>();
        QVERIFY(view->applyButton());
        view->applyButton()->click();
        QTRY_COMPARE(m_handed.last().first, QStringLiteral("screen"));
    }
    // The saved id stays: later trials update the same strategy.
    QCOMPARE(served("POST", "strategy").size(), 1);
    // Over the whole test the first trial made the POST and the rerun the one PUT. Reopening the
    // view and applying the result saved nothing.
    QCOMPARE(served("PUT", "strategy").size(), 1);
}

void TstStrategySave::trialEmptyAndWarnings()
{
    auto* v = static_cast<StrategyEditorView*>(makeEditor(false, strategyWith(0, {})));
    v->topBar()->controls().trial->click();
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("请先添加至少 1 条买入/选股条件")});
    QCOMPARE(m_served.size(), 0);
    // No hits: the empty state and a grey 命中 0 只.
    dev::setDevScanSize(*m_fx.server, 0);
    v->state()->appendRow(*v->state()->trees.buy, buildMaCrossCondition());
    v->topBar()->controls().trial->click();
    // Checked right after the click, with no event loop in between, so the label has to change
    // before the first answer arrives.
    QVERIFY(v->topBar()->controls().trial->text() == QStringLiteral("试算中..."));
    // A second tap meanwhile changes nothing.
    v->state()->runTrialScan();
    BarrierDialog* dialog = waitTrialView();
    QVERIFY(dialog);
    auto* view = dialog->findChild<TrialResultView*>();
    QCOMPARE(view->countChip()->text(), QStringLiteral("命中 0 只"));
    QVERIFY(view->emptyState());
    QVERIFY(view->rows().isEmpty());
    // Rules out a strong red, the case of a red part of 200 or more with a green part of 100 or
    // less.
    QVERIFY(view->countChip()->look().ink.red() < 200 || view->countChip()->look().ink.green() > 100);
    // One scan and one save for two starts: the second was ignored while the first was running.
    QCOMPARE(served("POST", "strategy/scan").size(), 1);
    QCOMPARE(served("POST", "strategy").size(), 1);
}

void TstStrategySave::trialOnPageAndHitTap()
{
    // On the editor page the first trial of a new strategy saves it; the editor that started the
    // run is replaced for the new id, so no view opens.
    dev::setDevScanSize(*m_fx.server, 12);
    StrategyEditorPageConfig c;
    c.strategy = strategyWith(0, {buildMaCrossCondition()}, {}, QStringLiteral("页面试算"));
    auto* page = new StrategyEditorPage(c);
    m_fx.window->setCentralWidget(page);
    page->show();
    m_editor = page;
    // This pointer becomes null when the page destroys the editor, which is how the test sees the
    // replacement.
    QPointer<FormStrategyEditor> first = page->editor();
    first->state()->runTrialScan();
    QTRY_VERIFY_WITH_TIMEOUT(page->currentStrategy().sid > 0, 8000);
    QTRY_VERIFY(!first);
    // The scan is still sent although the editor that asked for it has gone; only its view is not
    // shown.
    QTRY_COMPARE_WITH_TIMEOUT(served("POST", "strategy/scan").size(), 1, 8000);
    // A view that must not appear cannot be waited for, so the event loop gets a fixed 300 ms
    // before the check.
    QTest::qWait(300);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!(qobject_cast<BarrierDialog*>(w) && w->isVisible() && w->findChild<TrialResultView*>()));
    // The next trial runs in the new editor and opens the sheet; a tapped hit opens the K-line page.
    page->editor()->state()->runTrialScan();
    BarrierDialog* dialog = waitTrialView();
    QVERIFY(dialog);
    auto* view = dialog->findChild<TrialResultView*>();
    QCOMPARE(view->rows().size(), 12);
    // The hit is copied before the click, since the row may not outlive it.
    const TrialHit tapped = view->rows().at(1)->hit();
    view->rows().at(1)->click();
    // All widgets are searched, not only top-level ones, because the page may sit inside another
    // window. The null pointer is cast so that both returns have the same type, which the lambda
    // needs to deduce its result.
    const auto findPage = [] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* k = qobject_cast<KlineBrowserPage*>(w))
                return k;
        return static_cast<KlineBrowserPage*>(nullptr);
    };
    QTRY_VERIFY_WITH_TIMEOUT(findPage(), 5000);
    KlineBrowserPage* kline = findPage();
    // The page gets the full list of 12 hits and starts at the tapped one, so the user can move on
    // to its neighbours. The strategy's name is passed as the source.
    QCOMPARE(kline->currentIndex(), 1);
    QCOMPARE(kline->params().stocks.size(), 12);
    QCOMPARE(kline->params().stocks.at(1).code, tapped.code);
    QCOMPARE(kline->params().source.value_or(QString()), QStringLiteral("页面试算"));
    QVERIFY(kline->params().showTypeTag);
    QVERIFY(!kline->params().fullScreen);
    QVERIFY(!kline->params().stayOnWideLayout);
    // cleanup() closes only barrier dialogs, so the page is removed here.
    delete kline;
}

void TstStrategySave::saveBarShadow_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The form's save bar casts its shadow upwards over the rows' background, and has its top border.
void TstStrategySave::saveBarShadow()
{
    QFETCH(bool, dark);
    test::setTestTheme(dark);
    auto* f = static_cast<FormStrategyEditor*>(makeEditor(true, strategyWith(0, {buildMaCrossCondition()})));
    QTest::qWait(100);
    auto* bar = f->findChild<FormSaveBar*>();
    QVERIFY(bar);
    // The whole editor is grabbed, not just the bar, because the shadow falls outside the bar's
    // own rectangle.
    const QImage shot = f->grab().toImage();
    const int top = bar->mapTo(f, QPoint(0, 0)).y();
    const int x = f->width() - 6; // beside the sections, on the rows' background
    const auto lightness = [&shot, x](int y) { return shot.pixelColor(x * shot.devicePixelRatio(), y * shot.devicePixelRatio()).lightness(); };
    const int far = lightness(top - 40);
    QCOMPARE(lightness(top - 60), far); // the plain background, out of the shadow's reach
    // Two pixels above the bar the background must be at least 2 steps darker than 40 pixels up,
    // so a rounding difference of 1 does not count as a shadow. The next check wants it no lighter
    // near the bar than 8 pixels away, as a shadow that fades upwards would be.
    QVERIFY2(lightness(top - 2) < far - 1, qPrintable(QStringLiteral("%1 above the bar, %2 further up").arg(lightness(top - 2)).arg(far)));
    QVERIFY(lightness(top - 2) <= lightness(top - 8));
    QVERIFY(lightness(top) != lightness(top + 4)); // the border over the bar's fill
    // Puts the light theme back after the dark row; init() sets it as well, so a check that fails
    // earlier does not pass the dark theme on.
    test::setTestTheme(false);
}

// Saves pictures of both layouts and their trial views in both themes, for looking at; nothing is
// compared with a reference. Only a trial view that does not open makes it fail.
void TstStrategySave::screenshots()
{
    dev::setDevScanSize(*m_fx.server, 45);
    for (bool dark : {false, true}) {
        test::setTestTheme(dark);
        const QString suffix = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        auto* f = static_cast<FormStrategyEditor*>(makeEditor(true, strategyWith(0, {buildMaCrossCondition()}, {buildProfitCondition(false, -5)}, QStringLiteral("回踩20日线"))));
        f->state()->toggleRadar();
        QTest::qWait(300);
        test::saveScreenshot(m_fx.window.get(), QStringLiteral("strategy_save_form") + suffix);
        f->state()->runTrialScan();
        BarrierDialog* sheet = waitTrialView();
        QVERIFY(sheet);
        QTest::qWait(400);
        test::saveScreenshot(sheet, QStringLiteral("strategy_save_form_trial") + suffix);
        sheet->closeNow();
        // The form is removed before the canvas is made, so that the pictures and the search for
        // the next trial view concern one editor at a time.
        delete m_editor;
        auto* v = static_cast<StrategyEditorView*>(makeEditor(false, strategyWith(0, {buildMaCrossCondition()}, {}, QStringLiteral("画布策略"))));
        v->state()->toggleRadar();
        QTest::qWait(300);
        test::saveScreenshot(m_fx.window.get(), QStringLiteral("strategy_save_canvas") + suffix);
        v->state()->runTrialScan();
        BarrierDialog* dialog = waitTrialView();
        QVERIFY(dialog);
        // Gives the dialog time to finish opening, so the picture does not catch it half way.
        QTest::qWait(400);
        test::saveScreenshot(dialog, QStringLiteral("strategy_save_canvas_trial") + suffix);
        dialog->closeNow();
        delete m_editor;
    }
    test::setTestTheme(false);
}

// Real widgets are shown and grabbed, so this needs a full QApplication.
QTEST_MAIN(TstStrategySave)
#include "tst_strategy_save.moc"
