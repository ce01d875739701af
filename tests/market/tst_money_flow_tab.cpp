// The money-flow tab: its top inflow and outflow lists (tables over a small timeline), the list
// cache kept by identity, the chart's hover, drag and click through the real widget at a wide and
// a compact size, and the tab over the development server on a real socket (row hover and tap,
// the empty state and its retry).
#include "base/json_reader.h"
#include "config/app_config_store.h"
#include "market/overview/market_page_state.h"
#include "market/overview/money_flow_lists.h"
#include "market/ui/market_page.h"
#include "market/ui/money_flow_chart.h"
#include "market/ui/money_flow_tab.h"
#include "market/ui/theme_flow_lists.h"
#include "market/ui/theme_stocks_dialog.h"
#include "market/ui/theme_stocks_view.h"
#include "net/api_error.h"
#include "market_screen_fixture.h"
#include "test_env.h"
#include "ui_test_helpers.h"
#include "widgets/ui/segmented_tabs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

using namespace tavo;

namespace {

// Exercises the money-flow screen from its parts up to the whole page. First come the list
// functions and panels over five fixed themes, then MarketPageState over a request function that
// answers within the call, then the chart alone with flat lines and simulated mouse input, and
// last the page against the development server. The server tests share one fixture: each brings it
// up, sets faults or flags before the page or request they should affect, and leaves the tear-down
// to cleanup(). This path ties the fake answers, the server faults and the request counts to the
// same endpoint.
const QString kTimeline = QStringLiteral("app/numcat/moneyflow/timeline");

// Received in this order: the lists sort them.
const char* kSmallTimeline = R"({"times":["09:31","09:32"],"themes":[
  {"theme_symbol":"B","theme_name":"半导体","level":"child","latest_net_amount":3e8,"series":[1e8,3e8]},
  {"theme_symbol":"Z","theme_name":"白酒","level":"child","latest_net_amount":0,"series":[1e7,0]},
  {"theme_symbol":"A","theme_name":"银行","level":"parent","latest_net_amount":5e8,"series":[2e8,5e8]},
  {"theme_symbol":"C","theme_name":"煤炭","level":"child","latest_net_amount":-2e8,"series":[-1e8,-2e8]},
  {"theme_symbol":"E","theme_name":"其他","level":"","latest_net_amount":1e8,"series":[5e7,1e8]}]})";

// Parses the text afresh on each call. The five amounts are 3e8, 0, 5e8, -2e8 and 1e8, with E
// lacking a level, so sorting, the zero case and the level filter can each be told apart.
MoneyFlowTimeline smallTimeline()
{
    return MoneyFlowTimeline::fromJson(*json::parse(QByteArray(kSmallTimeline)));
}

// Reduces themes to their symbols in list order, so a comparison checks the sorting as well as the
// choice of themes.
QStringList symbols(const QList<ThemeFlowSeries>& themes)
{
    QStringList out;
    for (const ThemeFlowSeries& t : themes)
        out << t.themeSymbol;
    return out;
}

// An answer of the timeline fixture for every timeline request; the other records fail.
ApiGet fixtureGet(int* timelineRequests)
{
    // The callbacks run inside the call, so a state that asks for the timeline has it when the
    // call returns and no event loop is needed. The counter is held by pointer and must outlive
    // whatever keeps this function.
    return [timelineRequests](const ApiGetRequest& r, QObject*, ApiGetSuccess ok, ApiGetFailure failed) {
        if (r.path == kTimeline) {
            ++*timelineRequests;
            ok(*json::parse(QByteArray(kSmallTimeline)));
        } else {
            failed(ApiError{});
        }
    };
}

// Makes a new shared list on each call, so two calls with equal content still give different
// pointers. Code that compares lists by identity sees them as changed.
FlowSeriesList lines(std::initializer_list<FlowSeriesLine> l)
{
    return std::make_shared<const std::vector<FlowSeriesLine>>(l);
}

// The key doubles as the name, and the amount is repeated at each point, which gives a flat line
// whose height is easy to predict. The vector needs parentheses: they select the constructor for a
// count and a value, where braces would list elements.
FlowSeriesLine constantLine(const QString& key, double value, int points)
{
    return {key, key, value, std::vector<double>(std::size_t(points), value)};
}

// Labels run minute by minute from 09:00 with no lunch break, so they are not real session times;
// the tests depend on how many there are. Index 75 gives 9 + 75 / 60 = 10 and 75 % 60 = 15, hence
// 10:15.
std::shared_ptr<const QStringList> timesOf(int n)
{
    QStringList t;
    for (int i = 0; i < n; ++i)
        t << QStringLiteral("%1:%2").arg(9 + i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
    return std::make_shared<const QStringList>(t);
}

} // namespace

class TestMoneyFlowTab : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void topLists_data();
    void topLists();
    void listPanels();
    void barShare_data();
    void barShare();
    void listsKeptByIdentity();
    void toggleHighlight();
    void chartHover_data();
    void chartHover();
    void chartRedrawsOnMarkAndData();
    void chartClick_data();
    void chartClick();
    void chartBeyond240();
    void tabOverTheServer();
    void failedFirstTimeline();
    void emptyTimes();
    void retryWithTheFlagOff();

private:
    // One fixture object serves the whole class, so a test that brings it up must not leave it
    // running for the next.
    test::MarketScreenFixture m_fx;
    // Set from the result of setUp() and read by cleanup(); tests that work without the server
    // leave it false.
    bool m_fxUp = false;
};

// Qt Test calls this after each test run, including one that a failed check ended early, which is
// why the tests do not tear down themselves. Clearing the flag keeps a later test without the
// server from tearing down a second time.
void TestMoneyFlowTab::cleanup()
{
    if (m_fxUp)
        m_fx.tearDown();
    m_fxUp = false;
}

// Theme Z has a net amount of 0 and appears in no row: it is neither inflow nor outflow.
void TestMoneyFlowTab::topLists_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("inflow");
    QTest::addColumn<QStringList>("outflow");
    QTest::newRow("all, an empty level counts") << "all" << 10 << QStringList{"A", "B", "E"} << QStringList{"C"};
    // The outflow list is empty because C, the one negative theme, is a child.
    QTest::newRow("parent leaves concepts and no level out") << "parent" << 10 << QStringList{"A"} << QStringList{};
    QTest::newRow("child") << "child" << 10 << QStringList{"B"} << QStringList{"C"};
    // Sorting comes before the cut. B is received first but A has 5e8 against 3e8, so the order is
    // A, B, and E falls off. The count applies to each list on its own.
    QTest::newRow("cut at the count") << "all" << 2 << QStringList{"A", "B"} << QStringList{"C"};
}

void TestMoneyFlowTab::topLists()
{
    QFETCH(QString, level);
    QFETCH(int, count);
    QFETCH(QStringList, inflow);
    QFETCH(QStringList, outflow);
    const MoneyFlowTimeline t = smallTimeline();
    QCOMPARE(symbols(topInflowThemes(&t, count, level)), inflow);
    QCOMPARE(symbols(topOutflowThemes(&t, count, level)), outflow);
    // No timeline yet is a valid input and gives an empty list.
    QVERIFY(topInflowThemes(nullptr, count, level).isEmpty());
}

void TestMoneyFlowTab::listPanels()
{
    const MoneyFlowTimeline t = smallTimeline();
    // Declared ahead of the panels built on it, so it is destroyed after them.
    ValueNotifier<QString> marked;
    ThemeFlowListPanel in(marked, true);
    ThemeFlowListPanel out(marked, false);
    // The second argument is the chosen limit, not the number of themes: the title reads Top 20
    // although three rows are present.
    in.setThemes(topInflowThemes(&t, 20, QStringLiteral("all")), 20);
    out.setThemes(topOutflowThemes(&t, 20, QStringLiteral("parent")), 20);
    QCOMPARE(in.title(), QStringLiteral("净流入 Top 20"));
    // The sum of the listed themes: 5e8 + 3e8 + 1e8 = 9e8, shown in units of 1e8.
    QCOMPARE(in.totalText(), QStringLiteral("合计 +9.0亿"));
    QVERIFY(!in.showsEmptyText());
    QCOMPARE(out.title(), QStringLiteral("净流出 Top 20"));
    // With the parent filter the outflow list is empty, so the panel swaps its rows for a text and
    // shows no total.
    QVERIFY(out.showsEmptyText());
    QCOMPARE(out.totalText(), QString());
    // The panel itself is not shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() asks whether the rows would show once the panel does.
    QVERIFY(!out.rows()->isVisibleTo(&out));
    // The level chips.
    QCOMPARE(themeLevelChipText(QStringLiteral("parent")), QStringLiteral("行业"));
    QCOMPARE(themeLevelChipText(QStringLiteral("child")), QStringLiteral("概念"));
    QCOMPARE(themeLevelChipText(QString()), QString());
}

void TestMoneyFlowTab::barShare_data()
{
    QTest::addColumn<QList<double>>("amounts");
    QTest::addColumn<QList<double>>("shares");
    // Sizes are compared without their sign: 2e8 of 4e8 is 0.5. The last amount would be 1e6 / 4e8
    // = 0.0025 and is raised to 0.04, so a small amount still has a bar to see.
    QTest::newRow("against the largest") << QList<double>{4e8, -2e8, 1e6} << QList<double>{1.0, 0.5, 0.04};
    // The largest size here is 0.5, and the divisor does not go below 1, so the shares are 0.5 and
    // 0.25 instead of 1.0 and 0.5. The same floor avoids a division by zero.
    QTest::newRow("below 1 scales against 1") << QList<double>{0.5, -0.25} << QList<double>{0.5, 0.25};
}

void TestMoneyFlowTab::barShare()
{
    QFETCH(QList<double>, amounts);
    QFETCH(QList<double>, shares);
    QList<ThemeFlowSeries> themes;
    // The amount is the one field the bars need; the rest are fillers.
    for (double a : amounts)
        themes.append({QStringLiteral("x"), QStringLiteral("x"), QString(), a, {}, {}});
    const double maximum = themeFlowMaximum(themes);
    for (qsizetype i = 0; i < amounts.size(); ++i)
        QCOMPARE(themeFlowBarShare(amounts[i], maximum), shares[i]);
}

// The lists are compared as pointers: the same pointer means the cached object was returned, a
// different one means it was built again. The old pointers are held throughout, so a freed address
// cannot be reused and make two objects look alike.
void TestMoneyFlowTab::listsKeptByIdentity()
{
    test::TestEnv env;
    // The clock is set by hand to a trading time, so the result does not hang on the hour of the
    // run.
    env.useManualClock(test::MarketScreenFixture::tradingTime().toMSecsSinceEpoch());
    int requests = 0;
    MarketPageState state(fixtureGet(&requests));
    state.start();
    // The answer arrives inside start(), so the lists can be read straight away.
    QCOMPARE(requests, 1);
    const TopFlowListsPtr first = state.topFlowLists();
    QCOMPARE(symbols(first->inflow), (QStringList{"A", "B", "E"}));
    // One chart line for each of the three inflow themes.
    QCOMPARE(first->inflowLines->size(), std::size_t(3));
    QCOMPARE(state.topFlowLists(), first);
    // Another count or filter makes new lists; going back makes them again from the timeline.
    state.setTopCountChoice(1);
    const TopFlowListsPtr twenty = state.topFlowLists();
    QVERIFY(twenty != first);
    // The setter takes the position of the choice, not the count: 1 stands for 20 themes and 0 for
    // the first choice.
    QCOMPARE(twenty->count, 20);
    QCOMPARE(twenty->times, first->times); // the same timeline's labels
    state.setLevelFilter(QStringLiteral("parent"));
    QCOMPARE(symbols(state.topFlowLists()->inflow), QStringList{"A"});
    state.setLevelFilter(QStringLiteral("all"));
    state.setTopCountChoice(0);
    const TopFlowListsPtr back = state.topFlowLists();
    // The lists for the first choice were not kept while others were in use, so returning to it
    // builds an equal but new object.
    QVERIFY(back != first);
    QCOMPARE(symbols(back->inflow), symbols(first->inflow));
    // A new poll: new lists and labels, though the answer reads the same.
    state.fetchMoneyFlowTimeline(true);
    QCOMPARE(requests, 2);
    const TopFlowListsPtr polled = state.topFlowLists();
    QVERIFY(polled != back);
    // Labels are compared by identity too. They are shared by lists made from one timeline and
    // replaced with the next one, even when the text is identical.
    QVERIFY(polled->times != back->times);
    state.dispose();
}

void TestMoneyFlowTab::toggleHighlight()
{
    // This request function ignores each call and the state is not started, so marking a theme is
    // shown to work without a timeline.
    MarketPageState state([](const ApiGetRequest&, QObject*, ApiGetSuccess, ApiGetFailure) {});
    state.toggleHighlightedTheme(QStringLiteral("A"));
    QCOMPARE(state.highlightedTheme(), std::optional<QString>(QStringLiteral("A")));
    state.toggleHighlightedTheme(QStringLiteral("B"));
    QCOMPARE(state.highlightedTheme(), std::optional<QString>(QStringLiteral("B")));
    // Toggling the marked theme clears it, while toggling another one, as above, moves the mark in
    // a single step.
    state.toggleHighlightedTheme(QStringLiteral("B"));
    QCOMPARE(state.highlightedTheme(), std::nullopt);
    state.toggleHighlightedTheme(QStringLiteral("A"));
    // Passing no theme clears the mark whatever it was; it does not toggle back to an earlier one.
    state.toggleHighlightedTheme(std::nullopt);
    QCOMPARE(state.highlightedTheme(), std::nullopt);
}

// The margins repeat the chart's own layout and must change with it. They leave 900 - 55 - 110 =
// 735 pixels of plot in the wide case and 500 - 42 - 8 = 450 in the compact one.
void TestMoneyFlowTab::chartHover_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right"); // margin
    QTest::newRow("wide") << QSize(900, 360) << 55 << 110;
    QTest::newRow("compact") << QSize(500, 300) << 42 << 8;
}

// The chart keeps pictures of its grid and themes between paints: a new mark or new data must still
// show, and going back to the first state shows the first picture again.
void TestMoneyFlowTab::chartRedrawsOnMarkAndData()
{
    MoneyFlowChart chart;
    chart.setFixedSize(900, 360);
    const MoneyFlowChart::Data plain{timesOf(120), lines({constantLine("A", 5e7, 120), constantLine("B", 2e7, 120)}),
                                     lines({constantLine("C", -4e7, 120)}), std::nullopt};
    chart.setData(plain);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    // Waits for the first paint, so the grabs below start from a chart that has drawn its lines.
    QTRY_COMPARE(chart.seriesPaintCount(), 1);
    const QImage first = chart.grab().toImage();

    // A copy shares the line lists of the original, so the mark is the sole difference and has to
    // trigger the new picture by itself.
    MoneyFlowChart::Data marked = plain;
    marked.selected = QStringLiteral("B");
    chart.setData(marked);
    const QImage withMark = chart.grab().toImage();
    QVERIFY(withMark != first);

    MoneyFlowChart::Data other = plain;
    // B rises from 2e7 to 3e7 and nothing is marked, so the picture must differ from both earlier
    // ones.
    other.inflow = lines({constantLine("A", 5e7, 120), constantLine("B", 3e7, 120)});
    chart.setData(other);
    const QImage withData = chart.grab().toImage();
    QVERIFY(withData != first);
    QVERIFY(withData != withMark);

    chart.setData(plain);
    // Compared pixel by pixel: nothing of the mark or of the other data may remain.
    QCOMPARE(chart.grab().toImage(), first);
    // Each of the four setData() calls needs its lines drawn. More drawings are tolerated, since
    // the count is a lower bound here.
    QVERIFY(chart.seriesPaintCount() >= 4);
}

void TestMoneyFlowTab::chartHover()
{
    QFETCH(QSize, size);
    QFETCH(int, left);
    QFETCH(int, right);
    MoneyFlowChart chart;
    chart.setFixedSize(size);
    chart.setData({timesOf(120), lines({constantLine("A", 5e7, 120), constantLine("B", 2e7, 120), constantLine("D", 1e7, 120),
                                        constantLine("F", 3e7, 120)}),
                   lines({constantLine("C", -4e7, 120)}), std::nullopt});
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    // This single drawing is the baseline for the check further down that hovering adds none.
    QTRY_COMPARE(chart.seriesPaintCount(), 1);
    // The layout switches by width alone: 500 is compact, 900 is not.
    QCOMPARE(chart.compact(), size.width() < 600);
    const int plotWidth = size.width() - left - right;
    const int y = size.height() / 2;

    // Anywhere over the right half of a morning: its last minute.
    for (double share : {0.51, 0.75, 1.0}) {
        // The 120 labels cover the left half of a 240-minute axis, so positions at 0.51, 0.75 and
        // 1.0 lie past the last label and are clamped to index 119. The checks retry because the
        // move may reach the chart through the event loop.
        QTest::mouseMove(&chart, QPoint(left + int(plotWidth * share), y));
        QTRY_COMPARE(chart.hover().index, std::optional<int>(119));
    }
    QVERIFY(chart.hoverLineX());
    const QRectF card = chart.hoverCardRect();
    QVERIFY(!card.isEmpty());
    QCOMPARE(card.width(), 170.0);
    QVERIFY(card.right() <= size.width()); // flipped to the pointer's left near the edge
    // Four inflow lines are given but the card holds three, sorted by amount: A with 5e7, F with
    // 3e7, B with 2e7. D, at 1e7, is left out, although it was passed before F.
    QCOMPARE(chart.cardInflowRows().size(), 3);
    QCOMPARE(chart.cardInflowRows().first().name, QStringLiteral("A"));
    QCOMPARE(chart.cardInflowRows().last().name, QStringLiteral("B"));
    QCOMPARE(chart.cardOutflowRows().size(), 1);

    QTest::mouseMove(&chart, QPoint(left, y));
    QTRY_COMPARE(chart.hover().index, std::optional<int>(0));
    // With room to the right, the card starts 15 pixels beyond the pointer.
    QCOMPARE(chart.hoverCardRect().left(), left + 15.0);
    // Over the axis and over the label margin: no card.
    QTest::mouseMove(&chart, QPoint(left - 3, y));
    // Three pixels outside the plot is enough to reset the whole hover, not just its index.
    QTRY_COMPARE(chart.hover(), MoneyFlowHover{});
    QVERIFY(chart.hoverCardRect().isEmpty());
    QTest::mouseMove(&chart, QPoint(left + 40, y));
    QTRY_VERIFY(chart.hover().index);
    QTest::mouseMove(&chart, QPoint(left + plotWidth + 3, y));
    QTRY_COMPARE(chart.hover(), MoneyFlowHover{});

    // A drag off the plot keeps the minute; its end clears it.
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(left + 40, y));
    QTest::mouseMove(&chart, QPoint(left + 60, y));
    QTRY_VERIFY(chart.hover().index);
    const auto dragged = chart.hover().index;
    QTest::mouseMove(&chart, QPoint(left - 3, y));
    // The same position cleared the hover above; with the button held the last minute stays.
    QCOMPARE(chart.hover().index, dragged);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(left - 3, y));
    QCOMPARE(chart.hover(), MoneyFlowHover{});

    // Hover moves never draw the series again.
    QCoreApplication::processEvents();
    // Pending events were handled just before, so a repaint still waiting in the queue would have
    // been counted.
    QCOMPARE(chart.seriesPaintCount(), 1);

    // A shorter timeline resets a hover past its end; a longer one keeps it.
    QTest::mouseMove(&chart, QPoint(left + plotWidth / 3, y));
    QTRY_VERIFY(chart.hover().index);
    // Kept for the next two calls, which test both sides of the limit.
    const int at = *chart.hover().index;
    chart.setData({timesOf(150), chart.data().inflow, chart.data().outflow, std::nullopt});
    QCOMPARE(chart.hover().index, std::optional<int>(at));
    // With exactly this many labels the last valid index is one lower, so the hover is past the
    // end by the smallest possible step. The lines keep their 120 points and are longer than the
    // labels.
    chart.setData({timesOf(at), chart.data().inflow, chart.data().outflow, std::nullopt});
    QCOMPARE(chart.hover(), MoneyFlowHover{});
}

void TestMoneyFlowTab::chartClick_data()
{
    // Uses the hover test's sizes and margins, so both tests follow one table.
    chartHover_data();
}

void TestMoneyFlowTab::chartClick()
{
    QFETCH(QSize, size);
    QFETCH(int, left);
    QFETCH(int, right);
    MoneyFlowChart chart;
    chart.setFixedSize(size);
    // Records each call, including those without a theme. This tells a click that clears the mark,
    // which adds an empty entry, from a click that is ignored, which adds none.
    QList<std::optional<QString>> picked;
    chart.setOnSelectTheme([&picked](const std::optional<QString>& s) { picked << s; });
    // A flat line on the zero axis (inflow A, and outflow C tied with it) and one far above.
    chart.setData({timesOf(60), lines({constantLine("A", 0, 60), constantLine("B", 1e8, 60)}), lines({constantLine("C", 0, 60)}),
                   std::nullopt});
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    // Zero lies halfway down a plot that begins at 18 and is 42 pixels shorter than the widget.
    // For a height of 360 that is 18 + 159 = 177.
    const int zeroY = 18 + (size.height() - 42) / 2;
    // Sixty points cover a quarter of the 240-minute axis, so an eighth of the plot is about the
    // middle of the drawn lines.
    const int x = left + (size.width() - left - right) / 8;

    // At 29 pixels from the flat lines the click still finds them. A and C are equally near, and
    // the inflow line wins the tie.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(x, zeroY - 29));
    QCOMPARE(picked, (QList<std::optional<QString>>{QStringLiteral("A")}));
    // One pixel further than before, on the other side, no line is in reach. The click is still on
    // the plot, so the callback runs with no theme.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(x, zeroY + 30));
    QCOMPARE(picked.size(), 2);
    QCOMPARE(picked.last(), std::nullopt);
    // Off the plot: nothing at all.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(left - 4, zeroY));
    QCOMPARE(picked.size(), 2);
    // Without times nothing is picked either.
    chart.setData({timesOf(0), chart.data().inflow, chart.data().outflow, std::nullopt});
    // Aimed right at the flat lines, so distance cannot be the reason that nothing is picked.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(x, zeroY));
    QCOMPARE(picked.size(), 2);
    QTest::mouseMove(&chart, QPoint(x, zeroY));
    QCOMPARE(chart.hover(), MoneyFlowHover{});
}

void TestMoneyFlowTab::chartBeyond240()
{
    MoneyFlowChart chart;
    chart.setFixedSize(900, 360);
    chart.setData({timesOf(300), lines({constantLine("A", 5e7, 300)}), lines({}), std::nullopt});
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    const int plotWidth = 900 - 55 - 110;
    // The hover runs over 300 slots; the line stops at the 240th.
    QTest::mouseMove(&chart, QPoint(55 + plotWidth, 180));
    // The far right edge is the last of the 300 labels, index 299, with no cap at 240.
    QTRY_COMPARE(chart.hover().index, std::optional<int>(299));
    // Past the drawn part there is no vertical line to show, but the card still appears.
    QVERIFY(!chart.hoverLineX());
    QVERIFY(!chart.hoverCardRect().isEmpty());
    // Pointer positions are spread over indexes 0 to 299, so index 239 lies at 239 / 299 * 735,
    // about 588, which puts the pointer at x = 643.
    const int at239 = 55 + int(std::round(239.0 / 299 * plotWidth));
    QTest::mouseMove(&chart, QPoint(at239, 180));
    QTRY_COMPARE(chart.hover().index, std::optional<int>(239));
    QVERIFY(chart.hoverLineX());
    // The vertical line follows the scale of the drawn series, where the 240th point is at the
    // right edge: 55 + 735 = 790. With more than 240 labels it therefore stands well away from the
    // pointer at 643.
    QCOMPARE(*chart.hoverLineX(), 55 + double(plotWidth));
}

void TestMoneyFlowTab::tabOverTheServer()
{
    // The assignment inside the check stores the result for cleanup(); the extra parentheses mark
    // it as intended.
    QVERIFY((m_fxUp = m_fx.setUp()));
    m_fx.createPage();
    // Lets the page's first requests finish, since the checks below need the loaded timeline.
    QVERIFY(m_fx.waitIdle());
    MoneyFlowTab* tab = m_fx.page->findChild<MoneyFlowTab*>();
    QVERIFY(tab);
    QCOMPARE(tab->area(), MoneyFlowTab::Area::Chart);
    MarketPageState& state = m_fx.page->state();
    ThemeFlowRows* rows = tab->lists()->inflow()->rows();
    QTRY_VERIFY(rows->isVisible() && rows->model()->rowCount() > 0);
    QCOMPARE(rows->themes(), state.topFlowLists()->inflow);
    // Both sides are shared pointers, so this checks that the chart was given the state's own list
    // and not an equal copy.
    QCOMPARE(tab->chart()->data().inflow, state.topFlowLists()->inflowLines);
    QCOMPARE(tab->lists()->inflow()->title(), QStringLiteral("净流入 Top 10"));

    // A row under the pointer marks its line; leaving clears a mark the chart set meanwhile.
    const ThemeFlowSeries first = rows->themes().first();
    // Sent to the viewport, because row rectangles are in its coordinates and it is the widget
    // that receives the mouse.
    QTest::mouseMove(rows->viewport(), rows->rowRect(0).center());
    QTRY_COMPARE(state.highlightedTheme(), std::optional<QString>(first.themeSymbol));
    QCOMPARE(tab->chart()->data().selected, std::optional<QString>(first.themeSymbol));
    QCOMPARE(rows->viewport()->cursor().shape(), Qt::ArrowCursor);
    const QString other = rows->themes().at(1).themeSymbol;
    // Changes the mark through the state while the pointer still rests on the first row, so the
    // mark and the hovered row no longer agree.
    state.toggleHighlightedTheme(other);
    QCOMPARE(tab->chart()->data().selected, std::optional<QString>(other));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(rows, &leave);
    // Leaving clears the mark even though it belongs to another row than the one hovered.
    QCOMPARE(state.highlightedTheme(), std::nullopt);
    QCOMPARE(tab->chart()->data().selected, std::nullopt);

    // 前20 and 一级行业: new lists from the same timeline.
    const auto before = state.topFlowLists();
    QTest::mouseClick(tab->countChoice(), Qt::LeftButton, {}, tab->countChoice()->segmentRect(1).center().toPoint());
    QCOMPARE(state.topCount(), 20);
    QTest::mouseClick(tab->levelChoice(), Qt::LeftButton, {}, tab->levelChoice()->segmentRect(1).center().toPoint());
    QCOMPARE(state.levelFilter(), QStringLiteral("parent"));
    // The earlier lists are still held, so a different pointer means that new ones were built.
    QVERIFY(state.topFlowLists() != before);
    QCOMPARE(tab->lists()->inflow()->title(), QStringLiteral("净流入 Top 20"));
    for (const ThemeFlowSeries& t : rows->themes())
        QCOMPARE(t.level, QStringLiteral("parent"));

    // A tap marks the theme and opens its constituents with the timeline's day.
    const ThemeFlowSeries tapped = rows->themes().first();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->rowRect(0).center());
    ThemeStocksDialog* board = nullptr;
    // The dialog may take a while to appear, so it is looked up repeatedly; the assignment keeps
    // the pointer for the checks below.
    QTRY_VERIFY((board = test::shownDialog<ThemeStocksDialog>()) != nullptr);
    QCOMPARE(state.highlightedTheme(), std::optional<QString>(tapped.themeSymbol));
    QCOMPARE(board->series().themeSymbol, tapped.themeSymbol);
    // The constituents come over the socket, so the wait is raised to 20 seconds from Qt Test's
    // usual five.
    QTRY_COMPARE_WITH_TIMEOUT(board->view()->body(), ThemeStocksView::Body::Table, 20000);
    QVERIFY(board->view()->baseDateChip()->text().startsWith(QStringLiteral("基准日 12-09")));
    board->close();
    // Waits until the dialog is gone, so that it does not stay over the page for the refresh
    // below.
    QTRY_VERIFY(!test::shownDialog<ThemeStocksDialog>());

    // A loud refresh keeps the chart on screen.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 600, kTimeline);
    state.fetchMoneyFlowTimeline(false);
    // The slowed answer leaves time to see the loading state, which is set as soon as the request
    // is sent.
    QVERIFY(state.timelineLoading());
    QCOMPARE(tab->area(), MoneyFlowTab::Area::Chart);
    // The slow request must end before cleanup() takes the server down.
    QVERIFY(m_fx.waitIdle());
}

void TestMoneyFlowTab::failedFirstTimeline()
{
    QVERIFY((m_fxUp = m_fx.setUp()));
    // Added before the page exists, because creating the page sends the first timeline request.
    // The fault covers one request, so the retry later gets a normal answer.
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, kTimeline);
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    MoneyFlowTab* tab = m_fx.page->findChild<MoneyFlowTab*>();
    QVERIFY(tab);
    QCOMPARE(tab->area(), MoneyFlowTab::Area::Empty);
    QVERIFY(tab->retryButton()->isVisible());
    // The failed answer is not counted as served; the retry sends one request.
    const int before = m_fx.count(kTimeline);
    QTest::mouseClick(tab->retryButton(), Qt::LeftButton);
    // The button starts a request and returns; the counts and the area are right once the answer
    // has come in.
    QVERIFY(m_fx.waitIdle());
    QCOMPARE(m_fx.count(kTimeline), before + 1);
    QCOMPARE(tab->area(), MoneyFlowTab::Area::Chart);
    // Neither the failed load nor the retry raises a toast: the empty state with its button is the
    // whole message.
    QVERIFY(m_fx.presenter->toasts().isEmpty());
}

void TestMoneyFlowTab::emptyTimes()
{
    // The first seconds of the session: the day so far has no minute yet, only themes.
    QVERIFY((m_fxUp = m_fx.setUp(QDateTime(QDate(2026, 12, 9), QTime(9, 30, 20)))));
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    MoneyFlowTab* tab = m_fx.page->findChild<MoneyFlowTab*>();
    QVERIFY(tab);
    const auto& timeline = m_fx.page->state().timeline();
    // Checks the premise first: the answer did arrive and has themes, so the empty area below
    // cannot be due to a failed request.
    QVERIFY(timeline && timeline->times.isEmpty() && !timeline->themes.isEmpty());
    // Themes without a single minute give the chart nothing to draw along, so the tab decides by
    // the times and not by the themes.
    QCOMPARE(tab->area(), MoneyFlowTab::Area::Empty);
}

void TestMoneyFlowTab::retryWithTheFlagOff()
{
    // Every flag off, so the page shows the money-flow tab alone: nothing loads the timeline but
    // the retry button.
    QVERIFY((m_fxUp = m_fx.setUp()));
    // Applied after the fixture is up and before the page is built, so the page starts with the
    // flags already off.
    QVERIFY(AppConfigStore::instance().parse(*json::parse(QByteArray(
        R"({"feature_flags":{"market_money_flow":false,"market_limit_ladder":false,"market_dragon_tiger":false,"market_daily_wrap":false}})"))));
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    MoneyFlowTab* tab = m_fx.page->findChild<MoneyFlowTab*>();
    QVERIFY(tab);
    // Confirms that building the page sent no timeline request, which makes the single one counted
    // after the click the button's own.
    QCOMPARE(m_fx.count(kTimeline), 0);
    QCOMPARE(tab->area(), MoneyFlowTab::Area::Empty);
    QTest::mouseClick(tab->retryButton(), Qt::LeftButton);
    QVERIFY(m_fx.waitIdle());
    QCOMPARE(m_fx.count(kTimeline), 1);
    // The flag holds back the automatic load but not the retry, whose answer is shown as usual.
    QCOMPARE(tab->area(), MoneyFlowTab::Area::Chart);
}

// Widgets need a full QApplication, which this main function creates.
QTEST_MAIN(TestMoneyFlowTab)
#include "tst_money_flow_tab.moc"
