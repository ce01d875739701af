#include "host/font_warm_up.h"

#include <QFontDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavo;

class TstFontWarmUp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillsTheFontListOnceTheApplicationIsAnnounced();
    void endsWithoutAnApplication();
    void programReachesItsFirstFrame();
};

void TstFontWarmUp::fillsTheFontListOnceTheApplicationIsAnnounced()
{
    FontWarmUp warmUp;
    // Until the application is announced the helper only reads the configuration.
    QTest::qWait(20);
    QVERIFY(!warmUp.databaseFilled());
    warmUp.applicationCreated();
    // The GUI thread uses fonts meanwhile: both go through the same database.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(15);
    QVERIFY(QFontMetricsF(font).horizontalAdvance(QStringLiteral("行情")) > 0);
    warmUp.wait();
    QVERIFY(warmUp.databaseFilled());
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")));
}

void TstFontWarmUp::endsWithoutAnApplication()
{
    QElapsedTimer timer;
    timer.start();
    {
        FontWarmUp warmUp; // left before the application is announced: must not wait for it
    }
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

// The real program, started as a user starts it, shows its first frame with the helper running
// beside it, several times over (an ordering fault between the two would show as a crash or a hang).
void TstFontWarmUp::programReachesItsFirstFrame()
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/TavoDesk");
    if (!QFileInfo::exists(program))
        QSKIP("TavoDesk is not built beside the tests");
    for (int run = 0; run < 3; ++run) {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("TAVO_FIRST_PAINT_PROBE"), QStringLiteral("exit"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {QStringLiteral("--dev-server")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(p.readAllStandardOutput().contains("first-paint\n"), qPrintable(QString::fromUtf8(p.readAllStandardError())));
    }
}

QTEST_MAIN(TstFontWarmUp)
#include "tst_font_warm_up.moc"
