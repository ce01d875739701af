// The target pool selector and the base-date bar in a real window: taps that report, a thumb that
// moves only when the host passes the key back, the hover explanations, and the date and period.
#include "screening/ui/base_date_bar.h"
#include "screening/ui/target_pool_selector.h"
#include "test_env.h"
#include "theme/theme_tokens.h"
#include "theme/ui/app_theme.h"
#include "ui_test_helpers.h"
#include "widgets/ui/compact_date_field.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/period_selector.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QToolTip>
#include <QVariantAnimation>
#include <QtTest>

using namespace tavo;

// The tests share nothing but the environment and the theme. Those that need a window make it on
// the stack, and it takes its controls with it when the test returns.
class TstScreeningControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void thumbUnderTheKey_data();
    void thumbUnderTheKey();
    void tapsReportAndTheHostMovesTheThumb();
    void segmentsExplainThemselves();
    void baseDateBarParts();
    void baseDateBarReports();
    void screenshots();

private:
    std::unique_ptr<test::TestEnv> m_env;
};

void TstScreeningControls::initTestCase()
{
    m_env = std::make_unique<test::TestEnv>();
    AppTheme::instance().install();
    test::setTestTheme(false);
}

// A key the selector doesn't know, and an empty one, fall back to the first segment instead of
// leaving the thumb without a place.
void TstScreeningControls::thumbUnderTheKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("index");
    QTest::newRow("stock") << "stock" << 0;
    QTest::newRow("etf") << "etf" << 1;
    QTest::newRow("unknown") << "bond" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TstScreeningControls::thumbUnderTheKey()
{
    QFETCH(QString, key);
    QFETCH(int, index);
    TargetPoolSelector selector(key, {}, 32);
    // Two segments of 52 plus an inset of 2 on each side make 108. The thumb takes one segment
    // inside that inset, so it is 32 - 4 = 28 high, and for "etf" it starts at 2 + 52 = 54. No
    // window is shown, so this geometry must hold from construction on.
    QCOMPARE(selector.size(), QSize(2 * 52 + 4, 32));
    QCOMPARE(selector.currentIndex(), index);
    QCOMPARE(selector.thumbRect(), QRectF(2 + 52 * index, 2, 52, 28));
}

// The selector is controlled: a tap only reports a key, and setCurrentKey alone moves the thumb.
// The steps build on each other, since what a tap reports depends on the segment shown at that
// moment.
void TstScreeningControls::tapsReportAndTheHostMovesTheThumb()
{
    QWidget window;
    window.resize(300, 80);
    QStringList reported;
    auto* selector = new TargetPoolSelector(QStringLiteral("stock"), [&](const QString& key) { reported << key; }, 26, &window);
    selector->move(20, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(selector->height(), 26);

    // Through the segment zones, as the pointer meets them.
    QTest::mouseClick(selector->segmentZone(0), Qt::LeftButton);
    // The first segment is already shown, so tapping it reports nothing.
    QVERIFY(reported.isEmpty());
    QTest::mouseClick(selector->segmentZone(1), Qt::LeftButton);
    QCOMPARE(reported, QStringList{QStringLiteral("etf")});
    // Controlled: nothing moves until the host passes the key back.
    QCOMPARE(selector->currentIndex(), 0);
    QCOMPARE(selector->thumbRect().left(), 2.0);
    QVERIFY(!selector->isAnimating());

    // Now the test acts as the host and passes the reported key back, which starts the slide.
    selector->setCurrentKey(QStringLiteral("etf"));
    QVERIFY(selector->isAnimating());
    // A quarter of the way by the animation's own clock: on a busy machine a wait of wall time
    // says little about how many of its frames have run.
    auto* thumbAnimation = selector->findChild<QVariantAnimation*>();
    // The lookup goes through the selector's children, so the animation has to stay parented to
    // the selector for this test to find it.
    QVERIFY(thumbAnimation);
    thumbAnimation->setCurrentTime(60);
    const double midway = selector->thumbRect().left();
    // The slide runs from 2 to 54. At 60 of 220 ms an even pace would put the thumb near 2 + 52 *
    // 0.27 = 16, short of the 22.8 asked for below, so a linear curve would fail.
    QVERIFY(midway > 2 && midway < 54);
    // Ease-out: well past half way after a quarter of the 220 ms.
    QVERIFY2(midway > 2 + 52 * 0.4, qPrintable(QString::number(midway)));
    QTRY_VERIFY_WITH_TIMEOUT(!selector->isAnimating(), 1000);
    QCOMPARE(selector->thumbRect().left(), 54.0);
    QTest::mouseClick(selector->segmentZone(1), Qt::LeftButton);
    // The second segment is the shown one by now, so this tap adds nothing to the list.
    QCOMPARE(reported.size(), 1);
    QTest::mouseClick(selector->segmentZone(0), Qt::LeftButton);
    QCOMPARE(reported, (QStringList{QStringLiteral("etf"), QStringLiteral("stock")}));
    QCOMPARE(selector->segmentZone(0)->cursor().shape(), Qt::PointingHandCursor);

    // An unknown key shows the first segment, whose tap asks for nothing.
    selector->setCurrentKey(QStringLiteral("bond"));
    QTRY_VERIFY(!selector->isAnimating());
    QCOMPARE(selector->thumbRect().left(), 2.0);
    QTest::mouseClick(selector->segmentZone(0), Qt::LeftButton);
    // The tap is judged by the segment shown and not by the key: "stock" differs from "bond", yet
    // nothing is reported because the first segment is already under the thumb.
    QCOMPARE(reported.size(), 2);
}

// Checks the texts directly first, then one of them by a real hover: pending at once, still hidden
// after 150 ms, shown later, and gone when the pointer leaves.
void TstScreeningControls::segmentsExplainThemselves()
{
    QWidget window;
    window.resize(420, 120);
    auto* selector = new TargetPoolSelector(QStringLiteral("stock"), {}, 32, &window);
    selector->move(20, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(selector->segmentToolTip(0)->currentText(), QStringLiteral("以全市场 5000+ A股股票为标的池进行策略计算"));
    QCOMPARE(selector->segmentToolTip(1)->currentText(),
             QStringLiteral("以全市场 1100+ 场内交易型开放式指数基金为标的池进行策略计算"));
    QTest::mouseMove(selector->segmentZone(1));
    QTRY_VERIFY(selector->segmentToolTip(1)->isPending());
    QTest::qWait(150);
    // Without this check a tooltip that skipped its delay would pass as well.
    QVERIFY(!QToolTip::isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 1500);
    // Compared as rendered text, because the string handed to QToolTip need not be the plain one
    // that currentText() returns.
    QCOMPARE(test::renderedText(QToolTip::text()), QStringLiteral("以全市场 1100+ 场内交易型开放式指数基金为标的池进行策略计算"));
    QTest::mouseMove(&window, QPoint(400, 100));
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TstScreeningControls::baseDateBarParts()
{
    // The braces hold the date, its callback, the period code and its callback. Both callbacks
    // stay empty as this test only reads the parts.
    BaseDateBar bar({QDate(2025, 12, 12), {}, QStringLiteral("102"), {}});
    QCOMPARE(bar.height(), 32);
    QCOMPARE(bar.dateField()->date(), std::optional<QDate>(QDate(2025, 12, 12)));
    QCOMPARE(bar.dateField()->sizeHint().height(), 32);
    QCOMPARE(bar.dateField()->accessibleDescription(), QStringLiteral("基准日期：以此交易日的数据进行策略计算与回溯"));
    QCOMPARE(bar.divider()->size(), QSize(1, 14));
    QCOMPARE(bar.periodSelector()->chipCount(), 3);
    QCOMPARE(bar.periodSelector()->selected(), QStringLiteral("102"));
    QCOMPARE(bar.periodSelector()->chipTooltip(0), QStringLiteral("日线选股：以日K线为周期计算策略指标，反映单日量价与短期形态变化。"));
    QStringList labels;
    // Code and label are joined to check the pairing and the order in one go; the order also
    // decides which chip an index such as chip(2) means.
    for (const auto& [code, label] : BaseDateBar::periodOptions())
        labels << code + label;
    QCOMPARE(labels, (QStringList{"101日线", "102周线", "103月线"}));
}

// Both halves of the bar are controlled like the pool selector: a choice is reported, and the
// display waits for setPeriod or setDate.
void TstScreeningControls::baseDateBarReports()
{
    QWidget window;
    window.resize(420, 300);
    QList<QDate> dates;
    QStringList periods;
    auto* bar = new BaseDateBar({QDate(2025, 12, 12), [&](const QDate& d) { dates << d; }, QStringLiteral("101"),
                                 [&](const QString& p) { periods << p; }},
                                &window);
    bar->move(20, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The period already shown still reports; the shown one changes when the host says so.
    QTest::mouseClick(bar->periodSelector()->chip(0), Qt::LeftButton);
    // Two taps give two reports although the first was on the period already shown. The pool
    // selector differs here and drops such a tap.
    QTest::mouseClick(bar->periodSelector()->chip(2), Qt::LeftButton);
    QCOMPARE(periods, (QStringList{"101", "103"}));
    QCOMPARE(bar->period(), QStringLiteral("101"));
    bar->setPeriod(QStringLiteral("103"));
    QCOMPARE(bar->periodSelector()->selected(), QStringLiteral("103"));

    QTest::mouseClick(bar->dateField(), Qt::LeftButton);
    // A QPointer, because the dialog deletes itself after a choice and the test waits for that
    // below.
    QPointer<DatePickerDialog> picker = bar->dateField()->picker();
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    // Emits the calendar's own signal instead of clicking a day cell, so the test doesn't depend
    // on where the 5th is drawn.
    Q_EMIT picker->calendar()->clicked(QDate(2025, 12, 5));
    QCOMPARE(dates, QList<QDate>{QDate(2025, 12, 5)});
    QTRY_VERIFY(picker.isNull());
    // The field still shows the 12th after the pick; only setDate moves it to the 5th.
    QCOMPARE(bar->dateField()->date(), std::optional<QDate>(QDate(2025, 12, 12)));
    bar->setDate(dates.first());
    QCOMPARE(bar->dateField()->displayText(), QStringLiteral("2025-12-05"));
}

void TstScreeningControls::screenshots()
{
    for (bool dark : {false, true}) {
        // The theme comes before the page, so the controls are built under it. The page lives on
        // the stack and is gone with its controls before the next round switches the theme.
        test::setTestTheme(dark);
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette pal = page.palette();
        pal.setColor(QPalette::Window, ThemeTokens::current().pageBackground);
        page.setPalette(pal);
        auto* row = new QHBoxLayout(&page);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        // Made without a parent: adding them to the row hands the controls to the page, which then
        // deletes them.
        row->addWidget(new BaseDateBar({QDate(2025, 12, 12), {}, QStringLiteral("102"), {}}));
        row->addWidget(new TargetPoolSelector(QStringLiteral("stock"), {}, 32));
        row->addWidget(new TargetPoolSelector(QStringLiteral("etf"), {}, 26));
        row->addStretch();
        page.resize(560, 60);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        test::saveScreenshot(&page, QStringLiteral("screening_controls_") + (dark ? "dark" : "light"));
    }
    // Puts back the light theme that initTestCase chose.
    test::setTestTheme(false);
}

QTEST_MAIN(TstScreeningControls)
#include "tst_screening_controls.moc"
