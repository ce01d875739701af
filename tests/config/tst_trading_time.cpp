/*
 * Sets a manual clock to chosen moments and asks isTradingTime() and isMarketHoliday() for their
 * answer, first with the default holidays and then with a configured list. The clock belongs to
 * the test environment and the configuration to the AppConfigStore singleton, so init() and
 * cleanup() renew both around each test. The last test pins the set of feature flags that are on
 * by default.
 */
#include "config/app_config_store.h"
#include "base/json_reader.h"
#include "config/feature_flags.h"
#include "config/trading_time.h"
#include "support/test_env.h"

#include <QtTest>

using namespace tavo;

class TstTradingTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sessionEdges_data();
    void sessionEdges();
    void defaultHolidays_data();
    void defaultHolidays();
    void configuredFullDateReplacesDefaults();
    void defaultFlags();

private:
    bool tradingAt(const QDate& day, int hour, int minute, int second = 0);
    std::unique_ptr<test::TestEnv> m_env;
    // Points at the clock that m_env hands out, so it is valid only between init() and the
    // m_env.reset() in cleanup().
    ManualClock* m_clock = nullptr;
};

void TstTradingTime::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_clock = &m_env->useManualClock();
    AppConfigStore::instance().resetForTests();
}

void TstTradingTime::cleanup()
{
    // Drops holidays that a test has parsed into the singleton; without this they would replace
    // the defaults for the tests after it.
    AppConfigStore::instance().resetForTests();
    m_env.reset();
}

// isTradingTime() takes no argument, so the moment has to be passed through the clock. The clock
// stays there until the next call.
bool TstTradingTime::tradingAt(const QDate& day, int hour, int minute, int second)
{
    m_clock->setNow(QDateTime(day, QTime(hour, minute, second)));
    return isTradingTime();
}

void TstTradingTime::sessionEdges_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("trading");

    const QDate monday(2025, 12, 15);
    QTest::newRow("09:44:59") << monday << QTime(9, 44, 59) << false;
    // The start of a session counts and its end does not: trading runs from 09:45:00 up to but not
    // including 11:47:00, and from 13:15:00 up to 15:17:00.
    QTest::newRow("09:45:00") << monday << QTime(9, 45) << true;
    QTest::newRow("11:46:59") << monday << QTime(11, 46, 59) << true;
    QTest::newRow("11:47") << monday << QTime(11, 47) << false;
    QTest::newRow("12:30") << monday << QTime(12, 30) << false;
    QTest::newRow("13:14:59") << monday << QTime(13, 14, 59) << false;
    QTest::newRow("13:15") << monday << QTime(13, 15) << true;
    QTest::newRow("15:16:59") << monday << QTime(15, 16, 59) << true;
    QTest::newRow("15:17") << monday << QTime(15, 17) << false;
    QTest::newRow("midnight") << monday << QTime(0, 0) << false;
    QTest::newRow("friday 10:00") << QDate(2025, 12, 19) << QTime(10, 0) << true;
    QTest::newRow("saturday 10:00") << QDate(2025, 12, 20) << QTime(10, 0) << false;
    QTest::newRow("sunday 14:00") << QDate(2025, 12, 21) << QTime(14, 0) << false;
}

void TstTradingTime::sessionEdges()
{
    QFETCH(QDate, day);
    QFETCH(QTime, time);
    QFETCH(bool, trading);
    QCOMPARE(tradingAt(day, time.hour(), time.minute(), time.second()), trading);
}

void TstTradingTime::defaultHolidays_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("holiday");
    // Weekdays in several years.
    QTest::newRow("2026-01-01") << QDate(2026, 1, 1) << true;
    QTest::newRow("2025-05-01") << QDate(2025, 5, 1) << true;
    QTest::newRow("2025-05-02") << QDate(2025, 5, 2) << true;
    QTest::newRow("2024-10-01") << QDate(2024, 10, 1) << true;
    QTest::newRow("2024-10-04") << QDate(2024, 10, 4) << true;
    // The default holidays go by month and day, so they hold in any of these years. The two rows
    // after this one lie just past the holidays.
    QTest::newRow("2029-10-05") << QDate(2029, 10, 5) << true;
    QTest::newRow("2024-10-08") << QDate(2024, 10, 8) << false;
    QTest::newRow("2025-05-06") << QDate(2025, 5, 6) << false;
}

void TstTradingTime::defaultHolidays()
{
    QFETCH(QDate, day);
    QFETCH(bool, holiday);
    // A holiday row on a weekend would pass the last check for the wrong reason, since weekends
    // are closed anyway.
    QVERIFY(day.dayOfWeek() <= 5);
    QCOMPARE(isMarketHoliday(day), holiday);
    // 10:00 lies inside the morning session, so on a weekday only the holiday decides the result.
    QCOMPARE(tradingAt(day, 10, 0), !holiday);
}

void TstTradingTime::configuredFullDateReplacesDefaults()
{
    // The configured list replaces the defaults instead of adding to them, so 1 May 2025 becomes a
    // trading day. Its entry has a year and closes that one date, not 17 February of 2027.
    QVERIFY(AppConfigStore::instance().parse(*json::parse(QByteArray(R"({"market_poll":{"holidays":["2026-02-17"]}})"))));
    QVERIFY(tradingAt(QDate(2025, 5, 1), 10, 0));
    QVERIFY(!tradingAt(QDate(2026, 2, 17), 10, 0));
    QVERIFY(tradingAt(QDate(2027, 2, 17), 10, 0));
    // The overload for a date and time looks at the day alone; 23:59 is outside both sessions.
    QVERIFY(isMarketHoliday(QDateTime(QDate(2026, 2, 17), QTime(23, 59))));
    // Blank entries leave the set in force.
    QVERIFY(AppConfigStore::instance().parse(*json::parse(QByteArray(R"({"market_poll":{"holidays":[" "]}})"))));
    QVERIFY(!tradingAt(QDate(2026, 2, 17), 10, 0));
}

void TstTradingTime::defaultFlags()
{
    const FeatureFlagMap flags = defaultFeatureFlags();
    // The count together with the six keys below pins the whole set, so adding a default flag
    // means changing both.
    QCOMPARE(flags.size(), 6);
    for (const char* key : {"market_money_flow", "market_limit_ladder", "market_dragon_tiger", "market_daily_wrap",
                            "auction_push", "washout_from_dzh"}) {
        // The fallback is false, so a missing key fails just like a flag that is off, and the
        // message names the key.
        QVERIFY2(flags.value(key, false), key);
        QVERIFY(isFeatureEnabled(key));
    }
}

QTEST_GUILESS_MAIN(TstTradingTime)
#include "tst_trading_time.moc"
