// The stock library update and the sector catalogue through the real API client: against the
// development server's universe, and against a scripted server for what goes over the wire.
#include "net/api_client.h"
#include "store/local_database.h"
#include "market/overview/sector_catalog_service.h"
#include "platform/logger.h"
#include "recording_presenter.h"
#include "stocks/stock_data_service.h"
#include "stocks/stock_library_updater.h"
#include "test_env.h"
#include "test_server.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_stock_universe.h"

#include <QtTest>

using namespace tavo;

// Runs the stock library updater and the sector catalogue over real HTTP and checks what is
// stored, sent, logged and toasted. Each test starts its own server and points the shared API
// client at it before the first request. The client, the database, the presenter and the log sink
// are shared by the process, so init() and cleanup() set them up and put them back around each
// test. Answers arrive by callback into std::optional variables, whose being empty means that no
// answer has come yet.
class TestStockLibraryE2E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void devServerFullThenVersionOnly();
    void wireFormAndFailures();
    void sectorCatalogueThroughClient();

private:
    std::unique_ptr<test::TestEnv> m_env;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    // Filled by the log sink with the text of each line; the failure cases search it.
    QStringList m_log;
};

void TestStockLibraryE2E::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_presenter = test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    m_log.clear();
    Log::setSink([this](Log::Level, const QString&, const QString& line) { m_log << line; });
}

// The sink holds this object's pointer and is removed first, so nothing logged during the rest of
// the teardown reaches it. The database is closed while the test environment still exists.
void TestStockLibraryE2E::cleanup()
{
    Log::setSink({});
    ApiClient::instance().resetForTests();
    test::RecordingPresenter::uninstall();
    LocalDatabase::closeForTests();
    m_env.reset();
}

void TestStockLibraryE2E::devServerFullThenVersionOnly()
{
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    dev::DevServer server(o);
    // Port 0 asks for any free port, so the base URL can only be read after listening has begun.
    QVERIFY(server.listen(0));
    ApiClient::setBaseUrl(server.baseUrl());
    const dev::DevStockUniverse& universe = dev::devStockUniverse();

    StockLibraryUpdater updater;
    // First search of a fresh installation: the whole list is downloaded, then searched.
    std::optional<DbResult<QList<StockCode>>> found;
    updater.searchStocks(QStringLiteral("szzs"), this, [&](const DbResult<QList<StockCode>>& r) { found = r; });
    QTRY_VERIFY_WITH_TIMEOUT(found.has_value(), 30000);
    QVERIFY2(found->ok(), qPrintable(found->error()));
    // A single search must have stored the whole universe, not just the matches for its query.
    QCOMPARE(StockDataService::instance().stockCount().value(), universe.stocks.size());
    QVERIFY(universe.stocks.size() >= 5600);
    QCOMPARE(*StockDataService::instance().storedListVersion().value(), universe.version);
    // The core index comes first; the server's own index record follows (the lists are not merged).
    QCOMPARE(found->value().first().code, QStringLiteral("000001.SH"));
    QCOMPARE(found->value().first().industry, std::optional<QString>(QStringLiteral("核心指数")));
    QVERIFY(found->value().size() >= 2);
    QCOMPARE(found->value().at(1).industry, std::optional<QString>(QStringLiteral("指数")));

    // The version is unchanged: the check says so and an incremental download gets nothing new.
    std::optional<bool> changed;
    updater.isVersionChanged(this, [&](bool c) { changed = c; });
    QTRY_VERIFY(changed.has_value());
    // The version stored by the first download equals the server's, so the check answers false.
    QVERIFY(!*changed);
    std::optional<bool> refreshed;
    updater.refreshStockList(true, false, this, [&](bool ok) { refreshed = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.has_value(), 30000);
    QVERIFY(*refreshed);
    // An update that brings nothing new must leave the stored stocks in place, not replace them
    // with an empty list.
    QCOMPARE(StockDataService::instance().stockCount().value(), universe.stocks.size());
    // Toasts have been collected since the start of the test, so the first download, the version
    // check and this refresh together made just one.
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("股票库更新完成")});

    // B shares are in the library but never in a result; the Beijing 920 codes are.
    std::optional<QList<StockCode>> bShares, beijing;
    updater.searchStocks(QStringLiteral("900901"), this, [&](const auto& r) { bShares = r.value(); });
    updater.searchStocks(QStringLiteral("920"), this, [&](const auto& r) { beijing = r.value(); });
    QTRY_VERIFY(bShares && beijing);
    // The B share is looked up directly first: as it is stored, the empty search result below can
    // only come from the search leaving it out.
    QVERIFY(StockDataService::instance().findByCode(QStringLiteral("900901")).value());
    QVERIFY(bShares->isEmpty());
    QVERIFY(!beijing->isEmpty());
    QVERIFY(beijing->first().code.startsWith(QLatin1String("920")));
}

void TestStockLibraryE2E::wireFormAndFailures()
{
    test::TestServer server;
    QVERIFY(server.start());
    ApiClient::setBaseUrl(server.baseUrl());
    // The space and the ampersand have a meaning of their own in a query string, so this version
    // shows whether the client escapes it.
    QVERIFY(StockDataService::instance().storeListVersion(QStringLiteral("v 1&2")).ok());

    // Version only: the version is read from the top level of the body.
    server.route("GET", QStringLiteral("app/stock/list"), [](const test::HttpRequest& r) {
        // One route serves both kinds of request. The version check gets null data with the
        // version beside it; a download gets the version inside the data, next to the list.
        if (r.query.queryItemValue(QStringLiteral("version_only")) == QLatin1String("true"))
            return test::HttpResponse::json(200, R"({"code":0,"msg":"ok","data":null,"version":"v2"})");
        return test::TestServer::envelope(R"({"data":[{"code":"600000","name":"浦发银行","industry":"银行"}],"version":"v2"})");
    });
    StockLibraryUpdater updater;
    std::optional<bool> changed;
    updater.isVersionChanged(this, [&](bool c) { changed = c; });
    QTRY_VERIFY(changed.has_value());
    // The stored "v 1&2" differs from the served "v2".
    QVERIFY(*changed);

    std::optional<bool> saved;
    updater.refreshStockList(false, false, this, [&](bool ok) { saved = ok; });
    QTRY_VERIFY(saved.has_value());
    QVERIFY(*saved);
    const test::HttpRequest sent = server.lastRequest(QStringLiteral("app/stock/list"));
    // Full decoding undoes the percent encoding. Had the ampersand been sent unescaped, the value
    // would have ended at "v 1".
    QCOMPARE(sent.query.queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded), QStringLiteral("v 1&2"));
    // The served entry has no pinyin, so the initials pfyh are derived from the name 浦发银行 on the
    // client's side.
    QCOMPARE(StockDataService::instance().findByCode(QStringLiteral("600000")).value()->pinyinShort,
             QStringLiteral("pfyh"));

    // Failures: an envelope error and an HTTP error are logged and toasted once by the updater,
    // never by the client (its error toast is off for these requests).
    const QList<test::HttpResponse> failures{
        test::TestServer::envelope("null", 5001, QStringLiteral("股票服务维护中")),
        test::TestServer::jsonAnswer(500, R"({"code":500,"msg":"内部错误"})"),
    };
    for (const auto& failure : failures) {
        server.route("GET", QStringLiteral("app/stock/list"), failure);
        // Toasts and log lines are cleared on each pass, so the second failure cannot pass on what
        // the first one left behind.
        m_presenter->clear();
        m_log.clear();
        std::optional<bool> result;
        updater.refreshStockList(true, true, this, [&](bool ok) { result = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        QVERIFY(!*result);
        QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("股票库更新失败")});
        // Only the start of the line is compared, as the rest depends on the error. If no line
        // matches, the whole log is printed.
        QVERIFY2(std::any_of(m_log.begin(), m_log.end(),
                             [](const QString& l) { return l.startsWith(QStringLiteral("刷新股票列表失败: ")); }),
                 qPrintable(m_log.join(QLatin1Char('\n'))));
        // The one stock saved by the earlier download survives both failures.
        QCOMPARE(StockDataService::instance().stockCount().value(), 1);
    }
}

void TestStockLibraryE2E::sectorCatalogueThroughClient()
{
    test::TestServer server;
    QVERIFY(server.start());
    ApiClient::setBaseUrl(server.baseUrl());
    server.route("GET", QStringLiteral("app/numcat/theme/list"),
                 test::TestServer::envelope(R"([{"theme_symbol":"BK0475","theme_name":"银行","level":"parent","stock_count":42}])"));
    SectorCatalogService service;
    std::optional<QList<SectorEntry>> got;
    service.getSectors(false, this, [&](const QList<SectorEntry>& l) { got = l; });
    QTRY_VERIFY(got.has_value());
    QCOMPARE(got->size(), 1);
    // The service asks for boards of all levels in one request.
    QCOMPARE(server.lastRequest().query.queryItemValue(QStringLiteral("level")), QStringLiteral("all"));
    // The board is found by the pinyin initials of its name: yh for 银行.
    QCOMPARE(service.searchSectors(QStringLiteral("yh"), 2).size(), 1);

    // A failure shows nothing and keeps the list.
    server.route("GET", QStringLiteral("app/numcat/theme/list"), test::TestServer::jsonAnswer(500, "{}"));
    // Without the reset, the wait below would pass at once on the first answer.
    got.reset();
    service.getSectors(true, this, [&](const QList<SectorEntry>& l) { got = l; });
    QTRY_VERIFY(got.has_value());
    // The callback is still called after the HTTP 500, with the one board loaded before.
    QCOMPARE(got->size(), 1);
    QVERIFY(m_presenter->toasts().isEmpty());
}

// Nothing here uses widgets, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestStockLibraryE2E)
#include "tst_stock_library_e2e.moc"
