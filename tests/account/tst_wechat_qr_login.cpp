// The WeChat QR login's state machine on real sockets: against the development server's open
// platform (scan, confirm, decline, expiry, refresh, close) and against a scripted server for the
// answers the platform rarely gives (unknown codes, a confirmation without a code, failures).
#include "account/wechat_qr_login.h"
#include "account/wechat_settings.h"
#include "test_env.h"
#include "test_server.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_wechat.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tavo;
using namespace tavo::test;

// Drives a WechatQrLogin over real HTTP and checks the status, hint and signals that follow the
// server's answers. init() prepares a fresh environment, a manual clock and a development server
// with the WeChat settings pointing at it; the tests with scripted answers then install settings
// for their own TestServer. Replies arrive in real time and are awaited with the QTRY macros,
// while the login's own pauses pass when a test advances m_clock. startReady() is the usual way
// in: it leaves the login at Ready with one poll held open, so that a triggered event has a
// request to answer.
class TstWechatQrLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void scanThenConfirm();
    void declinedThenTimedOutPoll();
    void expiredByPlatform();
    void expiresAfterFiveMinutes();
    void refreshEndsOlderLoop();
    void closeDuringPoll();
    void oddAnswers_data();
    void oddAnswers();
    void qrPageFailures_data();
    void qrPageFailures();
    void pollFailureRetriesWithoutChange();

private:
    void startReady(WechatQrLogin& login);
    std::unique_ptr<TestEnv> m_env;
    // Borrowed from m_env and set anew by init(), so it must not be used after cleanup() has
    // destroyed the environment.
    ManualClock* m_clock = nullptr;
    std::unique_ptr<dev::DevServer> m_dev;
};

void TstWechatQrLogin::init()
{
    m_env = std::make_unique<TestEnv>();
    m_clock = &m_env->useManualClock();
    auto o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_dev = std::make_unique<dev::DevServer>(o);
    // Port 0 lets the system pick a free port, so the settings below can be built only once
    // listening has begun.
    QVERIFY(m_dev->listen(0));
    // A poll without an event stays open for 20 s, longer than the 5 s a QTRY macro waits by
    // default, so no 408 comes between a test's steps.
    m_dev->wechat().setHoldMs(20000);
    WechatSettings::install(WechatSettings::forDevelopmentServer(m_dev->baseUrl()));
}

void TstWechatQrLogin::cleanup()
{
    // The server goes first, and the installed clock is taken out before m_env, which supplied it,
    // is destroyed.
    m_dev.reset();
    WechatSettings::reset();
    Clock::install(nullptr);
    m_env.reset();
}

void TstWechatQrLogin::startReady(WechatQrLogin& login)
{
    login.fetchQrCode();
    // Checked without waiting: fetchQrCode() has to show Loading itself, before a reply can
    // arrive.
    QCOMPARE(login.status(), WechatQrStatus::Loading);
    QTRY_COMPARE(login.status(), WechatQrStatus::Ready);
    QVERIFY(!login.uuid().isEmpty());
    QCOMPARE(login.qrImageUrl(), WechatSettings::current().qrImageUrl(login.uuid()));
    // Ready does not yet mean that the first poll has reached the server. Without this wait a test
    // could trigger its event before there is a request to answer.
    QTRY_COMPARE(m_dev->wechat().waitingPolls(), 1);
}

void TstWechatQrLogin::scanThenConfirm()
{
    WechatQrLogin login;
    startReady(login);
    // Both spies start after startReady(), so the changes to Loading and Ready are not counted.
    QSignalSpy changed(&login, &WechatQrLogin::changed);
    QSignalSpy confirmed(&login, &WechatQrLogin::confirmed);

    // A 404 twice changes the state once.
    QVERIFY(m_dev->wechat().trigger(login.uuid(), dev::DevWechat::Event::Scanned));
    QVERIFY(m_dev->wechat().trigger(login.uuid(), dev::DevWechat::Event::Scanned));
    QTRY_COMPARE(login.status(), WechatQrStatus::Scanned);
    QCOMPARE(login.statusHint(), std::optional<QString>(QStringLiteral("已扫码，请在手机微信上确认登录")));
    // A poll that waits again shows that the loop went on after the scan, and it is the request
    // the confirmation below is answered on.
    QTRY_COMPARE(m_dev->wechat().waitingPolls(), 1);
    QCOMPARE(changed.count(), 1);

    QString code;
    QVERIFY(m_dev->wechat().trigger(login.uuid(), dev::DevWechat::Event::Confirmed, &code));
    QTRY_COMPARE(login.status(), WechatQrStatus::Success);
    // The code is handed out 300 ms after the success shows.
    QCOMPARE(confirmed.count(), 0);
    m_clock->advance(299);
    QCOMPARE(confirmed.count(), 0);
    m_clock->advance(1);
    QCOMPARE(confirmed.count(), 1);
    QCOMPARE(confirmed.at(0).at(0).toString(), code);
    // Success ends the loop: no further poll was opened while the code was held back.
    QCOMPARE(m_dev->wechat().waitingPolls(), 0);
}

void TstWechatQrLogin::declinedThenTimedOutPoll()
{
    WechatQrLogin login;
    startReady(login);
    m_dev->wechat().trigger(login.uuid(), dev::DevWechat::Event::Scanned);
    QTRY_COMPARE(login.status(), WechatQrStatus::Scanned);
    // The scan used up the first poll, so the next one has to be open before the phone can
    // decline.
    QTRY_COMPARE(m_dev->wechat().waitingPolls(), 1);

    // Declined on the phone: back to the QR code with a hint, and a pause of 1 s before polling.
    m_dev->wechat().trigger(login.uuid(), dev::DevWechat::Event::Cancelled);
    QTRY_COMPARE(login.status(), WechatQrStatus::Ready);
    QCOMPARE(login.statusHint(), std::optional<QString>(QStringLiteral("已取消授权，可重新扫码")));
    const int polls = login.pollsSent();
    m_clock->advance(999);
    // Real time for a poll sent too early to show up; the manual clock stands at 999 ms of the
    // pause meanwhile.
    QTest::qWait(50);
    QCOMPARE(login.pollsSent(), polls);
    // Shortened before the pause ends, because the poll that goes out at 1000 ms should get its
    // 408 after 30 ms and not after 20 s.
    m_dev->wechat().setHoldMs(30);
    m_clock->advance(1);
    // The poll is sent from within advance(), so the count is compared without waiting.
    QCOMPARE(login.pollsSent(), polls + 1);
    // The next 408 clears the hint and polls again at once.
    QTRY_VERIFY(!login.statusHint().has_value());
    QCOMPARE(login.status(), WechatQrStatus::Ready);
    QTRY_VERIFY(login.pollsSent() >= polls + 2);
}

void TstWechatQrLogin::expiredByPlatform()
{
    WechatQrLogin login;
    startReady(login);
    m_dev->wechat().trigger(login.uuid(), dev::DevWechat::Event::Expired);
    QTRY_COMPARE(login.status(), WechatQrStatus::Expired);
    // An expired code is a status of its own and carries no error message.
    QVERIFY(!login.errorMessage());
    QTest::qWait(50);
    QCOMPARE(m_dev->wechat().waitingPolls(), 0);
}

void TstWechatQrLogin::expiresAfterFiveMinutes()
{
    // Polls come back at once with 408, so a new one starts after every clock step.
    m_dev->wechat().setHoldMs(30);
    WechatQrLogin login;
    login.fetchQrCode();
    QTRY_COMPARE(login.status(), WechatQrStatus::Ready);
    // The second poll shows that a 408 keeps the loop going.
    QTRY_VERIFY(login.pollsSent() >= 2);
    // Just short of the limit the next poll still goes out.
    m_clock->advance(WechatQrLogin::kValidityMs - 1);
    // Read after the clock step, so any higher count comes from a poll that started at kValidityMs
    // - 1.
    const int polls = login.pollsSent();
    QTRY_VERIFY(login.pollsSent() > polls);
    QCOMPARE(login.status(), WechatQrStatus::Ready);
    // From the limit on, the first poll that would start turns the code expired instead.
    m_clock->advance(1);
    QTRY_COMPARE(login.status(), WechatQrStatus::Expired);
    const int finalPolls = login.pollsSent();
    // Long enough for about three polls of 30 ms, had the loop gone on.
    QTest::qWait(100);
    QCOMPARE(login.pollsSent(), finalPolls);

    // Refreshing starts a new code with a new five minutes.
    m_dev->wechat().setHoldMs(20000);
    const QString old = login.uuid();
    // startReady() needs one poll that stays open, which is why the long hold was put back first.
    // It also shows that an expired login can be started again.
    startReady(login);
    QVERIFY(login.uuid() != old);
}

void TstWechatQrLogin::refreshEndsOlderLoop()
{
    WechatQrLogin login;
    startReady(login);
    const QString first = login.uuid();
    // Called without close(): the second fetch itself has to retire the loop of the first code.
    login.fetchQrCode();
    QTRY_COMPARE(login.status(), WechatQrStatus::Ready);
    QVERIFY(login.uuid() != first);
    QTRY_COMPARE(login.pollsSent(), 1);
    // An event on the old code reaches nobody.
    m_dev->wechat().trigger(first, dev::DevWechat::Event::Scanned);
    QTest::qWait(100);
    QCOMPARE(login.status(), WechatQrStatus::Ready);
    m_dev->wechat().trigger(login.uuid(), dev::DevWechat::Event::Scanned);
    QTRY_COMPARE(login.status(), WechatQrStatus::Scanned);
}

void TstWechatQrLogin::closeDuringPoll()
{
    auto login = std::make_unique<WechatQrLogin>();
    startReady(*login);
    QSignalSpy changed(login.get(), &WechatQrLogin::changed);
    QSignalSpy confirmed(login.get(), &WechatQrLogin::confirmed);
    // Kept before close(), because the event afterwards is still aimed at this code.
    const QString uuid = login->uuid();
    login->close();
    QString code;
    m_dev->wechat().trigger(uuid, dev::DevWechat::Event::Confirmed, &code);
    QTest::qWait(100);
    // Well past the 300 ms after which a code is handed out, so a confirmation accepted in spite
    // of close() would show in the spy.
    m_clock->advance(1000);
    // The spy was attached before close(), so closing itself must not report a change either.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(confirmed.count(), 0);
    QVERIFY(login->isClosed());
    // Destroying it while a poll is open is just as quiet.
    auto other = std::make_unique<WechatQrLogin>();
    startReady(*other);
    other.reset();
    QTest::qWait(50);
}

void TstWechatQrLogin::oddAnswers_data()
{
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<int>("status");
    // Compared for equality below, so this is the exact number of polls expected.
    QTest::addColumn<int>("minPolls");
    QTest::newRow("unknown code") << QList<QByteArray>{"window.wx_errcode=500;window.wx_code='';"}
                                  << int(WechatQrStatus::Expired) << 1;
    QTest::newRow("no code at all") << QList<QByteArray>{"window.nothing=1;"} << int(WechatQrStatus::Expired) << 1;
    QTest::newRow("empty answer") << QList<QByteArray>{""} << int(WechatQrStatus::Expired) << 1;
    // A 405 with an empty code does not count as success: the login polls again, and the 402 in
    // the second answer ends it. That makes two polls, where the rows above stop after one.
    QTest::newRow("confirmation without a code keeps polling")
        << QList<QByteArray>{"window.wx_errcode=405;window.wx_code='';", "window.wx_errcode=402;window.wx_code='';"}
        << int(WechatQrStatus::Expired) << 2;
}

void TstWechatQrLogin::oddAnswers()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(int, status);
    QFETCH(int, minPolls);
    TestServer server;
    QVERIFY(server.start());
    server.route("GET", QStringLiteral("connect/qrconnect"),
                 HttpResponse::text(200, "<xml><uuid><![CDATA[u-1]]></uuid><usenewdomain>0</usenewdomain></xml>"));
    QList<HttpResponse> seq;
    for (const QByteArray& a : answers)
        seq << HttpResponse::text(200, a);
    // One answer is handed out per poll, in the order of the row.
    server.routeSequence("GET", QStringLiteral("old/connect/l/qrconnect"), seq);
    const QString base = server.baseUrl();
    // One server plays the three addresses. The path prefixes "new" and "old" tell which of the
    // two polling addresses the login chose.
    WechatSettings::install(WechatSettings{base, base + QStringLiteral("new"), base + QStringLiteral("old"), QStringLiteral("wx0123456789abcdef")});

    WechatQrLogin login;
    login.fetchQrCode();
    QTRY_COMPARE(int(login.status()), status);
    QCOMPARE(server.requestCount(QStringLiteral("/old/connect/l/qrconnect")), minPolls);
    // Without the new-domain marker the older address is polled, with the uuid and the time.
    const HttpRequest poll = server.lastRequest(QStringLiteral("/old/connect/l/qrconnect"));
    QCOMPARE(poll.query.queryItemValue(QStringLiteral("uuid")), QStringLiteral("u-1"));
    // The manual clock is not advanced in this test, so the time sent with the poll can be
    // compared exactly.
    QCOMPARE(poll.query.queryItemValue(QStringLiteral("_")), QString::number(m_clock->nowMs()));
    QCOMPARE(poll.header("User-Agent"), QByteArray(WechatQrLogin::kUserAgent));
    // The QR page was asked for with the parameters in their order.
    const HttpRequest page = server.lastRequest(QStringLiteral("/connect/qrconnect"));
    QCOMPARE(page.target, QByteArray("/connect/qrconnect?appid=wx0123456789abcdef&redirect_uri=https%3A%2F%2Fapi.tavoquant.cn"
                                     "&response_type=code&scope=snsapi_login&state=login&f=xml"));
}

void TstWechatQrLogin::qrPageFailures_data()
{
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("message");
    QTest::newRow("page without uuid") << true << QByteArray("<xml><errcode>40013</errcode></xml>")
                                       << QStringLiteral("获取微信二维码失败，请重试");
    QTest::newRow("empty uuid") << true << QByteArray("<xml><uuid><![CDATA[]]></uuid></xml>")
                                << QStringLiteral("获取微信二维码失败，请重试");
    // Here the request itself fails, which gives the network message and not the one for an
    // unusable page.
    QTest::newRow("no connection") << false << QByteArray() << QStringLiteral("网络连接异常，请检查网络后重试");
}

void TstWechatQrLogin::qrPageFailures()
{
    QFETCH(bool, serverUp);
    QFETCH(QByteArray, page);
    QFETCH(QString, message);
    auto server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->route("GET", QStringLiteral("connect/qrconnect"), HttpResponse::text(200, page));
    // Read while the server still exists. Resetting it afterwards leaves an address where nobody
    // listens, which makes the connection fail.
    const QString base = server->baseUrl();
    if (!serverUp)
        server.reset();
    // One address serves for the three, since without a uuid the login has no code to poll for.
    WechatSettings::install(WechatSettings{base, base, base, QStringLiteral("wx0123456789abcdef")});
    WechatQrLogin login;
    login.fetchQrCode();
    QTRY_COMPARE(login.status(), WechatQrStatus::Error);
    QCOMPARE(login.errorMessage(), std::optional<QString>(message));
    QVERIFY(login.qrImageUrl().isEmpty());
}

void TstWechatQrLogin::pollFailureRetriesWithoutChange()
{
    TestServer server;
    QVERIFY(server.start());
    // A usenewdomain of 1 sends the polls to the "new" address, the counterpart of the 0 in
    // oddAnswers().
    server.route("GET", QStringLiteral("connect/qrconnect"),
                 HttpResponse::text(200, "<xml><uuid><![CDATA[u-2]]></uuid><usenewdomain>1</usenewdomain></xml>"));
    server.routeSequence("GET", QStringLiteral("new/connect/l/qrconnect"),
                         {HttpResponse::text(500, "oops"), HttpResponse::text(200, "window.wx_errcode=404;window.wx_code='';"),
                          HttpResponse::text(200, "window.wx_errcode=402;")});
    const QString base = server.baseUrl();
    WechatSettings::install(WechatSettings{base, base + QStringLiteral("new"), base + QStringLiteral("old"), QStringLiteral("wx0123456789abcdef")});
    WechatQrLogin login;
    QSignalSpy changed(&login, &WechatQrLogin::changed);
    login.fetchQrCode();
    QTRY_COMPARE(server.requestCount(QStringLiteral("/new/connect/l/qrconnect")), 1);
    // The count rises when the request arrives at the server. The pause lets the 500 travel back
    // and the retry be scheduled before the clock moves.
    QTest::qWait(50);
    QCOMPARE(login.status(), WechatQrStatus::Ready);
    // Taken after Ready, so the changes up to here drop out of the comparison at the end.
    const int changes = changed.count();
    // Retried after 1.5 s, the status untouched meanwhile.
    m_clock->advance(1499);
    QCOMPARE(server.requestCount(QStringLiteral("/new/connect/l/qrconnect")), 1);
    m_clock->advance(1);
    // At 1500 ms the retry gets the 404, and the poll after it gets the 402 without another clock
    // step.
    QTRY_COMPARE(login.status(), WechatQrStatus::Expired);
    QCOMPARE(changed.count(), changes + 2); // scanned, then expired
}

QTEST_MAIN(TstWechatQrLogin)
#include "tst_wechat_qr_login.moc"
