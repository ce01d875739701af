// The tracking review: the copied summary text, the poster (its fixed red and green, its size at
// the export ratio) and saving it through the save panel at a fixed clock, a second save while one
// runs, a cancelled panel.
#include "chart_screen_fixture.h"
#include "platform/facilities.h"
#include "platform/file_selector.h"
#include "store/user_data.h"
#include "ui_test_helpers.h"
#include "watchlist/tracking_review.h"
#include "watchlist/ui/tracking_review_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavo;

// Lets a PortfolioSummary be a column of the test data and be read back with QFETCH in
// summaryText. The macro specialises a Qt template, so it stands outside every namespace and names
// the type in full.
Q_DECLARE_METATYPE(tavo::PortfolioSummary)

namespace {

// Answers the save panel: a path in `folder` under the suggested name, or a cancel.
class PanelStandIn : public FileSelector {
public:
    // Keeps each request in order of arrival, so a test can both count how often the panel came up
    // and read the name and filters it was offered.
    QList<SaveFileRequest> asked;
    QString folder; // empty: the user cancels
    // Runs inside saveFileLocation, so the caller is still in the middle of its save. Left unset
    // by tests that don't need to look at that moment.
    std::function<void()> whileOpen;
    std::optional<QString> saveFileLocation(const SaveFileRequest& r, QWidget*) override
    {
        // Recorded before whileOpen runs, so a request started from inside the hook would be
        // counted as well; secondSaveWhileExportingIsIgnored relies on that count.
        asked << r;
        if (whileOpen)
            whileOpen();
        if (folder.isEmpty())
            return std::nullopt;
        return folder + QLatin1Char('/') + r.suggestedName;
    }
    QStringList openFiles(const OpenFilesRequest&, QWidget*) override { return {}; }
};

// The rate is in percent, not a fraction: 16.78 is expected as "+16.78%" in the summary text. An
// empty tag is allowed and has its own row in summaryText_data.
TrackedPosition position(const QString& code, const QString& name, const QString& tag, double rate, int days,
                         const QString& status = QStringLiteral("holding"))
{
    TrackedPosition p;
    p.code = code;
    p.name = name;
    p.strategyTag = tag;
    p.profitRate = rate;
    p.holdDays = days;
    p.status = status;
    return p;
}

// Six positions: four open, two closed; one without a tag among the best four.
PortfolioSummary sixPositions()
{
    PortfolioSummary s;
    // The totals are written by hand and not worked out from the items, so a change to the list
    // must be carried over here: 4 open and 2 closed make 6, and the four positive rates against
    // two negative ones make 4 wins and 2 losses.
    s.totalPositions = 6;
    s.holdingCount = 4;
    s.closedCount = 2;
    s.winCount = 4;
    s.lossCount = 2;
    // Both rates carry more digits than the text shows, which tests the rounding: 66.666 is
    // expected as 66.7% and 9.3412 as +9.34%.
    s.winRate = 66.666;
    s.avgProfitRate = 9.3412;
    // The list is not in order of rate. The best four are 35.68, 16.78, 7.96 and 0.22, at indexes
    // 1, 0, 4 and 3, so the text has to sort, and the closed 000858 still counts among them.
    s.items = {position("600036", "招商银行", "B1选股", 16.78, 24),
               position("300750", "宁德时代", "倍量选股", 35.68, 12),
               position("510300", "沪深300ETF", "", -0.57, 35),
               position("002594", "比亚迪", "异动选股", 0.22, 6),
               position("000858", "五粮液", "打胜仗", 7.96, 9, "closed"),
               position("601318", "中国平安", "自选跟踪", -4.05, 14, "closed")};
    return s;
}

// Counts the pixels of `box` whose red, green and blue each differ from the wanted colour by less
// than 24, so slightly blended pixels at the edges of letters still count. The box is in image
// pixels and must lie inside the image.
int pixelsNear(const QImage& image, const QRect& box, QRgb colour)
{
    const QColor want = QColor::fromRgba(colour);
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=. With top 3 and
    // height 3 the rows are 3, 4 and 5.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - want.red()) < 24 && std::abs(c.green() - want.green()) < 24 && std::abs(c.blue() - want.blue()) < 24;
        }
    return n;
}

} // namespace

class TestTrackingReview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void summaryText_data();
    void summaryText();
    void posterColours_data();
    void posterColours();
    void posterAtTheExportRatio();
    void saveAtAFixedClock();
    void secondSaveWhileExportingIsIgnored();
    void cancelledPanelShowsNothing();
    void copyPutsTheTextOnTheClipboard();
    void screenshots();

private:
    TrackingReviewDialog* open(const PortfolioSummary& summary);

    test::ChartScreenFixture m_fx;
};

// The fixed clock is what makes the date line and the file name predictable: 09:30:41 becomes
// "0930" in the saved name, without the seconds. A failure here makes QTest skip the test
// function.
void TestTrackingReview::init()
{
    // 2026-03-14 09:30:41 local time.
    QVERIFY(m_fx.setUp({1100, 900}, QDateTime(QDate(2026, 3, 14), QTime(9, 30, 41))));
}

void TestTrackingReview::cleanup()
{
    // The selector goes first because a panel's whileOpen may refer to local variables of the test
    // that has just ended, and must not be reached from the next one.
    Facilities::remove<FileSelector>();
    // Needed after screenshots(), whose loop ends in the dark theme.
    test::setTestTheme(false);
    m_fx.tearDown();
}

// Shows the review over the fixture's window and waits until it is exposed. A timeout only warns,
// since QVERIFY returns without a value and can't be used in a function that returns a pointer.
TrackingReviewDialog* TestTrackingReview::open(const PortfolioSummary& summary)
{
    TrackingReviewDialog* dialog = showTrackingReviewDialog(m_fx.window.get(), summary);
    if (!QTest::qWaitForWindowExposed(dialog))
        qWarning("dialog not exposed");
    return dialog;
}

void TestTrackingReview::summaryText_data()
{
    QTest::addColumn<PortfolioSummary>("summary");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("six positions: the best four") << sixPositions()
        << QStringList{"📊【Tavo量化 · 模拟跟踪复盘】",
                       "📅 统计基准: 2026-03-14",
                       "🎯 策略胜率: 66.7% (4胜 2负)",
                       "📈 平均盈亏: +9.34%",
                       "💼 跟踪规模: 共 6 只 (在仓 4 / 已平仓 2)",
                       "🏆 代表性标的:",
                       "  · 宁德时代 (300750): +35.68% [倍量选股]",
                       "  · 招商银行 (600036): +16.78% [B1选股]",
                       "  · 五粮液 (000858): +7.96% [打胜仗]",
                       "  · 比亚迪 (002594): +0.22% [异动选股]",
                       "💡 数据基于公开市场客观量化统计与模拟跟踪，不构成投资建议"};
    // A single losing position without a tag: the expected line shows 量化选股 in place of the tag.
    // The win rate is left at its default and expected as 0.0%.
    PortfolioSummary untagged;
    untagged.totalPositions = 1;
    untagged.holdingCount = 1;
    untagged.lossCount = 1;
    untagged.avgProfitRate = -0.57;
    untagged.items = {position("510300", "沪深300ETF", "", -0.57, 35)};
    QTest::newRow("no tag: 量化选股") << untagged
        << QStringList{"📊【Tavo量化 · 模拟跟踪复盘】",
                       "📅 统计基准: 2026-03-14",
                       "🎯 策略胜率: 0.0% (0胜 1负)",
                       "📈 平均盈亏: -0.57%",
                       "💼 跟踪规模: 共 1 只 (在仓 1 / 已平仓 0)",
                       "🏆 代表性标的:",
                       "  · 沪深300ETF (510300): -0.57% [量化选股]",
                       "💡 数据基于公开市场客观量化统计与模拟跟踪，不构成投资建议"};
    // With no positions the heading 🏆 goes along with its lines, and an average of zero still
    // carries a plus sign.
    QTest::newRow("none") << PortfolioSummary{}
        << QStringList{"📊【Tavo量化 · 模拟跟踪复盘】",
                       "📅 统计基准: 2026-03-14",
                       "🎯 策略胜率: 0.0% (0胜 0负)",
                       "📈 平均盈亏: +0.00%",
                       "💼 跟踪规模: 共 0 只 (在仓 0 / 已平仓 0)",
                       "💡 数据基于公开市场客观量化统计与模拟跟踪，不构成投资建议"};
}

void TestTrackingReview::summaryText()
{
    QFETCH(PortfolioSummary, summary);
    QFETCH(QStringList, lines);
    // The date is an argument, so these rows depend on no clock.
    const QString text = trackingReviewText(summary, QDate(2026, 3, 14));
    // Comparing the whole list also fixes the number and order of the lines; an extra blank line
    // would fail here.
    QCOMPARE(text.split(QLatin1Char('\n')), lines);
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
}

void TestTrackingReview::posterColours_data()
{
    QTest::addColumn<double>("winRate");
    QTest::addColumn<double>("average");
    QTest::addColumn<bool>("winRed");
    QTest::addColumn<bool>("averageRed");
    // Both limits belong to the red side. The next row lies just under them, 49.9 and -0.01, and
    // must be green.
    QTest::newRow("exactly 50 % and exactly 0: red") << 50.0 << 0.0 << true << true;
    QTest::newRow("below both: green") << 49.9 << -0.01 << false << false;
    // The two values are judged separately, so one poster can show a red win rate beside a green
    // average.
    QTest::newRow("a win rate above, a loss on average") << 75.0 << -3.2 << true << false;
}

void TestTrackingReview::posterColours()
{
    QFETCH(double, winRate);
    QFETCH(double, average);
    QFETCH(bool, winRed);
    QFETCH(bool, averageRed);
    // The poster keeps its colours whatever way round the user has the price colours.
    for (const char* convention : {"red_up", "green_up"}) {
        UserData::priceColorMode = QString::fromLatin1(convention);
        PortfolioSummary s = sixPositions();
        s.winRate = winRate;
        s.avgProfitRate = average;
        TrackingPoster poster(s);
        const QImage image = renderTrackingPoster(&poster);
        // Checks one value cell: more than 40 pixels of the expected colour and not one of the
        // other. valueRect is in the poster's own coordinates while pixelColor works in image
        // pixels, so each side is multiplied by the export ratio 3: a left edge at 20 is read from
        // 60.
        const auto sample = [&](int cell, bool red) {
            const QRectF r = poster.valueRect(cell);
            const QRect box(qRound(r.left() * 3), qRound(r.top() * 3), qRound(r.width() * 3), qRound(r.height() * 3));
            const int reds = pixelsNear(image, box, kPosterGain);
            const int greens = pixelsNear(image, box, kPosterLoss);
            return red ? reds > 40 && greens == 0 : greens > 40 && reds == 0;
        };
        // Cell 0 holds the win rate and cell 1 the average. The convention is passed as the
        // message, so a failure tells which setting it happened under.
        QVERIFY2(sample(0, winRed), convention);
        QVERIFY2(sample(1, averageRed), convention);
    }
    // The setting is global, so it is emptied again for the tests that follow.
    UserData::priceColorMode = QString();
}

void TestTrackingReview::posterAtTheExportRatio()
{
    for (const PortfolioSummary& s : {sixPositions(), PortfolioSummary{}}) {
        TrackingPoster poster(s);
        QCOMPARE(poster.width(), 360);
        const QImage image = renderTrackingPoster(&poster);
        // 360 logical units at a ratio of 3 give 1080 pixels.
        QCOMPARE(image.width(), 1080);
        QCOMPARE(image.height(), poster.height() * 3);
        QCOMPARE(image.devicePixelRatio(), 3.0);
        // The representatives stop at four: six positions give 4, none gives 0.
        QCOMPARE(poster.representatives().size(), s.items.isEmpty() ? 0 : 4);
    }
    // Without positions the representative block goes: the poster is shorter.
    QVERIFY(TrackingPoster(PortfolioSummary{}).height() < TrackingPoster(sixPositions()).height());
}

void TestTrackingReview::saveAtAFixedClock()
{
    auto panel = std::make_shared<PanelStandIn>();
    QTemporaryDir dir;
    panel->folder = dir.path();
    // Installed before the click, because the save asks for its path through this selector.
    Facilities::set<FileSelector>(panel);
    TrackingReviewDialog* dialog = open(sixPositions());
    m_fx.presenter->clear();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QCOMPARE(panel->asked.size(), 1);
    const SaveFileRequest& request = panel->asked.first();
    QCOMPARE(request.suggestedName, QStringLiteral("Tavo量化_模拟复盘_20260314_0930.png"));
    QCOMPARE(request.filters.size(), 1);
    QCOMPARE(request.filters.first().label, QStringLiteral("PNG图片"));
    QCOMPARE(request.filters.first().patterns, QStringList{QStringLiteral("*.png")});
    const QString path = dir.path() + QStringLiteral("/Tavo量化_模拟复盘_20260314_0930.png");
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("海报已保存至: ") + path});
    // Reading the file back shows that a real image was written; a missing or broken file would
    // load as a null image of width 0.
    const QImage saved(path);
    QCOMPARE(saved.width(), 1080);
    QCOMPARE(saved.height(), dialog->poster()->height() * 3);
    QVERIFY(!dialog->isExporting());
    QVERIFY(dialog->saveButton()->isEnabled());
    QCOMPARE(dialog->saveButton()->text(), QStringLiteral("保存海报"));
}

void TestTrackingReview::secondSaveWhileExportingIsIgnored()
{
    auto panel = std::make_shared<PanelStandIn>();
    QTemporaryDir dir;
    panel->folder = dir.path();
    Facilities::set<FileSelector>(panel);
    TrackingReviewDialog* dialog = open(sixPositions());
    bool exportingWhileOpen = false;
    QString labelWhileOpen;
    // Looks at the dialog in the middle of the first save, then starts another from there. The
    // results go into locals and are checked afterwards, once savePoster has returned.
    panel->whileOpen = [&] {
        exportingWhileOpen = dialog->isExporting() && !dialog->saveButton()->isEnabled();
        labelWhileOpen = dialog->saveButton()->text();
        dialog->savePoster(); // a second press while the panel is open
    };
    dialog->savePoster();
    // One request means the second press was turned away before it reached the panel. The file
    // count below couldn't show that alone, as both saves would suggest the same name under the
    // fixed clock.
    QCOMPARE(panel->asked.size(), 1);
    QVERIFY(exportingWhileOpen);
    QCOMPARE(labelWhileOpen, QStringLiteral("生成中..."));
    QVERIFY(!dialog->isExporting());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestTrackingReview::cancelledPanelShowsNothing()
{
    auto panel = std::make_shared<PanelStandIn>();
    // The folder stays empty, so the panel answers with a cancel.
    Facilities::set<FileSelector>(panel);
    TrackingReviewDialog* dialog = open(PortfolioSummary{});
    m_fx.presenter->clear();
    dialog->savePoster();
    // Proves that the panel really was asked, so the missing toast comes from the cancel and not
    // from a save that never started.
    QCOMPARE(panel->asked.size(), 1);
    QVERIFY(m_fx.presenter->toasts().isEmpty());
    QVERIFY(!dialog->isExporting());
}

void TestTrackingReview::copyPutsTheTextOnTheClipboard()
{
    TrackingReviewDialog* dialog = open(sixPositions());
    m_fx.presenter->clear();
    QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), trackingReviewText(sixPositions(), QDate(2026, 3, 14)));
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("战绩总结已复制到剪贴板")});
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    // Waited for, because the dialog need not be gone as soon as the click returns.
    QTRY_VERIFY(!test::shownDialog<TrackingReviewDialog>());
}

void TestTrackingReview::screenshots()
{
    for (const bool dark : {false, true}) {
        test::setTestTheme(dark);
        TrackingReviewDialog* dialog = open(sixPositions());
        QTest::qWait(400);
        test::saveScreenshot(dialog, dark ? QStringLiteral("tracking_review_dark") : QStringLiteral("tracking_review_light"));
        // Closed before the theme changes, so the next round opens a new dialog in the other
        // theme.
        dialog->closeNow();
    }
    TrackingPoster empty{PortfolioSummary{}};
    renderTrackingPoster(&empty).save(test::screenshotPath(QStringLiteral("tracking_poster_empty")));
    TrackingPoster six{sixPositions()};
    renderTrackingPoster(&six).save(test::screenshotPath(QStringLiteral("tracking_poster_six")));
}

// The class with Q_OBJECT is declared in a .cpp, so its generated .moc has to be included below
// it.
QTEST_MAIN(TestTrackingReview)
#include "tst_tracking_review.moc"
