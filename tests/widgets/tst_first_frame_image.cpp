// Layers of a first frame painted on a worker: the frame shown from them looks as the one painted
// in place, they are used once and only for what they were made for, and taking one never waits
// on a busy thread pool.
#include "widgets/ui/first_frame_image.h"
#include "widgets/ui/frosted_card.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>
#include <memory>

using namespace tavo;

namespace {
int largestDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
    }
    return worst;
}

// A card on a patterned page: the card's translucency and outline show against it.
struct CardScene {
    QWidget window;
    FrostedCard* card;
    explicit CardScene(const QSize& size)
    {
        window.resize(size + QSize(40, 40));
        window.setAutoFillBackground(true);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, QColor(0x3B, 0x82, 0xF6));
        window.setPalette(pal);
        card = new FrostedCard(28, &window);
        card->setGeometry(QRect(QPoint(20, 20), size));
    }
};
} // namespace

class TstFirstFrameImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_env = std::make_unique<test::TestEnv>(); }
    void cleanupTestCase() { m_env.reset(); }
    void usedOnceAndOnlyWhenItStillFits();
    void takingNeverWaitsOnABusyPool();
    void cardFromTheWorkerLooksAsPaintedInPlace_data();
    void cardFromTheWorkerLooksAsPaintedInPlace();
    void cardPaintsItselfWhenTheLookChanged();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

void TstFirstFrameImage::usedOnceAndOnlyWhenItStillFits()
{
    FirstFrameImage layer;
    QVERIFY(!layer.pending());
    QVERIFY(layer.take(true).isNull());
    const auto red = [](QPainter& p) { p.fillRect(QRect(0, 0, 30, 20), Qt::red); };
    layer.start(QSize(30, 20), 2.0, QImage::Format_ARGB32_Premultiplied, red);
    QVERIFY(layer.pending());
    const QImage image = layer.take(true);
    QCOMPARE(image.size(), QSize(60, 40));
    QCOMPARE(image.devicePixelRatio(), 2.0);
    QCOMPARE(image.pixel(59, 39), QColor(Qt::red).rgba());
    // Spent: a second paint does not get it again.
    QVERIFY(!layer.pending());
    QVERIFY(layer.take(true).isNull());
    QVERIFY(layer.used());
    // Its memory goes only after the paint pass that showed it, not inside it.
    QVERIFY(!image.isDetached());
    // Once the event loop runs (a loaded machine may need more than one pass).
    QTRY_VERIFY(image.isDetached());
    // Later frames paint themselves: a spent layer starts nothing more.
    QVERIFY(!layer.start(QSize(30, 20), 1.0, QImage::Format_ARGB32_Premultiplied, red));
    QVERIFY(!layer.pending());
    // Made for something else: dropped unread.
    FirstFrameImage other;
    QVERIFY(other.start(QSize(30, 20), 1.0, QImage::Format_ARGB32_Premultiplied, red));
    QVERIFY(other.take(false).isNull());
    QVERIFY(!other.pending());
    QVERIFY(!other.used());
}

void TstFirstFrameImage::takingNeverWaitsOnABusyPool()
{
    // The pool's only thread is held until the image is taken: the image is painted by the taker.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore release;
    QSemaphore started;
    pool->start([&] {
        started.release();
        release.acquire();
    });
    started.acquire();
    FirstFrameImage layer;
    layer.start(QSize(8, 8), 1.0, QImage::Format_RGB32, [](QPainter& p) { p.fillRect(QRect(0, 0, 8, 8), Qt::green); });
    const QImage image = layer.take(true);
    release.release();
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    QCOMPARE(image.pixel(3, 3), QColor(Qt::green).rgb());
}

void TstFirstFrameImage::cardFromTheWorkerLooksAsPaintedInPlace_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::newRow("light, sign-in card") << false << QSize(472, 618);
    QTest::newRow("dark, small card") << true << QSize(121, 77);
}

void TstFirstFrameImage::cardFromTheWorkerLooksAsPaintedInPlace()
{
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    test::setTestTheme(dark);
    CardScene first(size);
    first.window.show();
    // The first paint after the show: the card's image from the worker.
    const QImage shown = first.window.grab().toImage();
    QVERIFY(first.card->paintedPreparedCard());

    // The same card, painted in place: shown, and painted again after its first frame.
    CardScene again(size);
    again.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again.window));
    again.window.grab();
    again.card->update();
    const QImage inPlace = again.window.grab().toImage();
    QCOMPARE(shown.size(), inPlace.size());
    const int worst = largestDifference(shown, inPlace);
    // The worker composes the outline over the fill before the page: rounding alone differs.
    QVERIFY2(worst <= 2, qPrintable(QStringLiteral("largest channel difference %1").arg(worst)));
    // The card is there at all: its middle is not the page colour.
    QVERIFY(shown.pixel(20 + size.width() / 2, 20 + size.height() / 2) != QColor(0x3B, 0x82, 0xF6).rgb());
}

void TstFirstFrameImage::cardPaintsItselfWhenTheLookChanged()
{
    test::setTestTheme(false);
    CardScene scene(QSize(200, 150));
    scene.window.show();
    // The look changes between the show (when the worker started) and the first paint.
    test::setTestTheme(true);
    const QImage shown = scene.window.grab().toImage();
    QVERIFY(!scene.card->paintedPreparedCard());
    // The dark card's fill, not the light one's, over the page.
    const QColor middle = shown.pixelColor(120, 95);
    QVERIFY2(middle.lightness() < QColor(0x3B, 0x82, 0xF6).lightness(), qPrintable(middle.name()));
    test::setTestTheme(false);
}

QTEST_MAIN(TstFirstFrameImage)
#include "tst_first_frame_image.moc"
