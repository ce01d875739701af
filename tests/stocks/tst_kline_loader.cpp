// The K-line loader: its request maps, and its behaviour against the development server (and a
// scripted server where exact answers matter) on real sockets, with the clock seam for its timers.
#include "account/auth_service.h"
#include "base/json_reader.h"
#include "net/api_client.h"
#include "recording_presenter.h"
#include "stocks/kline_loader.h"
#include "store/local_database.h"
#include "store/session.h"
#include "store/user_data.h"
#include "test_env.h"
#include "test_server.h"
#include "tools/devserver/dev_kline.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_stock_universe.h"

#include <QtTest>

using namespace tavo;

namespace {

// Stands in for a chart page: counts redraws.
class Host : public QObject, public KlineLoaderHost {
public:
    // The host hands itself over as first and third argument while it is still being constructed.
    // Being a member, the loader ends with its host, so a test that lets a Host leave its scope
    // also ends that loader, while the static cache lives on.
    KlineLoader loader{this, {}, this};
    int rebuilds = 0;
    void klineStateChanged() override { ++rebuilds; }
};

// Builds the request body for the newest bars. The code goes in as given, for example SH600000,
// and the loader normalises it before sending. Tests pass the same map to cacheKey, so a different
// limit also means a different cache entry.
Json latest(const QString& code, int limit = 140)
{
    return Json{{"code", json::ss(code)}, {"limit", limit}};
}

// Scripted bars: one per date, price by index.
QByteArray barsJson(const QStringList& dates, const QString& code = QStringLiteral("600000"))
{
    Json list = Json::array();
    // The counter is raised inside the "cl" entry. Braced lists evaluate from left to right, so o,
    // h and l of a bar still see the old value: the first bar gets 10, 11, 9 and 10.5, the second
    // 11, 12, 10 and 11.5. Moving "cl" forward would shift the prices after it.
    int i = 0;
    for (const QString& d : dates)
        list.push_back(Json{{"c", json::ss(code)}, {"n", "测试股份"}, {"d", json::ss(d)}, {"o", 10 + i}, {"h", 11 + i},
                            {"l", 9 + i}, {"cl", 10.5 + i++}, {"v", 1000}});
    return json::dumpBytes(list);
}

// Takes the first codes of six characters that start with 60, in the order of the universe, so
// repeated calls agree on which code comes first. The list is shorter than asked when the universe
// has too few, so a caller that indexes far into it should check the size.
QStringList universeCodes(int count)
{
    QStringList out;
    for (const auto& s : dev::devStockUniverse().stocks)
        if (s.code.size() == 6 && s.code.startsWith(QLatin1String("60")) && out.size() < count)
            out << s.code;
    return out;
}

} // namespace

// QtTest runs init() before and cleanup() after each test function, and once per row for the
// data-driven ones. The loader cache, session, API client and auth service are reached through
// static calls, so what one test leaves there would show up in the next unless these two clear it.
class TestKlineLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void codeNormalisation_data();
    void codeNormalisation();
    void requestAroundBaseDate();
    void olderHistorySpans_data();
    void olderHistorySpans();

    void firstLoadAndPeriods();
    void debounceWhileChartShown();
    void staleAnswerDropped();
    void cacheFreshAndStale();
    void cacheEvictsOldest();
    void olderHistoryMerge();
    void emptyAnswerClearsChart();
    void parseFailureKeepsSeries();
    void slowFlagAfterTwoSeconds();
    void tokenGateOneSilentLogin();
    void tokenGateWithoutCredentials();
    void selectionAfterFrame();
    void longAnswerParsedInWorker();
    void barsAsTheJsonValueGivesThem();

private:
    void startDevServer();
    std::unique_ptr<test::TestEnv> m_env;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    // Set only by tests that call startDevServer(). The others run a local test::TestServer, which
    // is gone before cleanup() starts.
    std::unique_ptr<dev::DevServer> m_dev;
    QList<Json> m_sent; // bodies of app/day/his as the development server received them
    // Paths of all requests the development server reported, not just the K-line ones; the token
    // tests count logins with it.
    QStringList m_paths;
};

// The test environment comes first, so that everything set up after it already runs inside it. The
// token is set after the resets, which lets loads go out without a login; the token gate tests
// empty it again.
void TestKlineLoader::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_presenter = test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    Session::setToken(QStringLiteral("dev-token"));
    KlineLoader::clearCacheForTests();
    // The same count as the default limit of latest(). It is a static value, so it is set again
    // for each test.
    UserData::klineCount = 140;
    m_sent.clear();
    m_paths.clear();
}

// Takes things down roughly in reverse. The development server goes first, since its signal writes
// into m_sent and m_paths, and m_env goes last, after the database is closed.
void TestKlineLoader::cleanup()
{
    m_dev.reset();
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    KlineLoader::clearCacheForTests();
    test::RecordingPresenter::uninstall();
    // A manual clock is handed out by m_env, so it is uninstalled before m_env is released.
    Clock::install(nullptr);
    LocalDatabase::closeForTests();
    m_env.reset();
}

void TestKlineLoader::startDevServer()
{
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_dev = std::make_unique<dev::DevServer>(o);
    // Port 0 lets the system pick a free port, so baseUrl() is meaningful only after this call.
    QVERIFY(m_dev->listen(0));
    // Connected before the base URL is handed to the client, so that no request of the test goes
    // unrecorded.
    connect(m_dev.get(), &dev::DevServer::requestServed, this, [this](const QString&, const QString& path, const Json& body) {
        m_paths << path;
        if (path == QLatin1String("app/day/his"))
            m_sent << body;
    });
    ApiClient::setBaseUrl(m_dev->baseUrl());
}

void TestKlineLoader::codeNormalisation_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sent");
    QTest::newRow("prefix") << "SZ000001" << "" << "000001";
    QTest::newRow("suffix") << "000001.SZ" << "" << "000001";
    QTest::newRow("blanks") << "  000001 " << "" << "000001";
    // The one row where the code gains a leading character instead of losing a prefix or suffix.
    QTest::newRow("amv") << "AMV" << "" << "0AMV";
    QTest::newRow("index prefix") << "sh000300" << "" << "000300.SH";
    // The bare code 000001 is ambiguous: the rows above keep it as it is, and only the index name
    // turns it into 000001.SH.
    QTest::newRow("index by name") << "000001" << "上证指数" << "000001.SH";
    // A name that merely contains an index-like word must not add a suffix.
    QTest::newRow("etf stays") << "159915" << "创业板ETF" << "159915";
}

void TestKlineLoader::codeNormalisation()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, sent);
    QCOMPARE(KlineLoader::normalizeCode(code, name), sent);
}

// Passes the current time in, so the outcome does not depend on the day the test runs. The
// requests are compared as text, which pins the order of the keys as well as their values.
void TestKlineLoader::requestAroundBaseDate()
{
    const QDateTime now(QDate(2025, 12, 15), QTime(12, 0));
    // 400 days back is 2024-11-10, further than the 140 bars reach. The day request therefore
    // becomes a window of 140 days to each side, 2024-06-23 to 2025-03-30, with limit 0 because
    // the dates bound it.
    const QDate base = now.date().addDays(-400);
    const Json day = KlineLoader::aroundDateRequest(QStringLiteral("600000"), base, now, 140, kKlinePeriodDay);
    QCOMPARE(json::dump(day), QStringLiteral(R"({"code":"600000","limit":0,"start":"%1","end":"%2"})")
                                  .arg(base.addDays(-140).toString(Qt::ISODate), base.addDays(140).toString(Qt::ISODate)));
    // The same old base date with weekly bars gives no window: the dates stay empty and the limit
    // of 140 applies.
    const Json week = KlineLoader::aroundDateRequest(QStringLiteral("600000"), base, now, 140, kKlinePeriodWeek);
    QCOMPARE(json::dump(week), QStringLiteral(R"({"code":"600000","limit":140,"start":"","end":""})"));
    // A recent base date asks for the latest bars; exactly the bar count of days is still recent.
    const Json recent = KlineLoader::aroundDateRequest(QStringLiteral("600000"), now.date().addDays(-140), now, 140,
                                                       kKlinePeriodDay);
    QCOMPARE(recent["limit"], 140);
}

void TestKlineLoader::olderHistorySpans_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("span");
    // The end is the last day before the period that holds the first bar, and the span is counted
    // back from there. For days that is the day before, with 1.5 times the 140 bars: 210 days.
    QTest::newRow("day") << kKlinePeriodDay << QDate(2024, 3, 12) << 210;
    // The week of the first bar starts on Monday 2024-03-11, so the end is the Sunday before it.
    // The span is five times that of the day period.
    QTest::newRow("week") << kKlinePeriodWeek << QDate(2024, 3, 10) << 1050;
    // March is left out as a whole, and 2024 is a leap year, hence the 29th. The span is 22 times
    // that of the day period.
    QTest::newRow("month") << kKlinePeriodMonth << QDate(2024, 2, 29) << 4620;
}

void TestKlineLoader::olderHistorySpans()
{
    QFETCH(QString, period);
    QFETCH(QDate, end);
    QFETCH(int, span);
    // The first bar is dated Wednesday 2024-03-13.
    const auto map = KlineLoader::olderHistoryRequest(QStringLiteral("600000"), QStringLiteral("2024-03-13"), 140, period);
    QVERIFY(map);
    QCOMPARE((*map)["limit"], 0);
    QCOMPARE(json::qs((*map)["end"]), end.toString(Qt::ISODate));
    QCOMPARE(json::qs((*map)["start"]), end.addDays(-span).toString(Qt::ISODate));
    // Daily requests leave klt out; the other periods must name theirs.
    QCOMPARE(map->contains("klt"), period != kKlinePeriodDay);
    // Without a readable first date there is nothing to count back from, so no request is built.
    QVERIFY(!KlineLoader::olderHistoryRequest(QStringLiteral("600000"), QStringLiteral("bad"), 140, period));
}

void TestKlineLoader::firstLoadAndPeriods()
{
    startDevServer();
    Host host;
    KlineLoader& l = host.loader;
    l.load(QStringLiteral("SH600000"), latest(QStringLiteral("SH600000")));
    // These three flags are read before the event loop runs again, so they show the state load()
    // itself leaves behind, with no answer in yet.
    QVERIFY(l.waitingForData());
    QVERIFY(l.fadeInNext());
    QVERIFY(l.loadStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!l.candles()->empty(), 20000);
    QCOMPARE(m_sent.size(), 1);
    QCOMPARE(json::dump(m_sent[0]), QStringLiteral(R"({"code":"600000","limit":140})"));
    QCOMPARE(l.candles()->size(), std::size_t(140));
    QCOMPARE(l.bars().size(), 140);
    QCOMPARE(*l.shownCode(), QStringLiteral("600000"));
    // The key joins the normalised code and the period, so both SH600000 and 600000 lead to the
    // same chart.
    QCOMPARE(l.chartKey(), QStringLiteral("600000_101"));
    QVERIFY(!l.waitingForData());
    QVERIFY(!l.name().value_or(QString()).isEmpty());
    // No base date was given, so the selection falls on the newest bar.
    QCOMPARE(l.selectedBar().value()->date, l.bars().last().date);
    QVERIFY(host.rebuilds > 0);

    // A week period reloads with klt; an index keeps its table name.
    l.changePeriod(kKlinePeriodWeek);
    QTRY_COMPARE(m_sent.size(), 2);
    QCOMPARE(m_sent[1]["klt"], "102");
    Host index;
    index.loader.load(QStringLiteral("sh000300"), latest(QStringLiteral("sh000300")));
    // Checked straight after load(), before an answer can arrive, so the name cannot come from the
    // server.
    QCOMPARE(*index.loader.name(), QStringLiteral("沪深300"));
    QTRY_VERIFY_WITH_TIMEOUT(!index.loader.candles()->empty(), 20000);
    QCOMPARE(m_sent.last()["code"], "000300.SH");
    // The period belongs to a loader: the first host is on weekly bars, yet the new one asks for
    // daily bars.
    QVERIFY(!m_sent.last().contains("klt"));
}

void TestKlineLoader::debounceWhileChartShown()
{
    startDevServer();
    // With the manual clock, loader timers move only through advance(), while sockets go on in
    // real time. The first load below gets its answer without an advance, so it does not wait for
    // the debounce.
    ManualClock& clock = m_env->useManualClock(QDateTime::currentMSecsSinceEpoch());
    const QStringList codes = universeCodes(3);
    Host host;
    host.loader.load(codes[0], latest(codes[0]));
    QTRY_VERIFY_WITH_TIMEOUT(!host.loader.candles()->empty(), 20000);
    m_sent.clear();

    host.loader.load(codes[1], latest(codes[1]));
    clock.advance(30);
    // Restarts the 80 ms wait. Counted from the load before, the time would be up at 80 ms; after
    // 30 + 79 = 109 ms nothing may have been sent, and one more millisecond completes 80 ms from
    // this call.
    host.loader.load(codes[2], latest(codes[2]));
    clock.advance(79);
    // Real waiting time, in which a request sent too early would reach the server and be counted.
    QTest::qWait(50);
    QCOMPARE(m_sent.size(), 0);
    clock.advance(1);
    QTRY_COMPARE(m_sent.size(), 1);
    QCOMPARE(json::qs(m_sent[0]["code"]), codes[2]);
    QTRY_COMPARE(*host.loader.shownCode(), codes[2]);
    QTest::qWait(100);
    QCOMPARE(m_sent.size(), 1);
}

void TestKlineLoader::staleAnswerDropped()
{
    startDevServer();
    const QStringList codes = universeCodes(2);
    // The first answer is held back, so it arrives after the user switched.
    m_dev->addFault(dev::DevServer::Fault::Slow, 1, 600, QStringLiteral("app/day/his"));
    Host host;
    host.loader.load(codes[0], latest(codes[0]));
    // No chart is shown yet, so this load is not debounced and does not replace the first one:
    // both requests reach the server.
    host.loader.load(codes[1], latest(codes[1]));
    QTRY_COMPARE(m_sent.size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!host.loader.candles()->empty(), 20000);
    QCOMPARE(*host.loader.shownCode(), codes[1]);
    QTest::qWait(900); // the slow answer has arrived by now
    QCOMPARE(*host.loader.shownCode(), codes[1]);
    QCOMPARE(host.loader.bars().last().code, codes[1]);
    // One step for each of the two load() calls; the late answer does not move it.
    QCOMPARE(host.loader.generation(), 2);
}

void TestKlineLoader::cacheFreshAndStale()
{
    startDevServer();
    ManualClock& clock = m_env->useManualClock(QDateTime::currentMSecsSinceEpoch());
    const QString code = universeCodes(1).first();
    const QString key = KlineLoader::cacheKey(code, kKlinePeriodDay, latest(code));
    {
        Host first;
        first.loader.load(code, latest(code));
        QTRY_VERIFY_WITH_TIMEOUT(!first.loader.candles()->empty(), 20000);
    }
    // The first host is gone by now, so the entry outlives the loader that stored it.
    QVERIFY(KlineLoader::cacheEntry(key));

    // 30 s later another page shows it at once and still asks the server.
    clock.advance(30000);
    m_sent.clear();
    Host second;
    second.loader.load(code, latest(code));
    // Read without running the event loop, so the bars can only come from the cache.
    QCOMPARE(second.loader.candles()->size(), std::size_t(140));
    QVERIFY(!second.loader.waitingForData());
    QVERIFY(!second.loader.fadeInNext());
    // The clock has not moved since load(), so a cached series on a new page does not make the
    // request wait for the debounce.
    QTRY_COMPARE(m_sent.size(), 1);
    QTRY_COMPARE(KlineLoader::cacheEntry(key)->storedAt, clock.nowMs()); // replaced by the answer

    // 46 s after that the entry is stale: not shown, removed until the new answer stores it again.
    clock.advance(46000);
    Host third;
    third.loader.load(code, latest(code));
    // The age counts from the refresh above, not from the first store: 46 s here, against 30 s for
    // the entry that was still shown.
    QVERIFY(third.loader.candles()->empty());
    QVERIFY(third.loader.waitingForData());
    QVERIFY(!KlineLoader::cacheEntry(key));
    QTRY_VERIFY_WITH_TIMEOUT(!third.loader.candles()->empty(), 20000);
    QVERIFY(KlineLoader::cacheEntry(key));
}

void TestKlineLoader::cacheEvictsOldest()
{
    startDevServer();
    const QStringList codes = universeCodes(31);
    // Needed before codes[30] is read, since universeCodes() may return fewer.
    QCOMPARE(codes.size(), 31);
    for (const QString& code : codes) {
        // A new host for each code starts without a chart, so no load is debounced. Waiting for
        // each answer makes the order of storing equal to the order of codes, which decides that
        // codes[0] is the entry pushed out.
        Host host;
        host.loader.load(code, latest(code, 20));
        QTRY_VERIFY_WITH_TIMEOUT(!host.loader.candles()->empty(), 20000);
    }
    QCOMPARE(KlineLoader::cacheSize(), 30);
    QVERIFY(!KlineLoader::cacheEntry(KlineLoader::cacheKey(codes[0], kKlinePeriodDay, latest(codes[0], 20))));
    QVERIFY(KlineLoader::cacheEntry(KlineLoader::cacheKey(codes[1], kKlinePeriodDay, latest(codes[1], 20))));
    QVERIFY(KlineLoader::cacheEntry(KlineLoader::cacheKey(codes[30], kKlinePeriodDay, latest(codes[30], 20))));
}

void TestKlineLoader::olderHistoryMerge()
{
    test::TestServer server;
    QVERIFY(server.start());
    ApiClient::setBaseUrl(server.baseUrl());
    // The answer depends on the request body: the first load has limit 140, the first older
    // request ends the day before 2024-03-11, and the second one, ending before 2024-03-07, falls
    // through to the last answer.
    server.route("POST", QStringLiteral("app/day/his"), [](const test::HttpRequest& req) {
        const Json body = *json::parse(req.body);
        if (body["limit"] == 140)
            return test::TestServer::envelope(barsJson({"2024-03-11", "2024-03-12", "2024-03-13"}));
        if (body["end"] == "2024-03-10") // overlaps the shown range
            return test::TestServer::envelope(barsJson({"2024-03-07", "2024-03-08", "2024-03-11", "2024-03-12"}));
        return test::TestServer::envelope(barsJson({"2024-03-07", "2024-03-08"})); // nothing older
    });
    Host host;
    KlineLoader& l = host.loader;
    l.load(QStringLiteral("600000"), latest(QStringLiteral("600000")));
    QTRY_COMPARE(l.bars().size(), 3);
    // A copy, so that it can be compared after the merge has rebuilt the list.
    const KlineBar selected = *l.selectedBar().value();

    l.loadOlder();
    QVERIFY(l.loadingOlder());
    l.loadOlder(); // ignored while one runs
    // Three shown bars and four answered ones, of which 2024-03-11 and 2024-03-12 are already
    // there: 3 + 4 - 2 = 5.
    QTRY_COMPARE(l.bars().size(), 5);
    QVERIFY(!l.loadingOlder());
    QStringList dates;
    for (const KlineBar& b : l.bars())
        dates << b.date;
    QCOMPARE(dates, QStringList({"2024-03-07", "2024-03-08", "2024-03-11", "2024-03-12", "2024-03-13"}));
    QCOMPARE(l.candles()->size(), std::size_t(5));
    QCOMPARE(l.candles()->front()->date, QStringLiteral("2024-03-07"));
    QCOMPARE(*l.selectedBar().value(), selected);
    // The first load and one older request; the second loadOlder() call sent nothing.
    QCOMPARE(server.requestCount(QStringLiteral("app/day/his")), 2);
    const Json older = *json::parse(server.lastRequest(QStringLiteral("app/day/his")).body);
    // 2023-08-13 lies 210 days before the end, the daily span for 140 bars.
    QCOMPARE(json::dump(older), QStringLiteral(R"({"code":"600000","limit":0,"start":"2023-08-13","end":"2024-03-10"})"));

    // An answer whose first bar is not older than the shown one adds nothing, and is never cached.
    const int cached = KlineLoader::cacheSize();
    l.loadOlder();
    QTRY_VERIFY(!l.loadingOlder());
    QCOMPARE(l.bars().size(), 5);
    QCOMPARE(KlineLoader::cacheSize(), cached);
}

void TestKlineLoader::emptyAnswerClearsChart()
{
    test::TestServer server;
    QVERIFY(server.start());
    ApiClient::setBaseUrl(server.baseUrl());
    server.routeSequence("POST", QStringLiteral("app/day/his"),
                         {test::TestServer::envelope(barsJson({"2024-03-12", "2024-03-13"})),
                          test::TestServer::envelope("[]")});
    const Json map = latest(QStringLiteral("600000"));
    Host first;
    first.loader.load(QStringLiteral("600000"), map);
    QTRY_COMPARE(first.loader.bars().size(), 2);
    const QString key = KlineLoader::cacheKey(QStringLiteral("600000"), kKlinePeriodDay, map);
    QVERIFY(KlineLoader::cacheEntry(key));

    first.loader.reloadCurrent(); // through the debounce, with the cached series still shown
    QTRY_VERIFY_WITH_TIMEOUT(first.loader.bars().isEmpty(), 5000);
    QVERIFY(first.loader.candles()->empty());
    QVERIFY(!first.loader.selectedBar().value());
    QVERIFY(!first.loader.targetBar());
    // An empty list is a valid answer for this code, so the code stays shown while bars, selection
    // and cache entry go. A parse failure, in contrast, keeps the old series.
    QCOMPARE(*first.loader.shownCode(), QStringLiteral("600000"));
    QVERIFY(!KlineLoader::cacheEntry(key));
}

void TestKlineLoader::parseFailureKeepsSeries()
{
    startDevServer();
    const QString code = universeCodes(1).first();
    Host host;
    KlineLoader& l = host.loader;
    l.load(code, latest(code));
    QTRY_VERIFY_WITH_TIMEOUT(!l.candles()->empty(), 20000);
    const QList<KlineBar> shown = l.bars();
    const auto cachedBefore = KlineLoader::cacheEntry(KlineLoader::cacheKey(code, kKlinePeriodDay, latest(code)));

    // Spoils one answer only, the next one on that path.
    m_dev->addFault(dev::DevServer::Fault::WrongType, 1, 0, dev::DevServer::faultPathFromName("malformed-kline"));
    // The limit of 60 gives this request a cache key of its own, so the entry for 140 bars can be
    // checked separately below.
    l.load(code, latest(code, 60));
    QTRY_VERIFY_WITH_TIMEOUT(!m_presenter->toasts().isEmpty(), 20000);
    QVERIFY2(m_presenter->toasts().first().startsWith(QStringLiteral("K线解析异常: 第60根K线字段 o")),
             qPrintable(m_presenter->toasts().first()));
    QCOMPARE(m_presenter->events.first().kind, ToastKind::Info);
    QCOMPARE(l.bars(), shown);
    // A failed parse must still end the waiting state, or the page would go on showing a load that
    // is over.
    QVERIFY(!l.waitingForData());
    QVERIFY(!l.slowLoading());
    QVERIFY(!KlineLoader::cacheEntry(KlineLoader::cacheKey(code, kKlinePeriodDay, latest(code, 60))));
    // An equal time stamp shows that the good entry was neither removed nor stored again.
    QCOMPARE(KlineLoader::cacheEntry(KlineLoader::cacheKey(code, kKlinePeriodDay, latest(code)))->storedAt,
             cachedBefore->storedAt);
}

void TestKlineLoader::slowFlagAfterTwoSeconds()
{
    test::TestServer server;
    QVERIFY(server.start());
    ApiClient::setBaseUrl(server.baseUrl());
    // The handler never responds, so the request stays open and only the timer can change the
    // loader's state.
    server.routeAsync("POST", QStringLiteral("app/day/his"), [](const test::HttpRequest&, dev::HttpServer::Respond) {});
    ManualClock& clock = m_env->useManualClock(QDateTime::currentMSecsSinceEpoch());
    Host host;
    host.loader.load(QStringLiteral("600000"), latest(QStringLiteral("600000")));
    QTRY_COMPARE(server.requestCount(QStringLiteral("app/day/his")), 1);
    // One millisecond short of the limit; the flag must appear at exactly 2000 ms.
    clock.advance(1999);
    QVERIFY(host.loader.waitingForData());
    QVERIFY(!host.loader.slowLoading());
    clock.advance(1);
    QVERIFY(host.loader.slowLoading());
    // A new load resets the flag until its own two seconds have passed.
    host.loader.load(QStringLiteral("600004"), latest(QStringLiteral("600004")));
    QVERIFY(!host.loader.slowLoading());
}

void TestKlineLoader::tokenGateOneSilentLogin()
{
    startDevServer();
    Session::setToken(QString());
    UserInfo user;
    user.phone = QStringLiteral("13800138000");
    Session::setCurrentUser(user);
    bool remembered = false;
    AuthService::rememberLogin(QStringLiteral("13800138000"), QStringLiteral("tavo1234"), [&](bool) { remembered = true; });
    // Remembering is finished only when the callback runs. The loads must not start earlier, as
    // they need the stored login.
    QTRY_VERIFY(remembered);

    const QStringList codes = universeCodes(2);
    Host a, b;
    a.loader.load(codes[0], latest(codes[0]));
    b.loader.load(codes[1], latest(codes[1]));
    QCOMPARE(m_sent.size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!a.loader.candles()->empty() && !b.loader.candles()->empty(), 20000);
    // Both loaders wait for the same login. Once it succeeds each sends its own request, so there
    // is one login and two loads.
    QCOMPARE(m_paths.count(QStringLiteral("app/user/login")), 1);
    QCOMPARE(m_sent.size(), 2);
    QVERIFY(!Session::token().isEmpty());
    // Neither loader leaves its listener registered after the login.
    QCOMPARE(AuthService::pendingLoginStateListeners(), 0);
}

void TestKlineLoader::tokenGateWithoutCredentials()
{
    // No token and nothing remembered: the login attempt ends at once and the load still goes out.
    startDevServer();
    Session::setToken(QString());
    Host host;
    const QString code = universeCodes(1).first();
    host.loader.load(code, latest(code));
    QTRY_VERIFY_WITH_TIMEOUT(!host.loader.candles()->empty(), 20000);
    QCOMPARE(m_paths.count(QStringLiteral("app/user/login")), 0);
    QCOMPARE(m_sent.size(), 1);
}

void TestKlineLoader::selectionAfterFrame()
{
    test::TestServer server;
    QVERIFY(server.start());
    ApiClient::setBaseUrl(server.baseUrl());
    server.route("POST", QStringLiteral("app/day/his"),
                 test::TestServer::envelope(barsJson({"2024-03-11", "2024-03-12", "2024-03-13"})));
    Host host;
    KlineLoader& l = host.loader;
    // The last argument is the base date. Its bar becomes the target bar, which is selected at
    // first and again whenever a selection cannot be resolved.
    l.load(QStringLiteral("600000"), latest(QStringLiteral("600000")), {}, QDate(2024, 3, 12));
    QTRY_COMPARE(l.bars().size(), 3);
    QCOMPARE(l.targetBar()->date, QStringLiteral("2024-03-12"));
    QCOMPARE(l.selectedBar().value()->date, QStringLiteral("2024-03-12"));

    const auto selected = [&l] { return l.selectedBar().value()->date; };
    l.onChartSelection((*l.candles())[0], 0);
    QCOMPARE(selected(), QStringLiteral("2024-03-12")); // not before the frame is done
    QTRY_COMPARE(selected(), QStringLiteral("2024-03-11"));
    l.onChartSelection(nullptr, -1);
    QTRY_COMPARE(selected(), QStringLiteral("2024-03-12")); // the target bar
    l.onChartSelection((*l.candles())[2], 99); // out of range: matched by time
    QTRY_COMPARE(selected(), QStringLiteral("2024-03-13"));
    CandleData unknown = *(*l.candles())[0];
    unknown.time = 1;
    // The selection stood on 2024-03-13, so the move back to the target bar is visible.
    l.onChartSelection(makeCandle(unknown), 0); // index and time disagree, no time matches: the fallback
    QTRY_COMPARE(selected(), QStringLiteral("2024-03-12"));
    l.onChartSelection((*l.candles())[1], 0); // index 0's time differs: the bar with the candle's time
    QTRY_COMPARE(selected(), QStringLiteral("2024-03-12"));
    l.onChartSelection((*l.candles())[2], 2);
    QTRY_COMPARE(selected(), QStringLiteral("2024-03-13"));
}

void TestKlineLoader::longAnswerParsedInWorker()
{
    startDevServer();
    const QString small = universeCodes(1).first();
    Host host;
    KlineLoader& l = host.loader;
    // A 5000-bar answer, then a switch while it may still be parsing: only the second is shown.
    l.load(QStringLiteral("000001.SH"), latest(QStringLiteral("000001.SH"), 5000), QStringLiteral("上证指数"));
    QTRY_VERIFY_WITH_TIMEOUT(!l.candles()->empty(), 30000);
    QVERIFY(l.candles()->size() >= 5000);
    QCOMPARE(l.bars().last().code, QStringLiteral("000001.SH"));

    l.load(QStringLiteral("000001.SH"), latest(QStringLiteral("000001.SH"), 4000), QStringLiteral("上证指数"));
    QTest::qWait(100); // past the debounce: the long answer is on its way or parsing
    l.load(small, latest(small, 30));
    // Waits for the size, not for a filled list, because the 5000 bars stay shown until the new
    // answer arrives.
    QTRY_VERIFY_WITH_TIMEOUT(l.bars().size() == 30, 30000);
    // Gives the abandoned 4000-bar answer time to finish, so that it would show if it were still
    // accepted.
    QTest::qWait(500);
    QCOMPARE(l.bars().size(), 30);
    QCOMPARE(*l.shownCode(), small);
}

void TestKlineLoader::barsAsTheJsonValueGivesThem()
{
    // A long compressed answer is read straight from the parsed text in the workers: the loader
    // shows exactly the bars the JSON value gives, also where a bar repeats a key.
    test::TestServer server;
    QVERIFY(server.start());
    ApiClient::setBaseUrl(server.baseUrl());
    Json list = dev::devKline().bars(QStringLiteral("000001.SH"), QDate(2026, 12, 15), 3000, {}, {}, {}, false);
    QByteArray text = json::dumpBytes(list);
    for (const bool repeated : {false, true}) {
        // The text stays changed for the second pass. Each bar then has a number under "c" before
        // the real code, so a reader that took the first value would not get the same bars.
        if (repeated)
            text.replace(R"({"c":"000001.SH")", R"({"c":5,"c":"000001.SH")"); // the last value counts
        test::HttpResponse answer = test::TestServer::envelope(text);
        answer.contentEncoding = "br";
        server.route("POST", QStringLiteral("app/day/his"), answer);
        // Both passes use the same code and limit. With the entry of the first pass still there,
        // the second would show those bars at once and the wait below would end before the new
        // answer was read.
        KlineLoader::clearCacheForTests();
        Host host;
        KlineLoader& l = host.loader;
        l.load(QStringLiteral("000001.SH"), latest(QStringLiteral("000001.SH"), 3000));
        QTRY_VERIFY_WITH_TIMEOUT(!l.candles()->empty(), 30000);
        const auto expected = parseKlineBars(*json::parse(text), currentKlineParseOptions());
        QVERIFY(expected);
        QCOMPARE(l.bars().size(), 3000);
        QVERIFY(l.bars() == expected->bars);
        // The two sides hold separate candle objects, so their contents are compared and not the
        // pointers.
        for (std::size_t i = 0; i < expected->candles.size(); ++i) {
            QCOMPARE((*l.candles())[i]->time, expected->candles[i]->time);
            QCOMPARE((*l.candles())[i]->tag, expected->candles[i]->tag);
        }
        // A toast would mean that an answer had failed to parse.
        QVERIFY(m_presenter->toasts().isEmpty());
    }
}

// Supplies main() with an application object, whose event loop the sockets and the QTRY checks
// need. The .moc include follows because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestKlineLoader)
#include "tst_kline_loader.moc"
