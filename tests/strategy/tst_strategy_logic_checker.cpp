// The local exit-rule check: each finding with its exact text, the rows it skips, the schema's
// switches; then through the strategy service on the development server, where the server's
// list wins (even empty) and a missing list, an error envelope or a slow answer falls back.
#include "net/api_client.h"
#include "recording_presenter.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/session.h"
#include "strategy/editor/strategy_editor_seams.h"
#include "strategy/editor/strategy_logic_checker.h"
#include "strategy/model/rule_trees.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "test_env.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_users.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace tavo;

namespace {

// Makes the plain three-token shape: indicator, operator, constant. The operator and constant use
// one string as label and code, so a test picks the coded form by passing Gt instead of >.
ConditionLeafPtr row(const QString& code, const QString& label, const QString& op, const QString& k)
{
    return ConditionLeaf::create(QStringLiteral("r_") + code,
                                 {ConditionToken::make(TokenType::Indicator, label, code), ConditionToken::make(TokenType::Operator, op, op),
                                  ConditionToken::make(TokenType::Constant, k, k)});
}

// Starts from the proper empty root of the rule set and fills in its children, so the root itself
// is like the one a RuleTrees would hold.
LogicGroupPtr rootWith(RuleSet set, QList<ConditionNodePtr> children)
{
    LogicGroupPtr root = emptyRoot(set);
    root->children = std::move(children);
    return root;
}

// The warnings of one row placed in one rule set.
QStringList warningsOf(RuleSet set, const ConditionNodePtr& node)
{
    // The other three roots stay empty, so whatever warning comes back belongs to the node under
    // test.
    RuleTrees t;
    t.root(set)->children = {node};
    // Stop-loss comes before take-profit in the arguments. All four have the same pointer type, so
    // swapping them would compile and just put the wrong heading on the findings.
    return StrategyLogicChecker::collectWarnings(t.buy, t.sell, t.stopLoss, t.takeProfit);
}

// The label and the code of the profit ratio. Messages quote the label and fall back to the code
// when the label is empty.
const QString profit = QStringLiteral("当前盈利%");
const QString rp = QStringLiteral("RuntimeProfitRatio");

} // namespace

// Both types are used as data columns, so QTest has to carry them in a QVariant. The macros must
// stand at global scope, before the first addColumn() that names them.
Q_DECLARE_METATYPE(tavo::RuleSet)
Q_DECLARE_METATYPE(tavo::ConditionNodePtr)

class TstStrategyLogicChecker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each data row, so each starts from the built-in rules even if the one before it
    // changed the schema.
    void init() { StrategySchema::resetForTests(); }
    void cleanup();
    void formatNumber_data();
    void formatNumber();
    void rows_data();
    void rows();
    void walkOrderAndNesting();
    void schemaSwitchesAndExemptions();
    void serverListOrLocalFallback();

private:
    // These two are filled by serverListOrLocalFallback() alone. They are members, not locals, so
    // that cleanup() can detach and release them in order even when a failed check ends the test
    // early.
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<PreferencesStore> m_prefs;
};

void TstStrategyLogicChecker::cleanup()
{
    Session::setToken(QString());
    // Takes out the local check that installStrategyEditorSeams() puts behind the service.
    StrategyService::setLocalRuleCheck({});
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    ApiClient::instance().resetForTests();
    test::RecordingPresenter::uninstall();
    // Preferences was given a bare pointer to the store, so it must be detached before the store
    // is destroyed. The store goes before the environment because its file lies in the
    // environment's directory. For tests that created neither, both resets do nothing.
    Preferences::attach(nullptr);
    m_prefs.reset();
    m_env.reset();
}

void TstStrategyLogicChecker::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Whole numbers lose their decimal point, so a message reads 5% and not 5.0%.
    QTest::newRow("5.0") << 5.0 << "5";
    QTest::newRow("-3.0") << -3.0 << "-3";
    QTest::newRow("2.5") << 2.5 << "2.5";
    QTest::newRow("0.1") << 0.1 << "0.1";
    // The literal is a real negative zero, which would normally print with its sign; the expected
    // text has none.
    QTest::newRow("-0.0") << -0.0 << "0";
    QTest::newRow("100") << 100.0 << "100";
}

void TstStrategyLogicChecker::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(StrategyLogicChecker::formatNumber(value), text);
}

void TstStrategyLogicChecker::rows_data()
{
    QTest::addColumn<RuleSet>("set");
    QTest::addColumn<ConditionNodePtr>("node");
    QTest::addColumn<QStringList>("warnings");
    const auto sl = RuleSet::StopLoss;
    const auto tp = RuleSet::TakeProfit;
    // A fresh position stands at 0 %, and 0 > -5 already holds, so the stop-loss would fire at
    // once. The message quotes the condition with -5% but names the loss without its sign, as 5%.
    QTest::newRow("stop-loss above a loss") << sl << ConditionNodePtr(row(rp, profit, ">", "-5"))
                                            << QStringList{QStringLiteral("[止损条件]「当前盈利% > -5%」在浮亏未达到 5%（如刚建仓 0%）时就会立即触发止损，"
                                                                          "通常止损应设为「小于或小于等于 -5%」")};
    QTest::newRow("stop-loss at most a loss") << sl << ConditionNodePtr(row(rp, profit, "<=", "-5")) << QStringList{};
    // The constant has a leading blank. It is still read as -2.5, which gives the 2.5% in the
    // text, but the condition is quoted as typed, hence the two blanks. With no label the code
    // stands in for it.
    QTest::newRow("stop-loss 2.5, k untrimmed") << sl << ConditionNodePtr(row(rp, QString(), ">=", " -2.5"))
                                                << QStringList{QStringLiteral("[止损条件]「RuntimeProfitRatio >=  -2.5%」在浮亏未达到 2.5%（如刚建仓 0%）"
                                                                              "时就会立即触发止损，通常止损应设为「小于或小于等于  -2.5%」")};
    // The boundary of the stop-loss check: a threshold of 0 is not a loss and gives no finding.
    QTest::newRow("stop-loss above 0") << sl << ConditionNodePtr(row(rp, profit, ">", "0")) << QStringList{};
    QTest::newRow("the same row as a take-profit") << tp << ConditionNodePtr(row(rp, profit, ">", "-5")) << QStringList{};
    // Below 0 the row can hold only at a loss, so 0 itself counts as wrong for a take-profit.
    QTest::newRow("take-profit below 0") << tp << ConditionNodePtr(row(rp, profit, "<", "0"))
                                         << QStringList{QStringLiteral("[止盈条件]「当前盈利% < 0%」会在亏损状态下触发止盈，通常止盈应设为「大于正数收益率」")};
    // A positive threshold is left alone, although the row can also hold at a loss.
    QTest::newRow("take-profit below 5") << tp << ConditionNodePtr(row(rp, profit, "<", "5")) << QStringList{};
    // A volume is never below 0, so a strict comparison with 0 cannot hold. The next row shows
    // that <= 0 passes, since 0 itself can be reached.
    QTest::newRow("volume below 0") << RuleSet::Buy << ConditionNodePtr(row("Volume", "成交量", "<", "0"))
                                    << QStringList{QStringLiteral("[买入条件]「成交量 < 0」因该指标恒大于等于 0，此条件在数学上永远不会触发")};
    QTest::newRow("volume at most 0") << RuleSet::Buy << ConditionNodePtr(row("Volume", "成交量", "<=", "0")) << QStringList{};
    // Vol is resolved to its canonical code before the check. With no label, the message names
    // that code, Volume, and not the alias that was typed.
    QTest::newRow("an alias is never negative") << RuleSet::Buy << ConditionNodePtr(row("Vol", QString(), "<=", "-1"))
                                                << QStringList{QStringLiteral("[买入条件]「Volume <= -1」因该指标恒大于等于 0，此条件在数学上永远不会触发")};
    // RSI has a bound at both ends. Above 100 is impossible, while at least 100 in the next row
    // can hold at exactly 100.
    QTest::newRow("RSI above 100") << RuleSet::Sell << ConditionNodePtr(row("RSI1", "RSI(6)", ">", "100"))
                                   << QStringList{QStringLiteral("[卖出条件]「RSI(6) > 100」超出了 RSI 指标 [0, 100] 的有效范围，此条件永远不会触发")};
    QTest::newRow("RSI at least 100") << RuleSet::Sell << ConditionNodePtr(row("RSI1", "RSI(6)", ">=", "100")) << QStringList{};
    // The spelling RSI12 stands for RSI2 and gets the same range; this row also covers the lower
    // bound.
    QTest::newRow("RSI12 is RSI2") << RuleSet::Sell << ConditionNodePtr(row("RSI12", "RSI(12)", "<", "0"))
                                   << QStringList{QStringLiteral("[卖出条件]「RSI(12) < 0」超出了 RSI 指标 [0, 100] 的有效范围，此条件永远不会触发")};
    // All three rows use 101, which is out of range, so they pass because of their operators. The
    // coded Gt is skipped even though the symbol > is checked.
    QTest::newRow("equal, cross and coded comparators pass") << RuleSet::Sell
                                                             << ConditionNodePtr(LogicGroup::init("g", "OR", {row("RSI1", "R", "==", "101"),
                                                                                                              row("RSI1", "R", "OverUp", "101"),
                                                                                                              row("RSI1", "R", "Gt", "101")}))
                                                             << QStringList{};
    // The minus sign is a token of its own here, which makes four tokens. The row is skipped,
    // although as Volume < -1 in three tokens it would be reported.
    QTest::newRow("four tokens") << RuleSet::Buy
                                 << ConditionNodePtr(ConditionLeaf::create("r", {ConditionToken::make(TokenType::Indicator, "成交量", "Volume"),
                                                                                 ConditionToken::make(TokenType::Operator, "<", "<"),
                                                                                 ConditionToken::make(TokenType::MathOp, "-", "-"),
                                                                                 ConditionToken::make(TokenType::Constant, "1", "1")}))
                                 << QStringList{};
    // The text starts like a number but is not one as a whole; the row is skipped, not read as -1.
    QTest::newRow("a constant that is no number") << RuleSet::Buy << ConditionNodePtr(row("Volume", "成交量", "<", "-1x")) << QStringList{};
    // 0 > Volume means the same as Volume < 0, but the check expects the indicator on the left and
    // does not turn the row round.
    QTest::newRow("indicator on the right") << RuleSet::Buy
                                            << ConditionNodePtr(ConditionLeaf::create("r", {ConditionToken::make(TokenType::Constant, "0", "0"),
                                                                                            ConditionToken::make(TokenType::Operator, ">", ">"),
                                                                                            ConditionToken::make(TokenType::Indicator, "成交量", "Volume")}))
                                            << QStringList{};
}

void TstStrategyLogicChecker::rows()
{
    QFETCH(RuleSet, set);
    QFETCH(ConditionNodePtr, node);
    QFETCH(QStringList, warnings);
    // Compares the full list, so an extra finding fails as surely as a missing or reworded one.
    QCOMPARE(warningsOf(set, node), warnings);
}

void TstStrategyLogicChecker::walkOrderAndNesting()
{
    // Collected buy, sell, take-profit, stop-loss, depth first, whatever order the roots come in.
    const auto buy = rootWith(RuleSet::Buy, {LogicGroup::init("g", "AND", {row("Close", "收盘价", "<", "-1"), row("MA5", "MA5", "<", "0")})});
    const auto sell = rootWith(RuleSet::Sell, {row("RSI3", "RSI(24)", "<=", "-1")});
    // This row and the stop-loss row below both trip the direction check, so each rule set
    // contributes a finding to the order being tested.
    const auto tp = rootWith(RuleSet::TakeProfit, {row(rp, profit, "<=", "-1")});
    const auto sl = rootWith(RuleSet::StopLoss, {row(rp, profit, ">", "-1")});
    // The stop-loss root is passed before the take-profit root, yet its finding is expected last:
    // the order of the list does not follow the arguments.
    const QStringList w = StrategyLogicChecker::collectWarnings(buy, sell, sl, tp);
    // Two findings from the group nested in the buy root and one from each other root make 5.
    // Checked first, because the lines below index up to w[4].
    QCOMPARE(w.size(), 5);
    QVERIFY(w[0].startsWith(QStringLiteral("[买入条件]「收盘价 < -1」")));
    QVERIFY(w[1].startsWith(QStringLiteral("[买入条件]「MA5 < 0」")));
    QVERIFY(w[2].startsWith(QStringLiteral("[卖出条件]「RSI(24) <= -1」超出了 RSI 指标")));
    QVERIFY(w[3].startsWith(QStringLiteral("[止盈条件]")));
    QVERIFY(w[4].startsWith(QStringLiteral("[止损条件]")));
    // Null roots are allowed and count as empty.
    QVERIFY(StrategyLogicChecker::collectWarnings(nullptr, nullptr, nullptr, nullptr).isEmpty());
}

void TstStrategyLogicChecker::schemaSwitchesAndExemptions()
{
    // The same row that rows_data() shows to be reported under the default rules.
    const auto slRow = row(rp, profit, ">", "-5");
    // A schema that also bounds the profit ratio: as a take-profit one row gives two findings,
    // the direction first.
    SemanticRules rules = SemanticRules::defaults();
    // The name given with the bound is the one the message shows, as in the expected text below.
    rules.boundedIndicators.insert(rp, IndicatorBound{-100, 1000, QStringLiteral("收益率")});
    StrategySchema::setSemanticRules(rules);
    const QString range = QStringLiteral("[止盈条件]「当前盈利% < -100」超出了 收益率 指标 [-100, 1000] 的有效范围，此条件永远不会触发");
    // -100 is below 0, which breaks the take-profit direction, and is also the lower bound, which
    // makes the strict < impossible. One row therefore has two separate findings.
    const QStringList both = warningsOf(RuleSet::TakeProfit, row(rp, profit, "<", "-100"));
    QCOMPARE(both.size(), 2);
    QVERIFY(both[0].contains(QStringLiteral("会在亏损状态下触发止盈")));
    QCOMPARE(both[1], range);

    // Starts again from the defaults, so the bound added above no longer plays a part.
    rules = SemanticRules::defaults();
    rules.checkStopLossDirection = false;
    StrategySchema::setSemanticRules(rules);
    QVERIFY(warningsOf(RuleSet::StopLoss, slRow).isEmpty());

    rules = SemanticRules::defaults();
    rules.exemptIndicators = {QStringLiteral("Volume")}; // the canonical code exempts its aliases
    StrategySchema::setSemanticRules(rules);
    QVERIFY(warningsOf(RuleSet::Buy, row("Vol", "成交量", "<", "0")).isEmpty());
    // The exemption covers Volume and its aliases, not the other indicators that cannot be
    // negative.
    QCOMPARE(warningsOf(RuleSet::Buy, row("Close", "收盘价", "<", "0")).size(), 1);

    // The exemption is still in these rules, so the next check uses Close, which was reported a
    // moment ago. Its silence now comes from the master switch.
    rules.enabled = false;
    StrategySchema::setSemanticRules(rules);
    QVERIFY(warningsOf(RuleSet::Buy, row("Close", "收盘价", "<", "0")).isEmpty());
}

void TstStrategyLogicChecker::serverListOrLocalFallback()
{
    m_env = std::make_unique<test::TestEnv>();
    m_prefs = std::make_unique<PreferencesStore>(m_env->configDir() + "/preferences.json");
    m_prefs->load();
    Preferences::attach(m_prefs.get());
    // Recorded from before the first request, so the last check of the test covers all the calls.
    auto presenter = test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    dev::DevServer server(o);
    // Port 0 lets the system choose a free port, so the base address can be read only after
    // listen() has succeeded.
    QVERIFY(server.listen(0));
    ApiClient::setBaseUrl(server.baseUrl());
    // The requests are made as the development server's demo user; the token has to come from this
    // very server instance.
    Session::setToken(server.users().issueToken(server.users().ensureDemo().id));
    // What start-up installs: the local check behind the server's.
    installStrategyEditorSeams();

    // A sell row only the local checker objects to; the server finds nothing wrong with these trees.
    RuleTrees t;
    t.buy->children = {ConditionLeaf::create("b", {ConditionToken::make(TokenType::Indicator, "MA5", "MA5"),
                                                   ConditionToken::make(TokenType::Operator, "金叉", "OverUp"),
                                                   ConditionToken::make(TokenType::Indicator, "MA20", "MA20")})};
    t.sell->children = {row("RSI1", "RSI(6)", ">", "100")};
    // The full text of the local finding. The server would answer with an empty list, so this text
    // proves which of the two checks replied.
    const QStringList local{QStringLiteral("[卖出条件]「RSI(6) > 100」超出了 RSI 指标 [0, 100] 的有效范围，此条件永远不会触发")};
    // The same order as for collectWarnings(): buy, sell, stop-loss, take-profit.
    const RuleRoots roots{t.buy, t.sell, t.stopLoss, t.takeProfit};
    StrategyService service;
    QObject context;
    int ticks = 0;
    QTimer ticker;
    // The count grows only while the event loop runs, so it reveals whether waiting for the server
    // blocks the thread.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    // Turns the asynchronous call into a value. The optional separates an empty answer from none
    // at all, and the text given after 10 seconds without one matches neither list expected below.
    auto validate = [&](qint64* elapsedMs = nullptr) {
        std::optional<QStringList> result;
        QElapsedTimer clock;
        clock.start();
        service.validateRules(roots, &context, [&](QStringList w) { result = std::move(w); });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
            return QStringList{QStringLiteral("no answer")};
        if (elapsedMs)
            *elapsedMs = clock.elapsed();
        return *result;
    };

    // The server's empty list is the answer: the local check does not run.
    QCOMPARE(validate(), QStringList{});

    // No list (the data is a text), an error envelope: the local warnings, and no toast.
    server.addFault(dev::DevServer::Fault::NonObject, 1, 0, QStringLiteral("strategy/validate"));
    // The answer has no list in it, which must not be taken for an empty one: the service has to
    // fall back to the local check.
    QCOMPARE(validate(), local);
    server.addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("strategy/validate"));
    QCOMPARE(validate(), local);

    // An answer after 4 s: the 3 s time-out answers locally, and the event loop ran all along.
    server.addFault(dev::DevServer::Fault::Slow, 1, 4000, QStringLiteral("strategy/validate"));
    // The earlier calls let the ticker run as well, so the count starts again for the slow call
    // alone.
    ticks = 0;
    qint64 elapsed = 0;
    QCOMPARE(validate(&elapsed), local);
    // The range lies around the 3 s time-out and ends before the server's 4 s, so the answer
    // cannot have come from the late reply. The lower limit leaves 100 ms for timer inaccuracy.
    QVERIFY2(elapsed >= 2900 && elapsed < 3900, qPrintable(QString::number(elapsed)));
    // In 3000 ms a 50 ms timer fires about 60 times. Half of that, 30, is enough to pass, which
    // allows for a busy machine but not for a blocked loop.
    QVERIFY2(ticks >= elapsed / 50 / 2, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(elapsed)));
    // Covers all four calls: neither the malformed answer, the error envelope nor the time-out may
    // be shown to the user.
    QVERIFY(presenter->toasts().isEmpty());
}

QTEST_MAIN(TstStrategyLogicChecker)
#include "tst_strategy_logic_checker.moc"
