/*
 * Checks the built-in list of maxims, the random pick from it, and the widget that shows a maxim
 * where a view is empty. The list and the pick are tested as plain functions. The widget is tested
 * inside a shown window, since its text size comes from the window's width and its fade runs only
 * while it is visible. Random choices that must be repeatable use a generator with a fixed seed.
 * initTestCase sets up the environment and theme that the widget tests share.
 */
#include "widgets/trading_maxims.h"
#include "widgets/ui/trading_maxim_empty_state.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"

#include <QRandomGenerator>
#include <QSet>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace tavo;

class TstTradingMaxims : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void list();
    void pickNeverRepeats();
    void tapsShowAnother();
    void sizeFollowsWindowWidth_data();
    void sizeFollowsWindowWidth();
    void twoLineMaxims_data();
    void twoLineMaxims();

private:
    // Made once in initTestCase and kept until the test object goes, so it outlives each test's
    // widgets.
    std::unique_ptr<test::TestEnv> m_env;
};

void TstTradingMaxims::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    test::setTestTheme(false);
}

void TstTradingMaxims::list()
{
    const QStringList& all = tradingMaxims();
    QCOMPARE(all.size(), 34);
    // A set drops duplicates, so an equal size proves that no maxim occurs twice.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 34);
    QCOMPARE(all.first(), QStringLiteral("给一个票十次机会，还是给十个票一次机会。"));
    QCOMPARE(all.at(10), QStringLiteral("熄火。"));
    QCOMPARE(all.at(20), QStringLiteral("建仓，拉升，冲刺。\n滴滴，补票，放飞。"));
    QCOMPARE(all.at(21), QStringLiteral("山上青松山下花，花笑青松不如它，\n有朝一日寒霜降，只见青松不见花。"));
    QCOMPARE(all.last(), QStringLiteral("能理解在理解中执行，不理解在执行中理解。"));
    // contains() yields a bool, which adds 0 or 1. The two hits are the entries at 20 and 21
    // compared above, the ones twoLineMaxims lays out.
    int withBreak = 0;
    for (const QString& m : all)
        withBreak += m.contains(QLatin1Char('\n'));
    QCOMPARE(withBreak, 2);
}

void TstTradingMaxims::pickNeverRepeats()
{
    QRandomGenerator seeded(7);
    // With -1 no maxim is current, so no index is ruled out for the first pick.
    int current = pickTradingMaxim(-1, &seeded);
    QSet<int> seen{current};
    for (int i = 0; i < 2000; ++i) {
        const int next = pickTradingMaxim(current, &seeded);
        QVERIFY(next >= 0 && next < 34);
        QVERIFY(next != current);
        seen << next;
        current = next;
    }
    QCOMPARE(seen.size(), 34); // every maxim comes up
    // The system's secure source serves when no generator is given.
    const int a = pickTradingMaxim();
    QVERIFY(a >= 0 && a < 34);
    QVERIFY(pickTradingMaxim(a) != a);
}

void TstTradingMaxims::tapsShowAnother()
{
    QWidget window;
    window.resize(800, 400);
    auto* layout = new QVBoxLayout(&window);
    auto* state = new TradingMaximEmptyState;
    layout->addWidget(state);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Clicks follow each other without waiting, so a tap during a running fade must also change
    // the maxim at once. The last click leaves a fade running for the check below.
    for (int i = 0; i < 12; ++i) {
        const int before = state->currentIndex();
        QTest::mouseClick(state, Qt::LeftButton);
        QVERIFY(state->currentIndex() != before);
        QCOMPARE(state->currentText(), tradingMaxims().at(state->currentIndex()));
    }
    // The new maxim fades in over 1200 ms.
    QVERIFY(state->isTransitioning());
    QTRY_VERIFY_WITH_TIMEOUT(!state->isTransitioning(), 3000);
    // A hidden empty state does not animate.
    window.hide();
    state->showAnother();
    QVERIFY(!state->isTransitioning());
}

void TstTradingMaxims::sizeFollowsWindowWidth_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("spacing");
    // 599 and 600 sit on either side of the step: one pixel more moves the text from 18 to 24 and
    // the spacing from 2 to 4.
    QTest::newRow("599") << 599 << 18.0 << 2.0;
    QTest::newRow("600") << 600 << 24.0 << 4.0;
    QTest::newRow("1440") << 1440 << 24.0 << 4.0;
}

void TstTradingMaxims::sizeFollowsWindowWidth()
{
    QFETCH(int, windowWidth);
    QFETCH(double, size);
    QFETCH(double, spacing);
    QWidget window;
    window.resize(windowWidth, 500);
    auto* layout = new QHBoxLayout(&window);
    auto* state = new TradingMaximEmptyState;
    state->setFixedWidth(300); // the pane is narrower than the window: the window decides
    layout->addWidget(state);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(state->textSize(), size);
    QCOMPARE(state->letterSpacing(), spacing);
    QCOMPARE(state->maximFont().pixelSize(), int(size));
    QCOMPARE(state->maximFont().letterSpacing(), spacing);
}

void TstTradingMaxims::twoLineMaxims_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("width");
    // Row names count maxims from one, the index from zero: "21" is index 20.
    QTest::newRow("21 at 1440") << 20 << 1440;
    QTest::newRow("22 at 1440") << 21 << 1440;
    QTest::newRow("22 at 900") << 21 << 900;
    QTest::newRow("21 at 600") << 20 << 600;
}

void TstTradingMaxims::twoLineMaxims()
{
    QFETCH(int, index);
    QFETCH(int, width);
    QWidget window;
    window.resize(width, 400);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QRandomGenerator seeded(3);
    auto* state = new TradingMaximEmptyState(nullptr, &seeded);
    layout->addWidget(state);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The index can't be set directly, so the widget is stepped until the wanted maxim turns up.
    // The cap of 500 makes a miss fail at the comparison below, not hang.
    for (int i = 0; i < 500 && state->currentIndex() != index; ++i)
        state->showAnother();
    QCOMPARE(state->currentIndex(), index);
    // Even where one line would hold the whole text, the break stays.
    QCOMPARE(state->lineCount(), 2);
}

QTEST_MAIN(TstTradingMaxims)
#include "tst_trading_maxims.moc"
