/*
 * Runs the sector catalogue service against a fake API and a clock moved by hand. An answer
 * arrives inside the call that asks for it, or is held until the test releases it by the index of
 * its request, which lets answers arrive out of order. The tests follow one list from JSON through
 * the service's cache to the waiting callbacks and the search. Name matching is checked apart from
 * the service and depends on the script preference, which is shared by the whole process and has
 * to be put back after use.
 */
#include "market/overview/sector_catalog_service.h"
#include "market/overview/sector_search_entry.h"
#include "text/language_controller.h"
#include "support/fake_api_get.h"
#include "support/test_env.h"

#include <QtTest>

using namespace tavo;
using test::FakeApiGet;

namespace {
// Six elements of which five become entries. Among them are one that is no object, one with most
// fields absent, a symbol given as a number and a count given as 60.0.
Json catalogue()
{
    return *json::parse(QByteArray(R"([
        {"theme_symbol":"BK0475","theme_name":"银行","level":"parent","p_symbol":"","stock_count":42,"main_net_amount":-1.5e8},
        {"theme_symbol":"BK1101","theme_name":"人工智能","level":"child","p_symbol":"BK0800","stock_count":120,"main_net_amount":3.2e8},
        "not an object",
        {"theme_symbol":"BK1102","theme_name":"AI芯片","level":"child"},
        {"theme_symbol":886001,"theme_name":"重庆板块","level":"child","stock_count":60.0},
        {"theme_symbol":"BK1103","theme_name":"银行间市场","level":"child"}
    ])"));
}

QStringList symbols(const QList<SectorEntry>& list)
{
    QStringList out;
    for (const auto& e : list)
        out << e.themeSymbol;
    return out;
}
} // namespace

class TestSectorCatalogService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<test::TestEnv>();
        m_clock = &m_env->useManualClock();
    }
    void cleanup() { m_env.reset(); }
    void parsesEntries();
    void sharesOneRequestAndCachesFiveMinutes();
    void failuresKeepTheCatalogue();
    void olderAnswerNeverOverwritesNewer();
    void searchSectors_data();
    void searchSectors();
    void searchRefreshesStaleCatalogue();
    void matches_data();
    void matches();

private:
    std::unique_ptr<test::TestEnv> m_env;
    ManualClock* m_clock = nullptr;
};

// Shows how much the parser puts up with: an element that is no object is left out, a numeric
// symbol becomes text, an absent count becomes 0 and 60.0 is read as 60.
void TestSectorCatalogService::parsesEntries()
{
    FakeApiGet api([](const ApiGetRequest&) { return FakeApiGet::Answer::success(catalogue()); });
    SectorCatalogService service(api.get());
    QList<SectorEntry> got;
    service.getSectors(false, this, [&](const QList<SectorEntry>& l) { got = l; });
    QCOMPARE(api.count(QStringLiteral("app/numcat/theme/list")), 1);
    QCOMPARE(api.calls().first().queryValue(QStringLiteral("level")), QStringLiteral("all"));
    QVERIFY(!api.calls().first().request.showError);
    QCOMPARE(symbols(got), (QStringList{"BK0475", "BK1101", "BK1102", "886001", "BK1103"}));
    QCOMPARE(got[0].level, QStringLiteral("parent"));
    QCOMPARE(got[0].stockCount, 42);
    QCOMPARE(got[0].mainNetAmount, -1.5e8);
    QCOMPARE(got[2].stockCount, 0);
    QCOMPARE(got[3].stockCount, 60);
    // The character 重 has two readings, and here it must give chong, not zhong.
    QCOMPARE(got[3].namePinyin(), QStringLiteral("chongqingbankuai"));
    QCOMPARE(got[3].nameInitials(), QStringLiteral("cqbk"));
    QCOMPARE(service.fetchedAtMs(), std::optional<std::int64_t>(m_clock->nowMs()));
}

void TestSectorCatalogService::sharesOneRequestAndCachesFiveMinutes()
{
    FakeApiGet api; // held until answered
    SectorCatalogService service(api.get());
    int answers = 0;
    // Adds one only if the callback got the full list, so the total of 2 proves both that both
    // callers were answered and what they were given.
    service.getSectors(false, this, [&](const QList<SectorEntry>& l) { answers += l.size() == 5; });
    service.getSectors(false, this, [&](const QList<SectorEntry>& l) { answers += l.size() == 5; });
    QVERIFY(service.isFetching());
    QCOMPARE(api.count(), 1);
    api.succeed(0, catalogue());
    QCOMPARE(answers, 2);
    QVERIFY(!service.isFetching());

    // One second short of five minutes, the last moment checked at which the cache still answers.
    m_clock->advance(4 * 60000 + 59000);
    service.getSectors(false, this, [&](const QList<SectorEntry>&) { ++answers; });
    QCOMPARE(answers, 3);
    QCOMPARE(api.count(), 1);
    service.getSectors(true); // forced: always a request
    QCOMPARE(api.count(), 2);
    service.getSectors(true); // forced again while one runs: another one
    QCOMPARE(api.count(), 3);
    api.succeed(1, Json::array()); // an empty answer replaces the list and stamps the time ...
    QVERIFY(service.sectors().isEmpty());
    QVERIFY(!service.isFetching()); // ... and each finishing request clears the slot
    api.succeed(2, Json::array());
    service.getSectors(false); // ... but an empty catalogue is never served from the cache
    QCOMPARE(api.count(), 4);

    m_clock->advance(60000);
    api.succeed(3, catalogue());
    // The limit itself counts as stale: 299 seconds after an answer the cache serves, 300 seconds
    // after it a request goes out.
    m_clock->advance(5 * 60000);
    service.getSectors(false);
    QCOMPARE(api.count(), 5); // five whole minutes: stale
}

void TestSectorCatalogService::failuresKeepTheCatalogue()
{
    FakeApiGet api([](const ApiGetRequest&) { return FakeApiGet::Answer::success(catalogue()); });
    SectorCatalogService service(api.get());
    service.getSectors(false);
    const auto stamped = service.fetchedAtMs();
    m_clock->advance(10 * 60000);

    // One failed request and three successful answers of the wrong shape: an object instead of a
    // list, a count as text and an amount as a boolean. A single field of the wrong kind rejects
    // the whole answer, unlike an element that is no object, which is merely left out.
    const QList<FakeApiGet::Answer> bad{
        FakeApiGet::Answer::failure(-104, QStringLiteral("网络连接失败")),
        FakeApiGet::Answer::success(*json::parse(QByteArray(R"({"list":[]})"))),
        FakeApiGet::Answer::success(*json::parse(QByteArray(R"([{"theme_symbol":"X","stock_count":"12"}])"))),
        FakeApiGet::Answer::success(*json::parse(QByteArray(R"([{"theme_symbol":"X","main_net_amount":true}])"))),
    };
    for (const auto& answer : bad) {
        api.setHandler([&](const ApiGetRequest&) { return answer; });
        QList<SectorEntry> got;
        service.getSectors(true, this, [&](const QList<SectorEntry>& l) { got = l; });
        QCOMPARE(got.size(), 5); // the previous list
        // A failed load must not renew the time stamp, or the old list would pass for fresh for
        // another five minutes.
        QCOMPARE(service.fetchedAtMs(), stamped);
    }
}

void TestSectorCatalogService::olderAnswerNeverOverwritesNewer()
{
    FakeApiGet api; // held until answered
    SectorCatalogService service(api.get());
    QList<SectorEntry> first;
    service.getSectors(false, this, [&](const QList<SectorEntry>& l) { first = l; });
    service.getSectors(true); // a forced refresh overtakes the request in flight
    QCOMPARE(api.count(), 2);
    api.succeed(1, catalogue());
    QCOMPARE(service.sectors().size(), 5);
    const auto stamped = service.fetchedAtMs();
    // Moves the clock so that a stamp renewed by the late answer would differ from the one noted.
    m_clock->advance(1000);
    api.succeed(0, Json::array()); // the older answer arrives last
    QCOMPARE(service.sectors().size(), 5);
    QCOMPARE(service.fetchedAtMs(), stamped);
    QCOMPARE(first.size(), 5); // its caller gets the catalogue held now
}

void TestSectorCatalogService::searchSectors_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("name") << QStringLiteral("银行") << QStringList{"BK0475", "BK1103"};
    QTest::newRow("initials") << "yh" << QStringList{"BK0475", "BK1103"};
    // Blanks and the mark ’ are dropped before comparing, so the query becomes rengongzhi and fits
    // the start of rengongzhineng.
    QTest::newRow("pinyin with marks") << QStringLiteral("ren’gong zhi") << QStringList{"BK1101"};
    QTest::newRow("name, not pinyin") << QStringLiteral("ai芯") << QStringList{"BK1102"};
    // Three symbols contain bk11; the limit of 2 cuts off BK1103.
    QTest::newRow("symbol, limit 2") << "bk11" << QStringList{"BK1101", "BK1102"};
    QTest::newRow("number symbol") << "886" << QStringList{"886001"};
    QTest::newRow("polyphone") << "chongqing" << QStringList{"886001"};
    // A query with nothing left after cleaning finds no sector here, while
    // SectorSearchEntry::matches() lets such a query match everything.
    QTest::newRow("empty") << QStringLiteral(" ’ ") << QStringList{};
}

void TestSectorCatalogService::searchSectors()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    FakeApiGet api([](const ApiGetRequest&) { return FakeApiGet::Answer::success(catalogue()); });
    SectorCatalogService service(api.get());
    QVERIFY(service.searchSectors(query, 2).isEmpty()); // no catalogue yet
    service.getSectors(false);
    QCOMPARE(symbols(service.searchSectors(query, 2)), expected);
}

// A search never waits: it answers from the list held and, once that is five minutes old, starts a
// refresh on the side. Repeated searches, as while typing, must not pile up requests.
void TestSectorCatalogService::searchRefreshesStaleCatalogue()
{
    FakeApiGet api([](const ApiGetRequest&) { return FakeApiGet::Answer::success(catalogue()); });
    SectorCatalogService service(api.get());
    service.searchSectors(QStringLiteral("银行"), 2);
    QCOMPARE(api.count(), 0); // an empty catalogue is left to the dialogs to load
    service.getSectors(false);
    m_clock->advance(4 * 60000 + 59000);
    service.searchSectors(QStringLiteral("银行"), 2);
    QCOMPARE(api.count(), 1);
    m_clock->advance(1000);
    api.setHandler([](const ApiGetRequest&) { return FakeApiGet::Answer::hold(); });
    QCOMPARE(service.searchSectors(QStringLiteral("银行"), 2).size(), 2); // answers from what it holds
    QCOMPARE(api.count(), 2);
    service.searchSectors(QStringLiteral("银行"), 2);
    QCOMPARE(api.count(), 2); // a refresh is already running
}

void TestSectorCatalogService::matches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("traditional");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty matches all") << QStringLiteral("半导体") << QString() << false << true;
    QTest::newRow("blanks and marks match all") << QStringLiteral("半导体") << QStringLiteral("  ’ ") << false << true;
    QTest::newRow("name fragment") << QStringLiteral("半导体") << QStringLiteral("导体") << false << true;
    QTest::newRow("symbol, any case") << QStringLiteral("半导体") << QStringLiteral("bk20") << false << true;
    QTest::newRow("initials, any case") << QStringLiteral("半导体") << QStringLiteral("BDT") << false << true;
    QTest::newRow("full pinyin with a blank") << QStringLiteral("半导体") << QStringLiteral("ban dao") << false << true;
    // These are the initials of another name, 算力.
    QTest::newRow("pinyin that is not there") << QStringLiteral("半导体") << QStringLiteral("sl") << false << false;
    // The same query and name appear in both of the last rows, so the script preference alone
    // decides the result.
    QTest::newRow("traditional name while shown so") << QStringLiteral("半导体") << QStringLiteral("導體") << true << true;
    QTest::newRow("traditional name while not") << QStringLiteral("半导体") << QStringLiteral("導體") << false << false;
}

void TestSectorCatalogService::matches()
{
    QFETCH(QString, name);
    QFETCH(QString, query);
    QFETCH(bool, traditional);
    QFETCH(bool, expected);
    LanguageController::instance().setScriptPreference(traditional ? ScriptPreference::Traditional : ScriptPreference::Simplified);
    SectorEntry entry;
    entry.themeSymbol = QStringLiteral("BK2006");
    entry.themeName = name;
    const bool matched = SectorSearchEntry::matches(entry, query);
    // Put back before the comparison, because a failed QCOMPARE leaves the function and later rows
    // would run with the wrong script.
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    QCOMPARE(matched, expected);
}

QTEST_GUILESS_MAIN(TestSectorCatalogService)
#include "tst_sector_catalog_service.moc"
