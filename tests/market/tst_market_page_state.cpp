// The market page's data side against the development server on a real socket, with the clock seam:
// the first load, guards per record and date, silent against loud loads, the poll rules, the
// lifecycle, user and configuration changes, feature flags, and the stale-date and failure paths.
#include "base/json_reader.h"
#include "config/app_config_store.h"
#include "market/overview/market_page_state.h"
#include "net/api_client.h"
#include "recording_presenter.h"
#include "store/session.h"
#include "store/user_data.h"
#include "test_env.h"
#include "tools/devserver/dev_server.h"

#include <QtTest>

using namespace tavo;

namespace {
// A Wednesday inside the morning session, and the same day in the evening.
const QDateTime kTrading(QDate(2026, 12, 9), QTime(10, 0));
const QDateTime kEvening(QDate(2026, 12, 9), QTime(20, 0));
} // namespace

class TestMarketPageState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void startLoadsEveryRecordOnce();
    void allFlagsOffLoadNothing();
    void sameDayTwiceOneRequestEach();
    void silentLoadsShowNoSpinner();
    void pollRules();
    void lifecycle();
    void staleDateDropped();
    void failuresClearLoading_data();
    void failuresClearLoading();
    void userChangeRefetchesAll();
    void configChange();

private:
    int count(const QString& path) const { return m_paths.count(path); }
    void waitIdle(MarketPageState& s);
    std::unique_ptr<test::TestEnv> m_env;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    std::unique_ptr<dev::DevServer> m_server;
    ManualClock* m_clock = nullptr;
    QStringList m_paths;
    QList<QString> m_poolDates;
};

void TestMarketPageState::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_clock = &m_env->useManualClock(kTrading.toMSecsSinceEpoch());
    m_presenter = test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    AppConfigStore::instance().resetForTests();
    Session::reset();
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    o.timestampWindowSec = 400 * 86400; // the test's clock is not the server's
    m_server = std::make_unique<dev::DevServer>(o);
    QVERIFY(m_server->listen(0));
    ApiClient::setBaseUrl(m_server->baseUrl());
    m_paths.clear();
    m_poolDates.clear();
    connect(m_server.get(), &dev::DevServer::requestServed, this, [this](const QString&, const QString& path, const Json&) {
        m_paths << path;
    });
}

void TestMarketPageState::cleanup()
{
    m_server.reset();
    ApiClient::instance().resetForTests();
    AppConfigStore::instance().resetForTests();
    test::RecordingPresenter::uninstall();
    m_env.reset();
}

void TestMarketPageState::waitIdle(MarketPageState& s)
{
    QTRY_VERIFY_WITH_TIMEOUT(s.timeline() && s.upDownStats() && s.limitPool() && s.dragonTiger()
                                 && !s.timelineLoading() && !s.upDownLoading() && !s.limitPoolLoading()
                                 && !s.dragonTigerLoading(),
                             60000);
    QTest::qWait(50);
}

void TestMarketPageState::startLoadsEveryRecordOnce()
{
    MarketPageState s;
    int changes = 0;
    connect(&s, &MarketPageState::changed, this, [&changes] { ++changes; });
    s.start();
    QVERIFY(s.timelineLoading() && s.upDownLoading() && s.limitPoolLoading() && s.dragonTigerLoading());
    waitIdle(s);
    for (const char* path : {"app/numcat/moneyflow/timeline", "app/market/updown/stats", "app/market/limit-pool",
                             "app/market/dragon-tiger"})
        QCOMPARE(count(QString::fromLatin1(path)), 1);
    QVERIFY(changes >= 8);
    QCOMPARE(s.visibleTabs().size(), 4);
    QCOMPARE(s.currentTabKey(), QStringLiteral("market_money_flow"));
    QCOMPARE(s.runningPollSeconds(), AppConfigStore::kDefaultQuotePollSeconds);
}

void TestMarketPageState::allFlagsOffLoadNothing()
{
    QVERIFY(AppConfigStore::instance().parse(*json::parse(QByteArray(
        R"({"feature_flags":{"market_money_flow":false,"market_limit_ladder":false,"market_dragon_tiger":false,"market_daily_wrap":false}})"))));
    MarketPageState s;
    s.start();
    QTest::qWait(300);
    QVERIFY(m_paths.isEmpty());
    QCOMPARE(s.visibleTabs(), (QList<MarketTab>{{QStringLiteral("market_money_flow"), QStringLiteral("资金全景")}}));
    // Only the two switched-on tabs, in table order.
    QVERIFY(AppConfigStore::instance().parse(*json::parse(QByteArray(
        R"({"feature_flags":{"market_money_flow":false,"market_limit_ladder":true,"market_dragon_tiger":false,"market_daily_wrap":true}})"))));
    QCOMPARE(s.visibleTabs().size(), 2);
    QCOMPARE(s.visibleTabs().at(1).label, QStringLiteral("收盘复盘"));
}

void TestMarketPageState::sameDayTwiceOneRequestEach()
{
    MarketPageState s;
    s.start();
    waitIdle(s);
    m_paths.clear();
    s.setHistoryDate(QStringLiteral("20240607"));
    s.setHistoryDate(QStringLiteral("20240607"));
    QVERIFY(s.limitPoolLoading() && s.dragonTigerLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!s.limitPoolLoading() && !s.dragonTigerLoading(), 60000);
    QTest::qWait(100);
    QCOMPARE(count(QStringLiteral("app/market/limit-pool")), 1);
    QCOMPARE(count(QStringLiteral("app/market/dragon-tiger")), 1);
    QCOMPARE(count(QStringLiteral("app/numcat/moneyflow/timeline")), 0); // no date: not refetched
    QCOMPARE(s.limitPool()->date, QStringLiteral("2024-06-07"));
    QCOMPARE(s.dragonTiger()->date, QStringLiteral("2024-06-07"));
}

void TestMarketPageState::silentLoadsShowNoSpinner()
{
    MarketPageState s;
    s.start();
    waitIdle(s);
    s.refreshAll(true);
    QVERIFY(!s.timelineLoading() && !s.upDownLoading() && !s.limitPoolLoading() && !s.dragonTigerLoading());
    // A loud refresh while the silent one runs: guarded, nothing more is sent.
    s.refreshAll(false);
    QTRY_COMPARE(count(QStringLiteral("app/market/limit-pool")), 2);
    QTest::qWait(300);
    QCOMPARE(count(QStringLiteral("app/market/limit-pool")), 2);
    QCOMPARE(count(QStringLiteral("app/market/updown/stats")), 2);
    QTRY_VERIFY(!s.limitPoolLoading());
}

void TestMarketPageState::pollRules()
{
    MarketPageState s;
    s.start();
    waitIdle(s);
    m_paths.clear();
    // In trading time, in front, on the latest day: a silent refresh of all four.
    m_clock->advance(30000);
    QVERIFY(!s.timelineLoading());
    QTRY_COMPARE(m_paths.size(), 4);
    QTest::qWait(200);

    // Outside trading time: nothing.
    m_paths.clear();
    m_clock->setNow(kEvening);
    m_clock->advance(30000);
    QTest::qWait(200);
    QCOMPARE(m_paths.size(), 0);

    // A past day: nothing, even in trading time.
    m_clock->setNow(kTrading);
    s.setHistoryDate(QStringLiteral("20240607"));
    QTRY_VERIFY_WITH_TIMEOUT(!s.limitPoolLoading() && !s.dragonTigerLoading(), 60000);
    m_paths.clear();
    m_clock->advance(30000);
    QTest::qWait(200);
    QCOMPARE(m_paths.size(), 0);

    // In the background: nothing.
    s.setHistoryDate(std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(!s.limitPoolLoading() && !s.dragonTigerLoading(), 60000);
    s.onAppLifecycleChanged(AppLifecycleState::Paused);
    m_paths.clear();
    m_clock->advance(30000);
    QTest::qWait(200);
    QCOMPARE(m_paths.size(), 0);
}

void TestMarketPageState::lifecycle()
{
    MarketPageState s;
    s.start();
    waitIdle(s);
    m_paths.clear();
    // Back from inactive without having been paused: nothing.
    s.onAppLifecycleChanged(AppLifecycleState::Inactive);
    s.onAppLifecycleChanged(AppLifecycleState::Resumed);
    QTest::qWait(200);
    QCOMPARE(m_paths.size(), 0);
    // Back from the background in trading time: one silent refresh.
    s.onAppLifecycleChanged(AppLifecycleState::Hidden);
    QVERIFY(!s.inForeground());
    s.onAppLifecycleChanged(AppLifecycleState::Resumed);
    QVERIFY(s.inForeground());
    QVERIFY(!s.timelineLoading());
    QTRY_COMPARE(m_paths.size(), 4);
    // Back from the background outside trading time: nothing.
    waitIdle(s);
    m_paths.clear();
    m_clock->setNow(kEvening);
    s.onAppLifecycleChanged(AppLifecycleState::Paused);
    s.onAppLifecycleChanged(AppLifecycleState::Resumed);
    QTest::qWait(200);
    QCOMPARE(m_paths.size(), 0);
}

void TestMarketPageState::staleDateDropped()
{
    MarketPageState s;
    s.start();
    waitIdle(s);
    // Day A's answers are held back; day B is picked meanwhile and answers first.
    m_server->addFault(dev::DevServer::Fault::Slow, 1, 1200, QStringLiteral("app/market/limit-pool"));
    m_server->addFault(dev::DevServer::Fault::Slow, 1, 1200, QStringLiteral("app/market/dragon-tiger"));
    s.setHistoryDate(QStringLiteral("20240606"));
    QTRY_COMPARE(count(QStringLiteral("app/market/limit-pool")), 2);
    s.setHistoryDate(QStringLiteral("20240611"));
    QTRY_VERIFY_WITH_TIMEOUT(s.limitPool()->date == QStringLiteral("2024-06-11") && !s.limitPoolLoading(), 60000);
    QTest::qWait(1800); // A's late answers have arrived by now
    QCOMPARE(s.limitPool()->date, QStringLiteral("2024-06-11"));
    QCOMPARE(s.dragonTiger()->date, QStringLiteral("2024-06-11"));
    QVERIFY(!s.limitPoolLoading() && !s.dragonTigerLoading());
}

void TestMarketPageState::failuresClearLoading_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("error envelope") << "error-envelope";
    QTest::newRow("wrong type") << "wrong-type";
    QTest::newRow("not an object") << "non-object";
}

void TestMarketPageState::failuresClearLoading()
{
    QFETCH(QString, fault);
    MarketPageState s;
    s.start();
    waitIdle(s);
    const LimitPool before = *s.limitPool();
    const UpDownStats breadth = *s.upDownStats();
    m_server->addFault(*dev::DevServer::faultFromName(fault), 2, 0, QStringLiteral("app/market/"));
    s.fetchLimitPool(false);
    s.fetchUpDownStats(false);
    QVERIFY(s.limitPoolLoading() && s.upDownLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!s.limitPoolLoading() && !s.upDownLoading(), 30000);
    QCOMPARE(*s.limitPool(), before);
    QCOMPARE(*s.upDownStats(), breadth);
    QVERIFY(m_presenter->toasts().isEmpty()); // nothing shown
}

void TestMarketPageState::userChangeRefetchesAll()
{
    MarketPageState s;
    s.start();
    waitIdle(s);
    s.setHistoryDate(QStringLiteral("20240607"));
    QTRY_VERIFY_WITH_TIMEOUT(!s.limitPoolLoading() && !s.dragonTigerLoading(), 60000);
    QTest::qWait(100);
    m_paths.clear();
    // A bump without a new user: a redraw only.
    UserData::userRevision().bump();
    QTest::qWait(200);
    QCOMPARE(m_paths.size(), 0);
    // Another user, on a past day: all four again, silently.
    UserInfo user;
    user.id = 7;
    Session::setCurrentUser(user);
    UserData::userRevision().bump();
    QVERIFY(!s.limitPoolLoading() && !s.timelineLoading());
    QTRY_COMPARE(m_paths.size(), 4);
    QTRY_VERIFY(!s.limitPoolLoading());
    QCOMPARE(s.limitPool()->date, QStringLiteral("2024-06-07"));
}

void TestMarketPageState::configChange()
{
    MarketPageState s;
    s.start();
    waitIdle(s);
    QVERIFY(AppConfigStore::instance().parse(*json::parse(QByteArray(R"({"feature_flags":{"auction_push":false}})"))));
    QCOMPARE(s.runningPollSeconds(), 30); // flags only: the timer keeps its period
    QVERIFY(AppConfigStore::instance().parse(*json::parse(QByteArray(R"({"market_poll":{"quote_poll_sec":45}})"))));
    QCOMPARE(s.runningPollSeconds(), 45);
    m_paths.clear();
    m_clock->advance(30000);
    QTest::qWait(200);
    QCOMPARE(m_paths.size(), 0); // the old 30 s period is gone
    m_clock->advance(15000);
    QTRY_COMPARE(m_paths.size(), 4);
    // A hidden tab moves the index back into the visible range.
    s.setTabIndex(3);
    QVERIFY(AppConfigStore::instance().parse(*json::parse(QByteArray(R"({"feature_flags":{"market_daily_wrap":false}})"))));
    QCOMPARE(s.tabIndex(), 2);
}

QTEST_MAIN(TestMarketPageState)
#include "tst_market_page_state.moc"
