// The history review bar and the sentiment calendar, driven as a user would: the chips and their
// toasts, picking a day in the calendar served by the development server, the calendar's cells,
// levels, selection and tooltips; screenshots of both.
#include "base/json_reader.h"
#include "market/overview/sentiment_calendar_state.h"
#include "market/overview/ui/history_review_bar.h"
#include "market/overview/ui/sentiment_calendar_dialog.h"
#include "net/api_client.h"
#include "recording_presenter.h"
#include "test_env.h"
#include "test_server.h"
#include "tools/devserver/dev_server.h"
#include "theme/theme_tokens.h"
#include "ui_test_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace tavo;

namespace {
// The bar on the page's own background, as the header shows it.
QString shootOnPage(HistoryReviewBar& bar, const QString& name)
{
    // The page lives on the stack and a QWidget deletes its children when it goes, so the bar must
    // be back under its old parent before this function returns.
    QWidget page;
    page.setStyleSheet(QStringLiteral("background: %1;").arg(ThemeTokens::current().pageBackground.name()));
    page.resize(460, 52);
    // Parent and geometry are kept because the caller goes on using the bar, clicking its chips,
    // after the picture is taken.
    QWidget* oldParent = bar.parentWidget();
    const QRect oldGeometry = bar.geometry();
    bar.setParent(&page);
    bar.setGeometry(16, 10, 420, 32);
    page.show();
    QTest::qWait(20);
    const QString path = test::saveScreenshot(&page, name);
    bar.setParent(oldParent);
    bar.setGeometry(oldGeometry);
    // QWidget::setParent hides the widget, so without this show the bar would stay invisible in
    // its old parent.
    bar.show();
    return path;
}

// Waits up to five seconds for a calendar that is visible and not on its way out, and returns null
// when none comes. Skipping closing dialogs matters when a test opens the calendar twice: the
// first one may still be a top-level widget.
SentimentCalendarDialog* openCalendar()
{
    SentimentCalendarDialog* found = nullptr;
    // QTRY_VERIFY_WITH_TIMEOUT leaves the enclosing function with a plain return on failure, which
    // doesn't compile in a function that returns a pointer. The void lambda takes that return, and
    // the function still hands back what was found.
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT((found = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<SentimentCalendarDialog*>(w); d && d->isVisible() && !d->isClosing())
                    return d;
            return static_cast<SentimentCalendarDialog*>(nullptr);
        }()) != nullptr, 5000);
    }();
    return found;
}
} // namespace

// Qt Test calls init and cleanup around each test function, and around each data row, so every
// test starts with its own environment, presenter, server and host window.
class TestHistoryReviewBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void latestDayShowsOnlyTheChipAndRefresh();
    void pastDayAndReturnToLatest();
    void pickingDaysInTheCalendar();
    void calendarCellsAndLevels();
    void calendarFiltersAndFailures();
    void levelColours_data();
    void levelColours();

private:
    std::unique_ptr<test::TestEnv> m_env;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    std::unique_ptr<dev::DevServer> m_server;
    std::unique_ptr<QWidget> m_host;
};

// Builds the fixture from the bottom up: environment, presenter, client, server, window. The
// client's base address is set after its reset and after the server listens, since the address
// comes from the running server.
void TestHistoryReviewBar::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_presenter = test::RecordingPresenter::install();
    ApiClient::instance().resetForTests();
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_server = std::make_unique<dev::DevServer>(o);
    QVERIFY(m_server->listen(0));
    ApiClient::setBaseUrl(m_server->baseUrl());
    // Every test starts in the dark theme, so a test that switches to the light one for a picture
    // doesn't affect the next.
    test::setTestTheme(true);
    m_host = std::make_unique<QWidget>();
    m_host->resize(1200, 800);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

// Takes things down in the reverse order of init: the window and its child widgets go while the
// server and client still stand, and the environment goes last.
void TestHistoryReviewBar::cleanup()
{
    m_host.reset();
    m_server.reset();
    ApiClient::instance().resetForTests();
    test::RecordingPresenter::uninstall();
    m_env.reset();
}

void TestHistoryReviewBar::latestDayShowsOnlyTheChipAndRefresh()
{
    // The bar is a child of the host window but lives on the stack. It is destroyed at the end of
    // the test, before cleanup deletes the host, so it is not deleted twice.
    HistoryReviewBar bar(m_host.get());
    bar.move(20, 20);
    bar.resize(420, 32);
    bar.show();
    QVERIFY(!bar.hasHistoryDate());
    QCOMPARE(bar.dateChip()->text(), QStringLiteral("历史复盘"));
    QVERIFY(!bar.latestChip()->isVisible());
    QVERIFY(bar.refreshButton()->isVisible());
    QCOMPARE(bar.refreshButton()->toolTip(), QStringLiteral("刷新数据"));
    // The spy counts from its creation, so it has to exist before the click.
    QSignalSpy refresh(&bar, &HistoryReviewBar::refreshRequested);
    bar.setBusy(true);
    QTest::mouseClick(bar.refreshButton(), Qt::LeftButton); // still tappable while busy
    QCOMPARE(refresh.size(), 1);
    shootOnPage(bar, QStringLiteral("history-bar-latest-busy"));
}

void TestHistoryReviewBar::pastDayAndReturnToLatest()
{
    HistoryReviewBar bar(m_host.get());
    bar.move(20, 20);
    bar.resize(420, 32);
    bar.show();
    bar.setHistoryDate(QStringLiteral("20240607"));
    QCOMPARE(bar.dateChip()->text(), QStringLiteral("复盘: 2024-06-07"));
    QVERIFY(bar.latestChip()->isVisible());
    QCOMPARE(bar.latestChip()->text(), QStringLiteral("返回最新"));
    QTest::qWait(250); // the chip's colour change
    shootOnPage(bar, QStringLiteral("history-bar-past-day"));
    test::setTestTheme(false);
    shootOnPage(bar, QStringLiteral("history-bar-past-day-light"));

    // Created after setHistoryDate, so the single expected signal can only come from the click on
    // the chip.
    QSignalSpy changed(&bar, &HistoryReviewBar::dateChanged);
    QTest::mouseClick(bar.latestChip(), Qt::LeftButton);
    QCOMPARE(changed.size(), 1);
    // The signal carries an optional date, and an empty optional stands for the latest day.
    QVERIFY(!changed.first().first().value<std::optional<QString>>());
    // The whole list is compared, so this also proves that setHistoryDate above raised no toast of
    // its own.
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("已恢复至最新数据")});
    QCOMPARE(m_presenter->events.first().kind, ToastKind::Info);
}

void TestHistoryReviewBar::pickingDaysInTheCalendar()
{
    HistoryReviewBar bar(m_host.get());
    bar.show();
    std::optional<QString> reported;
    int reports = 0;
    // Plays the part of the page: records each report and gives the date back to the bar. The
    // bar's text is then checked through the same round trip, and the count shows that handing the
    // date back doesn't cause a second report.
    connect(&bar, &HistoryReviewBar::dateChanged, this, [&](const std::optional<QString>& d) {
        reported = d;
        ++reports;
        bar.setHistoryDate(d); // as the page hands the date back
    });

    // A past day: the eight digits go to the page, the toast quotes the date with its dashes.
    QTest::mouseClick(bar.dateChip(), Qt::LeftButton);
    SentimentCalendarDialog* dialog = openCalendar();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->state().loading(), 30000);
    // The test picks the third cell by index, so the server has to deliver enough days first.
    QVERIFY(dialog->cells().size() >= 10);
    QCOMPARE(dialog->selectedIndex(), 0); // no day chosen: the latest
    // Copied before the click, because picking a day closes the dialog that owns the list.
    const QString third = dialog->state().days().at(2).date;
    QTest::mouseClick(dialog->cells().at(2), Qt::LeftButton);
    QCOMPARE(reports, 1);
    // A cell dated 2024-06-05 must be reported as 20240605, while the toast and the chip keep the
    // dashes.
    QCOMPARE(*reported, QString(third).remove(QLatin1Char('-')));
    QCOMPARE(m_presenter->toasts().last(), QStringLiteral("已切换至 ") + third + QStringLiteral(" 历史复盘数据"));
    QCOMPARE(m_presenter->events.last().kind, ToastKind::Success);
    QCOMPARE(bar.dateChip()->text(), QStringLiteral("复盘: ") + third);

    // The calendar opens on the chosen day; its first cell returns to the latest day.
    QTRY_VERIFY(!dialog || dialog->isClosing() || !dialog->isVisible());
    QTest::qWait(300);
    QTest::mouseClick(bar.dateChip(), Qt::LeftButton);
    dialog = openCalendar();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->state().loading(), 30000);
    // The opening transition has to finish before the picture, or the calendar would be caught
    // half shown.
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    QCOMPARE(dialog->selectedIndex(), 2); // the chosen day
    test::saveScreenshot(dialog, QStringLiteral("sentiment-calendar-dark"));
    // The first cell stands for the latest day, so the bar reports an empty optional rather than
    // that day's date. Its toast also differs from the one of the return chip.
    QTest::mouseClick(dialog->cells().first(), Qt::LeftButton);
    QCOMPARE(reports, 2);
    QVERIFY(!reported);
    QCOMPARE(m_presenter->toasts().last(), QStringLiteral("已恢复至最新交易日数据"));
    QCOMPARE(m_presenter->events.last().kind, ToastKind::Info);
}

void TestHistoryReviewBar::calendarCellsAndLevels()
{
    // This local server takes the place of the development server for the client, so the test
    // controls each field of the answer. The next init points the client elsewhere again.
    test::TestServer server;
    QVERIFY(server.start());
    ApiClient::setBaseUrl(server.baseUrl());
    // Five records yield four cells. The third has zero counts, score and turnover and an empty
    // level, so it is dropped; the fourth differs in having one advancer and is kept. The last
    // writes its date without dashes.
    server.route("GET", QStringLiteral("app/market/wrap/calendar"), test::TestServer::envelope(R"([
        {"date":"2024-06-07","score":82,"level":"高度亢奋","up_count":4100,"down_count":900,"limit_up_count":95,"limit_down_count":2,"total_turnover":12000},
        {"date":"2024-06-06","score":74,"level":"偏暖活跃","up_count":3000,"down_count":2000,"limit_up_count":0,"limit_down_count":0,"total_turnover":9876.5},
        {"date":"2024-06-05","score":0,"level":"","up_count":0,"down_count":0,"total_turnover":0},
        {"date":"2024-06-04","score":0,"level":"   ","up_count":1,"down_count":0,"total_turnover":0},
        {"date":"20240603","score":24,"level":"冰点恐慌","up_count":600,"down_count":4400,"limit_up_count":8,"limit_down_count":40,"total_turnover":8000}
    ])"));
    std::optional<QString> picked;
    auto* dialog = showSentimentCalendarDialog(m_host.get(), [&](const QString& p) { picked = p; },
                                               QStringLiteral("2024-06-06"));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->state().loading(), 10000);
    QCOMPARE(server.lastRequest(QStringLiteral("app/market/wrap/calendar")).query.queryItemValue(QStringLiteral("limit")),
             QStringLiteral("30"));
    // The day without any data is left out; one advancer is enough.
    QCOMPARE(dialog->cells().size(), 4);
    // Index 2 is 2024-06-04 because 2024-06-05 was dropped, so cell and day indexes count the kept
    // days, not the server's records.
    const auto& days = dialog->state().days();
    QCOMPARE(days.at(2).date, QStringLiteral("2024-06-04"));
    // A dashed date is cut to month and day, 2024-06-07 giving 06/07. A date without dashes can't
    // be split that way and is shown whole.
    QCOMPARE(SentimentCalendarState::cellDateLabel(days.at(0).date), QStringLiteral("06/07"));
    QCOMPARE(SentimentCalendarState::cellDateLabel(days.at(3).date), QStringLiteral("20240603"));
    // The tooltip is compared as rendered text, so the markup behind it may change without
    // breaking the test. Turnover has one decimal: 12000 becomes 12000.0.
    QCOMPARE(test::renderedText(dialog->cells().at(0)->toolTip()),
             QStringLiteral("2024-06-07\n情绪得分: 82分 (高度亢奋)\n上涨: 4100  下跌: 900\n涨停: 95  跌停: 2\n成交: 12000.0亿元"));
    QVERIFY(test::renderedText(dialog->cells().at(1)->toolTip()).endsWith(QStringLiteral("成交: 9876.5亿元")));
    // Four cells still give five columns, so the grid's width doesn't shrink with the number of
    // days.
    QCOMPARE(dialog->columns(), 5);
    QCOMPARE(dialog->selectedIndex(), 1);
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    test::setTestTheme(false);
    test::saveScreenshot(dialog, QStringLiteral("sentiment-calendar-light"));
    QTest::mouseClick(dialog->cells().at(3), Qt::LeftButton);
    QCOMPARE(*picked, QStringLiteral("20240603")); // reported as it stands
}

void TestHistoryReviewBar::calendarFiltersAndFailures()
{
    test::TestServer server;
    QVERIFY(server.start());
    ApiClient::setBaseUrl(server.baseUrl());
    // A failure, an answer that is no list, and a mistyped day: the empty text, no spinner.
    const QList<test::HttpResponse> answers{test::TestServer::envelope("null", 500, QStringLiteral("服务暂时不可用")),
                                            test::TestServer::envelope(R"({"days":[]})"),
                                            test::TestServer::envelope(R"([{"date":"2024-06-07","score":"80"}])")};
    // Each round replaces the route's answer and opens a new calendar, so the three cases don't
    // share a dialog.
    for (const test::HttpResponse& answer : answers) {
        server.route("GET", QStringLiteral("app/market/wrap/calendar"), answer);
        auto* dialog = showSentimentCalendarDialog(m_host.get(), {}, std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->state().loading(), 10000);
        QVERIFY(dialog->cells().isEmpty());
        // With no cells there is nothing to select, not even the default first one, hence -1.
        QCOMPARE(dialog->selectedIndex(), -1);
        QCOMPARE(dialog->emptyText(), QStringLiteral("暂无情绪日历历史记录"));
        QVERIFY(m_presenter->toasts().isEmpty()); // failures show no toast
        // The dialog is dismissed and given time to close before the next round opens another on
        // the same host.
        dialog->dismiss();
        QTest::qWait(260);
    }
    // The first cell is selected when no day is given; picking it reports an empty text.
    QList<SentimentCalendarDay> days(2);
    days[0].date = QStringLiteral("2024-06-07");
    days[1].date = QStringLiteral("2024-06-06");
    // Index 0 is the latest day and gives an empty text even though it has a date; index 1 gives
    // its date unchanged. The bar turns the empty text into its empty optional.
    QCOMPARE(SentimentCalendarState::pickedText(days, 0), QString());
    QCOMPARE(SentimentCalendarState::pickedText(days, 1), QStringLiteral("2024-06-06"));
}

void TestHistoryReviewBar::levelColours_data()
{
    // Both edges of the bands are covered: red from 75, orange 60 to 74, slate 45 to 59, cyan 25
    // to 44, green below 25. The colours are cast to uint because Qt Test requires each value to
    // match its column's type exactly.
    QTest::addColumn<int>("score");
    QTest::addColumn<uint>("colour");
    QTest::newRow("75 red") << 75 << uint(0xFFEF4444);
    QTest::newRow("74 orange") << 74 << uint(0xFFF97316);
    QTest::newRow("60 orange") << 60 << uint(0xFFF97316);
    QTest::newRow("59 slate") << 59 << uint(0xFF94A3B8);
    QTest::newRow("45 slate") << 45 << uint(0xFF94A3B8);
    QTest::newRow("44 cyan") << 44 << uint(0xFF06B6D4);
    QTest::newRow("25 cyan") << 25 << uint(0xFF06B6D4);
    QTest::newRow("24 green") << 24 << uint(0xFF10B981);
    QTest::newRow("0 green") << 0 << uint(0xFF10B981);
}

void TestHistoryReviewBar::levelColours()
{
    QFETCH(int, score);
    QFETCH(uint, colour);
    QCOMPARE(uint(sentimentLevelColor(score)), colour);
}

// Q_OBJECT is used in a source file here, so the generated moc code has to be included at the end,
// after the class is complete.
QTEST_MAIN(TestHistoryReviewBar)
#include "tst_history_review_bar.moc"
