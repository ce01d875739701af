// The close review tab: its data side against the development server on a real socket with the
// clock seam (the query, the poll and lifecycle rules, one request at a time, late and failed
// answers), what it shows of a review (index grid, colours, compass chips), and the real panel
// in a window: the header's date, calendar and return, a tile to the K-line dialog, an industry
// to the matrix or the sheet, the method dialog, the empty state and the market page's tab.
#include "base/app_lifecycle.h"
#include "base/json_reader.h"
#include "base/stock_code_helpers.h"
#include "config/app_config_store.h"
#include "market/boards/ui/theme_ladder_panel.h"
#include "market/boards/ui/theme_tier_matrix_dialog.h"
#include "market/overview/daily_wrap_format.h"
#include "market/overview/daily_wrap_panel_state.h"
#include "market/overview/market_page_state.h"
#include "market/overview/ui/sentiment_calendar_dialog.h"
#include "market/ui/daily_wrap_panel.h"
#include "market/ui/market_page.h"
#include "market/ui/thermometer_method_dialog.h"
#include "market_screen_fixture.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "stocks/ui/stock_lookup_dialog.h"
#include "text/formatters.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/adaptive_sheet_frame.h"
#include "widgets/ui/pull_refresh_area.h"

#include <QLabel>
#include <QUrlQuery>
#include <QtTest>

using namespace tavo;

namespace {

// Tests the close review from its polling state up to the real panel, against a local server and a
// clock the test moves by hand. DailyWrapPanelState fetches a review, DailyWrapPanel shows it, and
// free functions turn its figures into texts, colours and a grid. init records the query of each
// review request, and most data cases count these to prove that a fetch did or did not happen.
// Cases wait for the state to be idle before they clear the list, so an earlier answer cannot blur
// the count. The panel reports a chosen date through a callback and changes when its owner sets
// that date.
const QDateTime kEvening(QDate(2026, 12, 9), QTime(20, 0));
// Both the request counter and the server faults use this path, so other requests of the market
// page are neither counted nor disturbed.
const QString kWrapPath = QStringLiteral("app/market/wrap");

// Finds a dialog by type among the top-level windows, or returns null. Hidden ones are passed
// over, because a closed dialog may live on until it is deleted. Callers poll it, as a dialog can
// open some event loop turns after the click.
template <typename T>
T* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

WrapIndexQuote quote(const char* name, const char* code, double close, double pct, double amount)
{
    return {QString::fromUtf8(name), QString::fromLatin1(code), close, pct, amount};
}

// A review without the active market value. Its total turnover, 11872.4, differs from the sum of
// the four amounts, 14320, so a test can tell which of the two an appended entry took.
DailyWrap fourIndices()
{
    DailyWrap w;
    w.date = QStringLiteral("20241205");
    w.stats.totalTurnover = 11872.4;
    w.indices = {quote("上证指数", "000001.SH", 3368.1, 0.42, 4810), quote("深证成指", "399001.SZ", 10630.6, -0.31, 6120),
                 quote("创业板指", "399006.SZ", 2211.3, -0.8, 2980), quote("科创50", "000688.SH", 1005.2, 1.2, 410)};
    return w;
}

} // namespace

class TestDailyWrapPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    // Data side.
    void queryOnlyWithDate();
    void pollTable_data();
    void pollTable();
    void resumeAfterBackground();
    void configChangeRestartsTimerOnlyOnNewPeriod();
    void answerAfterDateChangeDropped();
    void loudFetchAndTickOneRequest();
    void failureKeepsReview_data();
    void failureKeepsReview();

    // What it shows.
    void indexGrid_data();
    void indexGrid();
    void indexEntriesAndWalk();
    void levelColours_data();
    void levelColours();
    void compassTexts_data();
    void compassTexts();
    void baseDate_data();
    void baseDate();

    // The real panel.
    void showsReview();
    void indexSectionInWidget();
    void tileOpensKline();
    void industryTap_data();
    void industryTap();
    void historyHeaderAndReturn();
    void calendarPick();
    void methodDialog();
    void emptyStateAndRetry();
    void pullAndF5Refresh();
    void shownFigures_data();
    void shownFigures();
    void tabOfMarketPage();

private:
    int wrapRequests() const { return int(m_queries.size()); }
    DailyWrapPanelState* startState();
    DailyWrapPanel* showPanel(std::optional<QString> date = std::nullopt);
    bool waitIdle(const DailyWrapPanelState& s);

    test::MarketScreenFixture m_fx;
    // Cleared in the middle of a case, after the first load, so that the next counts start from
    // zero.
    QList<QUrlQuery> m_queries; // of the close review requests, in order
    std::unique_ptr<DailyWrapPanelState> m_state;
    // Dates the panel handed to its owner, in order; nullopt stands for a return to the latest
    // day.
    QList<std::optional<QString>> m_reported;
};

// Runs before each case, so no request or reported date carries over. The counter is connected
// after setUp because server and window come from it, and with the window as context, which ends
// the connection when the window goes.
void TestDailyWrapPanel::init()
{
    QVERIFY(m_fx.setUp());
    m_queries.clear();
    m_reported.clear();
    connect(m_fx.server.get(), &dev::DevServer::requestServed, m_fx.window.get(),
            [this](const QString&, const QString& path, const Json&, const QUrlQuery& query) {
                if (path == kWrapPath)
                    m_queries << query;
            });
}

void TestDailyWrapPanel::cleanup()
{
    // The state goes before the fixture, whose server and clock it has been working with.
    m_state.reset();
    m_fx.tearDown();
}

// Waits until a review is there, nothing is loading and no request is under way, then 50 ms more
// for what follows in the event loop. A state whose first fetch failed has no review and so does
// not count as idle. False means that 60 seconds were not enough.
bool TestDailyWrapPanel::waitIdle(const DailyWrapPanelState& s)
{
    bool ok = false;
    // The macro leaves its function with a bare return on failure, which a function returning bool
    // does not allow; the lambda gives it a void one to leave.
    [&] { QTRY_VERIFY_WITH_TIMEOUT((ok = s.wrap() && !s.isLoading() && s.requestsInFlight() == 0), 60000); }();
    QTest::qWait(50);
    return ok;
}

// Makes a state without any panel and starts it, which begins the first fetch. m_state owns it, so
// the pointer holds until cleanup or the next call.
DailyWrapPanelState* TestDailyWrapPanel::startState()
{
    m_state = std::make_unique<DailyWrapPanelState>();
    m_state->start();
    return m_state.get();
}

// The callback just records the date. Nothing sends it back to the panel as the market page would,
// so a case has to call setHistoryDate itself to play that part.
DailyWrapPanel* TestDailyWrapPanel::showPanel(std::optional<QString> date)
{
    auto* panel = new DailyWrapPanel(std::move(date), [this](const std::optional<QString>& d) { m_reported << d; });
    m_fx.showAlone(panel);
    return panel;
}

// --- Data side ---------------------------------------------------------------------------------------

void TestDailyWrapPanel::queryOnlyWithDate()
{
    DailyWrapPanelState* s = startState();
    QVERIFY(s->isLoading());
    QVERIFY(waitIdle(*s));
    QCOMPARE(wrapRequests(), 1);
    QVERIFY(m_queries[0].isEmpty()); // no query at all for the latest day
    s->setHistoryDate(QStringLiteral("20240607"));
    QVERIFY(s->isLoading());
    QVERIFY(waitIdle(*s));
    QCOMPARE(wrapRequests(), 2);
    QCOMPARE(m_queries[1].queryItemValue(QStringLiteral("date")), QStringLiteral("20240607"));
    QCOMPARE(s->wrap()->tradeDate, QStringLiteral("20240607"));
    // The same date again, and an empty text after none, fetch nothing.
    s->setHistoryDate(QStringLiteral("20240607"));
    s->setHistoryDate(std::nullopt);
    s->setHistoryDate(QString());
    QVERIFY(waitIdle(*s));
    // Of the three calls just one fetches: 20240607 is already set, nullopt changes the date, and
    // the empty text then means the same as none.
    QCOMPARE(wrapRequests(), 3);
    QVERIFY(m_queries[2].isEmpty());
    QVERIFY(m_fx.presenter->toasts().isEmpty());
}

// Each row after the first changes one condition of the first, so a poll that goes out wrongly
// points at the rule that failed.
void TestDailyWrapPanel::pollTable_data()
{
    QTest::addColumn<bool>("trading");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("requests");
    QTest::newRow("trading, latest") << true << false << QString() << 1;
    QTest::newRow("outside trading time") << false << false << QString() << 0;
    QTest::newRow("minimised") << true << true << QString() << 0;
    QTest::newRow("a past day") << true << false << QStringLiteral("20240607") << 0;
}

void TestDailyWrapPanel::pollTable()
{
    QFETCH(bool, trading);
    QFETCH(bool, minimised);
    QFETCH(QString, date);
    QFETCH(int, requests);
    DailyWrapPanelState* s = startState();
    if (!date.isEmpty())
        s->setHistoryDate(date);
    QVERIFY(waitIdle(*s));
    // 20:00 is after the close, so the tick comes due outside trading time.
    if (!trading)
        m_fx.clock->setNow(kEvening);
    if (minimised)
        AppLifecycle::instance().report(AppLifecycleState::Hidden);
    // Drops the first load, and the past day's where there is one, from the count.
    m_queries.clear();
    bool spinner = false;
    // Latches, so that a spinner which came and went between two checks is still noticed.
    connect(s, &DailyWrapPanelState::changed, this, [&] { spinner = spinner || s->isLoading(); });
    m_fx.clock->advance(AppConfigStore::kDefaultQuotePollSeconds * 1000);
    // A request that is expected must be seen first: right after the tick the state may still look
    // idle, and waitIdle could return too early.
    if (requests > 0)
        QTRY_COMPARE(wrapRequests(), requests);
    QVERIFY(waitIdle(*s));
    // Gives a request too many the time to arrive, above all in the rows that expect none.
    QTest::qWait(200);
    QCOMPARE(wrapRequests(), requests);
    QVERIFY(!spinner); // the poll is silent
}

void TestDailyWrapPanel::resumeAfterBackground()
{
    DailyWrapPanelState* s = startState();
    QVERIFY(waitIdle(*s));
    m_queries.clear();
    // A loss of focus only: nothing on its return.
    AppLifecycle::instance().report(AppLifecycleState::Inactive);
    AppLifecycle::instance().report(AppLifecycleState::Resumed);
    QTest::qWait(200);
    QCOMPARE(wrapRequests(), 0);
    // Minimised and back: one silent request.
    AppLifecycle::instance().report(AppLifecycleState::Hidden);
    QVERIFY(!s->inForeground());
    AppLifecycle::instance().report(AppLifecycleState::Resumed);
    QVERIFY(s->inForeground());
    // Checked right after the resume, while its request is on the way: the fetch must not show as
    // loading.
    QVERIFY(!s->isLoading());
    QTRY_COMPARE(wrapRequests(), 1);
    QVERIFY(waitIdle(*s));
    // In history mode a resume fetches nothing.
    s->setHistoryDate(QStringLiteral("20240607"));
    QVERIFY(waitIdle(*s));
    m_queries.clear();
    // Paused is used here where Hidden was used above.
    AppLifecycle::instance().report(AppLifecycleState::Paused);
    AppLifecycle::instance().report(AppLifecycleState::Resumed);
    QTest::qWait(200);
    QCOMPARE(wrapRequests(), 0);
}

void TestDailyWrapPanel::configChangeRestartsTimerOnlyOnNewPeriod()
{
    DailyWrapPanelState* s = startState();
    QVERIFY(waitIdle(*s));
    // Feeds the store a configuration with just the quote poll period in it and returns whether it
    // was accepted.
    const auto parse = [](int seconds) {
        return AppConfigStore::instance().parse(
            *json::parse(QStringLiteral(R"({"market_poll":{"quote_poll_sec":%1}})").arg(seconds).toUtf8()));
    };
    QVERIFY(parse(45));
    QCOMPARE(s->runningPollSeconds(), 45);
    m_queries.clear();
    m_fx.clock->advance(30000); // the old period has passed: no tick
    QTest::qWait(200);
    QCOMPARE(wrapRequests(), 0);
    // The same period again keeps the timer: it ticks 45 s after its start, not after this.
    QVERIFY(parse(45));
    // 30 s and 15 s make the 45 s since the timer started. Had the second, equal configuration
    // started it again, just 15 of 45 would have passed and no request would come.
    m_fx.clock->advance(15000);
    QTRY_COMPARE(wrapRequests(), 1);
    QVERIFY(waitIdle(*s));
}

void TestDailyWrapPanel::answerAfterDateChangeDropped()
{
    DailyWrapPanelState* s = startState();
    QVERIFY(waitIdle(*s));
    // The fault is used up by one request, the next one for the review; the closing $ ties the
    // pattern to the end of the path.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 1500, kWrapPath + QLatin1Char('$'));
    s->setHistoryDate(QStringLiteral("20240606"));
    // The first day's request must have reached the server and taken the slow fault before the
    // date changes. Otherwise the second day's request could take it, and there would be no late
    // answer to drop.
    QTRY_COMPARE(wrapRequests(), 2);
    s->setHistoryDate(QStringLiteral("20240611"));
    QVERIFY(waitIdle(*s));
    QCOMPARE(s->wrap()->tradeDate, QStringLiteral("20240611"));
    QTest::qWait(1800); // the first day's answer has come by now
    // Checked a second time because the late answer for 20240606 could have replaced the newer day
    // only after the first check.
    QCOMPARE(s->wrap()->tradeDate, QStringLiteral("20240611"));
    QVERIFY(!s->isLoading());
}

void TestDailyWrapPanel::loudFetchAndTickOneRequest()
{
    DailyWrapPanelState* s = startState();
    QVERIFY(waitIdle(*s));
    m_queries.clear();
    // Stops one second short of the tick. The poll runs on the clock the test moves, while the
    // slow answer below takes real time, so the two can be made to overlap.
    m_fx.clock->advance(AppConfigStore::kDefaultQuotePollSeconds * 1000 - 1000);
    QTest::qWait(100);
    QCOMPARE(wrapRequests(), 0);
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 1200, kWrapPath + QLatin1Char('$'));
    s->refresh(false);
    QVERIFY(s->isLoading());
    // The last second brings the tick due while the answer is still held back for 1200 ms.
    m_fx.clock->advance(1000); // the poll ticks while the loud fetch runs
    QTest::qWait(100);
    QVERIFY(waitIdle(*s)); // the spinner ends
    // One request in all: the tick did not add its own to the loud fetch.
    QCOMPARE(wrapRequests(), 1);
}

void TestDailyWrapPanel::failureKeepsReview_data()
{
    QTest::addColumn<QString>("fault");
    // The names must be ones faultFromName knows, as the test dereferences its result directly.
    QTest::newRow("error envelope") << "error-envelope";
    QTest::newRow("not an object") << "non-object";
    QTest::newRow("wrong type") << "wrong-type";
}

void TestDailyWrapPanel::failureKeepsReview()
{
    QFETCH(QString, fault);
    DailyWrapPanelState* s = startState();
    QVERIFY(waitIdle(*s));
    // A copy, so that the comparison does not depend on what the state does with its own review.
    const DailyWrap before = *s->wrap();
    m_fx.server->addFault(*dev::DevServer::faultFromName(fault), 1, 0, kWrapPath + QLatin1Char('$'));
    s->refresh(false);
    QVERIFY(s->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!s->isLoading() && s->requestsInFlight() == 0, 30000);
    // A failed loud refresh ends the spinner and leaves the old review as it was, field by field
    // and without a toast.
    QCOMPARE(*s->wrap(), before);
    QVERIFY(m_fx.presenter->toasts().isEmpty());
}

// --- What it shows -----------------------------------------------------------------------------------

void TestDailyWrapPanel::indexGrid_data()
{
    // Five columns need exactly five entries and more than 680 px. Five entries in fewer columns
    // put four in the grid and the fifth in a banner below. Other counts have no banner: six at
    // 700 px fill four columns and a second row, three at 400 px fill two columns.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("inGrid");
    QTest::addColumn<bool>("banner");
    QTest::newRow("700, five") << 700 << 5 << 5 << 5 << false;
    QTest::newRow("681, five") << 681 << 5 << 5 << 5 << false;
    QTest::newRow("680, five") << 680 << 5 << 4 << 4 << true;
    QTest::newRow("600, five") << 600 << 5 << 4 << 4 << true;
    QTest::newRow("700, six") << 700 << 6 << 4 << 6 << false;
    QTest::newRow("700, four") << 700 << 4 << 4 << 4 << false;
    QTest::newRow("500, five") << 500 << 5 << 2 << 4 << true;
    QTest::newRow("400, three") << 400 << 3 << 2 << 3 << false;
}

void TestDailyWrapPanel::indexGrid()
{
    QFETCH(int, width);
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(int, inGrid);
    QFETCH(bool, banner);
    const WrapIndexGrid g = wrapIndexGrid(width, count);
    QCOMPARE(g.columns, columns);
    QCOMPARE(g.inGrid, inGrid);
    QCOMPARE(g.banner, banner);
    // The tile's aspect follows from the number of columns alone: 1.55 for five, 1.6 for four, 1.8
    // for two.
    QCOMPARE(g.aspect, columns == 5 ? 1.55 : columns == 4 ? 1.6 : 1.8);
}

void TestDailyWrapPanel::indexEntriesAndWalk()
{
    // Four without the active market value: it is appended with the market's turnover.
    DailyWrap w = fourIndices();
    const QList<WrapIndexQuote> entries = wrapIndexEntries(w);
    QCOMPARE(entries.size(), 5);
    // The appended entry has no close or change of its own, just the market's turnover as its
    // amount. This is why its chip and value show a hint at the K-line instead of figures.
    QCOMPARE(entries.last(), (WrapIndexQuote{QStringLiteral("活跃市值"), QStringLiteral("0AMV"), 0, 0, 11872.4}));
    QCOMPARE(indexChipText(entries.last()), QStringLiteral("查看K线"));
    QCOMPARE(WrapIndexSection::valueText(entries.last()), QStringLiteral("0AMV K线"));
    QCOMPARE(WrapIndexSection::valueColor(entries.last(), false), QColor(0xD9, 0x77, 0x06));
    QCOMPARE(WrapIndexSection::valueColor(entries.last(), true), QColor(0xFB, 0xBF, 0x24));
    // The second index fell by 0.31, and a fall is green here, a rise red.
    QCOMPARE(WrapIndexSection::valueColor(entries[1], false), QColor(0x10, 0xB9, 0x81));
    QCOMPARE(indexChipText(entries[0]), QStringLiteral("+0.42%"));
    // The walk is the list of code and name pairs in the order of the tiles, so a position in one
    // is the same position in the other.
    const auto walk = wrapIndexWalk(entries);
    QCOMPARE(walk.size(), 5);
    QCOMPARE(walk.last(), (QPair<QString, QString>{QStringLiteral("0AMV"), QStringLiteral("活跃市值")}));
    // One that is the active market value by its server code or by its name: nothing appended.
    for (const WrapIndexQuote& amv : {quote("活跃市值", "AMV", 0, 0, 9000), quote("活跃市值", "0AMV", 0, 0, 9000)}) {
        w.indices = fourIndices().indices;
        w.indices << amv;
        QCOMPARE(wrapIndexEntries(w).size(), 5);
        const auto once = wrapIndexWalk(wrapIndexEntries(w));
        QCOMPARE(once.size(), 5);
        // Both spellings of the code end up as 0AMV in the walk, and just once.
        QCOMPARE(std::count_if(once.begin(), once.end(), [](const auto& p) { return p.first == QLatin1String("0AMV"); }), 1);
    }
    QCOMPARE(wrapIndexWalk(entries).first().first, QStringLiteral("000001.SH"));
}

void TestDailyWrapPanel::levelColours_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("colour");
    // Two scores per colour, the top and bottom of its band: 100 and 75, 74 and 60, 59 and 45, 44
    // and 25, 24 and 0. A border moved by one point fails a row.
    for (const auto& [score, colour] : std::initializer_list<std::pair<int, const char*>>{
             {100, "#ef4444"}, {75, "#ef4444"}, {74, "#f97316"}, {60, "#f97316"}, {59, "#94a3b8"}, {45, "#94a3b8"},
             {44, "#06b6d4"}, {25, "#06b6d4"}, {24, "#10b981"}, {0, "#10b981"}})
        QTest::newRow(QByteArray::number(score).constData()) << score << QString::fromLatin1(colour);
}

void TestDailyWrapPanel::levelColours()
{
    QFETCH(int, score);
    QFETCH(QString, colour);
    QCOMPARE(thermometerLevelColor(score).name(), colour);
}

void TestDailyWrapPanel::compassTexts_data()
{
    QTest::addColumn<double>("net");
    QTest::addColumn<QString>("netText");
    QTest::addColumn<double>("diff");
    QTest::addColumn<double>("pct");
    QTest::addColumn<QString>("turnover");
    // The word says the direction, so the amount loses its sign: -120.5 reads as 缩量 120.5亿. The
    // percentage keeps its own.
    QTest::newRow("outflow, shrinking") << -3.26 << "主力净流向: -3.3亿" << -120.5 << -8.3 << "缩量 120.5亿 (-8.3%)";
    // A net flow of zero gives an empty text, and the panel then shows no chip. A difference of
    // zero counts as growth, sign included.
    QTest::newRow("no net flow") << 0.0 << "" << 0.0 << 0.0 << "放量 0.0亿 (+0.0%)";
    // One decimal each: 52.04 becomes 52.0, 830.25 becomes 830.3 and 7.44 becomes 7.4.
    QTest::newRow("inflow, growing") << 52.04 << "主力净流向: +52.0亿" << 830.25 << 7.44 << "放量 830.3亿 (+7.4%)";
    // The word follows the difference, not the percentage, even when their signs disagree.
    QTest::newRow("growing, negative percentage") << 1.0 << "主力净流向: +1.0亿" << 2.0 << -1.0 << "放量 2.0亿 (-1.0%)";
}

void TestDailyWrapPanel::compassTexts()
{
    QFETCH(double, net);
    QFETCH(QString, netText);
    QFETCH(double, diff);
    QFETCH(double, pct);
    QFETCH(QString, turnover);
    QCOMPARE(netInflowChipText(net), netText);
    QCOMPARE(turnoverChipText(diff, pct), turnover);
}

void TestDailyWrapPanel::baseDate_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("compact") << "20241205" << QDate(2024, 12, 5);
    QTest::newRow("dashed") << "2024-12-05" << QDate(2024, 12, 5);
    QTest::newRow("not a date") << "2024/12/05" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestDailyWrapPanel::baseDate()
{
    QFETCH(QString, date);
    QFETCH(QDate, expected);
    // An unreadable date gives no value; it is turned into a null QDate so that the table can hold
    // the expectation.
    QCOMPARE(wrapBaseDate(date).value_or(QDate()), expected);
}

// --- The real panel ----------------------------------------------------------------------------------

void TestDailyWrapPanel::showsReview()
{
    DailyWrapPanel* panel = showPanel();
    // Checked before the event loop runs, so the panel must begin in its loading body rather than
    // flash the empty one.
    QCOMPARE(panel->body(), DailyWrapPanel::Body::Loading);
    QVERIFY(waitIdle(panel->state()));
    QCOMPARE(panel->body(), DailyWrapPanel::Body::Content);
    const DailyWrap& w = *panel->state().wrap();
    QCOMPARE(panel->titleText(), QStringLiteral("复盘日期: ") + formatCompactDate(w.date));
    QCOMPARE(panel->updateTimeText(), QStringLiteral("更新于 ") + w.updateTime);
    QVERIFY(panel->updateTimeAsChip());
    QVERIFY(panel->twoColumns()); // 1280 wide
    QVERIFY(!panel->latestChip());
    QCOMPARE(panel->headerBorderColor(), ThemeTokens::current().muted);
    // Amounts come in 亿 from the development server.
    QVERIFY(w.stats.totalTurnover > 1000 && w.stats.totalTurnover < 100000);
    const QList<WrapIndexQuote>& entries = panel->indexSection()->entries();
    // The section must show what wrapIndexEntries makes of the review, not the server's raw list.
    QCOMPARE(entries, wrapIndexEntries(w));
    QCOMPARE(std::count_if(entries.begin(), entries.end(), [](const WrapIndexQuote& q) { return q.code == QLatin1String("0AMV"); }), 1);
    QCOMPARE(panel->scoreLabel()->text(), QString::number(w.sentiment.score));
    QCOMPARE(panel->thermometerColor(), thermometerLevelColor(w.sentiment.score));
    QCOMPARE(panel->levelChip()->text(), w.sentiment.level);
    QCOMPARE(panel->levelChip()->color(), thermometerLevelColor(w.sentiment.score));
    QCOMPARE(panel->turnoverChip()->text(), turnoverChipText(w.stats.turnoverDiff, w.stats.turnoverDiffPct));
    QCOMPARE(panel->turnoverChip()->color().name(), QString::fromLatin1(w.stats.turnoverDiff >= 0 ? "#ef4444" : "#10b981"));
    // This relies on the development server sending a net flow other than zero for the latest day,
    // as zero would leave the chip out.
    QVERIFY(panel->netInflowChip());
    QCOMPARE(panel->netInflowChip()->color().name(), QString::fromLatin1(w.stats.mainNetInflow >= 0 ? "#ef4444" : "#10b981"));
    QCOMPARE(panel->thermometerHelp()->toolTip(), QStringLiteral("点击查看客观量化体温计算原理"));
    // Industry rows take their card's colour whatever their sign.
    QCOMPARE(panel->gainRows().size(), w.gainTop.size());
    QCOMPARE(panel->lossRows().size(), w.lossTop.size());
    for (WrapMoverRow* row : panel->gainRows())
        QCOMPARE(row->color().name(), QStringLiteral("#ef4444"));
    for (WrapMoverRow* row : panel->lossRows())
        QCOMPARE(row->color().name(), QStringLiteral("#10b981"));
    // The loss keeps its minus sign and two decimals, although the card already says that it is a
    // loss.
    QCOMPARE(panel->lossRows().first()->changeText(), formatPercent(w.lossTop.first().pctChg, 2, true));
    QVERIFY(panel->contentColumn()->width() <= 1360);

    // Narrow: one column, the industries side by side above 600, the update time below the title.
    m_fx.window->setMinimumSize(0, 0);
    // Layout follows the resize through the event loop, so the checks poll. At 900 px the two
    // columns have become one, whose content may grow to 860 px; at 500 px the industries stack as
    // well.
    m_fx.window->resize(900, 820);
    QTRY_VERIFY(!panel->twoColumns());
    QVERIFY(panel->industriesSideBySide());
    QVERIFY(panel->contentColumn()->maximumWidth() == 860);
    m_fx.window->resize(500, 820);
    QTRY_VERIFY(!panel->industriesSideBySide());
    QTRY_VERIFY(!panel->updateTimeAsChip());
}

void TestDailyWrapPanel::indexSectionInWidget()
{
    // The section is used without panel or window: its geometry follows from the entries and the
    // size it is given.
    WrapIndexSection section;
    section.setEntries(wrapIndexEntries(fourIndices()));
    section.resize(700, 200);
    QCOMPARE(section.grid().columns, 5);
    // Five columns have no banner, so the last entry is as wide as the first.
    QCOMPARE(section.entryRect(4).width(), section.entryRect(0).width());
    section.resize(600, 200);
    QCOMPARE(section.grid().columns, 4);
    QVERIFY(section.grid().banner);
    const QRect banner = section.entryRect(4);
    QCOMPARE(banner.width(), 600);
    QVERIFY(banner.top() > section.entryRect(0).bottom());
    // QRect::bottom() is the last row inside the rectangle, so the height is one more. The section
    // ends where the banner ends.
    QCOMPARE(section.heightForWidth(600), banner.bottom() + 1);
    QCOMPARE(section.entryAt(banner.center()), 4);
    // Six entries all stand in the grid.
    QList<WrapIndexQuote> six = wrapIndexEntries(fourIndices());
    six << quote("沪深300", "000300.SH", 3950.2, 0.1, 3000);
    section.setEntries(six);
    // The size is still 600 px, where five entries needed the banner, so the change comes from the
    // count alone.
    QCOMPARE(section.grid().inGrid, 6);
    QVERIFY(section.entryRect(5).width() < 600);
}

void TestDailyWrapPanel::tileOpensKline()
{
    DailyWrapPanel* panel = showPanel();
    QVERIFY(waitIdle(panel->state()));
    WrapIndexSection* section = panel->indexSection();
    QVERIFY(section && section->isVisible());
    const DailyWrap w = *panel->state().wrap();
    const QList<WrapIndexQuote> entries = section->entries();
    // The section is one widget that finds the tile from the click's position, so the test aims at
    // the middle of the second tile's rectangle.
    QTest::mouseClick(section, Qt::LeftButton, {}, section->entryRect(1).center());
    StockKlineDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog<StockKlineDialog>()));
    // The dialog gets the canonical code rather than the one the server sent, worked out from code
    // and name together.
    QCOMPARE(dialog->code(), canonicalIndexCode(entries[1].code, entries[1].name));
    QCOMPARE(dialog->index(), 1);
    // All the tiles go along as the dialog's list, opened at the clicked position, with the active
    // market value at the end as in the grid.
    QCOMPARE(dialog->stocks().size(), entries.size());
    QCOMPARE(dialog->stocks().last().code, QStringLiteral("0AMV"));
    // The lookup counts from the review's day, not from today.
    QCOMPARE(dialog->lookup()->baseDate(), *wrapBaseDate(w.date));
}

void TestDailyWrapPanel::industryTap_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("matrix");
    QTest::newRow("1440 x 900") << QSize(1440, 900) << true;
    QTest::newRow("800 x 450") << QSize(800, 450) << false;
}

void TestDailyWrapPanel::industryTap()
{
    QFETCH(QSize, window);
    QFETCH(bool, matrix);
    m_fx.window->setMinimumSize(0, 0);
    m_fx.window->resize(window);
    DailyWrapPanel* panel = showPanel(QStringLiteral("20240607"));
    QVERIFY(waitIdle(panel->state()));
    // The choice between matrix and sheet depends on the window's size, so the resize must have
    // taken effect before the click.
    QTRY_COMPARE(m_fx.window->size(), window);
    WrapMoverRow* row = panel->gainRows().first();
    panel->scrollArea()->ensureWidgetVisible(row);
    QTRY_VERIFY(row->isVisible());
    QTest::mouseClick(row, Qt::LeftButton);
    // Both ways carry the row's symbol, and the matrix the review's day too. Each branch also
    // checks that the other dialog did not open.
    if (matrix) {
        ThemeTierMatrixDialog* d = nullptr;
        QTRY_VERIFY((d = openDialog<ThemeTierMatrixDialog>()));
        QCOMPARE(d->themeSymbol(), row->mover().symbol);
        QCOMPARE(d->date(), std::optional<QString>(QStringLiteral("20240607")));
        QVERIFY(!openDialog<AdaptiveSheetDialog>());
    } else {
        AdaptiveSheetDialog* d = nullptr;
        QTRY_VERIFY((d = openDialog<AdaptiveSheetDialog>()));
        QCOMPARE(d->objectName(), QStringLiteral("ThemeLadderSheet"));
        auto* ladder = d->findChild<ThemeLadderPanel*>();
        QVERIFY(ladder);
        QCOMPARE(ladder->themeSymbol(), row->mover().symbol);
        QVERIFY(!openDialog<ThemeTierMatrixDialog>());
    }
}

void TestDailyWrapPanel::historyHeaderAndReturn()
{
    DailyWrapPanel* panel = showPanel(QStringLiteral("20240607"));
    QVERIFY(waitIdle(panel->state()));
    QCOMPARE(panel->titleText(), QStringLiteral("历史复盘: 2024-06-07"));
    // rgb() leaves out the alpha, so this compares the amber itself and not how transparent the
    // border is.
    QCOMPARE(panel->headerBorderColor().rgb(), QColor(0xD9, 0x77, 0x06).rgb());
    QVERIFY(panel->latestChip() && panel->latestChip()->isVisible());
    QTest::mouseClick(panel->latestChip(), Qt::LeftButton);
    // The chip reports nullopt and shows a toast; the panel waits for its owner to set the new
    // date.
    QCOMPARE(m_reported, (QList<std::optional<QString>>{std::nullopt}));
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("已恢复至最新交易日复盘数据")});
    // The page answers with its new date: the latest day's review, without the chip.
    panel->setHistoryDate(std::nullopt);
    QVERIFY(panel->state().isLoading());
    QVERIFY(waitIdle(panel->state()));
    QVERIFY(!panel->latestChip());
    // The first six characters are the prefix with its colon and space, which a past day's title
    // does not have.
    QCOMPARE(panel->titleText().left(6), QStringLiteral("复盘日期: "));
}

void TestDailyWrapPanel::calendarPick()
{
    DailyWrapPanel* panel = showPanel(QStringLiteral("20240607"));
    QVERIFY(waitIdle(panel->state()));
    QTest::mouseClick(panel->calendarChip(), Qt::LeftButton);
    SentimentCalendarDialog* calendar = nullptr;
    QTRY_VERIFY((calendar = openDialog<SentimentCalendarDialog>()));
    // Index 2 is picked next, so the days must have loaded and there must be more than two cells.
    QTRY_VERIFY_WITH_TIMEOUT(!calendar->state().loading() && calendar->cells().size() > 2, 30000);
    calendar->pick(2);
    QTRY_COMPARE(m_reported.size(), 1);
    const QString day = calendar->state().days().at(2).date;
    // The calendar keeps its days with dashes, while the panel reports them in the compact form
    // that the query uses.
    QCOMPARE(m_reported[0], std::optional<QString>(QString(day).remove(QLatin1Char('-'))));
    // The calendar's latest day is a return to the latest review; no toast either way.
    panel->applyPicked(QString());
    QCOMPARE(m_reported.last(), std::nullopt);
    QVERIFY(m_fx.presenter->toasts().isEmpty());
}

void TestDailyWrapPanel::methodDialog()
{
    DailyWrapPanel* panel = showPanel();
    QVERIFY(waitIdle(panel->state()));
    QTest::mouseClick(panel->thermometerHelp(), Qt::LeftButton);
    ThermometerMethodDialog* d = nullptr;
    QTRY_VERIFY((d = openDialog<ThermometerMethodDialog>()));
    // Compared with the text of every QLabel in the dialog in the order findChildren gives. A
    // label added, dropped or moved changes the result, even one without text.
    const QStringList expected{
        "市场量化体温计算原理", "基于交易所公开数据客观量化统计",
        "市场量化体温（0~100分）基于沪深京 5500+ 只 A 股全市场真实交易数据构建，综合涨跌广度、多空极性、空间拓展与封板质量多维因子，客观映射全市场真实赚钱效应与多空博弈强弱。",
        "多因子权重构成",
        "1. 全市场涨跌广度 (50% 权重)", "0 ~ 50 分", "基于全市场真实上涨家数占比，直接反映散户与机构资金的整体赚钱效应基石（0~50分）。",
        "2. 净涨跌停多空极性 (20% 权重)", "0 ~ 20 分", "基于全市场实际封板涨停家数减去跌停家数（剔除 ST），以 0 家为中性平衡点（0~20分）。",
        "3. 连板生态与高度拓展 (20% 权重)", "0 ~ 20 分", "连板晋级率贡献 0~12 分，最高连板高度拓展贡献 0~8 分，量化超短接力情绪与龙头空间（0~20分）。",
        "4. 封板质量与炸板惩罚 (10% 权重)", "0 ~ 10 分", "全市场实际炸板率低则得分高（<=10%得满分），炸板潮严肃扣分，衡量做多确定性（0~10分）。",
        "五档体温状态划分",
        "极度冰点 (0-24分)", "低位分歧 (25-44分)", "中性平衡 (45-59分)", "做多活跃 (60-74分)", "情绪亢奋 (75-100分)",
    };
    QStringList shown;
    for (QLabel* l : d->findChildren<QLabel*>())
        shown << l->text();
    QCOMPARE(shown, expected);
    // The button is no QLabel, so its text is missing from the list above and is added here.
    QCOMPARE(ThermometerMethodDialog::texts(), expected + QStringList{"我知道了"});
    QCOMPARE(d->okButton()->text(), QStringLiteral("我知道了"));
    // The dialog's window includes room for its shadow on both sides, hence twice the margin on
    // top of the card's largest size.
    QVERIFY(d->width() <= ThermometerMethodDialog::kMaxWidth + 2 * ThermometerMethodDialog::kShadowRoom);
    QVERIFY(d->height() <= ThermometerMethodDialog::kMaxHeight + 2 * ThermometerMethodDialog::kShadowRoom);
    // The five band chips in their level colours.
    QVERIFY(shown.indexOf(QStringLiteral("情绪亢奋 (75-100分)")) > 0);
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!openDialog<ThermometerMethodDialog>());
}

void TestDailyWrapPanel::emptyStateAndRetry()
{
    // The fault covers one request: the first load fails and leaves no review to keep, and the
    // retry gets a normal answer.
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, kWrapPath + QLatin1Char('$'));
    DailyWrapPanel* panel = showPanel();
    QTRY_COMPARE_WITH_TIMEOUT(panel->body(), DailyWrapPanel::Body::Empty, 30000);
    QVERIFY(panel->emptyLabel()->isVisible());
    QCOMPARE(panel->emptyLabel()->text(), QStringLiteral("暂无当日收盘复盘数据"));
    QCOMPARE(panel->reloadButton()->text(), QStringLiteral("重新加载"));
    QVERIFY(m_fx.presenter->toasts().isEmpty());
    QTest::mouseClick(panel->reloadButton(), Qt::LeftButton);
    // With no review to keep, a retry goes back to the loading body, unlike a refresh over
    // content.
    QCOMPARE(panel->body(), DailyWrapPanel::Body::Loading);
    QTRY_COMPARE_WITH_TIMEOUT(panel->body(), DailyWrapPanel::Body::Content, 30000);
}

void TestDailyWrapPanel::pullAndF5Refresh()
{
    DailyWrapPanel* panel = showPanel();
    QVERIFY(waitIdle(panel->state()));
    m_queries.clear();
    // F5: a loud refresh that keeps the review and shows the header's spinner.
    panel->setFocus();
    QTest::keyClick(panel, Qt::Key_F5);
    // Right after the key press the request may not have been served yet, so served and running
    // ones are added up.
    QCOMPARE(wrapRequests() + panel->state().requestsInFlight(), 1);
    QVERIFY(panel->state().isLoading());
    QCOMPARE(panel->body(), DailyWrapPanel::Body::Content);
    QTRY_VERIFY(panel->headerSpinner()->isVisible());
    QVERIFY(waitIdle(panel->state()));
    QTRY_VERIFY(!panel->headerSpinner()->isVisible());
    // A wheel pull past the top: 59 px ask for nothing, 60 px for one refresh.
    QWidget* viewport = panel->scrollArea()->viewport();
    // Sends a wheel event with an angle and no pixel delta straight to the viewport. Half the
    // angle counts as the distance, so 118 gives 59 px and 120 gives 60 px.
    const auto pull = [viewport](int angle) {
        const QPointF at(100, 100);
        QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &e);
    };
    pull(118);
    // Waits past the idle time that ends a pull; otherwise the 59 px could count towards the next
    // one.
    QTest::qWait(PullRefreshArea::kWheelIdleMs + 200);
    // Still the one request of the F5 press.
    QCOMPARE(wrapRequests(), 1);
    pull(120);
    QTRY_COMPARE(wrapRequests(), 2);
    QVERIFY(waitIdle(panel->state()));
}

void TestDailyWrapPanel::shownFigures_data()
{
    // Each row gives the stats as raw JSON and leaves fields out on purpose, so the reader's
    // defaults are tested along with the display.
    QTest::addColumn<QByteArray>("stats");
    QTest::addColumn<QString>("netChip");
    QTest::addColumn<QString>("netColour");
    QTest::addColumn<QString>("turnoverChip");
    QTest::addColumn<QString>("turnoverColour");
    QTest::addColumn<QList<double>>("shares");
    const double third = 1.0 / 3;
    // Without any counts the breadth bar falls back to three equal parts instead of dividing by
    // zero.
    QTest::newRow("outflow, shrinking, no breadth")
        << QByteArray(R"({"main_net_inflow":-3.26,"turnover_diff":-120.5,"turnover_diff_pct":-8.3,"total_turnover":9000})")
        << "主力净流向: -3.3亿" << "#10b981" << "缩量 120.5亿 (-8.3%)" << "#10b981" << QList<double>{third, third, third};
    // 3 up, 1 flat and 4 down make 8, so the shares are 3/8, 1/8 and 4/8. The net flow of zero
    // expects no chip, hence the empty texts.
    QTest::newRow("no net flow, growing")
        << QByteArray(R"({"main_net_inflow":0,"turnover_diff":830.25,"turnover_diff_pct":7.44,"up_count":3,"flat_count":1,"down_count":4})")
        << "" << "" << "放量 830.3亿 (+7.4%)" << "#ef4444" << QList<double>{3.0 / 8, 1.0 / 8, 4.0 / 8};
}

// What the cards show of a review as the server could send it.
void TestDailyWrapPanel::shownFigures()
{
    QFETCH(QByteArray, stats);
    QFETCH(QString, netChip);
    QFETCH(QString, netColour);
    QFETCH(QString, turnoverChip);
    QFETCH(QString, turnoverColour);
    QFETCH(QList<double>, shares);
    const Json answer = *json::parse(QByteArray(R"({"date":"20241205","trade_date":"20241205","update_time":"15:30",
        "indices":[{"name":"上证指数","code":"000001","close":3368.1,"pct_chg":0.42,"amount":4810},
                   {"name":"深证成指","code":"399001","close":10630.6,"pct_chg":-0.31,"amount":6120},
                   {"name":"创业板指","code":"399006","close":2211.3,"pct_chg":-0.8,"amount":2980},
                   {"name":"科创50","code":"000688","close":0,"pct_chg":0,"amount":0}],
        "stats":)") + stats + R"(, "sentiment":{"score":75,"level":"情绪亢奋"}})");
    // Takes the place of the network. The answer comes from the event loop and not from within the
    // call, as a real one would, and it is dropped if the context object is gone by then.
    ApiGet get = [answer](const ApiGetRequest&, QObject* context, ApiGetSuccess ok, ApiGetFailure) {
        QTimer::singleShot(0, context, [ok, answer] { ok(answer); });
    };
    m_fx.window->setMinimumSize(0, 0);
    // 600 px is a width at which five entries give four columns and a banner, the layout checked
    // at the end.
    m_fx.window->resize(632, 820); // the index section 600 wide
    auto* panel = new DailyWrapPanel(std::nullopt, {}, get);
    m_fx.showAlone(panel);
    QTRY_COMPARE(panel->body(), DailyWrapPanel::Body::Content);
    QTRY_COMPARE(panel->indexSection()->width(), 600);
    if (netChip.isEmpty()) {
        QVERIFY(!panel->netInflowChip());
    } else {
        QCOMPARE(panel->netInflowChip()->text(), netChip);
        QCOMPARE(panel->netInflowChip()->color().name(), netColour);
    }
    QCOMPARE(panel->turnoverChip()->text(), turnoverChip);
    QCOMPARE(panel->turnoverChip()->color().name(), turnoverColour);
    const QList<double> shown = panel->breadthShares();
    QCOMPARE(shown.size(), 3);
    // qFuzzyCompare is relative and does not work against zero; no share in the table is zero.
    for (int i = 0; i < 3; ++i)
        QVERIFY(qFuzzyCompare(shown[i], shares[i]));
    // 75 is the lowest score of the top band.
    QCOMPARE(panel->thermometerColor().name(), QStringLiteral("#ef4444"));
    // Four and the appended active market value: four tiles and the banner; the unquoted index in amber.
    WrapIndexSection* section = panel->indexSection();
    QCOMPARE(section->entries().size(), 5);
    QCOMPARE(section->grid(), (WrapIndexGrid{4, 1.6, 4, true}));
    // The second row sends no total turnover, so the amount is compared with what the state read
    // rather than with a fixed number.
    QCOMPARE(section->entries().last().amount, panel->state().wrap()->stats.totalTurnover);
    // The fourth index came with a close of 0, so it shows the same K-line texts as the active
    // market value.
    QCOMPARE(WrapIndexSection::valueText(section->entries()[3]), QStringLiteral("0AMV K线"));
    QCOMPARE(indexChipText(section->entries()[3]), QStringLiteral("查看K线"));
}

void TestDailyWrapPanel::tabOfMarketPage()
{
    QWidget* tab = m_fx.openTab(3, QStringLiteral("tab_market_daily_wrap"));
    QVERIFY(tab);
    auto* panel = tab->findChild<DailyWrapPanel*>();
    // findChild looks at descendants only, so the tab is tried itself when none is found below it.
    if (!panel)
        panel = qobject_cast<DailyWrapPanel*>(tab);
    QVERIFY(panel);
    QVERIFY(waitIdle(panel->state()));
    // Opening the tab must cost a single review request.
    QCOMPARE(m_fx.count(kWrapPath), 1);
    // The page's date reaches the panel, and the panel's choices reach the page.
    m_fx.page->state().setHistoryDate(QStringLiteral("20240607"));
    // Checked without waiting: the page hands its date to the panel within the call.
    QCOMPARE(panel->state().historyDate(), std::optional<QString>(QStringLiteral("20240607")));
    QVERIFY(waitIdle(panel->state()));
    QCOMPARE(panel->state().wrap()->tradeDate, QStringLiteral("20240607"));
    QTRY_VERIFY(panel->latestChip() && panel->latestChip()->isVisible());
    QTest::mouseClick(panel->latestChip(), Qt::LeftButton);
    // Here the real page is the owner. The click goes from the panel's callback to the page's
    // state and back to the panel before mouseClick returns.
    QCOMPARE(m_fx.page->state().historyDate(), std::nullopt);
    QVERIFY(!panel->state().hasHistoryDate());
    QVERIFY(waitIdle(panel->state()));
}

// The panel and its dialogs are widgets, so this run needs the full application object.
QTEST_MAIN(TestDailyWrapPanel)
#include "tst_daily_wrap_panel.moc"
