// The backtest view's state against the development server on a real socket: the stored set-up,
// the run (save first, then strategy/test), the merge, the failures, and the review bars with
// their marks. The filing of rows the development server never sends runs against a scripted
// server.
#include "backtest/backtest_view_state.h"
#include "base/json_reader.h"
#include "net/api_client.h"
#include "platform/logger.h"
#include "recording_presenter.h"
#include "stock_list_fixture.h"
#include "stocks/stock_data_service.h"
#include "stocks/stock_pinyin_batch.h"
#include "store/local_database.h"
#include "store/preferences.h"
#include "store/session.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "test_env.h"
#include "test_server.h"
#include "tools/devserver/dev_kline.h"
#include "tools/devserver/dev_server.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// One request as the development server reported it through requestServed. The list built from
// these keeps arrival order, so a test can check what was sent and in which sequence.
struct Served {
    QString method;
    QString path;
    Json body;
};

// Returns the keys in the order the object iterates them, so comparing with a list checks order as
// well as presence. The expected lists here are not alphabetical, so the comparisons hold only
// while Json keeps insertion order.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (const auto& [k, v] : object.items())
        keys << QString::fromStdString(k);
    return keys;
}

// The keys of a written set-up in their written order. The same list is expected in the local
// config entry and in the backtestConfig that a run saves inside uiMeta.
const QStringList kSetupKeys = {"stockCodes", "capital", "startDate", "endDate", "selectedPosition", "buyPercent",
                                "sellPercent", "tpPercent", "slPercent", "buyFee", "sellFee"};

// Drops the time of day, so periods can be compared as plain days.
QString dayText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd"));
}

QString storedEntry(std::int64_t sid)
{
    const auto r = StockDataService::instance().getConfigValue(BacktestViewState::configKey(sid));
    return r.ok() && r.value() ? *r.value() : QStringLiteral("<none>");
}

} // namespace

// Every test starts from the clean state that init() builds. Tests that need the development
// server call useDevServer() first, since demoStrategy() and the request list depend on it.
// makeState() then builds the view state with a host callback that records into m_handedOver, and
// runToEnd() drives a run through the event loop.
class TestBacktestViewState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds init() and cleanup() by name and calls them around each test function, and
    // around each data row of one, so rows cannot see each other's stored entries or requests.
    void init();
    void cleanup();

    void storedSetup_data();
    void storedSetup();
    void persistOnEveryCapitalEdit();
    void hostUpdate();

    void runSavesThenTests();
    void demoCrossBuysOnCrosses();
    void codeWithoutBarsIsCash();
    void lateListingMergesDayByDay();
    void autoRunsOnTheStoredSetup();
    void failedRuns_data();
    void failedRuns();
    void filing_data();
    void filing();

    void reviewDropsStaleAnswers();
    void serverRefusals_data();
    void serverRefusals();

private:
    void useDevServer();
    std::unique_ptr<BacktestViewState> makeState(const StrategyRecord& strategy, std::optional<QString> initialCode = {},
                                                 BacktestLayout layout = BacktestLayout::Workbench);
    StrategyRecord demoStrategy(const QString& name);
    bool runToEnd(BacktestViewState& state);
    QList<Served> served(const QString& path) const;

    // Supplies the configuration directory that holds the preferences file, so it is created
    // before m_prefs and released after it.
    std::unique_ptr<test::TestEnv> m_env;
    // Preferences is attached to this object by raw pointer, so it has to be detached before the
    // store is destroyed.
    std::unique_ptr<PreferencesStore> m_prefs;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    // Null until useDevServer() runs; filing() leaves it null and uses a scripted server of its
    // own.
    std::unique_ptr<dev::DevServer> m_server;
    // Requests reported by the development server, oldest first. served() filters this list by
    // path.
    QList<Served> m_served;
    // Lines caught by the log sink, searched by the tests that expect a failure to be logged.
    QStringList m_log;
    // Records passed to onStrategyChanged, oldest first. Tests clear it just before the step whose
    // notifications they count.
    QList<StrategyRecord> m_handedOver;
};

// The environment comes first because the preferences path is taken from it, and the preferences
// are loaded before they are attached. The client, schema and strategy service are shared across
// the process, so they are reset here as well as in cleanup(), in case something used them in
// between.
void TestBacktestViewState::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_prefs = std::make_unique<PreferencesStore>(m_env->configDir() + "/preferences.json");
    m_prefs->load();
    Preferences::attach(m_prefs.get());
    m_presenter = test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    StrategySchema::resetForTests();
    StrategyService::resetForTests();
    m_served.clear();
    m_log.clear();
    m_handedOver.clear();
    // The sink captures this object and appends to m_log, so cleanup() takes it out before
    // anything else is torn down.
    Log::setSink([this](Log::Level, const QString&, const QString& line) { m_log << line; });
}

// Undoes init() and useDevServer(). The server goes before the client is reset, the database is
// closed and the preferences detached while the environment still exists, and the environment
// itself is released last.
void TestBacktestViewState::cleanup()
{
    Log::setSink({});
    m_server.reset();
    Session::setToken(QString());
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    ApiClient::instance().resetForTests();
    test::RecordingPresenter::uninstall();
    LocalDatabase::closeForTests();
    Preferences::attach(nullptr);
    m_prefs.reset();
    m_env.reset();
}

// Starts a server for this test and points the client at it. Port 0 lets the system pick a free
// port, so the base URL can be read only after listen() has succeeded.
void TestBacktestViewState::useDevServer()
{
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_server = std::make_unique<dev::DevServer>(o);
    QVERIFY(m_server->listen(0));
    // Connected before the client knows the address, so no request of the test can be missed.
    connect(m_server.get(), &dev::DevServer::requestServed, this,
            [this](const QString& method, const QString& path, const Json& body) { m_served.append({method, path, body}); });
    ApiClient::setBaseUrl(m_server->baseUrl());
    // The token belongs to the same demo user whose strategies demoStrategy() looks up, so the
    // server accepts those strategy ids as the user's own.
    Session::setToken(m_server->users().issueToken(m_server->users().ensureDemo().id));
}

// Finds a strategy of the demo user by its exact name, straight from the server's store and
// without a request, so m_served stays untouched. A missing name ends the whole test program
// through qFatal, which is why no value is returned after it.
StrategyRecord TestBacktestViewState::demoStrategy(const QString& name)
{
    const qint64 id = m_server->users().ensureDemo().id;
    for (const Json& r : m_server->strategies().list(id, true))
        if (QString::fromStdString(r.value("name", std::string())) == name)
            return StrategyRecord::fromMap(r);
    qFatal("no demo strategy");
}

// Builds the state but does not start it: the caller calls start(), so it can read the defaults
// beforehand. The callback captures this object and appends each record that the state hands to
// its host.
std::unique_ptr<BacktestViewState> TestBacktestViewState::makeState(const StrategyRecord& strategy, std::optional<QString> initialCode,
                                                                    BacktestLayout layout)
{
    BacktestViewParams p;
    p.strategy = strategy;
    p.initialCode = std::move(initialCode);
    p.onStrategyChanged = [this](const StrategyRecord& r) { m_handedOver << r; };
    return std::make_unique<BacktestViewState>(layout, std::move(p));
}

// Waits for the run and for the review bars that follow it, because the results alone do not mean
// that the candles have arrived. True means that both have settled within 20 seconds, not that the
// run succeeded; callers check the results themselves.
bool TestBacktestViewState::runToEnd(BacktestViewState& state)
{
    state.runBacktest();
    return QTest::qWaitFor([&] { return !state.running() && !state.barsLoading(); }, 20000);
}

// Matches the whole path and ignores the method, so "strategy" does not pick up "strategy/test".
QList<Served> TestBacktestViewState::served(const QString& path) const
{
    QList<Served> out;
    for (const Served& s : m_served)
        if (s.path == path)
            out << s;
    return out;
}

// --- Stored set-up --------------------------------------------------------------------------------

void TestBacktestViewState::storedSetup_data()
{
    QTest::addColumn<QString>("entry");       // "<none>": no entry
    QTest::addColumn<QByteArray>("uiMetaSetup"); // backtestConfig of the strategy, or empty
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("capital");
    QTest::addColumn<QString>("period");      // start..end days, or "default"
    QTest::addColumn<double>("sellPercent");

    // Its capital 300000 and code 000300 differ from the defaults, so a row that ends with them
    // shows that the strategy's own set-up was used.
    const QByteArray meta = R"({"stockCodes":["000300"],"capital":"300000"})";
    // The stored entry wins over the strategy's set-up: the capital is 500000, not 300000. The
    // initial stock 000001 is put in front of the two stored codes.
    QTest::newRow("stored entry, the initial stock first")
        << R"({"stockCodes":["600519","000300"],"capital":"500000","startDate":"2020-01-01T00:00:00.000","endDate":"2023-12-31T09:30:00.000123"})"
        << meta << QStringList{"000001", "600519", "000300"} << "500000" << "2020-01-01..2023-12-31" << 100.0;
    // An entry that exists but cannot be parsed still blocks the fallback: the capital is the
    // default 200000 although the strategy carries 300000.
    QTest::newRow("unreadable entry: defaults, no fallback") << "{not json" << meta << QStringList{"000001"} << "200000"
                                                             << "default" << 100.0;
    QTest::newRow("no entry: the strategy's set-up") << "<none>" << meta << QStringList{"000001", "000300"} << "300000"
                                                     << "default" << 100.0;
    // Empty text counts as no entry, unlike the unreadable text above, so the expected values
    // equal those of the row before.
    QTest::newRow("empty entry: the strategy's set-up") << "" << meta << QStringList{"000001", "000300"} << "300000"
                                                        << "default" << 100.0;
    // What precedes the bad values is applied: the code, and the capital, whose number 400000 is
    // accepted and becomes text. The period stays at its default, and sellPercent stays at 100
    // because it comes after buyPercent, which holds text where a number belongs.
    QTest::newRow("wrong kind stops at its key")
        << R"({"stockCodes":["600519"],"capital":400000,"startDate":"soon","buyPercent":"50","sellPercent":20})" << QByteArray()
        << QStringList{"000001", "600519"} << "400000" << "default" << 100.0;
    // The 5 spoils the whole list, so 600519 is not taken either and just the initial stock
    // remains. The later sellPercent of 20 is not reached.
    QTest::newRow("a code that is no text keeps the list") << R"({"stockCodes":["600519",5],"sellPercent":20})" << QByteArray()
                                                           << QStringList{"000001"} << "200000" << "default" << 100.0;
}

// Each row prepares the local entry and the strategy's uiMeta, starts the state, and compares what
// it took over. No server is involved.
void TestBacktestViewState::storedSetup()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, uiMetaSetup);
    QFETCH(QStringList, codes);
    QFETCH(QString, capital);
    QFETCH(QString, period);
    QFETCH(double, sellPercent);

    // Just 600519 is put in the local table, so it is the one code whose name can be found below.
    QVERIFY(StockDataService::instance()
                .putStocks(computeStockPinyinBatch({test::stockRow(QStringLiteral("600519"), QStringLiteral("贵州茅台"))}))
                .ok());
    StrategyRecord s(42, QString(), QStringLiteral("测试"));
    s.buyExpr = QStringLiteral("Close > MA5");
    if (!uiMetaSetup.isEmpty())
        s = s.withUiMeta(Json{{"backtestConfig", *json::parse(uiMetaSetup)}});
    if (entry != QLatin1String("<none>"))
        QVERIFY(StockDataService::instance().putConfigValue(BacktestViewState::configKey(42), entry).ok());

    auto state = makeState(s, QStringLiteral("000001"));
    // Read before start(), which applies the stored period; afterwards the default could no longer
    // be told from a stored date.
    const QDateTime defaultStart = state->startDate();
    state->start();
    QCOMPARE(state->stockCodes(), codes);
    QCOMPARE(state->capital().value(), capital);
    QCOMPARE(state->sellPercent(), sellPercent);
    if (period == QLatin1String("default")) {
        QCOMPARE(state->startDate(), defaultStart);
    } else {
        QCOMPARE(dayText(state->startDate()) + ".." + dayText(state->endDate()), period);
        QCOMPARE(state->endDate().time(), QTime(9, 30)); // microseconds beyond the milliseconds dropped
    }
    // Names for the codes the local table knows.
    QCOMPARE(state->stockNames().value(QStringLiteral("600519")), codes.contains("600519") ? QStringLiteral("贵州茅台") : QString());
    // Applying stores nothing and tells the host nothing.
    QCOMPARE(storedEntry(42), entry);
    QVERIFY(m_handedOver.isEmpty());
}

// Each edit of the capital must write the entry and hand a copy to the host, with no delay and no
// merging of quick edits.
void TestBacktestViewState::persistOnEveryCapitalEdit()
{
    StrategyRecord s(42, QString(), QStringLiteral("测试"));
    s.buyExpr = QStringLiteral("Close > MA5");
    // pinnedToHome is a key the view does not own and must survive. buyPercent 30 must give way to
    // the 50 set below.
    s = s.withUiMeta(Json{{"pinnedToHome", true}, {"buyPercent", 30.0}});
    auto state = makeState(s, QStringLiteral("600519"));
    state->start();
    state->setRatios(50, 60, 70, 80);
    state->setFees(0.001, 0.002);
    // Emptying the field makes "3" a real change, and clearing the list afterwards leaves just the
    // three typed values to count.
    state->capital().setValue(QString());
    m_handedOver.clear();
    for (const QString& typed : {QStringLiteral("3"), QStringLiteral("30"), QStringLiteral("300")})
        state->capital().setValue(typed);
    // Checked without running the event loop, so the three notifications must have come from
    // within setValue().
    QCOMPARE(m_handedOver.size(), 3);

    // The entry holds the last of the three states. The capital is kept as the typed text "300",
    // while position and percentages are numbers.
    const Json stored = *json::parse(storedEntry(42));
    QCOMPARE(keysOf(stored), kSetupKeys);
    QVERIFY(stored["capital"] == "300");
    QVERIFY(stored["stockCodes"] == Json::array({"600519"}));
    QVERIFY(stored["selectedPosition"] == 100);
    QVERIFY(stored["sellPercent"] == 60.0);
    // Local time with exactly three digits of milliseconds and no zone suffix, the form that the
    // stored entries in storedSetup_data() also use.
    static const QRegularExpression local(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}$"));
    QVERIFY(local.match(QString::fromStdString(stored["startDate"].get<std::string>())).hasMatch());

    // The host's copy: the six keys over the strategy's own uiMeta, quantity 100, no set-up in it.
    const StrategyRecord& copy = m_handedOver.last();
    QCOMPARE(copy.quantity, std::int64_t(100));
    // Order matters here: pinnedToHome and buyPercent keep their places from the strategy's
    // uiMeta, and the five new keys follow. backtestConfig must not appear.
    QCOMPARE(keysOf(*copy.uiMeta), (QStringList{"pinnedToHome", "buyPercent", "sellPercent", "tpPercent", "slPercent", "buyFee", "sellFee"}));
    QVERIFY((*copy.uiMeta)["buyPercent"] == 50.0);
    QCOMPARE(state->strategy(), copy);

    // Unsaved: nothing stored, the host still gets its copy.
    StrategyRecord fresh(0, QString(), QStringLiteral("新"));
    auto unsaved = makeState(fresh);
    unsaved->start();
    m_handedOver.clear();
    unsaved->capital().setValue(QStringLiteral("1"));
    QCOMPARE(m_handedOver.size(), 1);
    QCOMPARE(storedEntry(0), QStringLiteral("<none>"));
}

// The strategy id decides whether an update signals: the same id with a new name is taken over
// silently, while another id emits changed() once. In both cases strategy() returns the new
// record.
void TestBacktestViewState::hostUpdate()
{
    StrategyRecord s(42, QString(), QStringLiteral("测试"));
    auto state = makeState(s);
    state->start();
    QSignalSpy changed(state.get(), &BacktestViewState::changed);
    BacktestViewParams same;
    same.strategy = s.withName(QStringLiteral("改名"));
    state->updateParams(same);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(state->strategy().name, QStringLiteral("改名"));
    BacktestViewParams other;
    other.strategy = StrategyRecord(43, QString(), QStringLiteral("另一个"));
    state->updateParams(other);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(state->strategy().sid, std::int64_t(43));
}

// --- Run ------------------------------------------------------------------------------------------

void TestBacktestViewState::runSavesThenTests()
{
    useDevServer();
    const StrategyRecord strategy = demoStrategy(QStringLiteral("MACD金叉 止盈止损"));
    auto state = makeState(strategy, {}, BacktestLayout::Editor);
    state->start();
    // With the default capital of 200000, each of the three stocks gets a third, which the request
    // body below has to show.
    state->setStockCodes({"600519", "000001", "300750"});
    state->setPeriod(QDateTime(QDate(2023, 1, 3), QTime(9, 0)), QDateTime(QDate(2024, 12, 31), QTime(9, 0)));
    QVERIFY(runToEnd(*state));

    // The save goes first, with the set-up in uiMeta; then the test.
    QStringList order;
    // The prefix keeps both strategy paths and leaves out other requests, such as those for bars,
    // whose timing is not under test.
    for (const Served& s : m_served)
        if (s.path.startsWith(QLatin1String("strategy")))
            order << s.method + " " + s.path;
    QCOMPARE(order, (QStringList{"PUT strategy", "POST strategy/test"}));
    const Json saved = served("strategy").first().body;
    QVERIFY(saved["quantity"] == 100);
    QVERIFY(saved["max"] == 0);
    QCOMPARE(keysOf(saved["uiMeta"]["backtestConfig"]), kSetupKeys);
    QVERIFY(saved["uiMeta"]["backtestConfig"]["stockCodes"] == Json::array({"600519", "000001", "300750"}));
    for (const char* key : {"buyPercent", "sellPercent", "tpPercent", "slPercent", "buyFee", "sellFee"})
        QVERIFY2(saved["uiMeta"].contains(key), key);

    const Json body = served("strategy/test").first().body;
    // The exact key order is checked. "code" repeats the first entry of "codes".
    QCOMPARE(keysOf(body), (QStringList{"sids", "start", "end", "code", "codes", "initialCapital", "buyFee", "sellFee"}));
    QVERIFY(body["sids"] == Json::array({strategy.sid}));
    QVERIFY(body["start"] == "2023-01-03");
    QVERIFY(body["end"] == "2024-12-31");
    QVERIFY(body["code"] == "600519");
    // The share per stock, about 66666.6667, goes out unrounded; a value rounded to 66666.67 would
    // fail this comparison.
    QCOMPARE(body["initialCapital"].get<double>(), 200000.0 / 3);
    QVERIFY(body["buyFee"] == 0.0003);
    QVERIFY(body["sellFee"] == 0.0013);

    // Merged: three results, every stock selected, the set-up folded, the first stock reviewed.
    QCOMPARE(state->results().size(), 3);
    QCOMPARE(state->chartSelection(), (QSet<QString>{"600519", "000001", "300750"}));
    QVERIFY(!state->setupExpanded());
    // The merged curve is as long as the longest single curve, and its final value is the sum of
    // the last values of the stocks. Both are worked out here from the separate results.
    qsizetype longest = 0;
    double last = 0;
    for (const CodedBacktestResult& r : state->results()) {
        longest = std::max(longest, r.result.netValues.size());
        last += r.result.netValues.last();
    }
    QCOMPARE(state->mergedNetValues().size(), longest);
    QCOMPARE(state->dateLabels().size(), longest);
    QCOMPARE(state->dateLabels().first(), QStringLiteral("2023-01-03"));
    // The tolerance allows for floating-point sums taken in a different order.
    QVERIFY(qAbs(state->totals().finalValue - last) < 1e-6);
    const BacktestSummary all = state->mergeBacktestResults();
    QCOMPARE(all.initialCapital, 200000.0);
    QVERIFY(qAbs(all.finalValue - last) < 1e-6);
    std::int64_t trades = 0;
    for (const CodedBacktestResult& r : state->results())
        trades += r.result.transactionCount;
    QVERIFY2(trades > 0, "the starter strategy should trade over two years");
    QCOMPARE(all.tradeCount, trades);

    QCOMPARE(state->selectedCode(), std::optional<QString>(QStringLiteral("600519")));
    QVERIFY(!state->reviewCandles()->empty());
    QCOMPARE(state->reviewCandles()->front()->dateText(), QStringLiteral("2023-01-03"));
    const BacktestResult* first = findBacktestResult(state->results(), QStringLiteral("600519"));
    // One mark for each trade of the reviewed stock, and the loop below checks that each mark
    // falls on a day that has a candle; a mark without one would have nowhere to be drawn.
    QCOMPARE(state->reviewMarkers().size(), first->data.size());
    for (const TradeMarker& m : state->reviewMarkers()) {
        QVERIFY(std::any_of(state->reviewCandles()->cbegin(), state->reviewCandles()->cend(),
                            [&](const CandlePtr& c) { return c->dateText() == m.date; }));
        QVERIFY(m.note.startsWith(QStringLiteral("表达式触发: ")));
    }
    // The host got the saved record, and the view holds it.
    QCOMPARE(m_handedOver.size(), 1);
    QCOMPARE(state->strategy().sid, strategy.sid);
    QVERIFY(state->strategy().uiMeta->contains("backtestConfig"));
    QVERIFY(m_presenter->toasts().isEmpty());
}

// Compares the server's trades with the bars the client would be shown: a buy has to fall on a day
// when m5 stands at or above m20, after a day when it stood at or below.
void TestBacktestViewState::demoCrossBuysOnCrosses()
{
    useDevServer();
    auto state = makeState(demoStrategy(QStringLiteral("均线金叉")));
    state->start();
    // Ten codes, the most that the server accepts in one test.
    const QStringList codes = {"600519", "000001", "000002", "600036", "300750", "601318", "000858", "002594", "600030", "510300"};
    state->setStockCodes(codes);
    const QDate start(2022, 1, 4), end(2024, 12, 31);
    state->setPeriod(QDateTime(start, QTime(9, 0)), QDateTime(end, QTime(9, 0)));
    QVERIFY(runToEnd(*state));
    QCOMPARE(state->results().size(), codes.size());

    int buys = 0;
    // Taken from the server's clock rather than the machine's, so the bars are generated for the
    // same day the server uses.
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_server->nowMs()).date();
    for (const CodedBacktestResult& r : state->results()) {
        // The bars the client is shown, from before the period so the day before a buy is there.
        const Json bars = dev::devKline().bars(r.code, today, 0, start.addDays(-30).toString(Qt::ISODate), end.toString(Qt::ISODate),
                                               QString(), false);
        for (const BacktestTrade& t : r.result.data) {
            QCOMPARE(t.type, QStringLiteral("B")); // no exit rules: one buy, held
            const QString day = t.created.left(10);
            qsizetype i = 0;
            // Looks for the bar of the trade's day. A day without a bar ends with i equal to the
            // size, and a buy on the very first bar gives i = 0 with no day before it; the check
            // after the loop fails for both.
            while (i < qsizetype(bars.size()) && QString::fromStdString(bars[i]["d"].get<std::string>()) != day)
                ++i;
            QVERIFY2(i > 0 && i < qsizetype(bars.size()), qPrintable(r.code + " " + day));
            // The rule compares the averages at full precision; the bars show them to 0.001, so
            // a cross by less than that shows as a tie.
            const Json& now = bars[i]["ti"];
            const Json& before = bars[i - 1]["ti"];
            QVERIFY2(now["m5"].get<double>() >= now["m20"].get<double>(), qPrintable(r.code + " " + day));
            QVERIFY2(before["m5"].get<double>() <= before["m20"].get<double>(), qPrintable(r.code + " " + day));
            QCOMPARE(t.created, day + QStringLiteral(" 15:00:00"));
            // Shares are bought in lots of 100.
            QVERIFY(t.quantity % 100 == 0);
            ++buys;
        }
    }
    // Without this lower bound the loop above would pass even if no stock had traded at all.
    QVERIFY(buys >= 5);
}

// A stock the server returns no row for still counts with its share of the capital: 200000 over
// two codes gives 100000, which is added to the other stock's curve on each day.
void TestBacktestViewState::codeWithoutBarsIsCash()
{
    useDevServer();
    auto state = makeState(demoStrategy(QStringLiteral("均线金叉")));
    state->start();
    state->setStockCodes({"600519", "000000"}); // the second is in no universe: no bars, no row
    state->setPeriod(QDateTime(QDate(2024, 1, 2), QTime(9, 0)), QDateTime(QDate(2024, 6, 28), QTime(9, 0)));
    QVERIFY(runToEnd(*state));
    // One row came back, yet two codes were sent. The sent list is what lets the merge know about
    // the missing stock and divide by two instead of one.
    QCOMPARE(state->results().size(), 1);
    QCOMPARE(state->sentCodes().size(), 2);
    const BacktestResult* a = findBacktestResult(state->results(), QStringLiteral("600519"));
    QVERIFY(a);
    QVERIFY(qAbs(a->netValues.first() - 100000) < 100); // its share of the capital, less a first day's fee
    QCOMPARE(state->mergedNetValues().size(), a->netValues.size());
    // Checks each point, so the constant 100000 must be in the benchmark curve as well as in the
    // net values.
    for (qsizetype j = 0; j < a->netValues.size(); ++j) {
        QCOMPARE(state->mergedNetValues()[j], a->netValues[j] + 100000);
        QCOMPARE(state->mergedBenchmark()[j], a->benchmarkValues[j] + 100000);
    }
    const BacktestSummary s = state->mergeBacktestResults();
    QCOMPARE(s.initialCapital, 200000.0);
    QCOMPARE(s.finalValue, a->netValues.last() + 100000);
    // The cash stock alone: its share, no gain.
    state->setChartSelection({QStringLiteral("000000")});
    QCOMPARE(state->mergeBacktestResults().initialCapital, 100000.0);
    QCOMPARE(state->mergeBacktestResults().totalReturn, 0.0);

    // No codes: an empty answer at once, nothing sent.
    bool answered = false;
    // The callback must run before runBacktest() returns: the flag is checked on the next
    // statement, with no event loop in between.
    StrategyService().runBacktest({}, QStringLiteral("2024-06-28"), {1}, QStringLiteral("2024-01-02"), 0, 1, 0, this,
                                  [&](QList<Json> rows) { answered = rows.isEmpty(); });
    QVERIFY(answered);
    // Gives a request sent by mistake time to reach the server. The one that is counted belongs to
    // the run above.
    QTest::qWait(100);
    QCOMPARE(served("strategy/test").size(), 1);
}

void TestBacktestViewState::lateListingMergesDayByDay()
{
    // 301000 lists on 2024-09-18: its series still covers every trading day, as cash before, so
    // the merged curve adds the two stocks' values of the same day.
    useDevServer();
    auto state = makeState(demoStrategy(QStringLiteral("均线金叉")));
    state->start();
    state->setStockCodes({"600519", "301000"});
    state->setPeriod(QDateTime(QDate(2024, 1, 2), QTime(9, 0)), QDateTime(QDate(2024, 12, 31), QTime(9, 0)));
    QVERIFY(runToEnd(*state));
    const BacktestResult* a = findBacktestResult(state->results(), QStringLiteral("600519"));
    const BacktestResult* late = findBacktestResult(state->results(), QStringLiteral("301000"));
    QVERIFY(a && late);
    QCOMPARE(late->netValues.size(), a->netValues.size());
    QCOMPARE(late->benchmarkValues.size(), a->benchmarkValues.size());
    QCOMPARE(state->mergedNetValues().size(), a->netValues.size());
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_server->nowMs()).date();
    // The number of trading days from the listing to the end of the period; the rest of the other
    // stock's series is the stretch spent in cash.
    const qsizetype listed = qsizetype(dev::devKline().bars(QStringLiteral("301000"), today, 0, QStringLiteral("2024-01-02"),
                                                            QStringLiteral("2024-12-31"), QString(), false).size());
    const qsizetype before = a->netValues.size() - listed;
    // Makes sure that the cash stretch is long enough for the loop to test it; with no such days
    // the check on 100000 would never run.
    QVERIFY(before > 100);
    for (qsizetype j = 0; j < a->netValues.size(); ++j) {
        if (j < before)
            QCOMPARE(late->netValues[j], 100000.0);
        QCOMPARE(state->mergedNetValues()[j], a->netValues[j] + late->netValues[j]);
    }
}

// With autoRun set, start() has to apply the stored set-up before it launches the run, or the
// request would carry the default capital and period.
void TestBacktestViewState::autoRunsOnTheStoredSetup()
{
    useDevServer();
    const StrategyRecord strategy = demoStrategy(QStringLiteral("均线金叉"));
    QVERIFY(StockDataService::instance()
                .putConfigValue(BacktestViewState::configKey(strategy.sid),
                                R"({"stockCodes":["000001"],"capital":"50000","startDate":"2024-01-02T00:00:00.000","endDate":"2024-06-28T00:00:00.000"})")
                .ok());
    // Built by hand because makeState() has no parameter for autoRun.
    BacktestViewParams p;
    p.strategy = strategy;
    p.autoRun = true;
    p.initialCode = QStringLiteral("600519");
    BacktestViewState state(BacktestLayout::Editor, std::move(p));
    state.start();
    // The run is under way as soon as start() returns, so waiting for running() to turn false
    // cannot succeed too early.
    QVERIFY(state.running());
    QTRY_VERIFY_WITH_TIMEOUT(!state.running() && !state.barsLoading(), 20000);
    const Json body = served("strategy/test").first().body;
    // The initial stock comes before the stored one, and the stored 50000 is split over two codes,
    // giving 25000 each.
    QVERIFY(body["codes"] == Json::array({"600519", "000001"}));
    QCOMPARE(body["initialCapital"].get<double>(), 25000.0);
    QVERIFY(body["start"] == "2024-01-02");
    QCOMPARE(state.results().size(), 2);
}

void TestBacktestViewState::failedRuns_data()
{
    // The last three causes have no branch in failedRuns(); they are names that
    // DevServer::faultFromName() resolves. The others are set up by hand there.
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("toast");     // the last toast
    QTest::addColumn<bool>("testSent");     // strategy/test reached the server
    QTest::addColumn<QString>("logged");

    QTest::newRow("no buy rule") << "blank-buy" << "请先添加至少 1 条买入条件" << false << "";
    QTest::newRow("no stock") << "no-stock" << "请至少添加一只回测股票" << false << "";
    QTest::newRow("capital 0") << "capital-0" << "请输入有效的初始资金" << false << "";
    // The save goes first, so when it is refused the test request is never sent.
    QTest::newRow("refused save") << "refused-save" << "同步回测参数失败" << false << "保存策略失败: 策略不存在";
    // Here the save succeeds and the answer to the test fails. The false means that served() lists
    // no strategy/test for this fault, so the handed-over count at the end of failedRuns() has to
    // name this cause separately.
    QTest::newRow("error envelope") << "error-envelope" << "回测未返回有效结果" << false << "批量策略测试失败: 服务暂时不可用";
    QTest::newRow("data not a list") << "non-object" << "回测未返回有效结果" << true << "";
    // The list itself is readable, but transactionCount does not hold a whole number, so the
    // failure arises while the results are read and gets a different message from the two rows
    // above.
    QTest::newRow("a whole number with a fraction") << "wrong-type" << "回测失败，请检查网络或策略条件" << true
                                                    << "回测汇总计算异常: 回测结果格式不正确：transactionCount 应为整数";
}

// Whatever the cause, the state must end idle with no results and no merged curve, and with the
// expected toast shown last.
void TestBacktestViewState::failedRuns()
{
    QFETCH(QString, cause);
    QFETCH(QString, toast);
    QFETCH(bool, testSent);
    QFETCH(QString, logged);
    useDevServer();
    StrategyRecord strategy = demoStrategy(QStringLiteral("均线金叉"));
    // Blanks alone must count as no buy rule, just like an empty text.
    if (cause == QLatin1String("blank-buy"))
        strategy.buyExpr = QStringLiteral("  ");
    if (cause == QLatin1String("refused-save"))
        strategy.sid = 99999; // not the user's: PUT strategy answers 404
    auto state = makeState(strategy);
    state->start();
    state->setStockCodes(cause == QLatin1String("no-stock") ? QStringList() : QStringList{"600519"});
    state->setPeriod(QDateTime(QDate(2024, 1, 2), QTime(9, 0)), QDateTime(QDate(2024, 6, 28), QTime(9, 0)));
    if (cause == QLatin1String("capital-0"))
        state->capital().setValue(QStringLiteral("0"));
    const auto fault = dev::DevServer::faultFromName(cause);
    // Limited to strategy/test, so the save that precedes it is answered normally.
    if (fault)
        m_server->addFault(*fault, 1, 0, QStringLiteral("strategy/test"));
    // Setting the capital above already hands a copy to the host; clearing here leaves just what
    // the run hands over.
    m_handedOver.clear();

    state->runBacktest();
    // Waits for the toast rather than for running() to turn false, because the refusals made
    // before a request may never be seen as running.
    QTRY_VERIFY_WITH_TIMEOUT(!m_presenter->toasts().isEmpty() && m_presenter->toasts().last() == toast, 10000);
    QVERIFY(!state->running());
    QVERIFY(state->results().isEmpty());
    QVERIFY(state->mergedNetValues().isEmpty());
    QCOMPARE(served("strategy/test").size(), testSent ? 1 : 0);
    if (!logged.isEmpty())
        QVERIFY2(m_log.join('\n').contains(logged), qPrintable(m_log.join('\n')));
    // A failed test leaves the strategy saved and handed to the host.
    QCOMPARE(m_handedOver.size(), cause == QLatin1String("error-envelope") || testSent ? 1 : 0);
}

// Two stocks, A and B, are sent in each row. "filed" lists the codes of the results in their
// order, and "points" is the length of the merged curve, set by the longest series.
void TestBacktestViewState::filing_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("filed");
    QTest::addColumn<int>("points");
    // A row without a code takes the code sent at its own position: index 1 is B.
    QTest::newRow("no code at 1: the second stock") << QByteArray(R"([{"code":"A","netValues":[1,2]},{"netValues":[3,4]}])")
                                                    << QStringList{"A", "B"} << 2;
    // Index 2 lies beyond the two codes sent, so there is nothing to name the row by. A and B
    // carry no values, hence 0 points.
    QTest::newRow("no code at 2: dropped") << QByteArray(R"([{"code":"A"},{"code":"B"},{"netValues":[1]}])") << QStringList{"A", "B"} << 0;
    // B keeps the first place but takes the values of its second row, so the merged curve has 3
    // points and not 1.
    QTest::newRow("the same code twice: the later, in its place")
        << QByteArray(R"([{"code":"B","netValues":[1]},{"code":"A"},{"code":"B","netValues":[5,6,7]}])") << QStringList{"B", "A"} << 3;
    // The object is third in the array but is filed as A, the first code: skipped entries do not
    // count towards the position.
    QTest::newRow("entries that are no object skipped") << QByteArray(R"([7,"x",{"netValues":[1]}])") << QStringList{"A"} << 1;
    // A bare object is treated as a list with one row.
    QTest::newRow("one object") << QByteArray(R"({"code":"B","netValues":[1,2,3]})") << QStringList{"B"} << 3;
    // A has 249 + 1 = 250 values of 1. B has 239 values of 2 and a final 3, 240 in all, so the
    // point where its series ends can be recognised.
    QTest::newRow("250 against 240") << QByteArray("[{\"code\":\"A\",\"netValues\":[" + QByteArray("1,").repeated(249) + "1]},"
                                                   "{\"code\":\"B\",\"netValues\":[" + QByteArray("2,").repeated(239) + "3]}]")
                                     << QStringList{"A", "B"} << 250;
}

// Runs against scripted answers so that the rows can have shapes of the test's choosing. The save,
// the test and the bars each need a route, because a run asks for all three and runToEnd() waits
// for the last.
void TestBacktestViewState::filing()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, filed);
    QFETCH(int, points);
    test::TestServer server;
    QVERIFY(server.start());
    server.route("PUT", "strategy", test::TestServer::envelope(R"({"sid":7,"name":"s","buyExpr":"Close > 1"})"));
    server.route("POST", "strategy/test", test::TestServer::envelope(data));
    server.route("POST", "app/day/his", test::TestServer::envelope("[]"));
    ApiClient::setBaseUrl(server.baseUrl());
    Session::setToken(QStringLiteral("t"));

    StrategyRecord s(7, QString(), QStringLiteral("s"));
    s.buyExpr = QStringLiteral("Close > 1");
    auto state = makeState(s);
    state->start();
    state->setStockCodes({"A", "B"});
    state->capital().setValue(QStringLiteral("1000"));
    QVERIFY(runToEnd(*state));
    QStringList codes;
    for (const CodedBacktestResult& r : state->results())
        codes << r.code;
    QCOMPARE(codes, filed);
    QCOMPARE(state->mergedNetValues().size(), points);
    if (points == 250) {
        // B's last value fills its last ten points.
        QCOMPARE(state->mergedNetValues()[239], 1.0 + 3.0);
        QCOMPARE(state->mergedNetValues()[249], 1.0 + 3.0);
        QCOMPARE(state->mergedNetValues()[238], 1.0 + 2.0);
    }
}

// --- Review ---------------------------------------------------------------------------------------

void TestBacktestViewState::reviewDropsStaleAnswers()
{
    useDevServer();
    auto state = makeState(demoStrategy(QStringLiteral("均线金叉")));
    state->start();
    state->setPeriod(QDateTime(QDate(2024, 1, 2), QTime(9, 0)), QDateTime(QDate(2024, 3, 29), QTime(9, 0)));

    // A's answer is slow; B, chosen meanwhile, is shown, and A's late answer changes nothing.
    m_server->addFault(dev::DevServer::Fault::Slow, 1, 1500, QStringLiteral("app/day/his"));
    state->loadStockKlines(QStringLiteral("600519"));
    state->loadStockKlines(QStringLiteral("000001"));
    QTRY_VERIFY_WITH_TIMEOUT(!state->barsLoading(), 10000);
    // Kept for the comparisons below: the state must still return this same list after the late
    // answer and after the bad one.
    const CandleList shown = state->reviewCandles();
    QVERIFY(!shown->empty());
    // Generated with the server's day and the state's period, so a match in size and last close
    // shows that these are the bars of 000001, not those of 600519.
    const Json expected = dev::devKline().bars(QStringLiteral("000001"), QDateTime::fromMSecsSinceEpoch(m_server->nowMs()).date(), 0,
                                               QStringLiteral("2024-01-02"), QStringLiteral("2024-03-29"), QString(), false);
    QCOMPARE(shown->size(), expected.size());
    QCOMPARE(shown->back()->close, expected.back()["cl"].get<double>());
    // Longer than the delay of 1500, so the late answer has arrived by the time the list is
    // compared again.
    QTest::qWait(2000);
    QVERIFY(state->reviewCandles() == shown);
    QCOMPARE(state->selectedCode(), std::optional<QString>(QStringLiteral("000001")));

    // A bad answer keeps what is shown and ends the loading.
    m_server->addFault(dev::DevServer::Fault::WrongType, 1, 0, QStringLiteral("app/day/his"));
    state->loadStockKlines(QStringLiteral("600519"));
    // Loading must be on as soon as the call returns; otherwise the wait below could pass before
    // the request was answered.
    QVERIFY(state->barsLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!state->barsLoading(), 10000);
    QVERIFY(state->reviewCandles() == shown);
    QVERIFY(m_log.join('\n').contains(QStringLiteral("加载K线失败: ")));
}

// --- The development server's checks ----------------------------------------------------------------

void TestBacktestViewState::serverRefusals_data()
{
    QTest::addColumn<QString>("strategy"); // "demo", or the buy rule of a new strategy
    QTest::addColumn<QByteArray>("body");  // %1: the sid
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("message");
    // The shared tail of the bodies, without the closing brace. The two rows that test the dates
    // and the capital write their bodies out in full instead.
    const QByteArray dates = R"("start":"2024-01-02","end":"2024-03-29","initialCapital":1000)";
    QTest::newRow("not the user's") << "demo" << R"({"sids":[99999],"codes":["600519"],)" + dates + "}" << qint64(404) << "策略不存在";
    QTest::newRow("no sid") << "demo" << R"({"codes":["600519"],)" + dates + "}" << qint64(400) << "缺少策略编号";
    // One code more than the ten that demoCrossBuysOnCrosses() sends successfully.
    QTest::newRow("eleven codes") << "demo"
                                  << R"({"sids":[%1],"codes":["1","2","3","4","5","6","7","8","9","10","11"],)" + dates + "}"
                                  << qint64(400) << "回测股票最多 10 只";
    QTest::newRow("start after end") << "demo"
                                     << QByteArray(R"({"sids":[%1],"codes":["600519"],"start":"2024-03-29","end":"2024-01-02","initialCapital":1})")
                                     << qint64(400) << "开始日期不能晚于结束日期";
    QTest::newRow("no capital") << "demo" << QByteArray(R"({"sids":[%1],"codes":["600519"],"start":"2024-01-02","end":"2024-03-29"})")
                                << qint64(400) << "初始资金应大于 0";
    // Two blanks become the buy rule of a new strategy, so the rule is judged by the server; the
    // view would refuse it before sending anything.
    QTest::newRow("blank buy rule") << "  " << R"({"sids":[%1],"codes":["600519"],)" + dates + "}" << qint64(400) << "策略没有买入条件";
    QTest::newRow("unknown indicator") << "MA5 > Foo" << R"({"sids":[%1],"codes":["600519"],)" + dates + "}" << qint64(400)
                                       << "未知指标: Foo";
}

// Sends each body directly through ApiClient, past the view, whose own checks would stop several
// of these requests before they reached the server.
void TestBacktestViewState::serverRefusals()
{
    QFETCH(QString, strategy);
    QFETCH(QByteArray, body);
    QFETCH(qint64, code);
    QFETCH(QString, message);
    useDevServer();
    const qint64 user = m_server->users().ensureDemo().id;
    qint64 sid = demoStrategy(QStringLiteral("均线金叉")).sid;
    // Any value other than "demo" is a buy rule. A strategy with that rule is created in the
    // server's store for the demo user, so the request passes the ownership check and fails on the
    // rule itself.
    if (strategy != QLatin1String("demo"))
        sid = dev::jsonInteger(m_server->strategies().create(user, Json{{"name", "r"}, {"buyExpr", strategy.toStdString()}}), "sid", 0);
    std::optional<ApiError> error;
    ApiRequestOptions o;
    const QString text = QString::fromUtf8(body);
    // arg() is called just when the text has a place marker, since QString warns about an argument
    // that has none. The rows with a foreign id or no id have no marker.
    o.body = *json::parse(text.contains(QLatin1String("%1")) ? text.arg(sid) : text);
    o.showError = false;
    o.onSuccess = [](const Json&) {};
    // Stores the error for the wait below. A request that succeeded would leave it empty, so the
    // test would fail by timeout.
    o.onError = [&](const ApiError& e) { error = e; };
    ApiClient::instance().request(NWMethod::POST, QStringLiteral("strategy/test"), std::move(o));
    QTRY_VERIFY(error.has_value());
    QCOMPARE(error->code, std::int64_t(code));
    QCOMPARE(error->message, message);
}

// Supplies the main function with the application object that sockets and timers need. The class
// with Q_OBJECT is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestBacktestViewState)
#include "tst_backtest_view_state.moc"
