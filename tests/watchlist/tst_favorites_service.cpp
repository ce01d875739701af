// The watchlist service against the development server on a real socket: the shared code set,
// the once-only load, the already-in-watchlist answer, the entry record's reading rules, and the
// group calls (the group list, moving, creating, renaming and deleting groups, with their toasts).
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

// Each test starts with a fresh development server, reset client singletons and the demo account
// signed in. It calls the service, waits for a toast or a callback, and then compares what the
// user was shown, what the server now holds and which requests it reported.
class TestFavoritesService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void entryReading_data();
    void entryReading();
    void addRemoveKeepTheCodeSet();
    void ensureLoadedLoadsOnceAndRetriesAfterAFailure();
    void demoWatchlistFromTheServer();
    void groupRowReading_data();
    void groupRowReading();
    void groupListFromTheServersRows();
    void groupListFallsBackOnFailure();
    void createGroupChecksTheName_data();
    void createGroupChecksTheName();
    void createGroupSendsAndRemembers();
    void refusedCreationWithCodesEndsInAMove();
    void refusedCreationWithoutCodesFails();
    void renameKeepsTheKnownNames_data();
    void renameKeepsTheKnownNames();
    void moveAndDeleteOnTheServer();
    void toastsOfEachCall_data();
    void toastsOfEachCall();

private:
    // Counts all toasts since init(), so a test with several calls passes a running total: 1, 2,
    // 3, 4.
    bool waitForToasts(int count);
    // Runs a call that reports a truth value and waits for it.
    std::optional<bool> await(const std::function<void(FavoritesService::Done)>& call);
    QList<FavoriteGroup> fetchGroupsNow();
    // Refers to the server's own data, so it shows what the server did and not what the client
    // believes. It lives only as long as m_dev.
    const Json& demoList() { return m_dev->favorites()[m_dev->users().ensureDemo().id]; }
    // Counts whole paths, so "app/favorite/group" does not take in "app/favorite/groups".
    int served(const QString& path) const { return int(m_paths.count(path)); }
    std::unique_ptr<test::TestEnv> m_env;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    std::unique_ptr<dev::DevServer> m_dev;
    // Filled together with m_bodies by the handler in init(): entries at the same position belong
    // to the same request.
    QStringList m_paths;
    QList<Json> m_bodies;
};

void TestFavoritesService::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_presenter = test::RecordingPresenter::install();
    // These three are shared by the whole process, so state left by an earlier test would
    // otherwise leak into this one.
    ApiClient::instance().resetForTests();
    AuthService::resetForTests();
    FavoritesService::instance().resetForTests();
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_dev = std::make_unique<dev::DevServer>(o);
    // Port 0 lets the system pick a free port, so the base URL can be read only after this call.
    QVERIFY(m_dev->listen(0));
    m_paths.clear();
    m_bodies.clear();
    connect(m_dev.get(), &dev::DevServer::requestServed, this, [this](const QString&, const QString& path, const Json& body) {
        m_paths << path;
        m_bodies << body;
    });
    ApiClient::setBaseUrl(m_dev->baseUrl());
    // The token is the demo account's, so the calls in the tests act on the list that demoList()
    // returns.
    Session::setToken(m_dev->users().issueToken(m_dev->users().ensureDemo().id));
}

void TestFavoritesService::cleanup()
{
    // Takes things down in the reverse order of init(). The server goes first, so no further
    // answers come from it while the client's parts are cleared.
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

// Works whether the callback runs during the call or later. With no answer in five seconds the
// result stays empty, so a caller can tell silence from a reported false.
std::optional<bool> TestFavoritesService::await(const std::function<void(FavoritesService::Done)>& call)
{
    std::optional<bool> result;
    call([&result](bool ok) { result = ok; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 5000);
    return result;
}

QList<FavoriteGroup> TestFavoritesService::fetchGroupsNow()
{
    std::optional<QList<FavoriteGroup>> groups;
    FavoritesService::instance().fetchGroups([&groups](const QList<FavoriteGroup>& g) { groups = g; });
    (void)QTest::qWaitFor([&] { return groups.has_value(); }, 5000);
    // A timeout gives an empty list. The lists expected in the tests each begin with "默认", so a
    // timeout cannot pass for an answer.
    return groups.value_or(QList<FavoriteGroup>{});
}

namespace {

// Puts the groups into one line such as "默认 4, 观察 0", so a single comparison checks names, counts
// and order.
QString groupText(const QList<FavoriteGroup>& groups)
{
    QStringList parts;
    for (const FavoriteGroup& g : groups)
        parts << QStringLiteral("%1 %2").arg(g.name).arg(g.count);
    return parts.join(QStringLiteral(", "));
}

QString groupOf(const Json& list, const QString& code)
{
    for (const Json& entry : list)
        if (json::qs(entry.value("code", std::string())) == code)
            return json::qs(entry.value("groupName", std::string()));
    return QStringLiteral("<none>");
}

} // namespace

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
    // A missing or null field takes its default, but a value of the wrong type refuses the whole
    // entry: mcap 12 reads as 12.0, while "12" as text is not converted.
    QTest::newRow("code of another type") << QByteArray(R"({"code":600519})") << false << QString() << 0.0;
    QTest::newRow("cap as text") << QByteArray(R"({"code":"600519","mcap":"12"})") << false << QString() << 0.0;
    QTest::newRow("not an object") << QByteArray(R"(["600519"])") << false << QString() << 0.0;
}

void TestFavoritesService::entryReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, accepted);
    // The parse result is used unchecked, so each row must be valid JSON. The array in the last
    // row is, and it is fromJson that turns it down.
    const auto item = WatchItem::fromJson(*json::parse(json));
    QCOMPARE(item.has_value(), accepted);
    if (!accepted)
        return;
    QFETCH(QString, group);
    QFETCH(double, mcap);
    QCOMPARE(item->groupName, group);
    QCOMPARE(item->mcap, mcap);
    // Writing and reading back must change nothing. For the empty group this means the key is
    // written out as "", since a missing one would come back as "默认".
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
    // The last request is the add itself. The date goes out as ISO text, and the body names the
    // default group although no group was chosen here.
    const Json& sent = m_bodies.last();
    QCOMPARE(json::qs(sent.at("created").get<std::string>()), QStringLiteral("2026-03-04"));
    QCOMPARE(json::qs(sent.at("groupName").get<std::string>()), QStringLiteral("默认"));
    QVERIFY(!m_presenter->overlayShown());

    // The server already holds it: marked, told, and no success callback.
    service.resetForTests();
    // The reset emptied the client's set but not the server, so the code can be marked again only
    // by this second answer.
    service.addFavorite(QStringLiteral("600519"), QString(), QStringLiteral("贵州茅台"), QStringLiteral("yd"), options);
    QVERIFY(waitForToasts(2));
    QCOMPARE(m_presenter->toasts().last(), QStringLiteral("已在自选"));
    QVERIFY(service.isFavorite(QStringLiteral("600519")));
    QCOMPARE(answers.size(), 1);

    // Earlier steps have sent signals of their own, so the checks below compare with this count
    // and not with zero.
    const int before = int(changes.size());
    bool removed = false;
    // The client's set does not hold this code, yet the call ends like any removal, with the toast
    // and the callback.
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
    // The fault is good for one matching request, so the retry further down gets a real answer.
    m_dev->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/favorite/list"));
    service.ensureLoaded();
    service.ensureLoaded();
    QVERIFY(QTest::qWaitFor([&] { return !service.isLoading(); }, 5000));
    // Leaves time for a stray second request to be answered. With the fault already used up it
    // would succeed, and isLoaded() would then be true.
    QTest::qWait(50);
    QVERIFY(!service.isLoaded()); // the second call sent nothing: only the failing load went out
    QCOMPARE(m_presenter->toasts().size(), 1); // the failure is told

    // Someone else added a stock meanwhile: the retry finds it.
    m_dev->favorites()[m_dev->users().ensureDemo().id] = Json::array({Json{{"code", "000858"}, {"groupName", "白酒"}}});
    service.ensureLoaded();
    QVERIFY(QTest::qWaitFor([&] { return service.isLoaded(); }, 5000));
    QVERIFY(service.isFavorite(QStringLiteral("000858")));
    // The group names are picked up from the entries of the loaded list; no group request is
    // needed for that.
    QCOMPARE(service.knownGroupNames(), QStringList{QStringLiteral("白酒")});
    service.ensureLoaded();
    QTest::qWait(50);
    // Two loads went out, but the one answered with the fault is not reported by requestServed.
    // The 1 is the retry, so the last ensureLoaded() sent nothing.
    QCOMPARE(m_paths.count(QStringLiteral("app/favorite/list")), 1);
}

void TestFavoritesService::demoWatchlistFromTheServer()
{
    // The demo account's watchlist: stocks, an ETF and an index in three groups, with market caps
    // in 亿 from the server (none for the index).
    std::optional<QList<WatchItem>> loaded;
    FavoritesService& service = FavoritesService::instance();
    service.loadFavorites({}, [&loaded](const QList<WatchItem>& items) { loaded = items; });
    QTRY_VERIFY(loaded.has_value());
    QCOMPARE(loaded->size(), 11);
    QHash<QString, WatchItem> byCode;
    for (const WatchItem& item : *loaded)
        byCode.insert(item.code, item);
    QCOMPARE(byCode.value(QStringLiteral("510300")).industry, QStringLiteral("ETF"));
    QCOMPARE(byCode.value(QStringLiteral("000300.SH")).mcap, 0.0);
    const double cap = byCode.value(QStringLiteral("600036")).mcap;
    // The range is wide but fixes the unit. One 亿 is 100,000,000, so the same cap given in yuan
    // would lie far above the upper limit.
    QVERIFY2(cap > 1 && cap < 100000, qPrintable(QString::number(cap)));
    // "默认" holds some of these stocks too but is left out of the known names.
    QCOMPARE(service.knownGroupNames(), (QStringList{QStringLiteral("短线观察"), QStringLiteral("长线底仓")}));
}

// --- Groups -------------------------------------------------------------------------------------

void TestFavoritesService::groupRowReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::newRow("integer") << QByteArray(R"({"name":"短线","count":3})") << true << QStringLiteral("短线") << 3;
    // Counts are read more freely than the market cap of an entry: text is converted, "12" to 12,
    // and what cannot be read, like "abc" or a missing count, becomes 0 without refusing the row.
    QTest::newRow("count as text") << QByteArray(R"({"name":"短线","count":"12"})") << true << QStringLiteral("短线") << 12;
    QTest::newRow("count unparsable") << QByteArray(R"({"name":"长线","count":"abc"})") << true << QStringLiteral("长线") << 0;
    QTest::newRow("count missing") << QByteArray(R"({"name":"长线"})") << true << QStringLiteral("长线") << 0;
    QTest::newRow("name missing is default") << QByteArray(R"({"count":2})") << true << QStringLiteral("默认") << 2;
    QTest::newRow("name null is default") << QByteArray(R"({"name":null,"count":2})") << true << QStringLiteral("默认") << 2;
    QTest::newRow("not an object") << QByteArray(R"(["短线",3])") << false << QString() << 0;
}

void TestFavoritesService::groupRowReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, accepted);
    const auto group = FavoriteGroup::fromJson(*json::parse(json));
    QCOMPARE(group.has_value(), accepted);
    if (!accepted)
        return;
    QFETCH(QString, name);
    QFETCH(int, count);
    QCOMPARE(group->name, name);
    QCOMPARE(group->count, count);
    // A group that was read must survive being written and read again unchanged.
    QCOMPARE(*FavoriteGroup::fromJson(group->toJson()), *group);
}

void TestFavoritesService::groupListFromTheServersRows()
{
    // The server answers with rows of its own: "全部" and blank names are no groups, names are
    // trimmed, a later row of a name wins, and the known names keep their order.
    m_dev->addRoute("GET", QStringLiteral("app/favorite/groups"), [](dev::DevServer&, const dev::DevRequest&) {
        return dev::DevReply::ok(Json::array({Json{{"name", "全部"}, {"count", 9}}, Json{{"name", " 短线 "}, {"count", "12"}},
                                              Json{{"name", "短线"}, {"count", 3}}, Json{{"name", " "}, {"count", 4}},
                                              Json{{"name", "长线"}, {"count", "abc"}}}));
    });
    FavoritesService& service = FavoritesService::instance();
    // Remembered before the fetch, so it has to stand ahead of the names the server brings.
    service.rememberGroupName(QStringLiteral("观察"));
    QSignalSpy codes(&service.favoriteCodes(), &ChangeNotifier::changed);
    // "短线" is first 12, from the row with spaces, and then 3 from the later row. "长线" has the
    // unreadable "abc" and gets 0. "默认" and "观察" have no row, so they appear with 0.
    QCOMPARE(groupText(fetchGroupsNow()), QStringLiteral("默认 0, 观察 0, 短线 3, 长线 0"));
    QCOMPARE(service.knownGroupNames(), (QStringList{QStringLiteral("观察"), QStringLiteral("短线"), QStringLiteral("长线")}));
    QVERIFY(m_presenter->toasts().isEmpty());
    QCOMPARE(codes.size(), 0);

    // An empty answer: "默认" and the names seen so far.
    m_dev->addRoute("GET", QStringLiteral("app/favorite/groups"),
                    [](dev::DevServer&, const dev::DevRequest&) { return dev::DevReply::ok(Json::array()); });
    // Names are remembered but counts are not: "短线" had 3 a moment ago and now shows 0. The second
    // route for the same path has taken the place of the first.
    QCOMPARE(groupText(fetchGroupsNow()), QStringLiteral("默认 0, 观察 0, 短线 0, 长线 0"));
}

void TestFavoritesService::groupListFallsBackOnFailure()
{
    FavoritesService& service = FavoritesService::instance();
    // Known to the client alone, so it shows 0 in the list below. The server's counts 4, 4 and 3
    // add up to the 11 stocks of the demo watchlist.
    service.rememberGroupName(QStringLiteral("观察"));
    // The development server's own list: the demo watchlist's groups with their counts.
    QCOMPARE(groupText(fetchGroupsNow()), QStringLiteral("默认 4, 观察 0, 短线观察 4, 长线底仓 3"));

    // A failed fetch still hands the caller a list: the default group and the names known by now,
    // including the two just learnt from the server, all with count 0.
    m_dev->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/favorite/groups"));
    QCOMPARE(groupText(fetchGroupsNow()), QStringLiteral("默认 0, 观察 0, 短线观察 0, 长线底仓 0"));
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("服务暂时不可用")}); // only the service's

    // An answer that is no JSON object takes the same way as an error answer: the fallback list
    // and one more toast.
    m_dev->addFault(dev::DevServer::Fault::NonObject, 1, 0, QStringLiteral("app/favorite/groups"));
    QCOMPARE(groupText(fetchGroupsNow()), QStringLiteral("默认 0, 观察 0, 短线观察 0, 长线底仓 0"));
    QCOMPARE(m_presenter->toasts().size(), 2);
}

void TestFavoritesService::createGroupChecksTheName_data()
{
    QTest::addColumn<QString>("name");
    // Doubles as the expected result: an empty text means that the name passes and the call
    // succeeds.
    QTest::addColumn<QString>("refusal"); // empty: sent
    const QString reserved = QStringLiteral("分组名称无效或为系统保留名称");
    const QString tooLong = QStringLiteral("分组名称不能超过16个字符");
    QTest::newRow("blank") << QStringLiteral("   ") << reserved;
    QTest::newRow("default with spaces") << QStringLiteral(" 默认 ") << reserved;
    QTest::newRow("all") << QStringLiteral("全部") << reserved;
    // Code points, not UTF-16 units: each emoji is two units.
    QTest::newRow("16 emoji") << QStringLiteral("📈").repeated(16) << QString();
    // 17 code points are 34 UTF-16 units. The row above already has 32 units and must still pass,
    // so a check on QString::size() would refuse it.
    QTest::newRow("17 emoji") << QStringLiteral("📈").repeated(17) << tooLong;
    QTest::newRow("16 characters") << QStringLiteral("一二三四五六七八九十一二三四五六") << QString();
    QTest::newRow("17 characters") << QStringLiteral("一二三四五六七八九十一二三四五六七") << tooLong;
    // The text has 16 characters between two spaces, 18 in all. It passes because trimming comes
    // before the length check.
    QTest::newRow("17 with spaces trimmed to 16") << QStringLiteral(" 一二三四五六七八九十一二三四五六 ") << QString();
}

void TestFavoritesService::createGroupChecksTheName()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    FavoritesService& service = FavoritesService::instance();
    const std::optional<bool> ok = await([&](FavoritesService::Done done) { service.createGroup({}, name, done); });
    QVERIFY(ok);
    QCOMPARE(*ok, refusal.isEmpty());
    if (!refusal.isEmpty()) {
        QCOMPARE(m_presenter->toasts(), QStringList{refusal});
        // A bad name is stopped in the client: no request goes out and the name is not remembered.
        QCOMPARE(served(QStringLiteral("app/favorite/group")), 0);
        QVERIFY(service.knownGroupNames().isEmpty());
        return;
    }
    QCOMPARE(served(QStringLiteral("app/favorite/group")), 1);
    // The trimmed name is what is sent as well as what is remembered.
    QCOMPARE(json::qs(m_bodies.last().at("name").get<std::string>()), name.trimmed());
    QCOMPARE(service.knownGroupNames(), QStringList{name.trimmed()});
}

void TestFavoritesService::createGroupSendsAndRemembers()
{
    FavoritesService& service = FavoritesService::instance();
    QSignalSpy codes(&service.favoriteCodes(), &ChangeNotifier::changed);
    // The name is listed before the answer comes.
    m_dev->addFault(dev::DevServer::Fault::Slow, 1, 300, QStringLiteral("app/favorite/group"));
    std::optional<bool> ok;
    // Codes are trimmed and blank ones dropped, so these three go out as "000858" and "601318".
    service.createGroup({QStringLiteral(" 000858 "), QStringLiteral("  "), QStringLiteral("601318")}, QStringLiteral(" 白酒保险 "),
                        [&ok](bool r) { ok = r; });
    QCOMPARE(service.knownGroupNames(), QStringList{QStringLiteral("白酒保险")});
    QVERIFY(m_presenter->overlayShown());
    QTRY_VERIFY(ok.has_value());
    QVERIFY(*ok);
    const Json& body = m_bodies.last();
    QCOMPARE(json::dump(body.at("codes")), QStringLiteral(R"(["000858","601318"])"));
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("分组已创建并移入股票")});
    // Creating with codes also moves them on the server, in this one request.
    QCOMPARE(groupOf(demoList(), QStringLiteral("601318")), QStringLiteral("白酒保险"));
    QCOMPARE(m_presenter->overlayEvents().first().text, QStringLiteral("正在创建分组..."));

    // Only blank codes: no codes key at all.
    QVERIFY(*await([&](FavoritesService::Done done) { service.createGroup({QStringLiteral(" ")}, QStringLiteral("空组"), done); }));
    // With no code left after trimming, the call counts as plain creation, which also changes the
    // toast.
    QVERIFY(!m_bodies.last().contains("codes"));
    QCOMPARE(m_presenter->toasts().last(), QStringLiteral("分组创建成功"));
    QCOMPARE(codes.size(), 0); // groups never change which stocks are in the watchlist
}

void TestFavoritesService::refusedCreationWithCodesEndsInAMove()
{
    // "短线观察" exists: the server refuses to make it again; moving the codes into it follows.
    FavoritesService& service = FavoritesService::instance();
    // The callback is called with the result of the move, so the caller sees success although the
    // creation itself was refused.
    const std::optional<bool> ok = await([&](FavoritesService::Done done) {
        service.createGroup({QStringLiteral("600036")}, QStringLiteral("短线观察"), done);
    });
    QVERIFY(ok && *ok);
    // Filters by the common part of the paths and checks the order too: creation first, then the
    // move.
    QCOMPARE(m_paths.filter(QStringLiteral("app/favorite/")),
             (QStringList{QStringLiteral("app/favorite/group"), QStringLiteral("app/favorite/move")}));
    QCOMPARE(groupOf(demoList(), QStringLiteral("600036")), QStringLiteral("短线观察"));
    // The client stays silent on the refusal; the move speaks.
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("移动分组成功")});

    // When the move fails too, that is the result.
    m_dev->addFault(dev::DevServer::Fault::ErrorEnvelope, 2, 0, QStringLiteral("app/favorite/"));
    // Two faults are set: the first meets the creation, the second the move that follows it.
    const std::optional<bool> failed = await([&](FavoritesService::Done done) {
        service.createGroup({QStringLiteral("600900")}, QStringLiteral("新组"), done);
    });
    QVERIFY(failed && !*failed);
    // The stock stays in the group it had, as neither request took effect.
    QCOMPARE(groupOf(demoList(), QStringLiteral("600900")), QStringLiteral("长线底仓"));
    // The name is listed as soon as the creation is sent, so a failure has to take it out again.
    QVERIFY(!service.knownGroupNames().contains(QStringLiteral("新组"))); // no such group was made
}

void TestFavoritesService::refusedCreationWithoutCodesFails()
{
    // Nothing was made: the refusal is told, the result is false, and a name that was not listed
    // before is not listed after.
    FavoritesService& service = FavoritesService::instance();
    const std::optional<bool> ok = await([&](FavoritesService::Done done) { service.createGroup({}, QStringLiteral("短线观察"), done); });
    QVERIFY(ok && !*ok);
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("分组已存在")});
    QVERIFY(service.knownGroupNames().isEmpty());
    // The move stands in for a refused creation only when there are codes to move.
    QCOMPARE(served(QStringLiteral("app/favorite/move")), 0);

    // A name listed before stays listed.
    service.rememberGroupName(QStringLiteral("长线底仓"));
    // Only a name that this very call has put on the list may be taken off after a refusal. This
    // one was there before.
    QVERIFY(!*await([&](FavoritesService::Done done) { service.createGroup({}, QStringLiteral("长线底仓"), done); }));
    QCOMPARE(service.knownGroupNames(), QStringList{QStringLiteral("长线底仓")});
}

void TestFavoritesService::renameKeepsTheKnownNames_data()
{
    QTest::addColumn<QStringList>("known");
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("after");
    const QString a = QStringLiteral("短线观察"), b = QStringLiteral("长线底仓"), c = QStringLiteral("观察");
    // The new name takes the position of the old one, between "观察" and "长线底仓", and is not added at
    // the end.
    QTest::newRow("replaced in place") << QStringList{c, a, b} << a << QStringLiteral("超短") << true
                                       << QStringList{c, QStringLiteral("超短"), b};
    // The new name is on the list already, so the old one goes and no duplicate is left.
    QTest::newRow("into a listed name: merged") << QStringList{a, b} << a << b << true << QStringList{b};
    // With no position to take over, the new name goes to the end.
    QTest::newRow("old not listed: new remembered") << QStringList{c} << b << QStringLiteral("价值") << true
                                                    << QStringList{c, QStringLiteral("价值")};
    QTest::newRow("names trimmed") << QStringList{a} << QStringLiteral(" 短线观察 ") << QStringLiteral(" 波段 ") << true
                                   << QStringList{QStringLiteral("波段")};
    QTest::newRow("same name: nothing changes") << QStringList{a, b} << a << a << true << QStringList{a, b};
    // The client lists no such group and the server has none either, so the rename is refused and
    // the new name must not slip into the list.
    QTest::newRow("refused: nothing changes") << QStringList{a} << QStringLiteral("不存在") << QStringLiteral("新名") << false
                                              << QStringList{a};
}

void TestFavoritesService::renameKeepsTheKnownNames()
{
    QFETCH(QStringList, known);
    QFETCH(QString, oldName);
    QFETCH(QString, newName);
    QFETCH(bool, ok);
    QFETCH(QStringList, after);
    FavoritesService& service = FavoritesService::instance();
    // Sets up the client's list only. The server keeps the groups of the demo watchlist whatever
    // is remembered here.
    for (const QString& name : known)
        service.rememberGroupName(name);
    const std::optional<bool> result = await([&](FavoritesService::Done done) { service.renameGroup(oldName, newName, done); });
    QVERIFY(result);
    QCOMPARE(*result, ok);
    QCOMPARE(service.knownGroupNames(), after);
    // The request is sent in each row, even when both names are the same, and carries them
    // trimmed.
    const Json& body = m_bodies.last();
    QCOMPARE(json::qs(body.at("oldName").get<std::string>()), oldName.trimmed());
    QCOMPARE(json::qs(body.at("newName").get<std::string>()), newName.trimmed());
    // Looks at a stock that was in the renamed group: 600036 for "长线底仓", 300750 for "短线观察". It
    // must now carry the new name on the server.
    if (ok && oldName.trimmed() != newName.trimmed())
        QCOMPARE(groupOf(demoList(), oldName.trimmed() == QStringLiteral("长线底仓") ? QStringLiteral("600036") : QStringLiteral("300750")),
                 newName.trimmed());
}

void TestFavoritesService::moveAndDeleteOnTheServer()
{
    FavoritesService& service = FavoritesService::instance();
    QSignalSpy codes(&service.favoriteCodes(), &ChangeNotifier::changed);
    // A blank target is the default group; a new name makes a group and is remembered.
    QVERIFY(*await([&](FavoritesService::Done done) { service.moveToGroup({QStringLiteral("300750")}, QStringLiteral("  "), done); }));
    // The blank target is replaced before sending, so the server gets "默认" and not an empty name.
    QCOMPARE(json::qs(m_bodies.last().at("targetGroup").get<std::string>()), QStringLiteral("默认"));
    QCOMPARE(groupOf(demoList(), QStringLiteral("300750")), QStringLiteral("默认"));
    // Moving to the default group adds nothing to the known names.
    QVERIFY(service.knownGroupNames().isEmpty());
    QVERIFY(*await([&](FavoritesService::Done done) {
        service.moveToGroup({QStringLiteral("300750"), QStringLiteral("002594")}, QStringLiteral(" 新能源 "), done);
    }));
    QCOMPARE(service.knownGroupNames(), QStringList{QStringLiteral("新能源")});
    // From 4, 4 and 3: the first move makes "默认" 5 and "短线观察" 3. The second takes 300750 from "默认"
    // and 002594 from "短线观察", which leaves 4 and 2 and gives "新能源" 2. It comes before the server's
    // names because the move had it remembered first.
    QCOMPARE(groupText(fetchGroupsNow()), QStringLiteral("默认 4, 新能源 2, 短线观察 2, 长线底仓 3"));

    // Deleting a group: its stocks go to "默认" and the name is no longer listed.
    QVERIFY(*await([&](FavoritesService::Done done) { service.deleteGroup(QStringLiteral(" 新能源 "), done); }));
    QCOMPARE(groupOf(demoList(), QStringLiteral("002594")), QStringLiteral("默认"));
    QCOMPARE(service.knownGroupNames(), (QStringList{QStringLiteral("短线观察"), QStringLiteral("长线底仓")}));
    // The two stocks of the deleted group join the four in "默认", which makes 6.
    QCOMPARE(groupText(fetchGroupsNow()), QStringLiteral("默认 6, 短线观察 2, 长线底仓 3"));
    QCOMPARE(m_presenter->toasts(), (QStringList{QStringLiteral("移动分组成功"), QStringLiteral("移动分组成功"),
                                                 QStringLiteral("分组已删除，标的已移至默认分组")}));
    // Moving and deleting groups leaves the set of codes as it is, so nobody listening to it is
    // woken.
    QCOMPARE(codes.size(), 0);
}

void TestFavoritesService::toastsOfEachCall_data()
{
    // What each failing call shows, in order: the service's information toast, and for move,
    // rename and delete also the client's warning after it (a refusal reaches the caller first).
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("toasts");
    // The text of the loading overlay during the call; empty when the call shows none.
    QTest::addColumn<QString>("overlay");
    // The letters before the colon are this test's own marks for the kind of toast, put on when
    // the events are read back.
    const QString warning = QStringLiteral("W:[500] 服务暂时不可用");
    const QString info = QStringLiteral("I:服务暂时不可用");
    QTest::newRow("groups") << QStringLiteral("groups") << QStringList{info} << QString();
    QTest::newRow("move") << QStringLiteral("move") << QStringList{info, warning} << QStringLiteral("正在移动分组...");
    QTest::newRow("rename") << QStringLiteral("rename") << QStringList{info, warning} << QStringLiteral("正在重命名...");
    QTest::newRow("create") << QStringLiteral("create") << QStringList{info} << QStringLiteral("正在创建分组...");
    QTest::newRow("delete") << QStringLiteral("delete") << QStringList{info, warning} << QStringLiteral("正在删除分组...");
}

void TestFavoritesService::toastsOfEachCall()
{
    QFETCH(QString, call);
    QFETCH(QStringList, toasts);
    QFETCH(QString, overlay);
    FavoritesService& service = FavoritesService::instance();
    // Matches the part of the path that the five calls share, so one fault serves whichever call
    // the row names.
    m_dev->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/favorite/"));
    std::optional<bool> ok;
    auto done = [&ok](bool r) { ok = r; };
    // This callback brings a list and no success flag, and it comes even after a failure. Setting
    // false by hand lets the common checks below serve this call too.
    if (call == QLatin1String("groups"))
        service.fetchGroups([&ok](const QList<FavoriteGroup>&) { ok = false; });
    else if (call == QLatin1String("move"))
        service.moveToGroup({QStringLiteral("300750")}, QStringLiteral("长线底仓"), done);
    else if (call == QLatin1String("rename"))
        service.renameGroup(QStringLiteral("长线底仓"), QStringLiteral("价值"), done);
    else if (call == QLatin1String("create"))
        service.createGroup({}, QStringLiteral("价值"), done);
    else
        service.deleteGroup(QStringLiteral("长线底仓"), done);
    QTRY_VERIFY(ok.has_value());
    QVERIFY(!*ok);
    // The client's warning can come after the callback, so the toasts are collected a moment
    // later.
    QTest::qWait(50);
    QStringList seen;
    // Events hold toasts and overlay changes in the order they came; picking out the toasts keeps
    // that order for the comparison.
    for (const auto& e : m_presenter->events)
        if (e.what == test::RecordingPresenter::What::Toast)
            seen << (e.kind == ToastKind::Warning ? QStringLiteral("W:") : e.kind == ToastKind::Info ? QStringLiteral("I:") : QStringLiteral("?:"))
                        + e.text;
    QCOMPARE(seen, toasts);
    const auto overlays = m_presenter->overlayEvents();
    QCOMPARE(overlays.isEmpty() ? QString() : overlays.first().text, overlay);
    // The overlay must go after a failure as well. It may still be up when the callback runs, so
    // this check waits for it.
    QTRY_VERIFY(!m_presenter->overlayShown());
}

QTEST_GUILESS_MAIN(TestFavoritesService)
#include "tst_favorites_service.moc"
