// The simulated tracking page through its real widgets against the development server: a new
// user's empty pool, the demo pool by tab, the chart of the chosen row and its marks, the row
// menu and its close and delete flows, reloads after changes from any screen, a failed or late
// load, and the review dialog it opens.
#include "base/json_reader.h"
#include "chart_screen_fixture.h"
#include "shell/ui/main_shell_pages.h"
#include "stocks/ui/kline_chart_area.h"
#include "stocks/ui/stock_screen_hooks.h"
#include "store/session.h"
#include "text/formatters.h"
#include "ui_test_helpers.h"
#include "watchlist/favorites_service.h"
#include "watchlist/portfolio_service.h"
#include "watchlist/position_trade_markers.h"
#include "watchlist/tracking_review.h"
#include "watchlist/ui/close_position_dialog.h"
#include "watchlist/ui/portfolio_summary_panel.h"
#include "watchlist/ui/simulated_tracking_page.h"
#include "watchlist/ui/tracking_chart_header.h"
#include "watchlist/ui/tracking_edit_dialog.h"
#include "watchlist/ui/tracking_field.h"
#include "watchlist/ui/tracking_review_dialog.h"
#include "watchlist/ui/tracking_rows.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/icon_button.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"
#include "widgets/ui/selectable_list.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// Keeps order and duplicates, so comparing two of these lists checks the order of the rows as
// well.
QStringList codesOf(const QList<TrackedPosition>& positions)
{
    QStringList out;
    for (const TrackedPosition& p : positions)
        out << p.code;
    return out;
}

QStringList menuTexts(const QMenu& menu)
{
    QStringList out;
    for (const QAction* a : menu.actions())
        out << a->text();
    return out;
}

// The text must match in full, with any trailing "..."; null when no entry has it.
QAction* menuAction(const QMenu& menu, const QString& text)
{
    for (QAction* a : menu.actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// The tests drive a real page and then check two sides: what its widgets show, and what reached
// the development server, as recorded in m_served. Answers arrive through the event loop, so
// results are polled for with a time limit instead of being read straight after a click.
class TestSimulatedTrackingPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newUserSeesAnEmptyPool();
    void demoPoolByTab_data();
    void demoPoolByTab();
    void rowChips_data();
    void rowChips();
    void tabSwitchChartsTheFirstRow();
    void rowMenuEntries_data();
    void rowMenuEntries();
    void addingToTheWatchlistFromTheMenu();
    void closeDialogPrefill_data();
    void closeDialogPrefill();
    void closingSendsThePrice_data();
    void closingSendsThePrice();
    void deleteAsksFirst();
    void changesElsewhereReloadOnceAndClampTheChoice();
    void reloadButtonShowsTheLoadingText();
    void failedLoadShowsZeros();
    void lateAnswerAfterThePageWentDoesNothing();
    void posterButtonOpensTheReviewOfTheWholePool();
    void plusOpensAnEmptyDialog();
    void screenshots();

private:
    SimulatedTrackingPage* openPage();
    bool waitLoaded(SimulatedTrackingPage* page);
    bool waitChart(SimulatedTrackingPage* page, const QString& code);
    void signInNewUser();
    int served(const QString& path) const;
    QList<Json> bodies(const QString& path) const;
    QStringList toasts() const { return m_fx.presenter->toasts(); }

    test::ChartScreenFixture m_fx;
    // Path and body of the requests served since init(), oldest first. served() and bodies() read
    // it, and it covers the whole test, so a test that wants one step's requests notes the count
    // before that step.
    QList<QPair<QString, Json>> m_served;
    // Turns null when a test deletes the page itself, which keeps the delete in cleanup() from
    // running on a dead pointer.
    QPointer<SimulatedTrackingPage> m_page;
};

// The fixture comes first because the token is issued by its server. The two services are
// singletons that outlive a test, so they are reset here to keep one test's state out of the next.
void TestSimulatedTrackingPage::init()
{
    QVERIFY(m_fx.setUp({1280, 800}));
    Session::setToken(m_fx.server->users().issueToken(m_fx.server->users().ensureDemo().id));
    PortfolioService::instance().resetForTests();
    FavoritesService::instance().resetForTests();
    m_served.clear();
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [this](const QString&, const QString& path, const Json& body) { m_served << qMakePair(path, body); });
}

// The page goes while the fixture still stands. The theme is put back here too, because a failed
// check in screenshots() returns before its own reset.
void TestSimulatedTrackingPage::cleanup()
{
    delete m_page.data();
    test::setTestTheme(false);
    m_fx.tearDown();
}

// The window takes ownership of the page as its central widget. The page starts its load by itself
// on opening, so the token and any server fault for that load have to be set before this call.
SimulatedTrackingPage* TestSimulatedTrackingPage::openPage()
{
    auto* page = new SimulatedTrackingPage;
    m_fx.window->setCentralWidget(page);
    page->show();
    m_page = page;
    return page;
}

bool TestSimulatedTrackingPage::waitLoaded(SimulatedTrackingPage* page)
{
    // False after 8 seconds. A failed load ends the wait too, so true does not mean there is a
    // summary.
    return QTest::qWaitFor([page] { return !page->isLoading(); }, 8000);
}

// All three conditions are needed: the code alone may match before its bars are in, and bars alone
// may still belong to the row chosen before.
bool TestSimulatedTrackingPage::waitChart(SimulatedTrackingPage* page, const QString& code)
{
    return QTest::qWaitFor(
        [page, code] { return page->loader().shownCode() == code && page->loader().hasCandles() && !page->loader().waitingForData(); },
        8000);
}

// Replaces the demo user's token from init(), so it has to run before the page that should see the
// empty pool is opened.
void TestSimulatedTrackingPage::signInNewUser()
{
    dev::DevUser& user = m_fx.server->users().create(QStringLiteral("13900000007"), QString(), QStringLiteral("secret123"));
    Session::setToken(m_fx.server->users().issueToken(user.id));
}

// Counts exact path matches; the comparison adds 1 or 0.
int TestSimulatedTrackingPage::served(const QString& path) const
{
    int n = 0;
    for (const auto& s : m_served)
        n += s.first == path;
    return n;
}

// Oldest first, so last() is the latest request to that path. Empty when there was none, so
// callers make sure of a request before taking first() or last().
QList<Json> TestSimulatedTrackingPage::bodies(const QString& path) const
{
    QList<Json> out;
    for (const auto& s : m_served)
        if (s.first == path)
            out << s.second;
    return out;
}

// --- Loading --------------------------------------------------------------------------------------

void TestSimulatedTrackingPage::newUserSeesAnEmptyPool()
{
    signInNewUser();
    // The delay keeps the load running long enough for the spinner checks below to see it.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 500, QStringLiteral("app/portfolio/list"));
    SimulatedTrackingPage* page = openPage();
    // The spinner only while there is no summary yet.
    QVERIFY(page->isLoading());
    QVERIFY(page->spinner()->isVisible());
    QVERIFY(waitLoaded(page));
    QVERIFY(!page->spinner()->isVisible());

    // The page opens on the holding tab, and the tab strip agrees with the filter.
    QCOMPARE(page->statusFilter(), QStringLiteral("holding"));
    QCOMPARE(page->statusTabs()->selected().toString(), QStringLiteral("holding"));
    QVERIFY(page->emptyView()->isVisible());
    QCOMPARE(page->emptyTexts(), (QStringList{QStringLiteral("暂无模拟跟踪标的"), QStringLiteral("点击右上角“+”即可开启建仓跟踪")}));
    // With no positions there is nothing to review, so the poster button is off.
    QVERIFY(!page->summaryPanel()->posterButton()->isEnabled());
    const auto cells = page->summaryPanel()->cells();
    QCOMPARE(cells.at(0).value, QStringLiteral("0 只"));
    QCOMPARE(cells.at(1).value, QStringLiteral("+0.00%"));
    QCOMPARE(cells.at(2).value, QStringLiteral("--"));
    QCOMPARE(cells.at(3).value, QStringLiteral("0 只运行中"));
    QVERIFY(!page->detailLine()->isVisible());
    QVERIFY(page->chartMarkers().isEmpty());
    QVERIFY(page->chartBadgeText().isEmpty());
    // No row means no chosen code, and therefore no request for bars a few lines below.
    QVERIFY(!page->selectedCode());
    QVERIFY(page->chartArea()->showsEmptyState());
    QCOMPARE(served(QStringLiteral("app/day/his")), 0);
    // The whole pool is asked for, without a status.
    QCOMPARE(bodies(QStringLiteral("app/portfolio/list")).size(), 1);
    // The page filters by tab itself, which is why the request must not narrow the pool.
    QVERIFY(!bodies(QStringLiteral("app/portfolio/list")).at(0).contains("status"));

    page->setStatusFilter(QStringLiteral("closed"));
    QCOMPARE(page->emptyTexts(), QStringList{QStringLiteral("暂无已平仓结算记录")});
    // An empty status stands for the whole pool. It shares its first line with the holding tab;
    // the closed tab has a text of its own.
    page->setStatusFilter(QString());
    QCOMPARE(page->emptyTexts().first(), QStringLiteral("暂无模拟跟踪标的"));
}

void TestSimulatedTrackingPage::demoPoolByTab_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("closedOnly");
    QTest::addColumn<bool>("openOnly");
    // The demo pool has 4 open and 2 closed positions, and the last row expects all 6. Other tests
    // here build on these counts.
    QTest::newRow("在仓中") << QStringLiteral("holding") << 4 << false << true;
    QTest::newRow("已平仓") << QStringLiteral("closed") << 2 << true << false;
    QTest::newRow("全部") << QString() << 6 << false << false;
}

void TestSimulatedTrackingPage::demoPoolByTab()
{
    QFETCH(QString, status);
    QFETCH(int, rows);
    QFETCH(bool, closedOnly);
    QFETCH(bool, openOnly);
    SimulatedTrackingPage* page = openPage();
    QVERIFY(waitLoaded(page));
    // For the holding row this sets the filter the page already has, so that row checks the
    // opening state.
    page->setStatusFilter(status);
    const QList<TrackedPosition> shown = page->shownPositions();
    QCOMPARE(shown.size(), rows);
    QCOMPARE(page->list()->rowCount(), rows);
    for (const TrackedPosition& p : shown) {
        if (closedOnly)
            QVERIFY(p.isClosed());
        if (openOnly)
            QVERIFY(p.isOpen());
        // The price after the arrow: the close price once closed.
        QCOMPARE(trackingRowPrice(p), p.isClosed() ? p.closePrice : p.currentPrice);
        if (p.isClosed())
            QVERIFY(p.closePrice != p.currentPrice || p.closePrice > 0);
    }
    // The server's order, filtered here.
    QStringList expected;
    // The expected codes come from the unfiltered summary by plain status equality, so the check
    // covers both which rows are shown and their order.
    for (const TrackedPosition& p : page->summary()->items)
        if (status.isEmpty() || p.status == status)
            expected << p.code;
    QCOMPARE(codesOf(shown), expected);
    // Switching tabs leaves the summary whole: six positions, however few are shown.
    QCOMPARE(page->summary()->items.size(), 6);
    QVERIFY(page->summaryPanel()->posterButton()->isEnabled());
}

void TestSimulatedTrackingPage::rowChips_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("tpHit");
    QTest::addColumn<bool>("slHit");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("chips");
    // Chips come in a fixed order: the tag, the line that was hit, then the settled mark. An empty
    // tag gives no chip.
    QTest::newRow("open, tagged") << "B1选股" << false << false << "holding" << QStringList{"B1选股"};
    QTest::newRow("both lines: take-profit wins") << "" << true << true << "holding" << QStringList{"止盈"};
    QTest::newRow("stop-loss") << "" << false << true << "holding" << QStringList{"止损"};
    QTest::newRow("closed at the take-profit") << "打胜仗" << true << false << "closed" << QStringList{"打胜仗", "止盈", "已结算"};
    QTest::newRow("closed, no line") << "" << false << false << "closed" << QStringList{"已结算"};
}

void TestSimulatedTrackingPage::rowChips()
{
    QFETCH(QString, tag);
    QFETCH(bool, tpHit);
    QFETCH(bool, slHit);
    QFETCH(QString, status);
    // The chips depend on the position alone, so no page is opened here.
    TrackedPosition p;
    p.strategyTag = tag;
    p.tpHit = tpHit;
    p.slHit = slHit;
    p.status = status;
    QStringList texts;
    for (const TrackingRowChip& c : trackingRowChips(p))
        texts << c.text;
    QTEST(texts, "chips");
}

void TestSimulatedTrackingPage::tabSwitchChartsTheFirstRow()
{
    SimulatedTrackingPage* page = openPage();
    QVERIFY(waitLoaded(page));
    const QList<TrackedPosition> open = page->shownPositions();
    // The first row is charted with the latest bars, not around a date.
    QVERIFY(waitChart(page, open.at(0).code));
    const Json first = bodies(QStringLiteral("app/day/his")).last();
    // A missing limit reads as -1, which fails the comparison instead of reading an empty value.
    QCOMPARE(JsonReader(first).integer("limit").value_or(-1), std::int64_t(UserData::klineCount));
    QVERIFY(!first.contains("start") && !first.contains("end"));
    // The badge names the row's own tag here; an untagged row is checked further down.
    QCOMPARE(page->chartBadgeText(), QStringLiteral("模拟持仓 · B1选股 · 建仓日: ") + open.at(0).buyDate);
    QVERIFY(page->detailLine()->isVisible());
    // The code 600036 is written out, so this also fixes which demo position comes first. Prices
    // go through formatPrice with the code, since the number of decimals depends on it.
    QCOMPARE(page->detailLine()->text(),
             open.at(0).name + QStringLiteral(" (600036) 建仓成本: ¥") + formatPrice(open.at(0).costPrice, open.at(0).code)
                 + QStringLiteral(" 现价: ¥") + formatPrice(open.at(0).currentPrice, open.at(0).code) + QLatin1Char(' ')
                 + portfolioPercentText(open.at(0).profitRate));

    page->list()->selectRow(2);
    QVERIFY(waitChart(page, open.at(2).code));
    // The list selection and the page's chosen position must agree, because the badge and the
    // detail line describe the chosen one.
    QCOMPARE(page->chosenPosition()->code, open.at(2).code);
    // An ETF without a tag.
    QCOMPARE(page->chartBadgeText(), QStringLiteral("模拟持仓 · 策略跟跑 · 建仓日: ") + open.at(2).buyDate);
    QVERIFY(page->detailLine()->text().contains(QStringLiteral(") ETF 建仓成本")));

    // Another tab: its first row, with both marks of a settled position.
    page->statusTabs()->setSelected(QStringLiteral("closed"));
    // Row 2 was chosen on the tab before. The new tab starts again at index 0 instead of carrying
    // the old index over.
    page->setStatusFilter(QStringLiteral("closed"));
    QCOMPARE(page->listController().selectedIndex(), 0);
    const TrackedPosition closed = page->shownPositions().at(0);
    QCOMPARE(page->selectedCode().value_or(QString()), closed.code);
    QVERIFY(waitChart(page, closed.code));
    // The page must pass on the builder's marks unchanged, so the builder itself supplies the
    // expected list.
    QCOMPARE(page->chartMarkers(), buildPositionTradeMarkers(closed));
    QCOMPARE(page->chartMarkers().size(), 2);
    // The exit label follows the take-profit flag. The demo row hit one of the two lines, so the
    // plain close label is not expected here.
    QCOMPARE(page->chartMarkers().at(1).label, closed.tpHit ? QStringLiteral("止盈") : QStringLiteral("止损"));

    // The current tab again does nothing.
    const int lists = served(QStringLiteral("app/portfolio/list"));
    // Both counts are taken before the tab is set again, since the earlier steps have already sent
    // requests to these paths.
    const int bars = served(QStringLiteral("app/day/his"));
    page->setStatusFilter(QStringLiteral("closed"));
    // Nothing is expected to happen, so there is no condition to poll for; the wait gives a stray
    // request time to reach the server.
    QTest::qWait(100);
    QCOMPARE(served(QStringLiteral("app/portfolio/list")), lists);
    QCOMPARE(served(QStringLiteral("app/day/his")), bars);
}

// --- Row menu -------------------------------------------------------------------------------------

void TestSimulatedTrackingPage::rowMenuEntries_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("values");
    // The values are the data behind the entries and differ from the texts: "平仓结算..." carries
    // "平仓结算", and "删除跟踪记录" carries "删除跟踪".
    QTest::newRow("open") << QStringLiteral("holding")
                          << QStringList{"复制代码", "添加自选", "提醒", "平仓结算...", "修改参数...", "删除跟踪记录"}
                          << QStringList{"复制代码", "添加自选", "提醒", "平仓结算", "修改参数", "删除跟踪"};
    // Compared with the open row, just the close entry is gone; the others keep their order.
    QTest::newRow("closed: no close entry") << QStringLiteral("closed")
                                            << QStringList{"复制代码", "添加自选", "提醒", "修改参数...", "删除跟踪记录"}
                                            << QStringList{"复制代码", "添加自选", "提醒", "修改参数", "删除跟踪"};
}

void TestSimulatedTrackingPage::rowMenuEntries()
{
    QFETCH(QString, status);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, values);
    SimulatedTrackingPage* page = openPage();
    QVERIFY(waitLoaded(page));
    page->setStatusFilter(status);
    QMenu menu;
    // The menu is filled but never shown, so its entries can be read and triggered without a popup
    // blocking the test.
    page->buildRowMenu(menu, page->shownPositions().at(0));
    QCOMPARE(menuTexts(menu), entries);
    QStringList data;
    for (const QAction* a : menu.actions())
        data << a->data().toString();
    QCOMPARE(data, values);

    // The page's own entries carry grey icons.
    const QImage icon = menuAction(menu, QStringLiteral("修改参数..."))->icon().pixmap(32, 32).toImage();
    // One grey pixel is enough, and both loops stop at it. An entry without an icon gives an image
    // of size 0, so the loops never run and the check fails.
    bool grey = false;
    for (int y = 0; y < icon.height() && !grey; ++y)
        for (int x = 0; x < icon.width() && !grey; ++x) {
            const QColor c = icon.pixelColor(x, y);
            // Grey means nearly opaque with red within 30 of both blue and green. (120, 130, 125)
            // passes with differences of 5 and 10; (220, 60, 50) fails with 170 and 160.
            grey = c.alpha() > 200 && std::abs(c.red() - c.blue()) < 30 && std::abs(c.red() - c.green()) < 30;
        }
    QVERIFY(grey);

    // "修改参数..." opens the dialog in edit mode for the row.
    menuAction(menu, QStringLiteral("修改参数..."))->trigger();
    TrackingEditDialog* dialog = nullptr;
    // The assignment sits inside the polled condition, so it is tried again until the dialog is
    // up, and the pointer is set once the check has passed.
    QTRY_VERIFY((dialog = test::shownDialog<TrackingEditDialog>()));
    QVERIFY(dialog->isEditMode());
    QCOMPARE(dialog->code(), page->shownPositions().at(0).code);
}

void TestSimulatedTrackingPage::addingToTheWatchlistFromTheMenu()
{
    SimulatedTrackingPage* page = openPage();
    QVERIFY(waitLoaded(page));
    // The whole pool is shown so that the row numbers below are positions in the server's own
    // order.
    page->setStatusFilter(QString());
    const QList<TrackedPosition> all = page->shownPositions();
    // A tagged row and the untagged ETF.
    for (const int row : {1, 2}) {
        QMenu menu;
        page->buildRowMenu(menu, all.at(row));
        // The record spans both passes, so the second pass must count from here and not from zero.
        const int before = served(QStringLiteral("app/favorite"));
        menuAction(menu, QStringLiteral("添加自选"))->trigger();
        QTRY_COMPARE(served(QStringLiteral("app/favorite")), before + 1);
        const Json body = bodies(QStringLiteral("app/favorite")).last();
        const JsonReader r(body);
        QCOMPARE(r.string("code").value_or(QString()), all.at(row).code);
        QCOMPARE(r.string("shape").value_or(QString()), QStringLiteral("模拟跟踪"));
        // The industry field carries the strategy tag, or "模拟持仓" where the tag is empty. Rows 1
        // and 2 cover one case each.
        QCOMPARE(r.string("industry").value_or(QString()),
                 all.at(row).strategyTag.isEmpty() ? QStringLiteral("模拟持仓") : all.at(row).strategyTag);
    }
    // The demo account's watchlist holds both already: the server's 60008 reads "已在自选".
    QTRY_COMPARE(toasts().count(QStringLiteral("已在自选")), 2);
    // Being told that the stock is already there still leaves its code among the favorites.
    QVERIFY(FavoritesService::instance().favoriteCodes().value().contains(all.at(1).code));
}

// --- Close and delete -----------------------------------------------------------------------------

void TestSimulatedTrackingPage::closeDialogPrefill_data()
{
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("cost");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("prefill");
    // The decimals follow the code: two for 600036, so 12.3 becomes "12.30".
    QTest::newRow("the current price") << 12.3 << 10.0 << "600036" << "12.30";
    // A current price of 0 counts as missing, so the cost of 10 fills the field.
    QTest::newRow("no current price: the cost") << 0.0 << 10.0 << "600036" << "10.00";
    // 3.98765 is rounded, not cut, to 3.988.
    QTest::newRow("an ETF's three decimals") << 3.98765 << 3.5 << "510300" << "3.988";
}

void TestSimulatedTrackingPage::closeDialogPrefill()
{
    QFETCH(double, current);
    QFETCH(double, cost);
    QFETCH(QString, code);
    TrackedPosition p;
    p.code = code;
    p.currentPrice = current;
    p.costPrice = cost;
    QTEST(ClosePositionDialog::prefillText(p), "prefill");
}

void TestSimulatedTrackingPage::closingSendsThePrice_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("noCurrentPrice");
    QTest::addColumn<QString>("sent"); // "current", "none" or the number sent
    // The sent column is text because it covers three outcomes: a literal number, the position's
    // current price, or no price field at all.
    QTest::newRow("a number") << "12.5" << false << "12.5";
    QTest::newRow("not a number: the current price") << "abc" << false << "current";
    // Zero is a valid number, so it does not fall back to the current price as "abc" does; the
    // price is left out instead.
    QTest::newRow("zero: no price") << "0" << false << "none";
    QTest::newRow("not a number without a current price: no price") << "abc" << true << "none";
}

void TestSimulatedTrackingPage::closingSendsThePrice()
{
    QFETCH(QString, typed);
    QFETCH(bool, noCurrentPrice);
    QFETCH(QString, sent);
    SimulatedTrackingPage* page = openPage();
    QVERIFY(waitLoaded(page));
    TrackedPosition position = page->shownPositions().at(0);
    // Changes just this test's copy; the position held by the page keeps its price.
    if (noCurrentPrice)
        position.currentPrice = 0;
    QMenu menu;
    page->buildRowMenu(menu, position);
    // Two ways into the same dialog: the flow called directly with the changed copy, or the menu
    // entry as a user would take it.
    if (noCurrentPrice)
        page->closePositionFlow(position);
    else
        menuAction(menu, QStringLiteral("平仓结算..."))->trigger();
    ClosePositionDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<ClosePositionDialog>()));
    QCOMPARE(dialog->stockLine()->text(), QStringLiteral("标的: ") + position.name + QStringLiteral(" (") + position.code + QLatin1Char(')'));
    QCOMPARE(dialog->priceLine()->text(), QStringLiteral("成本价: ¥") + formatPrice(position.costPrice, position.code)
                                              + QStringLiteral(" · 现价: ¥") + formatPrice(position.currentPrice, position.code));
    dialog->priceField()->setText(typed);
    // Noted before the click, because the close itself sets off the reload that is counted below.
    const int lists = served(QStringLiteral("app/portfolio/list"));
    QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
    QTRY_COMPARE(served(QStringLiteral("app/portfolio/close")), 1);
    const Json body = bodies(QStringLiteral("app/portfolio/close")).first();
    QCOMPARE(JsonReader(body).integer("id").value_or(-1), position.id);
    if (sent == QLatin1String("none")) {
        // The field must be absent altogether; a close_price of 0 would fail here.
        QVERIFY(!body.contains("close_price"));
    } else {
        const double expected = sent == QLatin1String("current") ? position.currentPrice : sent.toDouble();
        QCOMPARE(JsonReader(body).number("close_price").value_or(-1), expected);
    }
    // The page loads again through the revision, once.
    QTRY_COMPARE(served(QStringLiteral("app/portfolio/list")), lists + 1);
    QVERIFY(waitLoaded(page));
    // Four open rows become three: the closed position leaves the holding tab, which is still the
    // one shown.
    QCOMPARE(page->shownPositions().size(), 3);
    // Time for a second reload to show up before the count is checked again.
    QTest::qWait(150);
    QCOMPARE(served(QStringLiteral("app/portfolio/list")), lists + 1);
}

void TestSimulatedTrackingPage::deleteAsksFirst()
{
    SimulatedTrackingPage* page = openPage();
    QVERIFY(waitLoaded(page));
    const TrackedPosition position = page->shownPositions().at(1);
    // The first pass cancels and the second confirms, on the same position.
    for (const bool confirm : {false, true}) {
        page->deletePositionFlow(position);
        ConfirmDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = test::shownDialog<ConfirmDialog>()));
        // The label lays the message out with its line height around it.
        QVERIFY(dialog->contentLabel()->text().contains(QStringLiteral("确定要删除【") + position.name + QStringLiteral(" (") + position.code
                                                            + QStringLiteral(")】的模拟跟踪记录吗？删除后不可恢复。")));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确认删除"));
        QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        // The old dialog must be gone before the next pass, or shownDialog could find it again and
        // the click would go to the wrong one.
        QTRY_VERIFY(!test::shownDialog<ConfirmDialog>());
    }
    // One request for two passes: the cancelled one sends nothing.
    QTRY_COMPARE(served(QStringLiteral("app/portfolio/delete")), 1);
    QCOMPARE(JsonReader(bodies(QStringLiteral("app/portfolio/delete")).first()).integer("id").value_or(-1), position.id);
    // The row goes with the reload after the delete, not with the click, so this has to be polled
    // for.
    QTRY_COMPARE(page->shownPositions().size(), 3);
    QVERIFY(!codesOf(page->shownPositions()).contains(position.code));
}

void TestSimulatedTrackingPage::changesElsewhereReloadOnceAndClampTheChoice()
{
    MainShellPages::installStockScreenSeams();
    SimulatedTrackingPage* page = openPage();
    QVERIFY(waitLoaded(page));
    page->setStatusFilter(QString());
    // Row 5 is the last of six, the place where a shrinking list puts the choice out of range.
    page->list()->selectRow(5);
    QTRY_COMPARE(page->listController().selectedIndex(), 5);
    const int lists = served(QStringLiteral("app/portfolio/list"));

    // Another screen adds a stock through the stock screens' hook: one reload, the choice kept.
    auto* other = new QWidget(m_fx.window.get(), Qt::Window);
    other->show();
    StockScreenHooks::instance().showTrackingEditDialog(other, QStringLiteral("600519"), QStringLiteral("贵州茅台"), std::nullopt, 0,
                                                        std::nullopt, {});
    TrackingEditDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<TrackingEditDialog>()));
    // The cost field fills in some time after the dialog appears, and saving waits for it.
    QTRY_VERIFY(!dialog->costField()->text().isEmpty());
    dialog->save();
    QTRY_COMPARE(served(QStringLiteral("app/portfolio/list")), lists + 1);
    QTRY_COMPARE(page->shownPositions().size(), 7);
    // With seven rows index 5 is still in range, so the reload leaves it alone.
    QCOMPARE(page->listController().selectedIndex(), 5);
    QTest::qWait(200);
    QCOMPARE(served(QStringLiteral("app/portfolio/list")), lists + 1);

    // Two go elsewhere: the choice falls to the new last row.
    const QList<TrackedPosition> all = page->shownPositions();
    // Deleted through the service, not the page, as another screen would do it. The list taken
    // above keeps its seven entries, so all.at(5) and all.at(4) stay usable after the rows have
    // changed.
    PortfolioService::instance().deletePosition(all.at(6).id);
    // Six rows are left, so index 5 is now the last one and still fits. Waiting here gives the
    // next delete a reload of its own.
    QTRY_COMPARE(served(QStringLiteral("app/portfolio/list")), lists + 2);
    PortfolioService::instance().deletePosition(all.at(5).id);
    QTRY_COMPARE(page->shownPositions().size(), 5);
    // With five rows the last index is 4, so the choice moves from 5 to 4 and the chosen code has
    // to follow.
    QCOMPARE(page->listController().selectedIndex(), 4);
    QCOMPARE(page->selectedCode().value_or(QString()), all.at(4).code);
    delete other;
}

void TestSimulatedTrackingPage::reloadButtonShowsTheLoadingText()
{
    SimulatedTrackingPage* page = openPage();
    QVERIFY(waitLoaded(page));
    // Drops what the first load left with the presenter, so the overlay seen below belongs to the
    // reload.
    m_fx.presenter->clear();
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 400, QStringLiteral("app/portfolio/list"));
    QTest::mouseClick(page->reloadButton(), Qt::LeftButton);
    // Checked without waiting: the click has to start the load at once.
    QVERIFY(page->isLoading());
    // The rows stay while the reload runs: no spinner over a summary.
    QVERIFY(!page->spinner()->isVisible());
    QVERIFY(page->list()->isVisible());
    QVERIFY(m_fx.presenter->overlayShown());
    QVERIFY(waitLoaded(page));
    // Polled, since the overlay may go a moment after the loading flag.
    QTRY_VERIFY(!m_fx.presenter->overlayShown());
    QCOMPARE(page->reloadButton()->toolTip(), QStringLiteral("刷新跟踪数据"));
    QCOMPARE(page->addButton()->toolTip(), QStringLiteral("新建模拟建仓"));
}

void TestSimulatedTrackingPage::failedLoadShowsZeros()
{
    // The answer is an error, so the load ends without a summary. The page then shows the same
    // zeros and disabled button as an empty pool; the toast at the end is what tells the two
    // apart.
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/portfolio/list"));
    SimulatedTrackingPage* page = openPage();
    QVERIFY(waitLoaded(page));
    QVERIFY(!page->summary());
    QVERIFY(page->emptyView()->isVisible());
    QCOMPARE(page->summaryPanel()->cells().at(2).value, QStringLiteral("--"));
    QCOMPARE(page->summaryPanel()->cells().at(0).value, QStringLiteral("0 只"));
    QVERIFY(!page->summaryPanel()->posterButton()->isEnabled());
    QVERIFY(page->chartArea()->showsEmptyState());
    QVERIFY(!toasts().isEmpty());
}

void TestSimulatedTrackingPage::lateAnswerAfterThePageWentDoesNothing()
{
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 300, QStringLiteral("app/portfolio/list"));
    SimulatedTrackingPage* page = openPage();
    QVERIFY(page->isLoading());
    // The page dies with its request still open. m_page turns null with it, so cleanup() has
    // nothing left to delete.
    delete page;
    // Longer than the 300 ms delay, so the answer is due while the test is still running.
    QTest::qWait(600);
    QCOMPARE(served(QStringLiteral("app/portfolio/list")), 1);
    // A page that still handled the answer would pick a first row and ask for its bars.
    QCOMPARE(served(QStringLiteral("app/day/his")), 0);
}

// --- Opening the dialogs --------------------------------------------------------------------------

void TestSimulatedTrackingPage::posterButtonOpensTheReviewOfTheWholePool()
{
    SimulatedTrackingPage* page = openPage();
    QVERIFY(waitLoaded(page));
    QCOMPARE(page->shownPositions().size(), 4); // the open tab
    QTest::mouseClick(page->summaryPanel()->posterButton(), Qt::LeftButton);
    TrackingReviewDialog* review = nullptr;
    QTRY_VERIFY((review = test::shownDialog<TrackingReviewDialog>()));
    QCOMPARE(review->options().label, QStringLiteral("PortfolioPosterDismiss"));
    // An alpha of 166 is 65 percent of 255: 0.65 * 255 = 165.75, rounded up.
    QCOMPARE(review->options().color.alpha(), 166);
    QCOMPARE(review->options().transitionMs, 220);
    QCOMPARE(review->options().startScale, 0.94);
    QVERIFY(review->options().scaleCurve.has_value());
    // Every position, open and closed, whatever the tab.
    QCOMPARE(review->poster()->representatives(), representativePositions(page->summary()->items));
    // A tap beside it closes it.
    QVERIFY(review->barrier());
    // The point lies near the barrier's corner, clear of the dialog in the middle.
    QTest::mouseClick(review->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(!test::shownDialog<TrackingReviewDialog>());
}

void TestSimulatedTrackingPage::plusOpensAnEmptyDialog()
{
    SimulatedTrackingPage* page = openPage();
    QVERIFY(waitLoaded(page));
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    TrackingEditDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<TrackingEditDialog>()));
    // The same dialog class serves editing from the row menu; the plus button must open it without
    // a position or a code.
    QVERIFY(!dialog->isEditMode());
    QVERIFY(dialog->code().isEmpty());
}

// Takes pictures without comparing them, so the waits are the checks here. Both themes show the
// open and the closed tab; the close dialog is taken in the light theme alone, and the empty pool
// last.
void TestSimulatedTrackingPage::screenshots()
{
    for (const bool dark : {false, true}) {
        // Set before the page is built, so the page is created under the theme it is pictured in.
        test::setTestTheme(dark);
        SimulatedTrackingPage* page = openPage();
        QVERIFY(waitLoaded(page));
        QVERIFY(waitChart(page, page->shownPositions().at(0).code));
        // The data is already in; the extra time lets the drawing settle.
        QTest::qWait(400);
        test::saveScreenshot(m_fx.window.get(), dark ? QStringLiteral("tracking_page_dark") : QStringLiteral("tracking_page_light"));
        page->setStatusFilter(QStringLiteral("closed"));
        QVERIFY(waitChart(page, page->shownPositions().at(0).code));
        QTest::qWait(400);
        test::saveScreenshot(m_fx.window.get(), dark ? QStringLiteral("tracking_page_closed_dark") : QStringLiteral("tracking_page_closed_light"));
        if (!dark) {
            page->closePositionFlow(page->summary()->items.at(0));
            ClosePositionDialog* close = nullptr;
            QTRY_VERIFY((close = test::shownDialog<ClosePositionDialog>()));
            QTest::qWait(300);
            test::saveScreenshot(close, QStringLiteral("tracking_close_dialog"));
            // The dialog has to be gone before the page is deleted below.
            close->dismiss();
            QTRY_VERIFY(!test::shownDialog<ClosePositionDialog>());
        }
        delete page;
    }
    test::setTestTheme(false);
    // Done after the demo pages are deleted, so the new token serves just the page opened next.
    signInNewUser();
    SimulatedTrackingPage* empty = openPage();
    QVERIFY(waitLoaded(empty));
    QTest::qWait(300);
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("tracking_page_empty"));
}

QTEST_MAIN(TestSimulatedTrackingPage)
#include "tst_simulated_tracking_page.moc"
