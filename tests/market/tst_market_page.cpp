// The market page as a user meets it, over the development server on a real socket with the clock
// seam: the tabs the feature flags allow, switching tabs, the header of each tab, the breadth card
// and its numbers, the poll while the window is minimised, and the failures it must survive.
#include "base/json_reader.h"
#include "config/app_config_store.h"
#include "market/boards/ui/limit_up_board.h"
#include "market/overview/market_breadth.h"
#include "market/overview/market_page_state.h"
#include "market/overview/ui/history_review_bar.h"
#include "market/overview/ui/refresh_icon_button.h"
#include "market/ui/daily_wrap_panel.h"
#include "market/ui/market_breadth_panel.h"
#include "market/ui/market_page.h"
#include "market/ui/market_page_header.h"
#include "market/ui/paged_tab_body.h"
#include "market_screen_fixture.h"
#include "store/user_data.h"
#include "ui_test_helpers.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QImage>
#include <QtTest>

using namespace tavo;

namespace {

// Compared with the paths the fixture records, and some of them also choose which request a server
// fault hits.
const QString kTimeline = QStringLiteral("app/numcat/moneyflow/timeline");
const QString kUpDown = QStringLiteral("app/market/updown/stats");
const QString kPool = QStringLiteral("app/market/limit-pool");
const QString kDragon = QStringLiteral("app/market/dragon-tiger");

// The document must be valid JSON, because the parse result is dereferenced at once. A failed
// QVERIFY here returns only from this helper: the test is marked as failed, but its caller runs
// on.
void applyConfig(const char* document)
{
    QVERIFY(AppConfigStore::instance().parse(*json::parse(QByteArray(document))));
}

QStringList segmentLabels(const SegmentedTabs* tabs)
{
    QStringList out;
    for (const auto& e : tabs->entries())
        out << e.second;
    return out;
}

// The index counts the visible tabs, so the same tab has another index once a flag has hidden one
// before it.
void clickSegment(SegmentedTabs* tabs, int index)
{
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(index).center().toPoint());
}

UpDownStats statsFrom(const char* document)
{
    return UpDownStats::fromJson(*json::parse(QByteArray(document)));
}

// How red and how green a pixel is.
int redness(QRgb c) { return qRed(c) - qGreen(c); }

} // namespace

// Most tests follow one path: create the page, wait until the first load is idle, clear the
// recorded request paths, act through the mouse, wait again and compare. Flags that the first load
// must obey have to be applied before createPage(). The tests of the panel alone make no page and
// place their own MarketBreadthPanel in the fixture's window.
class TestMarketPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void flags_data();
    void flags();
    void flagOffClampsTheTab();
    void switchingTabs();
    void headerPerTab();
    void slowRefreshAll_data();
    void slowRefreshAll();
    void boardBarRefreshesItsTab();
    void pastDayOnTheBoards();
    void breadthRatio_data();
    void breadthRatio();
    void barHeights_data();
    void barHeights();
    void breadthWithoutStats();
    void breadthColumns();
    void breadthColourSwap();
    void breadthOnThePage();
    void minimisedWindowPollsNothing();
    void badAnswerKeepsTheCard_data();
    void badAnswerKeepsTheCard();
    void failedFirstLoad();
    void screenshots();

private:
    // These three helpers go through m_fx.page, so they may be called only after createPage().
    MarketPageHeader* header() const { return m_fx.page->header(); }
    MarketPageState& state() const { return m_fx.page->state(); }
    MarketBreadthPanel* breadth() const { return m_fx.page->findChild<MarketBreadthPanel*>(); }
    test::MarketScreenFixture m_fx;
};

// Qt Test skips the test function when init() fails, so no test runs on a half-made fixture.
void TestMarketPage::init()
{
    QVERIFY(m_fx.setUp());
}

void TestMarketPage::cleanup()
{
    // The colour mode is shared by the whole process and breadthColourSwap() changes it. It is put
    // back here, not at the end of that test, because a failed check leaves the test early.
    UserData::priceColorMode = QStringLiteral("system");
    m_fx.tearDown();
}

void TestMarketPage::flags_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("requests");
    const QStringList all = {kTimeline, kUpDown, kPool, kDragon};
    // The close review has a tab but no path in the list: opening the page does not fetch it, only
    // showing its tab does, as switchingTabs() checks.
    QTest::newRow("all on") << QByteArray("{}") << QStringList{"资金全景", "连板天梯", "龙虎榜", "收盘复盘"} << all;
    QTest::newRow("dragon-tiger off") << QByteArray(R"({"market_dragon_tiger":false})")
                                      << QStringList{"资金全景", "连板天梯", "收盘复盘"}
                                      << QStringList{kTimeline, kUpDown, kPool};
    // The money flow tab stays even with its flag off, so there is a tab to show, but nothing is
    // requested for it.
    QTest::newRow("all off")
        << QByteArray(R"({"market_money_flow":false,"market_limit_ladder":false,"market_dragon_tiger":false,"market_daily_wrap":false})")
        << QStringList{"资金全景"} << QStringList{};
}

void TestMarketPage::flags()
{
    QFETCH(QByteArray, flags);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, requests);
    applyConfig(QByteArray(R"({"feature_flags":)" + flags + "}").constData());
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    // Leaves time for a request that should not come; without the wait, one sent late would escape
    // the comparison below.
    QTest::qWait(200);
    QCOMPARE(segmentLabels(header()->tabs()), labels);
    QStringList sent = m_fx.paths;
    // The order in which the requests reach the server is not part of the check, so both lists are
    // sorted.
    sent.sort();
    QStringList expected = requests;
    expected.sort();
    QCOMPARE(sent, expected);
    // One page per visible tab, in tab order; only the shown one is built.
    QStringList keys;
    for (const MarketTab& t : state().visibleTabs())
        keys << QStringLiteral("tab_") + t.key;
    QCOMPARE(m_fx.page->body()->pageKeys(), keys);
    QCOMPARE(m_fx.page->body()->builtCount(), 1);
    QVERIFY(m_fx.page->body()->builtPage(QStringLiteral("tab_market_money_flow"))->isVisible());
}

void TestMarketPage::flagOffClampsTheTab()
{
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    PagedTabBody* body = m_fx.page->body();
    clickSegment(header()->tabs(), 3);
    QTRY_VERIFY(!state().tabSwitchRunning());
    QCOMPARE(body->position(), 3.0);

    // The shown last tab goes: the new last tab, at once.
    applyConfig(R"({"feature_flags":{"market_daily_wrap":false}})");
    // Checked without waiting: the state, the body and the header must have followed the flags by
    // the time applyConfig() returns. Index 3 is past the end of the three tabs left, so it
    // becomes 2, without an animation.
    QCOMPARE(state().tabIndex(), 2);
    QCOMPARE(state().currentTabKey(), QStringLiteral("market_dragon_tiger"));
    QVERIFY(!body->isAnimating());
    QCOMPARE(body->position(), 2.0);
    QCOMPARE(header()->tabs()->selectedIndex(), 2);
    QVERIFY(body->builtPage(QStringLiteral("tab_market_dragon_tiger"))->isVisible());
    QVERIFY(header()->historyBar()->isVisible());

    // A tab before the shown one goes: the index stays and now shows the next tab.
    clickSegment(header()->tabs(), 1);
    QTRY_VERIFY(!state().tabSwitchRunning());
    // The daily-wrap flag is given again so that this document has both tabs off. Two tabs are
    // left, so index 1 is still valid, but it now stands for the tab that was at index 2.
    applyConfig(R"({"feature_flags":{"market_daily_wrap":false,"market_limit_ladder":false}})");
    QCOMPARE(state().tabIndex(), 1);
    QCOMPARE(state().currentTabKey(), QStringLiteral("market_dragon_tiger"));
    QCOMPARE(body->position(), 1.0);
    QCOMPARE(body->pageKeys(), (QStringList{"tab_market_money_flow", "tab_market_dragon_tiger"}));
}

void TestMarketPage::switchingTabs()
{
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    PagedTabBody* body = m_fx.page->body();
    QWidget* moneyFlow = body->builtPage(QStringLiteral("tab_market_money_flow"));
    // Taken after the first load, as the base for counting what the switch itself sends.
    const int sent = int(m_fx.paths.size());
    QList<int> seen; // the tab index after each page report
    // The state is read inside the handler, at the moment of each report. Looking only after the
    // animation would miss an index that had jumped to 1 or 2 on the way and come back.
    connect(body, &PagedTabBody::pageChanged, this, [&] { seen << state().tabIndex(); });

    clickSegment(header()->tabs(), 3);
    QVERIFY(state().tabSwitchRunning());
    QCOMPARE(state().tabIndex(), 3);
    QVERIFY(body->isAnimating());
    QTRY_VERIFY(!state().tabSwitchRunning());
    QVERIFY(!body->isAnimating());
    QCOMPARE(body->position(), 3.0);
    // The body passed the pages between; their reports changed nothing.
    QVERIFY(!seen.isEmpty());
    for (int index : std::as_const(seen))
        QCOMPARE(index, 3);
    // A switch fetches nothing but the close review of the tab it makes.
    QCOMPARE(int(m_fx.paths.size()) - m_fx.count(QStringLiteral("app/market/wrap")), sent);

    // Tapping the shown tab does nothing.
    int changes = 0;
    // Connected after the switch has ended, so it counts only what the tap below causes.
    connect(&state(), &MarketPageState::changed, this, [&changes] { ++changes; });
    clickSegment(header()->tabs(), 3);
    QVERIFY(!state().tabSwitchRunning());
    QCOMPARE(changes, 0);

    // Back: the first page is the one built at the start, kept with its state.
    clickSegment(header()->tabs(), 0);
    QTRY_VERIFY(!state().tabSwitchRunning());
    // The same pointer means the same widget: the page was hidden and shown again, not rebuilt,
    // which would have lost its state.
    QCOMPARE(body->builtPage(QStringLiteral("tab_market_money_flow")), moneyFlow);
    QVERIFY(moneyFlow->isVisible());
    QVERIFY(!body->builtPage(QStringLiteral("tab_market_daily_wrap"))->isVisible());
    QVERIFY(body->builtPage(QStringLiteral("tab_market_daily_wrap"))->findChild<DailyWrapPanel*>());
    // All four pages exist although tabs 1 and 2 were never chosen: the body passed them between 0
    // and 3. Pages once built are kept.
    QCOMPARE(body->builtCount(), 4);
    // A record arriving updates the bodies; none is made again.
    state().refreshAll(false);
    QVERIFY(m_fx.waitIdle());
    QCOMPARE(body->builtPage(QStringLiteral("tab_market_money_flow")), moneyFlow);
    QCOMPARE(body->builtCount(), 4);
}

void TestMarketPage::headerPerTab()
{
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    MarketPageHeader* h = header();
    // 资金全景: the last time point of the timeline and the refresh-everything button.
    QVERIFY(state().timeline() && !state().timeline()->times.isEmpty());
    QCOMPARE(h->latestChip()->text(), QStringLiteral("最新: ") + state().timeline()->times.last());
    QVERIFY(h->latestChip()->isVisible());
    QVERIFY(h->refreshAllButton()->isVisible() && h->refreshAllButton()->isEnabled());
    QCOMPARE(h->refreshAllButton()->toolTip(), QStringLiteral("刷新全市场行情数据"));
    QVERIFY(!h->historyBar()->isVisible());
    // The server's day so far ends at its present minute, which the chip shows, not a clock.
    QVERIFY(state().timeline()->times.last().startsWith(QStringLiteral("10:0")));

    // The checks follow the click without a wait, so the header must change with the tab index and
    // not at the end of the page animation.
    for (int tab : {1, 2}) {
        clickSegment(h->tabs(), tab);
        QVERIFY(h->historyBar()->isVisible());
        QVERIFY(!h->historyBar()->hasHistoryDate());
        QVERIFY(!h->latestChip()->isVisible() && !h->refreshAllButton()->isVisible());
    }
    clickSegment(h->tabs(), 3);
    QVERIFY(!h->historyBar()->isVisible() && !h->latestChip()->isVisible() && !h->refreshAllButton()->isVisible());
}

void TestMarketPage::slowRefreshAll_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QStringList>("requests");
    // Written in sorted order, because slowRefreshAll() sorts only the paths that were sent. A
    // path added here has to go in its sorted place.
    QTest::newRow("all on") << QByteArray("{}") << QStringList{kDragon, kPool, kUpDown, kTimeline};
    QTest::newRow("dragon-tiger off") << QByteArray(R"({"market_dragon_tiger":false})")
                                      << QStringList{kPool, kUpDown, kTimeline};
}

void TestMarketPage::slowRefreshAll()
{
    QFETCH(QByteArray, flags);
    QFETCH(QStringList, requests);
    applyConfig(QByteArray(R"({"feature_flags":)" + flags + "}").constData());
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    MarketPageHeader* h = header();
    auto* button = static_cast<RefreshIconButton*>(h->refreshAllButton());
    // Drops the requests of the first load, so that the final comparison sees the refresh alone.
    m_fx.paths.clear();
    // The slow answers keep the refresh running while the test looks at the button, taps it again
    // and changes the tab. With fast answers the busy state could be over before it is checked.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 4, 1500, QStringLiteral("app/"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isEnabled());
    QVERIFY(button->busy());
    QCOMPARE(button->ringDiameter(), 16);
    QCOMPARE(button->ringStroke(), 2.0);
    // Disabled: a second tap sends nothing more.
    QTest::mouseClick(button, Qt::LeftButton);
    // The board tabs' bar shows the same business.
    clickSegment(h->tabs(), 1);
    QVERIFY(h->historyBar()->busy());
    QVERIFY(m_fx.waitIdle());
    QVERIFY(!h->historyBar()->busy());
    clickSegment(h->tabs(), 0);
    QVERIFY(button->isEnabled() && !button->busy());
    QStringList sent = m_fx.paths;
    sent.sort();
    // The exact list also proves that the second tap had no effect: a repeated refresh would leave
    // paths in it twice.
    QCOMPARE(sent, requests);
}

void TestMarketPage::boardBarRefreshesItsTab()
{
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    MarketPageHeader* h = header();
    const struct {
        int tab;
        QString path;
    } cases[] = {{1, kPool}, {2, kDragon}};
    for (const auto& c : cases) {
        clickSegment(h->tabs(), c.tab);
        QTRY_VERIFY(!state().tabSwitchRunning());
        // Cleared after the switch has ended, so the list holds only what the bar's button sends:
        // the one record of the shown tab, and not the other board's.
        m_fx.paths.clear();
        QTest::mouseClick(h->historyBar()->refreshButton(), Qt::LeftButton);
        // Not silent: the bar turns busy.
        QVERIFY(h->historyBar()->busy());
        QVERIFY(m_fx.waitIdle());
        QCOMPARE(m_fx.paths, QStringList{c.path});
    }
}

void TestMarketPage::pastDayOnTheBoards()
{
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    MarketPageHeader* h = header();
    clickSegment(h->tabs(), 1);
    QTRY_VERIFY(!state().tabSwitchRunning());
    // Pages are built when first shown, so the board can be found only after the switch to its
    // tab.
    auto* board = m_fx.page->body()->builtPage(QStringLiteral("tab_market_limit_ladder"))->findChild<LimitUpBoard*>();
    QVERIFY(board);
    QCOMPARE(board->dateLabel()->text(), QStringLiteral("数据日期: 2026-12-09"));
    m_fx.paths.clear();
    // The day the calendar hands the bar: both boards load it; the money flow has no day. While the
    // new day loads the old pool stays on the board, without an indicator.
    Q_EMIT h->historyBar()->dateChanged(QStringLiteral("20261208"));
    // The date is handed over as 20261208 and shown as 2026-12-08. The chip changes at once, while
    // the board's own date label changes only when the new pool has arrived.
    QCOMPARE(h->historyBar()->dateChip()->text(), QStringLiteral("复盘: 2026-12-08"));
    QVERIFY(state().limitPoolLoading());
    QCOMPARE(board->dateLabel()->text(), QStringLiteral("数据日期: 2026-12-09"));
    QCOMPARE(board->body(), LimitUpBoard::Body::Ladder);
    QVERIFY(m_fx.waitIdle());
    QCOMPARE(board->dateLabel()->text(), QStringLiteral("数据日期: 2026-12-08"));
    QStringList sent = m_fx.paths;
    sent.sort();
    QCOMPARE(sent, (QStringList{kDragon, kPool}));
    // 返回最新.
    QTest::mouseClick(h->historyBar()->latestChip(), Qt::LeftButton);
    // The bar leaves the past day at once; the board's date follows after the load.
    QVERIFY(!h->historyBar()->hasHistoryDate());
    QVERIFY(m_fx.waitIdle());
    QCOMPARE(board->dateLabel()->text(), QStringLiteral("数据日期: 2026-12-09"));
    // The whole list is compared, so this is the only toast of the test: choosing the past day
    // showed none.
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("已恢复至最新数据")});
}

// The weights are shares in thousandths, kept between 1 and 999 and adding up to 1000. For 3000
// and 2000 they are 600 and 400. For 1 and 4999 the smaller share is 0.2 thousandths, which is
// raised to 1, leaving 999. The texts are rounded on their own, so "0%" can stand beside a weight
// of 1.
void TestMarketPage::breadthRatio_data()
{
    QTest::addColumn<int>("up");
    QTest::addColumn<int>("down");
    QTest::addColumn<QString>("upText");
    QTest::addColumn<QString>("downText");
    QTest::addColumn<int>("upWeight");
    QTest::addColumn<int>("downWeight");
    QTest::newRow("3000 / 2000") << 3000 << 2000 << "60%" << "40%" << 600 << 400;
    QTest::newRow("1 / 4999") << 1 << 4999 << "0%" << "100%" << 1 << 999;
    QTest::newRow("all up") << 12 << 0 << "100%" << "0%" << 999 << 1;
    // The empty text marks the row without a ratio: with nothing up or down there is no total to
    // divide by.
    QTest::newRow("none up or down") << 0 << 0 << "" << "" << 0 << 0;
}

void TestMarketPage::breadthRatio()
{
    QFETCH(int, up);
    QFETCH(int, down);
    QFETCH(QString, upText);
    QFETCH(QString, downText);
    QFETCH(int, upWeight);
    QFETCH(int, downWeight);
    // The namespace is needed, because inside this class the plain name finds the test method.
    const auto r = tavo::breadthRatio(up, down);
    if (upText.isEmpty()) {
        QVERIFY(!r);
        return;
    }
    QVERIFY(r);
    QCOMPARE(*r, (BreadthRatio{upText, downText, upWeight, downWeight}));
}

void TestMarketPage::barHeights_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("max");
    QTest::addColumn<double>("height");
    // The height follows the square root of the share: 50 / 3200 is 1/64, its root is 1/8, and 61
    // / 8 is 7.625. A linear scale would give less than 1, too little to see beside the largest
    // bar.
    QTest::newRow("50 of 3200") << 50 << 3200 << 7.625;
    QTest::newRow("the largest") << 3200 << 3200 << 61.0;
    // The root of 1 / 3200 times 61 is about 1.08, so the minimum of 5 applies. A count of 0 gets
    // only 2, which keeps "none" and "a few" apart.
    QTest::newRow("1 raised to the minimum") << 1 << 3200 << 5.0;
    QTest::newRow("0") << 0 << 3200 << 2.0;
    QTest::newRow("negative counts as 0") << -3 << 3200 << 2.0;
    // When all counts are 0 the maximum is given as 1, which keeps the share defined.
    QTest::newRow("all 0") << 0 << 1 << 2.0;
}

void TestMarketPage::barHeights()
{
    QFETCH(int, count);
    QFETCH(int, max);
    QFETCH(double, height);
    QCOMPARE(breadthBarHeight(count, max), height);
}

void TestMarketPage::breadthWithoutStats()
{
    MarketBreadthPanel panel(m_fx.window.get());
    panel.setGeometry(0, 0, 1100, panel.sizeHint().height());
    // The second argument says that a load is running. Without statistics it decides only the
    // spinner; the cells and columns show their placeholders either way.
    panel.setData(std::nullopt, true);
    panel.show();
    QVERIFY(!panel.pillText());
    QVERIFY(panel.spinner()->isVisible());
    for (int line = 0; line < 3; ++line)
        for (bool right : {false, true})
            QCOMPARE(panel.cellValue(line, right), QStringLiteral("--"));
    QVERIFY(!panel.ratio());
    // The bars move to their heights over time, so the heights are read only when the movement has
    // ended.
    QTRY_VERIFY(!panel.chart()->isGrowing());
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(panel.chart()->countText(i), QStringLiteral("-"));
        QCOMPARE(panel.chart()->barHeight(i), 2.0);
    }
    // The tooltip gives 0 where the column above shows a dash.
    QCOMPARE(panel.chart()->toolTipText(0), QStringLiteral("涨停: 0 家"));
    panel.setData(std::nullopt, false);
    QVERIFY(!panel.spinner()->isVisible());
}

void TestMarketPage::breadthColumns()
{
    MarketBreadthPanel panel(m_fx.window.get());
    panel.setGeometry(0, 0, 1100, panel.sizeHint().height());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(m_fx.window.get()));
    // No trade_time, a negative count, no stock up or down.
    panel.setData(statsFrom(R"({"date":"2026-12-09","up_count":0,"down_count":0,
        "distribution":{"limit_up":50,"up_0_to_2":3200,"up_2_to_5":1,"down_0_to_2":-3}})"),
                  false);
    // With statistics but no time the pill is there and shows a placeholder; without statistics,
    // as in breadthWithoutStats(), there is no pill.
    QCOMPARE(*panel.pillText(), QStringLiteral("最新: --:--"));
    QVERIFY(!panel.ratio());
    // A count of 0 that was received is shown as 0; the dashes are kept for missing statistics.
    QCOMPARE(panel.cellValue(0, false), QStringLiteral("0"));
    BreadthDistributionChart* chart = panel.chart();
    QCOMPARE(chart->countText(0), QStringLiteral("50"));
    QCOMPARE(chart->countText(4), QStringLiteral("3200"));
    QCOMPARE(chart->countText(5), QStringLiteral("0"));
    QCOMPARE(chart->countText(6), QStringLiteral("0"));
    QCOMPARE(chart->toolTipText(4), QStringLiteral("0~2%: 3200 家"));
    // The bars grow from the floor to their heights.
    QVERIFY(chart->isGrowing());
    QTRY_VERIFY(!chart->isGrowing());
    // The largest count, 3200, sets the scale: 50 gives 7.625, the single stock in column 3 gets
    // the minimum of 5, and the negative count and the ranges left out of the document get 2.
    const QList<double> heights = {7.625, 2, 2, 5, 61, 2, 2, 2, 2, 2, 2};
    for (int i = 0; i < 11; ++i)
        QCOMPARE(chart->barHeight(i), heights[i]);
    // Later changes move from the present height.
    panel.setData(statsFrom(R"({"up_count":3000,"down_count":2000,"distribution":{"limit_up":3200,"up_0_to_2":50}})"),
                  true);
    QVERIFY(chart->isGrowing());
    QTRY_VERIFY(!chart->isGrowing());
    QCOMPARE(chart->barHeight(0), 61.0);
    QCOMPARE(chart->barHeight(4), 7.625);
    QCOMPARE(panel.ratio()->upText, QStringLiteral("60%"));

    // Hover highlights, leaving clears, a tap toggles.
    const QPoint first = chart->columnRect(0).center();
    QTest::mouseMove(chart, first);
    QCOMPARE(chart->highlighted(), std::optional<int>(0));
    // The pointer already highlights this column, so the first tap switches it off and the second
    // switches it on again.
    QTest::mouseClick(chart, Qt::LeftButton, {}, first);
    QCOMPARE(chart->highlighted(), std::nullopt);
    QTest::mouseClick(chart, Qt::LeftButton, {}, first);
    QCOMPARE(chart->highlighted(), std::optional<int>(0));
    QTest::mouseMove(chart, chart->columnRect(3).center());
    QCOMPARE(chart->highlighted(), std::optional<int>(3));
    // Sent directly to the chart, so the check does not depend on where the real pointer is.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(chart, &leave);
    QCOMPARE(chart->highlighted(), std::nullopt);
}

void TestMarketPage::breadthColourSwap()
{
    MarketBreadthPanel panel(m_fx.window.get());
    panel.setGeometry(0, 0, 1100, panel.sizeHint().height());
    // Equal counts at both ends make both bars as high as they can be, so one sample height lies
    // inside either of them.
    panel.setData(statsFrom(R"({"up_count":10,"down_count":10,"distribution":{"limit_up":100,"limit_down":100}})"), false);
    panel.show();
    QTRY_VERIFY(!panel.chart()->isGrowing());
    // Draws the whole panel into an image and reads one pixel low in the bar of the given column.
    // The point is in the chart's coordinates and has to be mapped to the panel, because the image
    // covers the panel.
    const auto sample = [&panel](int column) {
        QImage image(panel.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        panel.render(&image);
        BreadthDistributionChart* chart = panel.chart();
        const QPoint inBar(chart->columnRect(column).center().x(), int(kBreadthBarArea) + 16 - 10);
        return image.pixel(chart->mapTo(&panel, inBar));
    };
    UserData::priceColorMode = QStringLiteral("red_up");
    // The panel is told to refresh after each change of the mode, before the next sample is drawn.
    panel.refresh();
    // White and grey have a redness of 0, so a sample that misses the bar fails both this limit
    // and the one for green.
    QVERIFY(redness(sample(0)) > 80);   // the limit-up bar in red
    QVERIFY(redness(sample(10)) < -40); // the limit-down bar in green
    UserData::priceColorMode = QStringLiteral("green_up");
    panel.refresh();
    QVERIFY(redness(sample(0)) < -40);
    QVERIFY(redness(sample(10)) > 80);
}

void TestMarketPage::breadthOnThePage()
{
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    MarketBreadthPanel* panel = breadth();
    QVERIFY(panel && panel->isVisible());
    // Read only before the refresh further down, which loads the statistics again.
    const UpDownStats& s = *state().upDownStats();
    QCOMPARE(panel->stats(), state().upDownStats());
    QCOMPARE(panel->cellValue(0, false), QString::number(s.upCount));
    QCOMPARE(panel->cellValue(2, true), QString::number(s.naturalLimitDownCount));
    // In trading hours the server answers the day so far, at its present time.
    QVERIFY(s.tradeTime && s.tradeTime->startsWith(QStringLiteral("10:0")));
    QCOMPARE(*panel->pillText(), QStringLiteral("最新: ") + *s.tradeTime);
    QVERIFY(!panel->spinner()->isVisible());
    // A loud refresh rings over the older statistics.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 800, kUpDown);
    QTest::mouseClick(header()->refreshAllButton(), Qt::LeftButton);
    QVERIFY(panel->spinner()->isVisible());
    QVERIFY(panel->pillText());
    QVERIFY(m_fx.waitIdle());
    QVERIFY(!panel->spinner()->isVisible());
}

void TestMarketPage::minimisedWindowPollsNothing()
{
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    m_fx.paths.clear();
    m_fx.window->showMinimized();
    // Minimising reaches the state through window events, so the test waits for it before the
    // clock moves; otherwise the tick could still count as one in the foreground.
    QTRY_VERIFY(!state().inForeground());
    m_fx.clock->advance(30000); // a poll tick in trading time
    // The clock of the page jumps, but a request would still need real time to reach the server.
    QTest::qWait(300);
    QCOMPARE(m_fx.paths, QStringList{});

    // Restored: one silent refresh of the four records.
    m_fx.window->showNormal();
    QTRY_VERIFY(state().inForeground());
    // Silent means that the loading flags stay off although the requests are on their way.
    QVERIFY(!state().timelineLoading() && !state().limitPoolLoading());
    QTRY_COMPARE(m_fx.paths.size(), 4);
    QTest::qWait(300);
    // Looked at again after a pause, so that a second refresh or a late poll tick would show as a
    // fifth request.
    QCOMPARE(m_fx.paths.size(), 4);
    QVERIFY(!static_cast<RefreshIconButton*>(header()->refreshAllButton())->busy());
    QVERIFY(m_fx.presenter->toasts().isEmpty());
}

void TestMarketPage::badAnswerKeepsTheCard_data()
{
    QTest::addColumn<QString>("fault");
    // The text must be a name that faultFromName() knows, because its result is dereferenced in
    // the test.
    QTest::newRow("wrong type") << "wrong-type";
    QTest::newRow("not an object") << "non-object";
}

void TestMarketPage::badAnswerKeepsTheCard()
{
    QFETCH(QString, fault);
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    MarketBreadthPanel* panel = breadth();
    // A copy, so that the comparison after the refresh is with the old values and not with
    // whatever the panel holds by then.
    const UpDownStats before = *panel->stats();
    // Just one answer is bad; the other requests of the same refresh are answered as usual. The
    // refresh must still come to its end, with the button enabled again and no toast.
    m_fx.server->addFault(*dev::DevServer::faultFromName(fault), 1, 0, kUpDown);
    QTest::mouseClick(header()->refreshAllButton(), Qt::LeftButton);
    QVERIFY(m_fx.waitIdle());
    QCOMPARE(*panel->stats(), before);
    QCOMPARE(panel->cellValue(0, false), QString::number(before.upCount));
    QVERIFY(!panel->spinner()->isVisible());
    QVERIFY(header()->refreshAllButton()->isEnabled());
    QVERIFY(m_fx.presenter->toasts().isEmpty());
}

void TestMarketPage::failedFirstLoad()
{
    // Added before the page is created, because creating it starts the first load. Each fault hits
    // one request.
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, kUpDown);
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, kTimeline);
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    MarketBreadthPanel* panel = breadth();
    // A failed load must look like missing statistics, with the spinner stopped: dashes and no
    // pill, not zeros that could be taken for real counts.
    QVERIFY(!panel->stats());
    QVERIFY(!panel->pillText());
    QCOMPARE(panel->cellValue(0, true), QStringLiteral("--"));
    QCOMPARE(panel->chart()->countText(0), QStringLiteral("-"));
    QVERIFY(!panel->spinner()->isVisible());
    QCOMPARE(header()->latestChip()->text(), QStringLiteral("最新: --:--"));
    QVERIFY(header()->refreshAllButton()->isEnabled());
    QVERIFY(m_fx.presenter->toasts().isEmpty());
    // The boards loaded beside them.
    QVERIFY(state().limitPool() && state().dragonTiger());
}

// The images are saved, not compared with anything. What can fail here is the way to them: the
// load, the end of the bar growth and the tab switches.
void TestMarketPage::screenshots()
{
    for (bool dark : {false, true}) {
        test::setTestTheme(dark);
        // The page is made once, in the light round, and the dark round uses the same page, so its
        // images also show how a live page takes a change of theme.
        if (!m_fx.page) {
            m_fx.createPage();
            QVERIFY(m_fx.waitIdle());
        }
        QTRY_VERIFY(!breadth()->chart()->isGrowing());
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        test::saveScreenshot(m_fx.window.get(), QStringLiteral("market-page-money-flow-") + mode);
        clickSegment(header()->tabs(), 1);
        QTRY_VERIFY(!state().tabSwitchRunning());
        test::saveScreenshot(m_fx.window.get(), QStringLiteral("market-page-limit-ladder-") + mode);
        // Back to the first tab, where the next round and the smallest-window image expect to
        // start.
        clickSegment(header()->tabs(), 0);
        QTRY_VERIFY(!state().tabSwitchRunning());
    }
    // The smallest window the app allows.
    m_fx.window->resize(960, 540);
    // Gives the layout time to settle at the new size before the image is taken.
    QTest::qWait(100);
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("market-page-money-flow-smallest"));
}

QTEST_MAIN(TestMarketPage)
#include "tst_market_page.moc"
