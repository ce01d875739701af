// The watchlist service against the development server on a real socket: the shared code set,
// the once-only load, the already-in-watchlist answer and the entry record's reading rules.
#include "account/auth_service.h"
#include "base/json_reader.h"
#include "net/api_client.h"
#include "recording_presenter.h"
#include "store/session.h"
#include "test_env.h"
#include "tools/devserver/dev_server.h"
#include "watchlist/favorites_service.h"

#include <QSignalSpy>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

class TestFavoritesService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void entryReading_data();
    void entryReading();
    void addRemoveKeepTheCodeSet();
    void ensureLoadedLoadsOnceAndRetriesAfterAFailure();

private:
    bool waitForToasts(int count);
    std::unique_ptr<test::TestEnv> m_env;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    std::unique_ptr<dev::DevServer> m_dev;
    QStringList m_paths;
    QList<Json> m_bodies;
};

void TestFavoritesService::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_presenter = test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    FavoritesService::instance().resetForTests();
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_dev = std::make_unique<dev::DevServer>(o);
    QVERIFY(m_dev->listen(0));
    m_paths.clear();
    m_bodies.clear();
    connect(m_dev.get(), &dev::DevServer::requestServed, this, [this](const QString&, const QString& path, const Json& body) {
        m_paths << path;
        m_bodies << body;
    });
    ApiClient::setBaseUrl(m_dev->baseUrl());
    Session::setToken(m_dev->users().issueToken(m_dev->users().ensureDemo().id));
}

void TestFavoritesService::cleanup()
{
    m_dev.reset();
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    FavoritesService::instance().resetForTests();
    test::RecordingPresenter::uninstall();
    m_env.reset();
}

bool TestFavoritesService::waitForToasts(int count)
{
    return QTest::qWaitFor([&] { return m_presenter->toasts().size() >= count; }, 5000);
}

void TestFavoritesService::entryReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("group");
    QTest::addColumn<double>("mcap");
    QTest::newRow("full") << QByteArray(R"({"code":"600519","name":"贵州茅台","shape":"yd","industry":"白酒","created":"2026-01-02","groupName":"消费","mcap":18000.5})") << true << QStringLiteral("消费") << 18000.5;
    QTest::newRow("group missing is default") << QByteArray(R"({"code":"600519"})") << true << QStringLiteral("默认") << 0.0;
    QTest::newRow("group null is default") << QByteArray(R"({"code":"600519","groupName":null,"mcap":null})") << true << QStringLiteral("默认") << 0.0;
    QTest::newRow("empty group stays empty") << QByteArray(R"({"code":"600519","groupName":""})") << true << QString() << 0.0;
    QTest::newRow("integer cap is a real") << QByteArray(R"({"code":"600519","mcap":12})") << true << QStringLiteral("默认") << 12.0;
    QTest::newRow("code of another type") << QByteArray(R"({"code":600519})") << false << QString() << 0.0;
    QTest::newRow("cap as text") << QByteArray(R"({"code":"600519","mcap":"12"})") << false << QString() << 0.0;
    QTest::newRow("not an object") << QByteArray(R"(["600519"])") << false << QString() << 0.0;
}

void TestFavoritesService::entryReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, accepted);
    const auto item = WatchItem::fromJson(*json::parse(json));
    QCOMPARE(item.has_value(), accepted);
    if (!accepted)
        return;
    QFETCH(QString, group);
    QFETCH(double, mcap);
    QCOMPARE(item->groupName, group);
    QCOMPARE(item->mcap, mcap);
    QCOMPARE(*WatchItem::fromJson(item->toJson()), *item);
}

void TestFavoritesService::addRemoveKeepTheCodeSet()
{
    FavoritesService& service = FavoritesService::instance();
    QSignalSpy changes(&service.favoriteCodes(), &ChangeNotifier::changed);
    QList<Json> answers;
    FavoritesService::AddOptions options;
    options.date = QDate(2026, 3, 4);
    options.showLoading = false;
    options.onSuccess = [&](const Json& answer) { answers << answer; };
    service.addFavorite(QStringLiteral("600519"), QString(), QStringLiteral("贵州茅台"), QStringLiteral("yd"), options);
    QVERIFY(waitForToasts(1));
    QCOMPARE(m_presenter->toasts().last(), QStringLiteral("自选成功"));
    QVERIFY(service.isFavorite(QStringLiteral("600519")));
    QCOMPARE(answers.size(), 1);
    const Json& sent = m_bodies.last();
    QCOMPARE(json::qs(sent.at("created").get<std::string>()), QStringLiteral("2026-03-04"));
    QCOMPARE(json::qs(sent.at("groupName").get<std::string>()), QStringLiteral("默认"));
    QVERIFY(!m_presenter->overlayShown());

    // The server already holds it: marked, told, and no success callback.
    service.resetForTests();
    service.addFavorite(QStringLiteral("600519"), QString(), QStringLiteral("贵州茅台"), QStringLiteral("yd"), options);
    QVERIFY(waitForToasts(2));
    QCOMPARE(m_presenter->toasts().last(), QStringLiteral("已在自选"));
    QVERIFY(service.isFavorite(QStringLiteral("600519")));
    QCOMPARE(answers.size(), 1);

    const int before = int(changes.size());
    bool removed = false;
    service.removeFavorite(QStringLiteral("000001"), false, [&] { removed = true; });
    QVERIFY(waitForToasts(3));
    QCOMPARE(m_presenter->toasts().last(), QStringLiteral("移除成功"));
    QVERIFY(removed);
    QCOMPARE(int(changes.size()), before); // a code not in the set wakes nobody

    service.removeFavorite(QStringLiteral("600519"));
    QVERIFY(waitForToasts(4));
    QVERIFY(!service.isFavorite(QStringLiteral("600519")));
    QCOMPARE(int(changes.size()), before + 1);
}

void TestFavoritesService::ensureLoadedLoadsOnceAndRetriesAfterAFailure()
{
    FavoritesService& service = FavoritesService::instance();
    m_dev->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/favorite/list"));
    service.ensureLoaded();
    service.ensureLoaded();
    QVERIFY(QTest::qWaitFor([&] { return !service.isLoading(); }, 5000));
    QTest::qWait(50);
    QVERIFY(!service.isLoaded()); // the second call sent nothing: only the failing load went out
    QCOMPARE(m_presenter->toasts().size(), 1); // the failure is told

    // Someone else added a stock meanwhile: the retry finds it.
    m_dev->favorites()[m_dev->users().ensureDemo().id] = Json::array({Json{{"code", "000858"}, {"groupName", "白酒"}}});
    service.ensureLoaded();
    QVERIFY(QTest::qWaitFor([&] { return service.isLoaded(); }, 5000));
    QVERIFY(service.isFavorite(QStringLiteral("000858")));
    QCOMPARE(service.knownGroupNames(), QStringList{QStringLiteral("白酒")});
    service.ensureLoaded();
    QTest::qWait(50);
    QCOMPARE(m_paths.count(QStringLiteral("app/favorite/list")), 1);
}

QTEST_GUILESS_MAIN(TestFavoritesService)
#include "tst_favorites_service.moc"
