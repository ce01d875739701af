// The program itself, started as a user starts it: its first frame (with the font helper thread
// running beside it), quitting at that first frame again and again with the development server
// answering its first requests, a start with a remembered session reaching the home page's hits,
// and its web page window (a second process of the same program,
// which finds and loads the web engine module).
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_users.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <signal.h>

class TstProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void reachesItsFirstFrame();
    void quitsAtItsFirstFrameAgainAndAgain();
    void quitsOnTerminationSignals_data();
    void quitsOnTerminationSignals();
    void signedInStartReachesTheHomePageData();
    void opensItsWebPageWindow();

private:
    QProcessEnvironment environment(const QTemporaryDir& home) const;
    // The program's environment against a development server of this process, with the first
    // paint probe set to `probe`.
    QProcessEnvironment devServerEnvironment(const QTemporaryDir& home, const tavo::dev::DevServer& server,
                                             const QString& probe) const;
    QString m_program;
};

void TstProgram::init()
{
    m_program = QCoreApplication::applicationDirPath() + QStringLiteral("/TavoDesk");
    if (!QFileInfo::exists(m_program))
        QSKIP("TavoDesk is not built beside the tests");
}

QProcessEnvironment TstProgram::environment(const QTemporaryDir& home) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    return env;
}

QProcessEnvironment TstProgram::devServerEnvironment(const QTemporaryDir& home, const tavo::dev::DevServer& server,
                                                     const QString& probe) const
{
    QProcessEnvironment env = environment(home);
    env.insert(QStringLiteral("TAVO_FIRST_PAINT_PROBE"), probe);
    env.insert(QStringLiteral("TAVO_DEV_PORT"), QString::number(server.port()));
    return env;
}

namespace {

// A development server in this process that logs nothing.
std::unique_ptr<tavo::dev::DevServer> quietDevServer()
{
    tavo::dev::DevServer::Options o = tavo::dev::DevServer::defaultOptions();
    o.logRequests = false;
    auto server = std::make_unique<tavo::dev::DevServer>(o);
    return server->listen(0) ? std::move(server) : nullptr;
}

} // namespace

// Several times over: an ordering fault between the start-up and its helper thread would show as
// a crash or a hang.
void TstProgram::reachesItsFirstFrame()
{
    for (int run = 0; run < 3; ++run) {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = environment(home);
        env.insert(QStringLiteral("TAVO_FIRST_PAINT_PROBE"), QStringLiteral("exit"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(m_program, {QStringLiteral("--dev-server")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(p.readAllStandardOutput().contains("first-paint\n"), qPrintable(QString::fromUtf8(p.readAllStandardError())));
    }
}

// Quitting at the first frame, while the requests that follow it start their network thread, must
// never crash: 200 starts in a row against the development server, a few at a time.
void TstProgram::quitsAtItsFirstFrameAgainAndAgain()
{
    const std::unique_ptr<tavo::dev::DevServer> server = quietDevServer();
    QVERIFY(server);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QProcessEnvironment env = devServerEnvironment(home, *server, QStringLiteral("exit"));

    constexpr int kStarts = 200;
    const int atOnce = std::clamp(QThread::idealThreadCount() / 2, 1, 4);
    int started = 0, finished = 0;
    QStringList failures;
    QList<QProcess*> running;
    // Whatever still runs when the test ends (a hang) is killed.
    struct Reaper {
        QList<QProcess*>& list;
        ~Reaper()
        {
            for (QProcess* p : std::as_const(list)) {
                p->disconnect();
                p->kill();
                p->waitForFinished(5000);
                delete p;
            }
        }
    } reaper{running};
    std::function<void()> startOne = [&] {
        auto* p = new QProcess;
        p->setProcessEnvironment(env);
        QObject::connect(p, &QProcess::finished, p, [&, p](int code, QProcess::ExitStatus status) {
            const QByteArray out = p->readAllStandardOutput();
            if (status != QProcess::NormalExit || code != 0 || !out.contains("first-paint\n"))
                failures << QStringLiteral("start %1: %2 exit %3: %4")
                                .arg(finished + 1)
                                .arg(status == QProcess::CrashExit ? QStringLiteral("crashed") : QStringLiteral("ended"))
                                .arg(code)
                                .arg(QString::fromUtf8(p->readAllStandardError().right(600)));
            ++finished;
            running.removeOne(p);
            p->deleteLater();
            if (started < kStarts)
                startOne();
        });
        ++started;
        running << p;
        p->start(m_program, {QStringLiteral("--dev-server")});
    };
    QElapsedTimer timer;
    timer.start();
    for (int k = 0; k < atOnce; ++k)
        startOne();
    // Each start takes well under a second; a hang shows as a time-out here.
    QTRY_VERIFY_WITH_TIMEOUT(finished == kStarts, 240000);
    qInfo("%d starts, %d at a time, in %.1f s", kStarts, atOnce, timer.elapsed() / 1000.0);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

void TstProgram::quitsOnTerminationSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM (the session ends)") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
}

// The signal quits the program as closing its window does: it ends through its own exit, rather
// than dying of the signal.
void TstProgram::quitsOnTerminationSignals()
{
    QFETCH(int, signal);
    const std::unique_ptr<tavo::dev::DevServer> server = quietDevServer();
    QVERIFY(server);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess p;
    p.setProcessEnvironment(devServerEnvironment(home, *server, QStringLiteral("report")));
    p.start(m_program, {QStringLiteral("--dev-server")});
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // The server answers in this process: the loop runs while the program starts.
    while (!out.contains("first-paint\n") && p.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
        QTest::qWait(50);
        out += p.readAllStandardOutput();
    }
    QVERIFY2(out.contains("first-paint\n"), qPrintable(QString::fromUtf8(p.readAllStandardError().right(2000))));
    QVERIFY(::kill(pid_t(p.processId()), signal) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 30000);
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    // It ended through its own exit, which writes what is pending: its preferences, when it has
    // any yet, are whole and no write was left half-way.
    const QDir config(home.filePath(QStringLiteral("config/Tavo/TavoDesk")));
    QFile prefs(config.filePath(QStringLiteral("preferences.json")));
    if (prefs.open(QIODevice::ReadOnly))
        QVERIFY(QJsonDocument::fromJson(prefs.readAll()).isObject());
    QCOMPARE(config.entryList({QStringLiteral("preferences.json.*")}, QDir::Files | QDir::Hidden), QStringList());
}

// A token left by an earlier sign-in (the token file, as kept without a Secret Service) opens the
// shell straight away; the probe waits for the home page's hits and reports the frame after them.
void TstProgram::signedInStartReachesTheHomePageData()
{
    const std::unique_ptr<tavo::dev::DevServer> server = quietDevServer();
    QVERIFY(server);
    const QString token = server->users().issueToken(server->users().ensureDemo().id);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("state/Tavo/TavoDesk"))));
    QFile tokenFile(home.filePath(QStringLiteral("state/Tavo/TavoDesk/session_token")));
    QVERIFY(tokenFile.open(QIODevice::WriteOnly));
    tokenFile.write(token.toUtf8());
    tokenFile.close();

    QProcess p;
    p.setProcessEnvironment(devServerEnvironment(home, *server, QStringLiteral("home-exit")));
    p.start(m_program, {QStringLiteral("--dev-server")});
    // The server answers in this process: the loop runs while the program starts.
    QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 60000);
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(p.readAllStandardOutput().contains("first-paint\n"), qPrintable(QString::fromUtf8(p.readAllStandardError().right(2000))));
}

void TstProgram::opensItsWebPageWindow()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = environment(home);
    // The engine refuses to run as root inside its sandbox (test machines often are root).
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(m_program, {QStringLiteral("--web-page"), QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("--title"),
                        QStringLiteral("帮助")});
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (!out.contains("web-page-shown") && p.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
        p.waitForReadyRead(200);
        out += p.readAllStandardOutput();
    }
    const bool shown = out.contains("web-page-shown");
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    // Exit code 3 would say the web engine module was not found.
    const int code = p.state() == QProcess::NotRunning ? p.exitCode() : 0;
    p.kill();
    p.waitForFinished(5000);
    QVERIFY2(shown, qPrintable(QStringLiteral("exit %1: %2").arg(code).arg(errors.right(2000))));
}

QTEST_MAIN(TstProgram)
#include "tst_program.moc"
