#include "host/font_warm_up.h"

#include <QFontDatabase>
#include <QtTest>

using namespace tavo;

class TstFontWarmUp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillsTheFontListOnceTheApplicationIsAnnounced();
    void endsWithoutAnApplication();
};

void TstFontWarmUp::fillsTheFontListOnceTheApplicationIsAnnounced()
{
    FontWarmUp warmUp;
    // Until the application is announced the helper only reads the configuration.
    warmUp.waitForConfiguration();
    QVERIFY(warmUp.configurationRead());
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

QTEST_MAIN(TstFontWarmUp)
#include "tst_font_warm_up.moc"
