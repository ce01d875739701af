// The K-line review and the trade list in both layouts, in a shown window: a run of a demo
// strategy against the development server, and trades the server never sends from a scripted
// one (with the development server's bars).
#include "backtest/backtest_view_state.h"
#include "backtest/trade_reasons.h"
#include "backtest/trigger_explanation.h"
#include "backtest/ui/backtest_kline_review.h"
#include "backtest/ui/backtest_trade_list.h"
#include "backtest/ui/trade_reason_views.h"
#include "base/json_reader.h"
#include "chart_screen_fixture.h"
#include "charts/ui/kline_chart_inner_view.h"
#include "net/api_client.h"
#include "store/preferences.h"
#include "store/session.h"
#include "store/user_data.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "test_server.h"
#include "text/formatters.h"
#include "text/language_controller.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "tools/devserver/dev_kline.h"
#include "ui_test_helpers.h"
#include "widgets/ui/progress_spinner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>
#include <unistd.h>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// The period makeState gives each state. scriptServer asks for bars over the same two days, so a
// scripted trade dated on a trading day between them finds its bar.
const QDateTime kStart(QDate(2024, 1, 2), QTime(9, 0));
const QDateTime kEnd(QDate(2024, 3, 29), QTime(9, 0));

// Builds one trade row in the shape the run's answer uses. The conditions are taken by value and
// moved in; when omitted, the row carries an empty array, which is how a trade without conditions
// is written.
Json trade(const char* type, const char* created, double price, qint64 quantity, qint64 hold, double avgPrice, double profit,
           Json conditions = Json::array())
{
    return Json{{"type", type}, {"created", created}, {"price", price}, {"quantity", quantity}, {"hold", hold},
                {"avgPrice", avgPrice}, {"profit", profit}, {"conditions", std::move(conditions)}};
}

// Off the row's labels and chip: the row itself.
// A point of a row away from its chip and texts, in the rows' viewport.
QPoint tapPoint(const QRect& row)
{
    // A click that lands on the reason chip opens the reason instead of focusing the trade's day,
    // so the point sits 55 % across and half-way down. A row 900 wide starting at 0 gives x = 495.
    return QPoint(row.left() + int(row.width() * 0.55), row.center().y());
}

// Matches what the scripted server answers to PUT strategy: sid 7, name "s" and the same buy
// expression. Change both together, or the saved record and the sent one differ.
StrategyRecord scriptedStrategy()
{
    StrategyRecord s(7, QString(), QStringLiteral("s"));
    s.buyExpr = QStringLiteral("CLOSE > 1");
    return s;
}

// The process's resident memory.
qint64 residentBytes()
{
    // The second field of statm is the number of resident pages, so 5000 pages of 4096 bytes give
    // 20480000. If the file can't be read the result is 0, and the difference of two such readings
    // is 0 too.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Finds a reason sheet that is either a window of its own or nested at any depth in one, and
// returns null when there is none. With two sheets open it returns whichever it meets first, so a
// test that opens several deletes each one before looking for the next.
TradeReasonSheet* openSheet()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* s = qobject_cast<TradeReasonSheet*>(w))
            return s;
        if (auto* s = w->findChild<TradeReasonSheet*>())
            return s;
    }
    return nullptr;
}

} // namespace

// Each test builds a state with makeState, puts the widgets under test in the fixture's window
// with show, then starts a backtest with run and compares the widgets with the state. Tests that
// need particular trades call scriptServer before makeState, so that the state's requests go to
// the scripted server and not to the development server init signed in to. Tests end with
// dispose() on the state while the state and its widgets still exist.
class TestBacktestReview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void devServerRun_data();
    void devServerRun();
    void rowTexts_data();
    void rowTexts();
    void lookup_data();
    void lookup();
    void strip();
    void barCount_data();
    void barCount();
    void failedBarLoadKeepsBars();
    void workbenchHeights();
    void reasonSurfaces();
    void manyTrades_data();
    void manyTrades();

private:
    std::unique_ptr<BacktestViewState> makeState(BacktestLayout layout, const StrategyRecord& strategy, const QStringList& codes);
    // A scripted server: the run answers these rows for one code, app/day/his the development
    // server's bars of that code (the first `bars` of them; -1 all).
    void scriptServer(const Json& rows, const QString& code, int bars = -1);
    bool run(BacktestViewState& state);
    QWidget* show(QWidget* w, const QSize& size = QSize(900, 700));

    test::ChartScreenFixture m_fx;
    // Preferences is attached to this store by raw pointer, so it has to be detached before the
    // store is destroyed; cleanup does this in that order.
    std::unique_ptr<PreferencesStore> m_prefs;
    // Null in tests that use the development server. scriptServer creates it, and cleanup destroys
    // it before the fixture is torn down.
    std::unique_ptr<test::TestServer> m_scripted;
};

void TestBacktestReview::init()
{
    // The fixture comes first: the preferences file lies in its config directory, and the token is
    // issued by its server.
    QVERIFY(m_fx.setUp(QSize(1200, 900)));
    m_prefs = std::make_unique<PreferencesStore>(m_fx.env->configDir() + "/preferences.json");
    m_prefs->load();
    Preferences::attach(m_prefs.get());
    StrategySchema::resetForTests();
    StrategyService::resetForTests();
    Session::setToken(m_fx.server->users().issueToken(m_fx.server->users().ensureDemo().id));
}

void TestBacktestReview::cleanup()
{
    m_scripted.reset();
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    m_fx.tearDown();
    // Detaches the store before the next line frees it, so that Preferences is not left with a
    // dangling pointer.
    Preferences::attach(nullptr);
    m_prefs.reset();
    // The language controller is shared by the whole process. reasonSurfaces switches it to
    // Traditional, and without this reset the Simplified texts expected by later tests would no
    // longer match.
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
}

// The caller owns the state and has to keep it alive longer than the widgets built on it. An empty
// code list is allowed and leaves no stock chosen, which workbenchHeights uses to see the texts
// for that case.
std::unique_ptr<BacktestViewState> TestBacktestReview::makeState(BacktestLayout layout, const StrategyRecord& strategy,
                                                                 const QStringList& codes)
{
    BacktestViewParams p;
    p.strategy = strategy;
    p.onStrategyChanged = [](const StrategyRecord&) {};
    auto state = std::make_unique<BacktestViewState>(layout, std::move(p));
    state->start();
    state->setPeriod(kStart, kEnd);
    state->setStockCodes(codes);
    return state;
}

// Replaces any earlier scripted server and points the API client at the new one. Both answers are
// fixed texts, not computed from the request, so one scripted server stands for a single code: the
// rows, the bars and the state's stock codes all have to name the same one.
void TestBacktestReview::scriptServer(const Json& rows, const QString& code, int bars)
{
    m_scripted = std::make_unique<test::TestServer>();
    QVERIFY(m_scripted->start());
    m_scripted->route("PUT", "strategy", test::TestServer::envelope(R"({"sid":7,"name":"s","buyExpr":"CLOSE > 1"})"));
    m_scripted->route("POST", "strategy/test", test::TestServer::envelope(QByteArray::fromStdString(rows.dump())));
    Json list = dev::devKline().bars(code, QDate(2024, 6, 1), 0, QStringLiteral("2024-01-02"), QStringLiteral("2024-03-29"),
                                     QString(), false);
    // With bars = 2 the list is cut from index 2 on, so the first two bars remain; 0 leaves an
    // empty list. A negative count, or one not below the list's size, leaves the list as it is.
    if (bars >= 0 && std::size_t(bars) < list.size())
        list.erase(list.begin() + bars, list.end());
    m_scripted->route("POST", "app/day/his", test::TestServer::envelope(QByteArray::fromStdString(list.dump())));
    // Has to follow start(), since the address is taken from the running server. The setting is
    // global to the client, so requests made from here on go to the scripted server.
    ApiClient::setBaseUrl(m_scripted->baseUrl());
    Session::setToken(QStringLiteral("t"));
}

// Waits for both flags, because the run being over doesn't mean the chosen stock's bars have
// arrived. Returns false after 20 seconds. It doesn't look at the results, so a run that answers
// with no trades, as in barCount, still succeeds.
bool TestBacktestReview::run(BacktestViewState& state)
{
    state.runBacktest();
    return QTest::qWaitFor([&] { return !state.running() && !state.barsLoading(); }, 20000);
}

// setParent hides a widget, so show() has to come after it. The window becomes the parent, but the
// tests keep their widgets on the stack or in a unique_ptr; these are destroyed before the window
// and take themselves out of its children, so nothing is deleted twice.
QWidget* TestBacktestReview::show(QWidget* w, const QSize& size)
{
    m_fx.window->resize(size);
    w->setParent(m_fx.window.get());
    w->setGeometry(QRect(QPoint(0, 0), size));
    w->show();
    QCoreApplication::processEvents();
    return w;
}

// --- A run against the development server -----------------------------------------------------------

void TestBacktestReview::devServerRun_data()
{
    QTest::addColumn<bool>("workbench");
    QTest::newRow("editor") << false;
    QTest::newRow("workbench") << true;
}

// Follows one run through the chart, the strip and the trade list: first what they show after it,
// then a pointer move, then a tap on a trade. The two layouts differ in who makes the trade list
// and in whether a tap also switches tabs.
void TestBacktestReview::devServerRun()
{
    QFETCH(bool, workbench);
    const BacktestLayout layout = workbench ? BacktestLayout::Workbench : BacktestLayout::Editor;
    StrategyRecord demo;
    for (const Json& r : m_fx.server->strategies().list(m_fx.server->users().ensureDemo().id, true))
        if (QString::fromStdString(r.value("name", std::string())) == QStringLiteral("均线金叉"))
            demo = StrategyRecord::fromMap(r);
    // Without a strategy of that name the record keeps its defaults; this stops the test here
    // rather than at a failing run later.
    QVERIFY(demo.sid > 0);
    auto state = makeState(layout, demo, {"000001"});
    // Moves the start back a year from what makeState set, giving about fifteen months. The checks
    // below need at least one trade and one mark from this strategy.
    state->setPeriod(QDateTime(QDate(2023, 1, 3), QTime(9, 0)), kEnd);
    // Declared after the state, so it is destroyed first, together with the review and the list
    // that were built on a reference to the state.
    std::unique_ptr<QWidget> column(new QWidget);
    auto* review = new BacktestKlineReview(*state, column.get());
    // In the workbench the review holds its own trade list; in the editor the list is a separate
    // widget, made here as the second child of the column.
    auto* list = workbench ? review->tradeList() : new BacktestTradeList(*state, column.get());
    review->setGeometry(0, 0, 900, 620);
    if (!workbench)
        list->setGeometry(0, 620, 900, 300); // the editor's tabs, side by side here
    show(column.get(), QSize(1000, 950));
    QVERIFY(run(*state));

    // The chart takes the stock's bars and marks; the strip shows the last bar.
    QVERIFY(review->chart()->isVisible());
    QVERIFY(review->chart()->inputs().candles == state->reviewCandles());
    QVERIFY(!state->reviewMarkers().isEmpty());
    QCOMPARE(*review->chart()->inputs().markers, state->reviewMarkers());
    QCOMPARE(review->chart()->inputs().chartKey, QStringLiteral("000001"));
    QVERIFY(review->strip()->content().candle == state->reviewCandles()->back());
    if (workbench)
        QVERIFY(review->title()->text().endsWith(QStringLiteral(" (000001)")));

    // Every trade in the order received, with its reason built from the server's desc.
    const QList<BacktestTrade> trades = findBacktestResult(state->results(), "000001")->data;
    QVERIFY(!trades.isEmpty());
    QCOMPARE(list->rowCount(), trades.size());
    for (int i = 0; i < trades.size(); ++i)
        QCOMPARE(list->tradeAt(i).created, trades[i].created);
    if (workbench)
        QCOMPARE(list->header()->text(), QStringLiteral("个股交易明细 (%1 笔)").arg(trades.size()));
    const BacktestTrade& first = trades.first();
    QVERIFY(list->reasonChipRect(0));
    // The expected reason is computed with the same function the views rely on, so the comparison
    // below checks the wiring. The two checks in between pin the explanation itself: it holds a
    // bracketed value, and the server's fixed prefix is gone.
    const QString explained = explainExpressionTrigger(first.conditions.first().desc);
    QVERIFY(explained.contains(QStringLiteral("(")));
    QVERIFY(!explained.contains(QStringLiteral("表达式触发")));
    QCOMPARE(tradeReasonText(first, workbench), QStringLiteral("【买入理由】\n• ") + explained);

    // A pointer move changes the strip after the frame, never the chart.
    const int builds = review->chartBuilds();
    // Needs at least four bars. The bar at index 3 lies far from the last one, which the strip
    // shows after a run, so a change of the hovered candle can be told apart.
    const CandlePtr other = (*state->reviewCandles())[3];
    review->chart()->inputs().onCrosshair(other, 3);
    // Has to come straight after the call, before events are processed; otherwise the deferred
    // write would already have happened.
    QVERIFY(state->hoveredCandle().value() != other); // deferred
    QTRY_VERIFY(state->hoveredCandle().value() == other);
    QVERIFY(review->strip()->content().candle == other);
    // Real moves of a crosshair switched on by a click.
    auto* view = review->chart()->chartView();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(300, 150));
    // Twelve moves, from x = 300 to x = 575. The wait that follows asks for a candle that is
    // neither null nor the one reported by hand above, so it can't pass on the old value.
    for (int x = 300; x < 600; x += 25)
        QTest::mouseMove(view, QPoint(x, 150));
    QTRY_VERIFY(state->hoveredCandle().value() && state->hoveredCandle().value() != other);
    QVERIFY(review->strip()->content().candle == state->hoveredCandle().value());
    // Moving the crosshair must go through the hovered candle alone. If it rebuilt the chart, each
    // pointer move would cost a full build.
    QCOMPARE(review->chartBuilds(), builds);

    // A row tap: the candle of its day, centred, and the chart's reports ignored meanwhile.
    if (!workbench)
        state->setActiveTab(ResultTab::Trades);
    const CandlePtr target = findTradeCandle(state->reviewCandles(), first.created);
    QVERIFY(target);
    QTest::mouseClick(list->rowsViewport(), Qt::LeftButton, {}, tapPoint(list->rowRect(0)));
    if (!workbench) {
        QCOMPARE(state->activeTab(), ResultTab::KlineReview);
        QVERIFY(!state->setupExpanded());
    }
    QVERIFY(state->focusPending());
    QVERIFY(state->hoveredCandle().value() == target);
    QVERIFY(review->chart()->inputs().focusCandle == target);
    QVERIFY(review->chart()->inputs().focusRequested);
    // The chart can still report its old crosshair position while it scrolls to the target. Such a
    // report, made here by hand while the focus is pending, has to be dropped, or the strip would
    // jump away from the tapped trade.
    review->chart()->inputs().onCrosshair(other, 3);
    QTRY_VERIFY(!state->focusPending());
    // Reports are applied late, so a wrongly accepted one would only show up after the flag has
    // cleared. The pause gives it time to arrive before the hovered candle is compared.
    QTest::qWait(30);
    QVERIFY(state->hoveredCandle().value() == target);
    QVERIFY(review->strip()->content().tradeChip.has_value());
    QVERIFY(review->strip()->content().tradeChip->text.startsWith(QStringLiteral("买入 ¥")));
    // Clearing the flag rebuilt nothing.
    const int afterFocus = review->chartBuilds();
    // Gives a rebuild that was merely queued the chance to run before the builds are counted
    // again.
    QTest::qWait(30);
    QCOMPARE(review->chartBuilds(), afterFocus);
    state->dispose();
}

// --- Rows and reasons -------------------------------------------------------------------------------

void TestBacktestReview::rowTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QStringList>("texts"); // badge, created, quantity, hold, price, amount, rate, caption
    QTest::addColumn<bool>("reason");
    QTest::addColumn<QString>("holdColor");
    QTest::addColumn<QString>("amountColor");
    // A marker, not a colour name: rowTexts skips the colour check where it stands.
    const QString grey = "grey";
    // A buy shows its turnover, 10.5 × 1000 = 10500, with no rate. Having no conditions, it gets
    // no reason chip.
    QTest::newRow("buy without conditions")
        << "600519" << QByteArray(R"({"type":"B","created":"2024-01-03 15:00:00","price":10.5,"quantity":1000,"hold":1000})")
        << QStringList{"买入", "2024-01-03 15:00:00", "交易: 1000 股", "持仓: 1000 股", "¥10.50", "¥10500", "", "成交总额"} << false
        << grey << grey;
    // A profit of exactly 0 counts as a gain: plus signs and the gain colour. A hold of 0 reads as
    // cleared and has a colour of its own.
    QTest::newRow("sell at no profit, cleared")
        << "600519"
        << QByteArray(R"({"type":"S","created":"2024-01-09 15:00:00","price":10,"quantity":1000,"hold":0,"avgPrice":10,"profit":0,
                          "conditions":[{"desc":"","operator":"Gte","executeValue":3,"result":2.5}]})")
        << QStringList{"卖出", "2024-01-09 15:00:00", "交易: 1000 股", "持仓: 清仓", "¥10.00", "+¥0", "+0.00%", "单笔盈亏"} << true
        << "#ffab40" << "#f95b5b";
    // Without a cost price there is nothing to divide the profit by, so the rate reads +0.00%
    // beside a profit of 800. The reason chip is there even without conditions, unlike for a plain
    // buy.
    QTest::newRow("take-profit without cost price or conditions")
        << "600519" << QByteArray(R"({"type":"TP","created":"2024-01-10","price":11,"quantity":500,"hold":500,"profit":800})")
        << QStringList{"止盈", "2024-01-10", "交易: 500 股", "持仓: 500 股", "¥11.00", "+¥800", "+0.00%", "单笔盈亏"} << true
        << grey << "#f95b5b";
    // An unknown type is shown as a sell. The fund's code gives the price three decimals, 3.4567
    // becoming 3.457, and the rate is -143.3 / (3.6 × 1000) = -3.98 %.
    QTest::newRow("a fund's loss of unknown type")
        << "510300" << QByteArray(R"({"type":"X","created":"2024-01-11","price":3.4567,"quantity":1000,"hold":0,"avgPrice":3.6,"profit":-143.3})")
        << QStringList{"卖出", "2024-01-11", "交易: 1000 股", "持仓: 清仓", "¥3.457", "¥-143", "-3.98%", "单笔盈亏"} << false
        << "#ffab40" << "#2ece9c";
}

void TestBacktestReview::rowTexts()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, row);
    QFETCH(QStringList, texts);
    QFETCH(bool, reason);
    QFETCH(QString, holdColor);
    QFETCH(QString, amountColor);
    Json data = Json::array();
    data.push_back(Json{{"code", code.toStdString()}, {"netValues", {1, 2}}, {"data", Json::array()}});
    data[0]["data"].push_back(*json::parse(QString::fromUtf8(row)));
    // This trade is a day or more older than the row under test, so a list sorted by date would
    // put it first. Its position is checked after the run.
    data[0]["data"].push_back(trade("B", "2024-01-02 15:00:00", 1, 100, 100, 0, 0)); // kept second
    scriptServer(data, code);
    for (const BacktestLayout layout : {BacktestLayout::Editor, BacktestLayout::Workbench}) {
        auto state = makeState(layout, scriptedStrategy(), {code});
        BacktestTradeList list(*state);
        show(&list);
        QVERIFY(run(*state));
        QCOMPARE(list.rowCount(), 2);
        const TradeRowLook r = list.rowLook(0);
        QCOMPARE(r.texts(), texts);
        QCOMPARE(list.reasonChipRect(0).has_value(), reason);
        if (holdColor != QLatin1String("grey"))
            QCOMPARE(r.holdColor.name(), holdColor);
        if (amountColor != QLatin1String("grey"))
            QCOMPARE(r.amountColor.name(), amountColor);
        QCOMPARE(list.tradeAt(1).created, QStringLiteral("2024-01-02 15:00:00"));
        test::saveScreenshot(&list, QStringLiteral("backtest_trade_rows_%1_%2").arg(int(layout)).arg(QTest::currentDataTag()));
        state->dispose();
    }
}

// The bar count goes to scriptServer: -1 keeps all bars, 0 sends none. The outcome names what a
// tap on the trade leads to.
void TestBacktestReview::lookup_data()
{
    QTest::addColumn<QString>("created");
    QTest::addColumn<int>("bars");
    QTest::addColumn<QString>("outcome"); // "focus", "toast", "silent"
    QTest::newRow("a bar of that day") << "2024-01-05 15:00:00" << -1 << "focus";
    // 6 January 2024 is a Saturday, so there are bars around the day but none on it.
    QTest::newRow("a day without a bar") << "2024-01-06 15:00:00" << -1 << "toast";
    QTest::newRow("a created text shorter than a day") << "2024-01" << -1 << "toast";
    // The same date as in the first case: the missing bars alone make the difference, and no
    // message appears, since the day can't be said to be absent before there are bars.
    QTest::newRow("no bars loaded") << "2024-01-05 15:00:00" << 0 << "silent";
}

void TestBacktestReview::lookup()
{
    QFETCH(QString, created);
    QFETCH(int, bars);
    QFETCH(QString, outcome);
    Json data = Json::array();
    data.push_back(Json{{"code", "600519"}, {"netValues", {1, 2}}, {"data", Json::array()}});
    // The temporary byte array lives until the end of the whole statement, and trade() has copied
    // the text into the row by then.
    data[0]["data"].push_back(trade("S", created.toUtf8().constData(), 10, 100, 0, 9, 100));
    scriptServer(data, "600519", bars);
    auto state = makeState(BacktestLayout::Editor, scriptedStrategy(), {"600519"});
    std::unique_ptr<QWidget> column(new QWidget);
    auto* review = new BacktestKlineReview(*state, column.get());
    review->setGeometry(0, 0, 800, 500);
    auto* list = new BacktestTradeList(*state, column.get());
    list->setGeometry(0, 500, 800, 200);
    show(column.get());
    QVERIFY(run(*state));
    state->setActiveTab(ResultTab::Trades);
    // Expanded on purpose, so that the collapse caused by the tap can be seen.
    state->setSetupExpanded(true);
    // Drops messages from the run, so that what is collected afterwards comes from the tap.
    m_fx.presenter->clear();
    QTest::mouseClick(list->rowsViewport(), Qt::LeftButton, {}, tapPoint(list->rowRect(0)));
    // The editor shows the review in every case.
    QCOMPARE(state->activeTab(), ResultTab::KlineReview);
    QVERIFY(!state->setupExpanded());
    const QStringList toasts = m_fx.presenter->toasts();
    if (outcome == "focus") {
        QVERIFY(state->focusPending());
        // The first ten characters of the created text are the day: "2024-01-05 15:00:00" gives
        // "2024-01-05".
        QCOMPARE(candleLocalDay(*state->hoveredCandle().value()), created.left(10));
        QVERIFY(toasts.isEmpty());
    } else {
        QVERIFY(!state->focusPending());
        QVERIFY(!state->hoveredCandle().value());
        QCOMPARE(toasts, outcome == "toast" ? QStringList{"在K线中未找到对应日期"} : QStringList{});
    }
    // In the focus case this waits for the chart to finish and clear the flag; in the others the
    // flag was never set and the wait ends at once.
    QTRY_VERIFY(!state->focusPending());
    state->dispose();
}

// --- The strip ----------------------------------------------------------------------------------------

void TestBacktestReview::strip()
{
    Json data = Json::array();
    data.push_back(Json{{"code", "510300"}, {"netValues", {1, 2}}, {"data", Json::array()}});
    auto& trades = data[0]["data"];
    trades.push_back(trade("B", "2024-01-02 15:00:00", 10, 1000, 1000, 0, 0));
    // Gives the chip text expected below: (10.523 - 10) / 10 = 5.23 %, shown as +5.2%, and seven
    // days from 2 to 9 January. The condition is what the reason sheet explains.
    trades.push_back(trade("S", "2024-01-09 15:00:00", 10.523, 1000, 0, 10, 523, Json::array({Json{{"desc", "A > 1 (A:2)"}}})));
    scriptServer(data, "510300");
    // Bits 1 and 4 switch on MA5 and MA20, as the labels below show. These values are set before
    // the strip exists, so no revision bump is needed here.
    UserData::enabledMaMask = 1 | 4;
    UserData::showZhixingShort = true;
    UserData::showZhixingLong = false;
    auto state = makeState(BacktestLayout::Editor, scriptedStrategy(), {"510300"});
    BacktestKlineReview review(*state);
    show(&review);
    QVERIFY(run(*state));
    ReviewQuoteStrip* strip = review.strip();

    // Looks a bar up by its local day. It reads the loaded bars, so it is of use only after the
    // run, and returns null for a day without a bar.
    auto barOf = [&](const QString& day) {
        for (const CandlePtr& c : *state->reviewCandles())
            if (candleLocalDay(*c) == day)
                return c;
        return CandlePtr();
    };
    const CandlePtr sellBar = barOf("2024-01-09");
    QVERIFY(sellBar);
    // Setting the hovered candle is all it takes to drive the strip; the pointer and the chart
    // play no part in this test.
    state->hoveredCandle().setValue(sellBar);
    const ReviewQuoteStrip::Content& c = strip->content();
    QVERIFY(c.tradeChip);
    QCOMPARE(c.tradeChip->text, QStringLiteral("卖出 ¥10.523 +5.2% · 7天"));
    QCOMPARE(c.tradeChip->color, QColor(0xB9, 0x1C, 0x1C));
    QVERIFY(c.tradeChip->info);
    QStringList labels;
    for (const LabelValueChip::Input& in : c.chips)
        labels << in.label;
    QCOMPARE(labels, (QStringList{"涨幅", "收", "知行短", "MA5", "MA20"}));
    // A fund: three decimals for the close, the trend line and the averages.
    QCOMPARE(c.chips[1].value, formatPrice(sellBar->close, 3));
    QCOMPARE(c.chips[2].value, formatPrice(sellBar->zxs, 3) + " 强度[" + formatFixed(sellBar->zsa, 2) + "] 趋势["
                                   + QString::number(sellBar->zsh) + "]");
    QCOMPARE(c.chips[2].color, QColor(0x21, 0x96, 0xF3));
    // An average that is not above 0 has no value to show and reads as two dashes.
    QCOMPARE(c.chips[3].value, sellBar->m5 > 0 ? formatFixed(sellBar->m5, 3) : QStringLiteral("--"));
    QCOMPARE(c.chips[0].color, colorBySign(false, sellBar->inc));
    // The chips 6 apart, 8 after the trade chip.
    const QList<QRectF> boxes = strip->chipBoxes();
    // With a trade chip present its box comes first in the list, so the gap between boxes 0 and 1
    // is the wider one after the trade chip.
    QCOMPARE(boxes[1].left() - boxes[0].right(), 8.0);
    QCOMPARE(boxes[2].left() - boxes[1].right(), 6.0);

    // A tap on the trade chip opens its reason sheet.
    QTest::mouseClick(strip->tradeChip(), Qt::LeftButton);
    QTRY_VERIFY(openSheet());
    TradeReasonSheet* sheet = openSheet();
    QCOMPARE(sheet->titleText(), QStringLiteral("卖出理由详情"));
    // The value the server appends in brackets moves into the expression: "A > 1 (A:2)" becomes
    // "A(2) > 1".
    QCOMPARE(sheet->reasonText(), QStringLiteral("【卖出理由】\n• A(2) > 1"));

    // Mask 0, both lines off: the trade chip, 涨幅 and 收 only. A buy reads its price only.
    UserData::enabledMaMask = 0;
    UserData::showZhixingShort = false;
    // The display settings are plain values that notify nobody. Bumping the revision is what makes
    // a strip already on screen read them again.
    UserData::displayRevision().bump();
    state->hoveredCandle().setValue(barOf("2024-01-02"));
    QCOMPARE(strip->content().chips.size(), 2);
    QCOMPARE(strip->content().tradeChip->text, QStringLiteral("买入 ¥10.000"));
    QCOMPARE(strip->content().tradeChip->color, QColor(0x02, 0x84, 0xC7));
    // A bar without a mark: no trade chip.
    state->hoveredCandle().setValue(barOf("2024-01-03"));
    QVERIFY(!strip->content().tradeChip);
    QVERIFY(strip->tradeChip()->isHidden());

    // The chips come from cached pictures: the same pixels as each chip drawn in place, here
    // and again for another bar's values and back.
    UserData::enabledMaMask = 1 | 2 | 4 | 8 | 16;
    UserData::showZhixingShort = true;
    UserData::showZhixingLong = true;
    UserData::displayRevision().bump();
    // Neither day has a trade, so there is no trade chip and box i belongs to chip i. The first
    // day comes back at the end, to catch a cached picture that kept the values of the day
    // between.
    for (const char* day : {"2024-01-03", "2024-01-04", "2024-01-03"}) {
        state->hoveredCandle().setValue(barOf(day));
        // Images of different formats don't compare equal, so the expected picture and the grabbed
        // one both use this format.
        QImage expected(strip->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            // The painter has to be gone before the image is compared, hence the block of its own.
            QPainter p(&expected);
            const QList<QRectF> boxes = strip->chipBoxes();
            for (int i = 0; i < strip->content().chips.size(); ++i)
                LabelValueChip::paint(p, boxes[i], strip->content().chips[i]);
        }
        QCOMPARE(strip->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    }
    state->dispose();
}

void TestBacktestReview::barCount_data()
{
    QTest::addColumn<int>("bars");
    QTest::newRow("2 bars: the text") << 2;
    QTest::newRow("3 bars: the chart") << 3;
}

void TestBacktestReview::barCount()
{
    QFETCH(int, bars);
    // The run has no trades at all; whether the chart appears depends on the number of bars alone.
    Json data = Json::array();
    data.push_back(Json{{"code", "600519"}, {"netValues", {1, 2}}, {"data", Json::array()}});
    scriptServer(data, "600519", bars);
    auto state = makeState(BacktestLayout::Editor, scriptedStrategy(), {"600519"});
    BacktestKlineReview review(*state);
    show(&review);
    QVERIFY(run(*state));
    QCOMPARE(int(state->reviewCandles()->size()), bars);
    QCOMPARE(review.chart()->isVisible(), bars >= 3);
    QCOMPARE(review.placeholder()->isVisible(), bars < 3);
    QCOMPARE(review.placeholder()->text(), QStringLiteral("K线数据加载中或点数不足..."));
    QVERIFY(!review.spinner()->isVisible());
    state->dispose();
}

void TestBacktestReview::failedBarLoadKeepsBars()
{
    StrategyRecord demo;
    for (const Json& r : m_fx.server->strategies().list(m_fx.server->users().ensureDemo().id, true))
        if (QString::fromStdString(r.value("name", std::string())) == QStringLiteral("均线金叉"))
            demo = StrategyRecord::fromMap(r);
    auto state = makeState(BacktestLayout::Editor, demo, {"600519"});
    BacktestKlineReview review(*state);
    show(&review);
    QVERIFY(run(*state));
    const CandleList shown = state->reviewCandles();
    // From three bars on the review draws its chart, so the later check that the chart stays
    // visible means something only with that many.
    QVERIFY(shown->size() >= 3);
    // Added after the run, so that the run's own bar request doesn't use the fault up and the
    // reload below meets it.
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/day/his"));
    state->loadStockKlines("600519");
    // Checked before events are processed: the spinner has to appear with the request, not with
    // its answer.
    QVERIFY(review.spinner()->isVisible());
    // The editor's small spinner: 14 × 14 with a 2 px ring, 6 from the top and 8 from the right.
    QCOMPARE(review.spinner()->size(), QSize(14, 14));
    QCOMPARE(review.spinner()->strokeWidth(), 2.0);
    QCOMPARE(review.spinner()->y(), 6);
    // QRect::right() is the last pixel inside, so one more is taken off. With a parent 900 wide
    // and the spinner at x = 878, right() is 891 and the gap 900 - 891 - 1 = 8.
    QCOMPARE(review.spinner()->parentWidget()->width() - review.spinner()->geometry().right() - 1, 8);
    QTRY_VERIFY(!state->barsLoading());
    QVERIFY(!review.spinner()->isVisible());
    // The failed load must leave the old bars in place, and the chart has to go on showing that
    // same list instead of falling back to the placeholder.
    QVERIFY(state->reviewCandles() == shown);
    QVERIFY(review.chart()->isVisible());
    QVERIFY(review.chart()->inputs().candles == shown);
    state->dispose();
}

void TestBacktestReview::workbenchHeights()
{
    // Set before makeState, since the state takes its starting chart height from here.
    UserData::backtestChartHeight = 900;
    Json data = Json::array();
    data.push_back(Json{{"code", "600519"}, {"netValues", {1, 2}}, {"data", Json::array()}});
    scriptServer(data, "600519");
    auto state = makeState(BacktestLayout::Workbench, scriptedStrategy(), {});
    std::unique_ptr<QWidget> column(new QWidget);
    auto* review = new BacktestKlineReview(*state, column.get());
    review->setGeometry(0, 0, 700, 558);
    show(column.get());
    QCOMPARE(review->title()->text(), QStringLiteral("请选择个股"));
    QCOMPARE(review->placeholder()->text(), QStringLiteral("未选中股票"));

    // 900 stored, 400 allowed: a 400 high chart, and 900 stays stored until a drag.
    QCOMPARE(review->maxChartHeight(), 400.0);
    // The column is 558 high. Less 48 above the chart and 10 between chart and list, 500 remain; a
    // chart of 400 leaves the list 100.
    QCOMPARE(review->chartBox()->height(), 400);
    QCOMPARE(review->tradeList()->geometry().top(), 48 + 400 + 10);
    QCOMPARE(state->chartHeight().value(), 900.0);
    QCOMPARE(UserData::backtestChartHeight, 900.0);
    // Limiting the height for display must write nothing. Otherwise opening a low window once
    // would lose the height the user chose.
    QVERIFY(!m_prefs->getDouble("backtest_chart_height"));

    // A real drag on the handle: upward makes the chart shorter, every update is stored.
    QWidget* handle = review->resizeHandle();
    const QPoint grip(handle->width() / 2, 5);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // The event is built by hand so that it carries the left button as held, which makes it a drag
    // and not a mere hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(0, -30)), handle->mapToGlobal(QPointF(grip + QPoint(0, -30))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QCOMPARE(state->chartHeight().value(), 400.0); // 900 - 30, within [150, 400]
    QCOMPARE(UserData::backtestChartHeight, 400.0);
    QCOMPARE(m_prefs->getDouble("backtest_chart_height"), std::optional<double>(400.0));
    // Each move counts from the one before: from -30 to -80 is 50 further up, so the height goes
    // from 400 to 350. Counted from the press, it would come out differently.
    QMouseEvent move2(QEvent::MouseMove, QPointF(grip + QPoint(0, -80)), handle->mapToGlobal(QPointF(grip + QPoint(0, -80))),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move2);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, -80));
    QCOMPARE(state->chartHeight().value(), 350.0);
    QCOMPARE(review->chartBox()->height(), 350);
    QCOMPARE(m_prefs->getDouble("backtest_chart_height"), std::optional<double>(350.0));
    // Far beyond the lower limit: the height stops at 150 instead of turning negative.
    review->dragHandle(-1000);
    QCOMPARE(state->chartHeight().value(), 150.0);

    // A column too low for the reserve: the chart keeps 150 and the list gets the rest.
    state->chartHeight().setValue(300);
    // 250 - 48 - 10 leaves 192 for both, too little for a chart of 150 and the list's 100. The
    // chart's minimum wins and the list shrinks to 42.
    review->setGeometry(0, 0, 700, 250);
    QCOMPARE(review->chartBox()->height(), 150);
    QCOMPARE(review->tradeList()->height(), 250 - 48 - 150 - 10);

    // A stock chosen: its name (or the loading text) and code.
    state->setStockCodes({"600519"});
    state->loadStockKlines("600519");
    QVERIFY(review->spinner()->isVisible());
    QTRY_VERIFY(!state->barsLoading());
    // Only the code is compared, because the name in front of it may still be the loading text.
    QVERIFY(review->title()->text().endsWith(QStringLiteral(" (600519)")));
    state->dispose();
}

// Both layouts explain the same trade under the Traditional script: the editor in a sheet opened
// by a click on the chip, the workbench in a card shown while the pointer rests on it.
void TestBacktestReview::reasonSurfaces()
{
    // The workbench converts the whole explanation, the editor only its fixed phrases.
    Json data = Json::array();
    data.push_back(Json{{"code", "600519"}, {"netValues", {1, 2}}, {"data", Json::array()}});
    // The two sides of || become numbered rule branches in the explanation, and the bracketed
    // value goes to the second one as A(3).
    data[0]["data"].push_back(trade("B", "2024-01-03 15:00:00", 10, 100, 100, 0, 0,
                                    Json::array({Json{{"desc", "表达式触发: 涨停 > 1 || A > 2 (A:3)"}}})));
    scriptServer(data, "600519");
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    for (const BacktestLayout layout : {BacktestLayout::Editor, BacktestLayout::Workbench}) {
        auto state = makeState(layout, scriptedStrategy(), {"600519"});
        BacktestTradeList list(*state);
        show(&list);
        QVERIFY(run(*state));
        const std::optional<QRect> chip = list.reasonChipRect(0);
        QVERIFY(chip);
        if (layout == BacktestLayout::Editor) {
            QTest::mouseClick(list.rowsViewport(), Qt::LeftButton, {}, chip->center());
            TradeReasonSheet* sheet = openSheet();
            QVERIFY(sheet);
            QCOMPARE(sheet->titleText(), localizeText(QStringLiteral("买入理由详情")));
            // The fixed phrase is in Traditional characters while the quoted expression keeps its
            // Simplified ones; the workbench's card below has both converted.
            QVERIFY(sheet->reasonText().contains(QStringLiteral("規則分支 1：涨停 > 1")));
            QVERIFY(!state->focusPending()); // a tap on the chip is no row tap
            // openSheet would still find this sheet after the loop has moved on, and it was opened
            // from a list that ends with this pass.
            delete sheet;
        } else {
            // The pointer resting on the chip: the card comes after its wait.
            TradeReasonToolTip* tip = list.reasonToolTip();
            QTest::mouseMove(list.rowsViewport(), chip->center());
            QTRY_VERIFY(tip->isPending() || tip->card());
            // Skips the rest of the wait, so the test doesn't depend on how long the delay is.
            tip->showNow();
            QVERIFY(tip->card());
            const auto* text = tip->card()->findChild<QLabel*>("tradeReasonToolTipText");
            // The card's label holds rich text, so the comparison sign appears escaped.
            QVERIFY(text->text().contains(QStringLiteral("規則分支 1：漲停 &gt; 1")));
            QVERIFY(text->text().contains(QStringLiteral("A(3) &gt; 2")));
            tip->hide();
        }
        state->dispose();
    }
}

// --- A long run ----------------------------------------------------------------------------------------

void TestBacktestReview::manyTrades_data()
{
    QTest::addColumn<bool>("workbench");
    QTest::newRow("editor") << false;
    QTest::newRow("workbench") << true;
}

// Guards the cost of a long list: creating and showing it must not grow with the number of trades,
// neither in time nor in memory. Afterwards it checks that the rows out of sight can still be
// reached and tapped.
void TestBacktestReview::manyTrades()
{
    QFETCH(bool, workbench);
    constexpr int kTrades = 20000;
    Json data = Json::array();
    data.push_back(Json{{"code", "600519"}, {"netValues", {1, 2}}, {"data", Json::array()}});
    Json& rows = data[0]["data"];
    for (int i = 0; i < kTrades; ++i) {
        // Days run from 02 to 29 January, padded to two digits, and then start over. Some fall on
        // days without a bar, which doesn't matter until a row is tapped.
        const std::string created = QStringLiteral("2024-01-%1 15:00:00").arg(2 + i % 28, 2, 10, QLatin1Char('0')).toStdString();
        // Every third trade has a condition, so rows with and without a reason chip are mixed. The
        // array is moved into the row below and built afresh in each pass.
        Json conditions = i % 3 == 0 ? Json::array({Json{{"desc", "表达式触发: CLOSE > 1"}}}) : Json::array();
        if (i % 2 == 0)
            rows.push_back(trade("B", created.c_str(), 10 + i % 7 * 0.01, 100, 100, 0, 0, std::move(conditions)));
        else
            rows.push_back(trade("S", created.c_str(), 10.5, 100, 0, 10, (i % 5 - 2) * 10.0, std::move(conditions)));
    }
    scriptServer(data, "600519");
    auto state = makeState(workbench ? BacktestLayout::Workbench : BacktestLayout::Editor, scriptedStrategy(), {"600519"});
    QVERIFY(run(*state));
    QCOMPARE(findBacktestResult(state->results(), "600519")->data.size(), kTrades);

    // The list made and shown on a run that holds them all: only what is in sight is painted.
    const qint64 before = residentBytes();
    // The run and its results are in memory before either measurement starts, so time and growth
    // cover the list and its first painting alone.
    QElapsedTimer clock;
    clock.start();
    BacktestTradeList list(*state);
    show(&list, QSize(900, 600));
    QVERIFY(QTest::qWaitFor([&] { return list.paintedRowCount() > 0; }, 5000));
    const qint64 elapsed = clock.elapsed();
    const qint64 grown = residentBytes() - before;
    QVERIFY2(elapsed < 300, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    QVERIFY2(grown < 30 * 1024 * 1024, qPrintable(QStringLiteral("%1 MB").arg(grown / 1024 / 1024)));
    QCOMPARE(list.rowCount(), kTrades);
    // One row more than fit into the 600 pixels is allowed, for a row cut off at the edge. With
    // rows 60 high that makes 11 of the 20000.
    QVERIFY(list.paintedRowCount() <= 600 / list.rowRect(0).height() + 1);

    // The last row is reached by scrolling and taps through to its day.
    list.rowsView()->verticalScrollBar()->setValue(list.rowsView()->verticalScrollBar()->maximum());
    const QRect last = list.rowRect(kTrades - 1);
    QVERIFY(list.rowsViewport()->rect().contains(last));
    // The last index is 19999, and 19999 % 28 = 7, so the day is 09 January, a trading day with a
    // bar. Another number of trades could end on a weekend, and the lookup below would then find
    // nothing.
    QCOMPARE(list.tradeAt(kTrades - 1).created, QStringLiteral("2024-01-%1 15:00:00").arg(2 + (kTrades - 1) % 28, 2, 10, QLatin1Char('0')));
    const CandlePtr target = findTradeCandle(state->reviewCandles(), list.tradeAt(kTrades - 1).created);
    QVERIFY(target);
    QTest::mouseClick(list.rowsViewport(), Qt::LeftButton, {}, tapPoint(last));
    if (!workbench)
        QCOMPARE(state->activeTab(), ResultTab::KlineReview);
    QVERIFY(state->hoveredCandle().value() == target);
    state->dispose();
}

// The class carries Q_OBJECT and is defined in this .cpp, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(TestBacktestReview)
#include "tst_backtest_review.moc"
