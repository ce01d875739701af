// The strategy service and the change bus: against the development server on a real socket (the
// demo account's store), and against a scripted server for what goes over the wire and for the
// answers the development server never gives.
#include "base/json_reader.h"
#include "net/api_client.h"
#include "platform/logger.h"
#include "recording_presenter.h"
#include "store/preferences.h"
#include "store/session.h"
#include "strategy/model/condition_templates.h"
#include "strategy/model/rule_trees.h"
#include "strategy/model/strategy_change_bus.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "test_env.h"
#include "test_server.h"
#include "tools/devserver/dev_server.h"

#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// Builds an unsaved strategy: sid 0 makes saveStrategy create rather than update. The buy rule is
// present twice, as expression text in buyExpr and as a one-condition tree in uiMeta, next to a
// radar interval of 30.
StrategyRecord newRecord(const QString& name)
{
    StrategyRecord r(0, QString(), name);
    r.buyExpr = QStringLiteral("Volume > VolMA5 * 2.0");
    auto buy = emptyRoot(RuleSet::Buy);
    buy->children = {buildVolumeSurgeCondition()};
    // withUiMeta hands back the changed record, so its result has to be assigned; calling it for
    // effect would leave the tree out.
    r = r.withUiMeta(Json{{"buyTree", buy->toJson()}, {"radarInterval", 30}});
    return r;
}

// Fills the four rule sets, with empty roots where a test has nothing to say. The default argument
// is evaluated at each call, so tests don't share one stop-loss root.
RuleRoots roots(const LogicGroupPtr& buy, const LogicGroupPtr& stopLoss = emptyRoot(RuleSet::StopLoss))
{
    // The values are positional: buy, sell, stop-loss, take-profit. The validate request writes
    // take-profit ahead of stop-loss, so its order is no guide here.
    return {buy, emptyRoot(RuleSet::Sell), stopLoss, emptyRoot(RuleSet::TakeProfit)};
}

} // namespace

// QtTest runs all test slots on one instance of this class, with init() before and cleanup() after
// each. Members therefore outlive a single test, and whatever a test may change has to be set back
// in those two.
class TestStrategyService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void devServerListSaveDelete();
    void devServerValidateAndScan();
    void devServerKeepsStoreInDataDir();

    void wireForms();
    void saveAnswers();
    void newSaveWithoutRecordIsAnError();
    void secondSaveWaitsOrIsRefused();
    void validateFallsBackToLocalCheck();
    void malformedListsGiveEmptyLists();
    void busListenersAndOrder();

private:
    // The caller owns the server, normally as a local of the test, and has to keep it alive while
    // requests are running.
    void useDevServer(dev::DevServer& server);
    void useTestServer(test::TestServer& server);
    std::optional<StrategyRecord> save(const StrategyRecord& r, bool skipRescan = false);

    // Holds the directory that preferences.json lives in, and the data directory of the store
    // test. It is created first and released last.
    std::unique_ptr<test::TestEnv> m_env;
    // Preferences gets this as a raw pointer, so it must be detached before the store is
    // destroyed.
    std::unique_ptr<PreferencesStore> m_prefs;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    // Events gathered by the bus subscription made in init(). They pile up over a whole test, so
    // the sizes compared are running totals, not the events of the last step.
    QList<StrategyChangeEvent> m_events;
    // Log lines caught by the sink that init() installs; tests join them and search for the
    // service's failure messages.
    QStringList m_log;
    // The object that the m_events subscription is tied to. A new one is made for each test, so
    // one emitted event is recorded once.
    std::unique_ptr<QObject> m_listener;
    StrategyService m_service;
};

void TestStrategyService::init()
{
    // The environment comes first because the preferences path is taken from it, and the store is
    // loaded before it is attached for others to use.
    m_env = std::make_unique<test::TestEnv>();
    m_prefs = std::make_unique<PreferencesStore>(m_env->configDir() + "/preferences.json");
    m_prefs->load();
    Preferences::attach(m_prefs.get());
    m_presenter = test::RecordingPresenter::install();
    // The client, the schema and the service keep state outside this object, so a fresh fixture
    // alone would not separate one test from the next.
    ApiClient::instance().resetForTests();
    StrategySchema::resetForTests();
    StrategyService::resetForTests();
    StrategyService::setLocalRuleCheck({});
    m_events.clear();
    m_log.clear();
    Log::setSink([this](Log::Level, const QString&, const QString& line) { m_log << line; });
    m_listener = std::make_unique<QObject>();
    StrategyChangeBus::instance().subscribe(m_listener.get(), [this](const StrategyChangeEvent& e) { m_events << e; });
}

void TestStrategyService::cleanup()
{
    // Tears down roughly in reverse: the listener goes before the service is reset, so nothing
    // emitted from here on lands in m_events.
    m_listener.reset();
    // The sink captures this object; an empty one takes its place before the rest is torn down.
    Log::setSink({});
    Session::setToken(QString());
    // Tests install checks that capture a local counter by reference. That counter is gone once
    // the test returns, so the check must be dropped before anything can call it.
    StrategyService::setLocalRuleCheck({});
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    ApiClient::instance().resetForTests();
    test::RecordingPresenter::uninstall();
    // Detach first, then destroy: the other way round would leave Preferences pointing at a dead
    // store. The store in turn goes before the directory that holds its file.
    Preferences::attach(nullptr);
    m_prefs.reset();
    m_env.reset();
}

void TestStrategyService::useDevServer(dev::DevServer& server)
{
    // Port 0 lets the system choose a free port, so the base URL is known after listen() and has
    // to be read from the server then.
    QVERIFY(server.listen(0));
    ApiClient::setBaseUrl(server.baseUrl());
    // ensureDemo() supplies the account and the token is issued for its id, which makes the
    // requests act on the demo account's strategies.
    Session::setToken(server.users().issueToken(server.users().ensureDemo().id));
}

void TestStrategyService::useTestServer(test::TestServer& server)
{
    QVERIFY(server.start());
    ApiClient::setBaseUrl(server.baseUrl());
    Session::setToken(QStringLiteral("t"));
}

// Turns the asynchronous save into a plain call. An empty result means the save failed or did not
// answer within 10 seconds; the warning in the test output tells the second case from the first.
std::optional<StrategyRecord> TestStrategyService::save(const StrategyRecord& r, bool skipRescan)
{
    bool done = false;
    std::optional<StrategyRecord> saved;
    m_service.saveStrategy(r, this, [&](std::optional<StrategyRecord> s) { saved = std::move(s); done = true; }, skipRescan);
    // qWaitFor keeps the event loop running while it waits. A blocking wait would stop the reply
    // from being delivered.
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("save did not finish");
    return saved;
}

void TestStrategyService::devServerListSaveDelete()
{
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    dev::DevServer server(o);
    useDevServer(server);

    // The optional separates "callback has not run" from "callback ran with an empty list", which
    // a bare QList could not show.
    std::optional<QList<StrategyRecord>> list;
    m_service.fetchStrategies(this, [&](QList<StrategyRecord> l) { list = std::move(l); });
    QTRY_VERIFY(list.has_value());
    QCOMPARE(list->size(), 3);
    QCOMPARE(list->first().name, QStringLiteral("均线金叉"));
    QVERIFY(list->first().isPinnedToHome());
    QCOMPARE(radarIntervalOf(list->at(1)), 30);
    // Each starter's trees read back, and their stored expression is what the trees write.
    for (const StrategyRecord& r : *list) {
        // A round trip: the trees are rebuilt from the stored record, written out as formula text
        // again, and must match the stored expression character for character.
        const LoadedStrategyTrees trees = loadRuleTreesFromStrategy(r);
        QCOMPARE(trees.trees.buy->toFormulaText(), r.buyExpr);
        QCOMPARE(trees.trees.stopLoss->toFormulaText(), r.stopLossesExpr);
    }
    // Listing started the schema fetch of the run.
    QTRY_VERIFY(StrategyService::schemaFetched());

    // A new strategy: created with the server's record and its new sid.
    const std::optional<StrategyRecord> created = save(newRecord(QStringLiteral("放量")), true);
    QVERIFY(created);
    QVERIFY(created->sid > 0);
    QCOMPARE(created->name, QStringLiteral("放量"));
    QCOMPARE(m_events.size(), 1);
    QCOMPARE(m_events[0].type, StrategyChangeType::Created);
    QCOMPARE(m_events[0].strategy->sid, created->sid);
    // The flag given to save() travels through to the event. The rename below leaves it at its
    // default and expects false.
    QVERIFY(m_events[0].skipRescan);

    // Renamed and saved again: an update of the same sid.
    const std::optional<StrategyRecord> updated = save(created->withName(QStringLiteral("放量2")));
    // created carries the sid from the server, so withName() keeps it and the service sends an
    // update instead of a second creation.
    QVERIFY(updated);
    QCOMPARE(updated->sid, created->sid);
    QCOMPARE(m_events.size(), 2);
    QCOMPARE(m_events[1].type, StrategyChangeType::Updated);
    QVERIFY(!m_events[1].skipRescan);

    // Deleting an unknown sid fails: false, nothing posted, the client's toast.
    std::optional<bool> deleted;
    m_service.deleteStrategy(42, this, [&](bool ok) { deleted = ok; });
    QTRY_VERIFY(deleted.has_value());
    QVERIFY(!*deleted);
    // Still the two events from the creation and the rename; the failed delete adds none.
    QCOMPARE(m_events.size(), 2);
    QCOMPARE(m_presenter->toasts().size(), 1);
    QVERIFY(m_log.join('\n').contains(QStringLiteral("删除策略失败: 策略不存在")));

    deleted.reset();
    m_service.deleteStrategy(created->sid, this, [&](bool ok) { deleted = ok; });
    QTRY_VERIFY(deleted.has_value());
    QVERIFY(*deleted);
    QCOMPARE(m_events.size(), 3);
    QCOMPARE(m_events[2].type, StrategyChangeType::Deleted);
    // A Deleted event carries no record, so listeners must not dereference strategy without
    // checking the type or the optional.
    QVERIFY(!m_events[2].strategy);

    list.reset();
    m_service.fetchStrategies(this, [&](QList<StrategyRecord> l) { list = std::move(l); });
    QTRY_VERIFY(list.has_value());
    // Three again: the starters remain and the created strategy is gone from the server's store
    // too.
    QCOMPARE(list->size(), 3);

    // Presets come back as objects.
    std::optional<std::optional<QList<Json>>> presets;
    // Two layers of optional: the outer one is set when the callback runs, the inner one tells
    // whether the presets could be read.
    m_service.fetchPresets(this, [&](std::optional<QList<Json>> p) { presets = std::move(p); });
    QTRY_VERIFY(presets.has_value());
    QVERIFY(presets->has_value() && !(*presets)->isEmpty());
}

void TestStrategyService::devServerValidateAndScan()
{
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    dev::DevServer server(o);
    useDevServer(server);
    int localChecks = 0;
    // This check always returns a warning. If the service used it in place of the server's answer,
    // both the empty list and the zero count below would fail.
    StrategyService::setLocalRuleCheck([&](const RuleRoots&) {
        ++localChecks;
        return QStringList{QStringLiteral("本地")};
    });

    auto buy = emptyRoot(RuleSet::Buy);
    buy->children = {buildMaCrossCondition()};
    std::optional<QStringList> warnings;
    m_service.validateRules(roots(buy), this, [&](QStringList w) { warnings = std::move(w); });
    QTRY_VERIFY(warnings.has_value());
    QVERIFY(warnings->isEmpty());
    QCOMPARE(localChecks, 0);

    // A stop-loss on the profit side is one of the mistakes the server recognises.
    auto sl = emptyRoot(RuleSet::StopLoss);
    sl->children = {buildProfitCondition(true, 5)};
    // Without the reset the wait below would pass at once on the first answer, before the second
    // one has arrived.
    warnings.reset();
    m_service.validateRules(roots(buy, sl), this, [&](QStringList w) { warnings = std::move(w); });
    QTRY_VERIFY(warnings.has_value());
    QCOMPARE(warnings->size(), 1);
    QVERIFY(warnings->first().startsWith(QStringLiteral("止损条件")));

    std::optional<QList<StrategyRecord>> list;
    m_service.fetchStrategies(this, [&](QList<StrategyRecord> l) { list = std::move(l); });
    QTRY_VERIFY(list.has_value());
    std::optional<std::optional<Json>> scan;
    // The sid comes from the list just fetched, since the server scans with a strategy the user
    // has; 99999 further down is the opposite case.
    m_service.scanMarket(QStringLiteral("2025-12-12"), QStringLiteral("101"), list->first().sid, this,
                         [&](std::optional<Json> r) { scan = std::move(r); });
    QTRY_VERIFY(scan.has_value());
    QVERIFY(scan->has_value());
    // The first star opens the "callback ran" layer, the second the result itself, which the line
    // above has checked.
    const JsonReader result(**scan);
    QCOMPARE(result.string("date"), std::optional<QString>(QStringLiteral("2025-12-12")));
    QVERIFY(result.array("list") && !result.array("list")->empty());

    // A scan of a strategy the user does not have fails: nothing, the client's toast, a log line.
    scan.reset();
    m_service.scanMarket(QStringLiteral("2025-12-12"), QStringLiteral("101"), 99999, this,
                         [&](std::optional<Json> r) { scan = std::move(r); });
    QTRY_VERIFY(scan.has_value());
    QVERIFY(!scan->has_value());
    QVERIFY(m_log.join('\n').contains(QStringLiteral("自定义策略选股失败: 策略不存在")));
}

void TestStrategyService::devServerKeepsStoreInDataDir()
{
    // Both servers in this test are given this directory. It lies under the test environment's
    // root, apart from the stores of the other tests.
    const QString dir = m_env->root() + "/devdata";
    qint64 sid = 0;
    {
        dev::DevServer::Options o = dev::DevServer::defaultOptions();
        o.logRequests = false;
        o.dataDir = dir;
        dev::DevServer server(o);
        useDevServer(server);
        // The block ends the first server's life before the second opens the same directory, so
        // the record can reach the second one through the stored data alone.
        const auto created = save(newRecord(QStringLiteral("留存")));
        QVERIFY(created);
        sid = created->sid;
    }
    // Drops client state left from the first server; useDevServer() then sets the new address and
    // a new token.
    ApiClient::instance().resetForTests();
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    o.dataDir = dir;
    dev::DevServer server(o);
    useDevServer(server);
    std::optional<QList<StrategyRecord>> list;
    m_service.fetchStrategies(this, [&](QList<StrategyRecord> l) { list = std::move(l); });
    QTRY_VERIFY(list.has_value());
    // Three starters plus the one saved earlier. A higher number would mean the starters were
    // added again to a store that already had them.
    QCOMPARE(list->size(), 4);
    QCOMPARE(list->last().sid, sid);
    QCOMPARE(list->last().name, QStringLiteral("留存"));
    // The next strategy gets a sid after the stored ones.
    const auto next = save(newRecord(QStringLiteral("再建")));
    // If numbering began anew after the restart, a new strategy could take the sid of a stored
    // one.
    QVERIFY(next && next->sid > sid);
}

void TestStrategyService::wireForms()
{
    test::TestServer server;
    useTestServer(server);
    // The star matches any method, so the creation and the update share this answer and the test
    // reads the method from the recorded request.
    server.route("*", "strategy", test::TestServer::envelope(R"({"sid":7,"name":"n"})"));
    server.route("DELETE", "strategy/42", test::TestServer::envelope("null"));
    server.route("POST", "strategy/scan", test::TestServer::envelope(R"({"date":"2025-12-12","list":[]})"));
    server.route("POST", "strategy/validate", test::TestServer::envelope(R"({"semanticWarnings":[]})"));
    server.route("GET", "strategy/schema", test::TestServer::envelope("{}"));

    StrategyRecord fresh(0, QString(), QStringLiteral("n"));
    QVERIFY(save(fresh));
    test::HttpRequest post = server.lastRequest("strategy");
    QCOMPARE(post.method, QByteArray("POST"));
    // Compared as bytes with the record's own map, so a field added or dropped on the way out
    // fails here.
    QCOMPARE(post.body, json::dumpBytes(fresh.toMap()));
    // A sid of 0 is left out of the body instead of being sent as a number.
    QVERIFY(!post.body.contains("\"sid\""));

    StrategyRecord existing(7, QStringLiteral("600000.SH"), QStringLiteral("n"));
    QVERIFY(save(existing));
    test::HttpRequest put = server.lastRequest("strategy");
    QCOMPARE(put.method, QByteArray("PUT"));
    // A nonzero sid turns the save into a PUT and is sent as the first key. The check is on raw
    // text, so reordering the keys of toMap() breaks it.
    QVERIFY(put.body.startsWith(R"({"sid":7,"userId":0,"code":"600000.SH",)"));

    std::optional<bool> deleted;
    m_service.deleteStrategy(42, this, [&](bool ok) { deleted = ok; });
    QTRY_VERIFY(deleted.has_value());
    QVERIFY(*deleted);
    QCOMPARE(server.lastRequest("strategy/42").method, QByteArray("DELETE"));
    QVERIFY(server.lastRequest("strategy/42").body.isEmpty());

    bool scanned = false;
    // The scope is an optional last argument, placed after the callback.
    m_service.scanMarket(QStringLiteral("2025-12-12"), QStringLiteral("102"), 7, this, [&](std::optional<Json>) { scanned = true; },
                         QStringLiteral("etf"));
    QTRY_VERIFY(scanned);
    QCOMPARE(server.lastRequest("strategy/scan").body, QByteArray(R"({"sid":7,"date":"2025-12-12","klt":"102","scope":"etf"})"));

    bool validated = false;
    auto buy = emptyRoot(RuleSet::Buy);
    m_service.validateRules(roots(buy), this, [&](QStringList) { validated = true; });
    QTRY_VERIFY(validated);
    // All four trees are sent even when they have no children, under fixed root ids and in this
    // key order. The comparison is on exact bytes, so a change of order or spacing counts as a
    // change of the wire form.
    QCOMPARE(server.lastRequest("strategy/validate").body,
             QByteArray(R"({"uiMeta":{"buyTree":{"type":"logical","id":"buy_root","logicType":"OR","children":[]},)"
                        R"("sellTree":{"type":"logical","id":"sell_root","logicType":"OR","children":[]},)"
                        R"("takeProfitTree":{"type":"logical","id":"takeProfit_root","logicType":"OR","children":[]},)"
                        R"("stopLossTree":{"type":"logical","id":"stopLoss_root","logicType":"OR","children":[]}}})"));
}

void TestStrategyService::saveAnswers()
{
    test::TestServer server;
    useTestServer(server);
    // An update answered without data: the record that was sent is the saved one.
    server.route("PUT", "strategy", test::TestServer::envelope("null"));
    StrategyRecord existing(5, QString(), QStringLiteral("老"));
    const auto saved = save(existing);
    QVERIFY(saved);
    // The whole record is compared, not just its sid, because the caller and the bus listeners go
    // on working with it.
    QCOMPARE(*saved, existing);
    QCOMPARE(m_events.size(), 1);
    QCOMPARE(m_events[0].type, StrategyChangeType::Updated);
    QCOMPARE(*m_events[0].strategy, existing);

    // A server failure: nothing saved, nothing posted, the client's toast and a log line.
    server.route("PUT", "strategy", test::TestServer::envelope("null", 500, QStringLiteral("数据库忙")));
    QVERIFY(!save(existing));
    // The one event is from the successful save above; a failed save must not tell listeners about
    // a change.
    QCOMPARE(m_events.size(), 1);
    QCOMPARE(m_presenter->toasts().size(), 1);
    QVERIFY(m_log.join('\n').contains(QStringLiteral("保存策略失败: 数据库忙")));

    // A record the answer holds with a field of the wrong type fails the save the same way.
    server.route("PUT", "strategy", test::TestServer::envelope(R"({"sid":"5"})"));
    // The text "5" is not taken as the number 5, even though it names the same sid as the record
    // sent.
    QVERIFY(!save(existing));
    QCOMPARE(m_events.size(), 1);
}

void TestStrategyService::newSaveWithoutRecordIsAnError()
{
    test::TestServer server;
    useTestServer(server);
    // Four answers in turn: no data, a record without a sid, a record with sid 0, and a usable
    // one. An update accepts the first, but a creation can't, as the caller would have no sid to
    // update or delete by.
    server.routeSequence("POST", "strategy",
                         {test::TestServer::envelope("null"), test::TestServer::envelope(R"({"name":"n"})"),
                          test::TestServer::envelope(R"({"sid":0,"name":"n"})"), test::TestServer::envelope(R"({"sid":77,"name":"n"})")});
    const StrategyRecord fresh = newRecord(QStringLiteral("n"));
    for (int i = 0; i < 3; ++i) {
        // The same record is sent each time, so this also shows that a failed creation frees it
        // for another try; otherwise the next save would be refused as still in flight.
        QVERIFY(!save(fresh));
        QCOMPARE(m_events.size(), 0);
    }
    // One toast for each of the three unusable answers.
    QCOMPARE(m_presenter->toasts().size(), 3);
    QVERIFY(m_presenter->toasts().first().contains(QStringLiteral("未返回策略编号")));
    const auto created = save(fresh);
    QVERIFY(created);
    QCOMPARE(created->sid, 77);
    QCOMPARE(m_events.size(), 1);
    QCOMPARE(m_events[0].type, StrategyChangeType::Created);
}

void TestStrategyService::secondSaveWaitsOrIsRefused()
{
    test::TestServer server;
    useTestServer(server);
    QList<dev::HttpServer::Respond> held;
    // Requests are parked here instead of being answered, so the test decides when a save finishes
    // and can look at the state in between.
    server.routeAsync("*", "strategy", [&](const test::HttpRequest&, dev::HttpServer::Respond respond) { held << std::move(respond); });

    // Two saves of one new strategy: the second is refused while the first is in flight.
    const StrategyRecord fresh = newRecord(QStringLiteral("双击"));
    std::optional<std::optional<StrategyRecord>> first, second;
    m_service.saveStrategy(fresh, this, [&](std::optional<StrategyRecord> r) { first = r; });
    m_service.saveStrategy(fresh, this, [&](std::optional<StrategyRecord> r) { second = r; });
    // Checked without waiting: a refused save calls back before saveStrategy() returns.
    QVERIFY(second.has_value());
    QVERIFY(!second->has_value());
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("该策略正在保存，请稍候")});
    QTRY_COMPARE(held.size(), 1);
    // Takes the parked responder out of the list and calls it, which leaves held empty for the
    // size checks that follow.
    held.takeFirst()(test::TestServer::envelope(R"({"sid":8,"name":"双击"})"));
    QTRY_VERIFY(first.has_value());
    QCOMPARE((*first)->sid, 8);
    // The refused save was stopped in the client; the server saw a single request.
    QCOMPARE(server.requestCount("strategy"), 1);

    // Two saves of one existing strategy: the second goes out after the first has answered.
    std::optional<std::optional<StrategyRecord>> a, b;
    m_service.saveStrategy((*first)->withName("A"), this, [&](std::optional<StrategyRecord> r) { a = r; });
    m_service.saveStrategy((*first)->withName("B"), this, [&](std::optional<StrategyRecord> r) { b = r; });
    QTRY_COMPARE(held.size(), 1);
    // Gives a wrongly sent second request time to arrive. Without this wait the size check would
    // pass just because it came too early.
    QTest::qWait(100);
    QCOMPARE(held.size(), 1);
    // One POST for the creation and one PUT for A; B is still waiting in the client.
    QCOMPARE(server.requestCount("strategy"), 2);
    QVERIFY(server.lastRequest("strategy").body.contains("\"name\":\"A\""));
    held.takeFirst()(test::TestServer::envelope("null"));
    // Answering A is what lets B out. held was empty after takeFirst(), so a size of 1 here is the
    // new request.
    QTRY_COMPARE(held.size(), 1);
    QVERIFY(a.has_value() && (*a)->name == "A");
    // B has been sent but not answered, so its callback must still be outstanding.
    QVERIFY(!b.has_value());
    QVERIFY(server.lastRequest("strategy").body.contains("\"name\":\"B\""));
    held.takeFirst()(test::TestServer::envelope("null"));
    QTRY_VERIFY(b.has_value());
    QCOMPARE((*b)->name, QStringLiteral("B"));
    // One Created event for sid 8 and two Updated ones, in the order the saves were asked for. The
    // refused save adds nothing.
    QCOMPARE(m_events.size(), 3);
    QCOMPARE(m_events[1].strategy->name, QStringLiteral("A"));
    QCOMPARE(m_events[2].strategy->name, QStringLiteral("B"));

    // Once nothing is in flight, the same new strategy can be saved again.
    std::optional<std::optional<StrategyRecord>> again;
    m_service.saveStrategy(fresh, this, [&](std::optional<StrategyRecord> r) { again = r; });
    QTRY_COMPARE(held.size(), 1);
    held.takeFirst()(test::TestServer::envelope(R"({"sid":9,"name":"双击"})"));
    QTRY_VERIFY(again.has_value());
    QCOMPARE((*again)->sid, 9);
}

void TestStrategyService::validateFallsBackToLocalCheck()
{
    test::TestServer server;
    useTestServer(server);
    int localChecks = 0;
    StrategyService::setLocalRuleCheck([&](const RuleRoots& r) {
        ++localChecks;
        return QStringList{QStringLiteral("本地: ") + r.buy->id};
    });
    // Runs one validation to its end. A missing answer becomes the text "timeout", which matches
    // none of the expected lists and so fails the comparison.
    auto run = [&]() {
        std::optional<QStringList> w;
        m_service.validateRules(roots(emptyRoot(RuleSet::Buy)), this, [&](QStringList l) { w = std::move(l); });
        if (!QTest::qWaitFor([&] { return w.has_value(); }, 10000))
            qWarning("validate did not finish");
        return w.value_or(QStringList{QStringLiteral("timeout")});
    };

    server.route("POST", "strategy/validate", test::TestServer::envelope(R"({"semanticWarnings":["a","",3,null,"b"]})"));
    // Of the five entries the empty string and the null are dropped, the number 3 becomes text,
    // and the order is kept.
    QCOMPARE(run(), (QStringList{"a", "3", "b"}));
    QCOMPARE(localChecks, 0);

    server.route("POST", "strategy/validate", test::TestServer::envelope(R"({"ok":true})"));
    // A successful answer that lacks semanticWarnings does not count as "no warnings"; it leads to
    // the local check as well.
    QCOMPARE(run(), QStringList{QStringLiteral("本地: buy_root")});

    // A failing server: the local check, no toast and no repeat.
    server.clearRequests();
    server.route("POST", "strategy/validate", test::TestServer::jsonAnswer(502, "{}"));
    QCOMPARE(run(), QStringList{QStringLiteral("本地: buy_root")});
    // The count starts from clearRequests() above, so the 1 covers just the failing call.
    QCOMPARE(server.requestCount("strategy/validate"), 1);
    QVERIFY(m_presenter->toasts().isEmpty());
    // One for the answer without the list and one for the 502; the first answer needed none.
    QCOMPARE(localChecks, 2);
}

void TestStrategyService::malformedListsGiveEmptyLists()
{
    test::TestServer server;
    useTestServer(server);
    server.route("GET", "strategy/schema", test::TestServer::envelope("{}"));
    server.route("GET", "strategy/list", test::TestServer::envelope(R"([{"sid":1,"name":"a"},{"sid":"2"}])"));
    server.route("GET", "strategy/presets", test::TestServer::envelope(R"([{"name":"a"},5])"));

    std::optional<QList<StrategyRecord>> list;
    m_service.fetchStrategies(this, [&](QList<StrategyRecord> l) { list = std::move(l); });
    QTRY_VERIFY(list.has_value());
    // The first record is well formed, yet one with a text sid makes the whole list unreadable;
    // the service does not pass on a partial list.
    QVERIFY(list->isEmpty());
    QVERIFY(m_log.join('\n').contains(QStringLiteral("获取策略列表失败: ")));
    // The list call that tells a failure (nothing) from an answer without strategies.
    std::optional<std::optional<QList<StrategyRecord>>> told;
    m_service.fetchStrategyList(this, [&](std::optional<QList<StrategyRecord>> l) { told = std::move(l); });
    QTRY_VERIFY(told.has_value());
    QVERIFY(!told->has_value());
    server.route("GET", "strategy/list", test::TestServer::envelope("[]"));
    told.reset();
    m_service.fetchStrategyList(this, [&](std::optional<QList<StrategyRecord>> l) { told = std::move(l); });
    QTRY_VERIFY(told.has_value());
    // The same call now answers with a list that is present but empty, where the malformed answer
    // gave no list at all.
    QVERIFY(told->has_value() && (*told)->isEmpty());

    // A preset that is no object cannot be read: nothing, told apart from an empty list.
    std::optional<std::optional<QList<Json>>> presets;
    m_service.fetchPresets(this, [&](std::optional<QList<Json>> p) { presets = std::move(p); });
    QTRY_VERIFY(presets.has_value());
    QVERIFY(!presets->has_value());
    QVERIFY(m_log.join('\n').contains(QStringLiteral("获取策略预设失败: ")));

    // The schema was asked for once: it answered, so the second list call did not ask again.
    QCOMPARE(server.requestCount("strategy/schema"), 1);

    // A page that is gone gets no callback.
    auto page = std::make_unique<QObject>();
    bool called = false;
    m_service.fetchStrategies(page.get(), [&](QList<StrategyRecord>) { called = true; });
    // The page goes before the event loop runs again, so the reply can't have been delivered yet.
    // The wait that follows gives it time to arrive and be dropped.
    page.reset();
    QTest::qWait(300);
    QVERIFY(!called);
}

void TestStrategyService::busListenersAndOrder()
{
    StrategyRecord r(3, QString(), QStringLiteral("x"));
    // Sent before lateListener subscribes. The fixture's own listener from init() gets it, which
    // is why the two end up with different counts.
    emitStrategyEvent({StrategyChangeType::Updated, r, false});
    QList<StrategyChangeType> late;
    QObject lateListener;
    StrategyChangeBus::instance().subscribe(&lateListener, [&](const StrategyChangeEvent& e) { late << e.type; });
    // A failing listener does not stop the others.
    QObject failing;
    StrategyChangeBus::instance().subscribe(&failing, [](const StrategyChangeEvent&) { throw std::runtime_error("boom"); });
    emitStrategyEvent({StrategyChangeType::Created, r, true});
    emitStrategyEvent({StrategyChangeType::Deleted, std::nullopt, false});
    // The bus does not replay: the earlier Updated event is missing here, while the two later ones
    // arrive in the order they were emitted.
    QCOMPARE(late, (QList<StrategyChangeType>{StrategyChangeType::Created, StrategyChangeType::Deleted}));
    // The fixture's listener was there from the start and has all three, including those emitted
    // while another listener was throwing.
    QCOMPARE(m_events.size(), 3);
    QCOMPARE(m_events[0].type, StrategyChangeType::Updated);
}

// Supplies main() with an application object, whose event loop the waits above depend on. The
// class is declared in a .cpp file, so the generated moc code has to be included after it.
QTEST_MAIN(TestStrategyService)
#include "tst_strategy_service.moc"
