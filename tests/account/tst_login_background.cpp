// The sign-in backdrop is painted small and scaled up: through the real widget it looks as the
// glows painted at full size do, in both looks, with the glows anywhere on the page.
#include "account/ui/login_background.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <memory>

using namespace tavo;

class TstLoginBackground : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<test::TestEnv>(); }
    void cleanupTestCase() { m_env.reset(); }
    void smallBackdropLooksAsFullSize_data();
    void smallBackdropLooksAsFullSize();
    void firstFrameFromTheWorker_data();
    void firstFrameFromTheWorker();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

void TstLoginBackground::smallBackdropLooksAsFullSize_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("ticks");
    QTest::newRow("light, start") << false << QSize(1440, 900) << 0;
    QTest::newRow("dark, start") << true << QSize(1440, 900) << 0;
    // Drifted glows sit at fractional positions; an odd size leaves a partial block at the edges.
    QTest::newRow("light, drifted, odd size") << false << QSize(1003, 701) << 37;
    QTest::newRow("dark, drifted, small window") << true << QSize(480, 630) << 211;
}

void TstLoginBackground::smallBackdropLooksAsFullSize()
{
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    QFETCH(int, ticks);
    test::setTestTheme(dark);
    LoginBackground backdrop;
    backdrop.resize(size);
    for (int i = 0; i < ticks; ++i)
        backdrop.tick();

    const QImage shown = backdrop.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage reference(size, QImage::Format_RGB32);
    {
        QPainter p(&reference);
        LoginBackground::paintBackdrop(p, size, dark, backdrop.glows(), 1);
    }
    QCOMPARE(shown.size(), size);
    int worst = 0;
    for (int y = 0; y < size.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < size.width(); ++x)
            worst = std::max({worst, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                              std::abs(qBlue(a[x]) - qBlue(b[x]))});
    }
    // A few levels of 255 at most, where the flat core meets the falloff: nothing an eye can tell.
    QVERIFY2(worst <= 3, qPrintable(QStringLiteral("largest channel difference %1").arg(worst)));
    // The glows are there at all: the page colour alone would not pass for them.
    const QRgb page = dark ? 0xFF151921 : 0xFFFFFFFF;
    const QPointF c = QPointF(backdrop.glows()[0].motion.left, backdrop.glows()[0].motion.top)
        + QPointF(backdrop.glows()[0].diameter, backdrop.glows()[0].diameter) / 2;
    const QPoint at(std::clamp(int(c.x()), 0, size.width() - 1), std::clamp(int(c.y()), 0, size.height() - 1));
    QVERIFY(reference.pixel(at) != page);
}

void TstLoginBackground::firstFrameFromTheWorker_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("prepared");
    QTest::newRow("light") << false << 0 << true;
    QTest::newRow("dark") << true << 0 << true;
    // Drifted before its first paint: the glows are elsewhere, the page paints itself.
    QTest::newRow("drifted first") << false << 3 << false;
}

// In a window, the backdrop of the first frame is painted on a worker while the page is built: it
// is the same picture the page would paint, and only for the glows where they are.
void TstLoginBackground::firstFrameFromTheWorker()
{
    QFETCH(bool, dark);
    QFETCH(int, ticks);
    QFETCH(bool, prepared);
    test::setTestTheme(dark);
    const QSize size(1003, 701);
    QWidget window;
    window.resize(size);
    auto* backdrop = new LoginBackground(&window);
    backdrop->resize(size);
    for (int i = 0; i < ticks; ++i)
        backdrop->tick();
    const QImage shown = backdrop->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(backdrop->paintedPreparedBackdrop(), prepared);
    QImage reference(size, QImage::Format_RGB32);
    {
        QPainter p(&reference);
        LoginBackground::paintBackdrop(p, size, dark, backdrop->glows(), LoginBackground::kBackdropScale);
    }
    QCOMPARE(shown, reference);
    // Later frames paint themselves.
    backdrop->grab();
    QCOMPARE(backdrop->paintedPreparedBackdrop(), prepared);
}

QTEST_MAIN(TstLoginBackground)
#include "tst_login_background.moc"
