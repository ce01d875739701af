/*
 * Checks that the data service keeps configuration texts by key and converts its last check time
 * to and from text. The tests go through the shared service instance, and a new environment is set
 * up around each one so that stored values do not carry over. Reads give a result holding an
 * optional, which keeps a failed read apart from a key that is not there. The check time is stored
 * under an ordinary key, so one test reads and spoils it through the plain configuration calls.
 */
#include "store/local_database.h"
#include "stocks/stock_data_service.h"
#include "support/test_env.h"

#include <QtTest>

using namespace tavo;

class TestStockDataService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_env = std::make_unique<test::TestEnv>(); }
    void cleanup()
    {
        // The database is closed while the environment it was opened in still exists; the reset
        // then destroys that environment.
        LocalDatabase::closeForTests();
        m_env.reset();
    }
    void configValues();
    void checkTimeText_data();
    void checkTimeText();
    void lastCheckTimeRoundTrip();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

void TestStockDataService::configValues()
{
    auto& s = StockDataService::instance();
    const QString key = QStringLiteral("strategy_backtest_config_42");
    QVERIFY(!s.getConfigValue(key).value());
    QVERIFY(s.putConfigValue(key, QStringLiteral(R"({"capital":100000})")).ok());
    // A second put under the same key replaces the first, so the read below gives 200000.
    QVERIFY(s.putConfigValue(key, QStringLiteral(R"({"capital":200000})")).ok());
    QCOMPARE(*s.getConfigValue(key).value(), QStringLiteral(R"({"capital":200000})"));
    QVERIFY(s.putConfigValue(QStringLiteral("empty"), QString()).ok());
    // An empty text is still a stored value: the optional is set, unlike that of a missing key.
    QCOMPARE(s.getConfigValue(QStringLiteral("empty")).value(), std::optional<QString>(QString()));
    QVERIFY(s.deleteConfigValue(key).ok());
    QVERIFY(!s.getConfigValue(key).value());
    QVERIFY(s.getConfigValue(QStringLiteral("empty")).value());
}

void TestStockDataService::checkTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsed"); // "yyyy-MM-ddTHH:mm:ss.zzz" local, empty: nothing
    QTest::newRow("written form") << "2025-12-15T09:32:00.123" << "2025-12-15T09:32:00.123";
    // Digits beyond milliseconds are cut off, so .123456 reads as .123.
    QTest::newRow("with microseconds") << "2025-12-15T09:32:00.123456" << "2025-12-15T09:32:00.123";
    QTest::newRow("no fraction") << "2025-12-15T09:32:05" << "2025-12-15T09:32:05.000";
    QTest::newRow("space separator") << "2025-12-15 09:32" << "2025-12-15T09:32:00.000";
    QTest::newRow("date only") << "2025-12-15" << "2025-12-15T00:00:00.000";
    // 01:32 UTC becomes 09:32, so this row needs a local zone eight hours ahead of UTC.
    QTest::newRow("utc") << "2025-12-15T01:32:00Z" << "2025-12-15T09:32:00.000";
    QTest::newRow("invalid day") << "2025-02-30T09:00:00" << "";
    QTest::newRow("invalid hour") << "2025-12-15T25:00:00" << "";
    QTest::newRow("garbage") << "yesterday" << "";
    QTest::newRow("empty") << "" << "";
}

void TestStockDataService::checkTimeText()
{
    QFETCH(QString, text);
    QFETCH(QString, parsed);
    const auto t = StockDataService::parseCheckTime(text);
    // Text that does not parse becomes an empty string, which matches the empty column of the
    // invalid rows.
    QCOMPARE(t ? StockDataService::formatCheckTime(*t) : QString(), parsed);
}

void TestStockDataService::lastCheckTimeRoundTrip()
{
    auto& s = StockDataService::instance();
    QVERIFY(!s.loadLastCheckTime().value());
    // 45 ms is chosen with a leading zero, so the stored text must pad the fraction to .045.
    const QDateTime t = QDateTime::fromString(QStringLiteral("2025-12-15T09:32:07.045"), Qt::ISODateWithMs);
    QVERIFY(s.storeLastCheckTime(t).ok());
    QCOMPARE(*s.getConfigValue(QStringLiteral("last_check_time")).value(), QStringLiteral("2025-12-15T09:32:07.045"));
    QCOMPARE(*s.loadLastCheckTime().value(), t);
    QVERIFY(s.putConfigValue(QStringLiteral("last_check_time"), QStringLiteral("broken")).ok());
    QVERIFY(!s.loadLastCheckTime().value()); // unparsable reads as nothing, not as an error
}

QTEST_GUILESS_MAIN(TestStockDataService)
#include "tst_stock_data_service.moc"
