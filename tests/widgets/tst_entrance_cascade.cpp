// Items fading and sliding into place one after another: when each group begins and ends, that a
// group is not painted before its start, and that items paint as usual once in place.
#include "widgets/ui/entrance_cascade.h"

#include <QPainter>
#include <QtTest>

using namespace tavo;

namespace {
class Block : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::red);
    }
};
} // namespace

class TstEntranceCascade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void progress_data();
    void progress();
    void itemsPaintOnlyFromTheirStart();
};

void TstEntranceCascade::progress_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<double>("expected");
    // Nine groups from 100 to 600 ms, 400 ms each, eased out (1 - (1 - t)^3).
    QTest::newRow("first, at the start") << 0 << 9 << 0 << 0.0;
    QTest::newRow("first, at its delay") << 0 << 9 << 100 << 0.0;
    QTest::newRow("first, half way") << 0 << 9 << 300 << 0.875;
    QTest::newRow("first, in place") << 0 << 9 << 500 << 1.0;
    QTest::newRow("second waits 62.5 ms more") << 1 << 9 << 162 << 0.0;
    QTest::newRow("last, just before its delay") << 8 << 9 << 599 << 0.0;
    QTest::newRow("last, half way") << 8 << 9 << 800 << 0.875;
    QTest::newRow("last, in place") << 8 << 9 << 1000 << 1.0;
    QTest::newRow("long after") << 4 << 9 << 60000 << 1.0;
    QTest::newRow("a single group starts at the first delay") << 0 << 1 << 300 << 0.875;
}

void TstEntranceCascade::progress()
{
    QFETCH(int, group);
    QFETCH(int, count);
    QFETCH(int, elapsed);
    QFETCH(double, expected);
    QCOMPARE(EntranceCascade::progressAt(group, count, elapsed, EntranceCascade::Timing{}), expected);
}

void TstEntranceCascade::itemsPaintOnlyFromTheirStart()
{
    QWidget page;
    page.resize(200, 120);
    auto* early = new Block(&page);
    early->setGeometry(10, 10, 80, 30);
    auto* late = new Block(&page);
    late->setGeometry(10, 60, 80, 30);
    EntranceCascade cascade({{early}, {late}}, {.firstDelayMs = 0, .lastDelayMs = 1500, .durationMs = 100, .slide = 16},
                            nullptr);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    cascade.start();
    QVERIFY(cascade.isRunning());
    // The first group comes in at once; the second has not begun: not painted at all.
    QTRY_VERIFY(!early->graphicsEffect());
    QVERIFY(late->graphicsEffect());
    const QImage shown = page.grab().toImage();
    QCOMPARE(shown.pixelColor(50, 25), QColor(Qt::red));
    QVERIFY(shown.pixelColor(50, 75) != QColor(Qt::red));
    QCOMPARE(late->paints, 0);
    // Once in place every item paints as usual, without the effect.
    QTRY_VERIFY(cascade.isFinished());
    QVERIFY(!late->graphicsEffect());
    QCOMPARE(page.grab().toImage().pixelColor(50, 75), QColor(Qt::red));
    QVERIFY(late->paints > 0);
}

QTEST_MAIN(TstEntranceCascade)
#include "tst_entrance_cascade.moc"
