// The account button's avatar against real local servers: the picture arrives from a quick one,
// and a server that trickles its answer is cut off when the fetch's time is up.
#include "platform/clock.h"
#include "shell/ui/account_button.h"
#include "store/session.h"
#include "store/user_info.h"
#include "test_env.h"
#include "test_server.h"
#include "ui_test_helpers.h"

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace tavo;
using namespace tavo::test;

// Each test puts a user with an avatar URL into the session, then builds the button and watches
// what it shows. The session is global state, so it has to be filled before the button exists and
// emptied after each test. Time comes from a manual clock, which lets the slow case step through
// the whole fetch limit without waiting for it.
class TstAccountButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void avatarArrives();
    void tricklingAvatarEndsAtTheDeadline();

private:
    void signInWithAvatar(const QString& url);

    std::unique_ptr<TestEnv> m_env;
    ManualClock* m_clock = nullptr;
};

void TstAccountButton::init()
{
    m_env = std::make_unique<TestEnv>();
    // Borrowed from the environment, so the pointer is valid only until cleanup resets m_env.
    m_clock = &m_env->useManualClock();
}

void TstAccountButton::cleanup()
{
    // The current user is static and would otherwise carry over into the next test.
    Session::setCurrentUser(std::nullopt);
    m_env.reset();
}

void TstAccountButton::signInWithAvatar(const QString& url)
{
    UserInfo user;
    user.id = 7;
    user.nickname = QStringLiteral("投资者");
    user.avatarUrl = url;
    Session::setCurrentUser(user);
}

void TstAccountButton::avatarArrives()
{
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor(0x1E88E5));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "PNG"));
    TestServer server;
    QVERIFY(server.start());
    server.route("GET", "avatar.png", HttpResponse::text(200, png, "image/png"));
    signInWithAvatar(server.baseUrl() + QStringLiteral("avatar.png"));
    AccountButton button;
    QTRY_VERIFY(button.hasAvatarImage());
    saveScreenshot(&button, QStringLiteral("account_button_avatar"));
}

void TstAccountButton::tricklingAvatarEndsAtTheDeadline()
{
    // The answer's headers, then one body byte every 5 s: each byte restarts the transfer
    // time-out, so only a limit on the whole fetch ends it.
    QTcpServer trickle;
    // Port 0 lets the system pick a free port, which serverPort() then puts into the URL.
    QVERIFY(trickle.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    connect(&trickle, &QTcpServer::newConnection, this, [&] {
        peer = trickle.nextPendingConnection();
        connect(peer, &QTcpSocket::readyRead, peer, [p = peer] {
            p->readAll();
            p->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n");
        });
    });
    signInWithAvatar(QStringLiteral("http://127.0.0.1:%1/avatar.png").arg(trickle.serverPort()));
    AccountButton button;
    QTRY_VERIFY(peer);
    const int limitSeconds = AccountButton::kAvatarTimeoutMs / 1000;
    // Stops one second short of the limit: were it 30, this would cover seconds 1 to 29, with
    // bytes at 5, 10, 15, 20 and 25.
    for (int second = 1; second < limitSeconds; ++second) {
        if (second % 5 == 0) {
            peer->write("x");
            peer->flush();
        }
        // Runs the event loop so that the byte can travel before the clock moves; the second wait
        // lets any abort show up before the state check.
        QTest::qWait(10);
        m_clock->advance(1000);
        QTest::qWait(10);
        QCOMPARE(peer->state(), QAbstractSocket::ConnectedState);
    }
    // This step brings the total to exactly the limit.
    m_clock->advance(1000);
    QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!button.hasAvatarImage());
    // With no picture, the button falls back to the first character of the nickname.
    QCOMPARE(button.fallbackText(), QStringLiteral("投"));
    delete peer;
}

QTEST_MAIN(TstAccountButton)
#include "tst_account_button.moc"
