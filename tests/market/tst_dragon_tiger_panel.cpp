// The 龙虎榜 tab as a user meets it: the market page over the development server on a real socket
// (the day's list, the two layouts of its table, a row tap with the K-line dialog walking the list,
// the stock menu and its watchlist request), and the panel with small hand-made lists for the cells,
// the summary, the body's states and the pairs of the wide layout.
#include "base/navigation_request_bus.h"
#include "store/session.h"
#include "market/boards/board_view_state.h"
#include "market/boards/dragon_tiger_format.h"
#include "market/boards/ui/board_rows_view.h"
#include "market/boards/ui/board_table_card.h"
#include "market/boards/ui/board_table_header.h"
#include "market/boards/ui/dragon_tiger_panel.h"
#include "market/overview/market_page_state.h"
#include "market/overview/ui/history_review_bar.h"
#include "market/overview/ui/refresh_icon_button.h"
#include "market/ui/market_page.h"
#include "market/ui/market_page_header.h"
#include "market/ui/paged_tab_body.h"
#include "market_screen_fixture.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "tools/devserver/dev_market.h"
#include "ui_test_helpers.h"
#include "watchlist/favorites_service.h"
#include "widgets/ui/disclaimer_banner.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace tavo;

namespace {

// The path as the fixture and the server report it, without a leading slash. It is compared with
// the recorded requests and limits an injected fault to this one list.
const QString kDragon = QStringLiteral("app/market/dragon-tiger");

// One listed stock with plausible fixed figures; tests overwrite the fields they care about. The
// name takes the last two digits of the code, so 600010 becomes 股票10.
DragonTigerEntry entry(const QString& code, double net = 1e6, QStringList reasons = {QStringLiteral("日涨幅偏离值达7%")})
{
    DragonTigerEntry e;
    e.code = code;
    e.name = QStringLiteral("股票") + code.right(2);
    e.close = 12.34;
    e.pctChg = 3.21;
    e.totalAmount = 5.6e8;
    e.lhbBuy = 1.2e8;
    // Selling is derived from the net, so buy minus sell equals netAmount: the default net of 1e6
    // gives 1.2e8 bought, 1.19e8 sold and 2.39e8 traded in all.
    e.lhbSell = 1.2e8 - net;
    e.lhbAmount = e.lhbBuy + e.lhbSell;
    e.netAmount = net;
    e.amountRate = 12.5;
    e.reasons = std::move(reasons);
    return e;
}

// n entries bought on balance, none sold.
DragonTigerBoard boardOf(int n, const QString& date = QStringLiteral("2026-12-09"))
{
    // The stats are fixed sums and do not add up from the entries; only the stock count follows n.
    // netOutflowStocks stays empty, so the second tab has nothing to show.
    DragonTigerBoard b;
    b.date = date;
    b.stats = {n, 3e8, 1e8, 2e8};
    // Counting from 10 gives each entry its own code: 600010, 600011 and so on. From i = 90 the
    // codes have seven digits, which does not matter here because they only have to differ.
    for (int i = 0; i < n; ++i)
        b.netInflowStocks << entry(QStringLiteral("6000%1").arg(i + 10));
    b.totalGameStocks = b.netInflowStocks;
    return b;
}

// Keeps the texts of a cell's lines in order and drops colours and chips. The lead (the rank) is
// not among the lines, so tests check it separately.
QStringList cellTexts(const BoardCell& cell)
{
    QStringList out;
    for (const BoardCellText& t : cell.lines)
        out << t.text;
    return out;
}

// Clicks the middle of a segment with a real mouse event, so the tab strip's own handling runs
// instead of a setter.
void clickSegment(SegmentedTabs* tabs, int index)
{
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(index).center().toPoint());
}

// Right-clicks the centre of an entry's row and waits up to five seconds for the popup; the result
// is null if no menu appears. The row must be on screen for the click to reach it.
QMenu* openMenu(BoardRowsView* view, int entry)
{
    QTest::mouseClick(view, Qt::RightButton, {}, view->rowRect(entry).center());
    QMenu* menu = nullptr;
    // The QTRY macros contain a bare return, which does not compile in a function that returns a
    // pointer. The lambda returns void, so a timeout leaves only the lambda, with menu still null.
    [&] { QTRY_VERIFY_WITH_TIMEOUT((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())), 5000); }();
    return menu;
}

// Finds the action by its data value and not by its label, so a changed wording breaks only the
// test that checks the labels.
void choose(QMenu* menu, const QString& value)
{
    for (QAction* a : menu->actions())
        if (a->data().toString() == value) {
            // trigger() runs the action without a mouse event on the menu, so the popup stays open
            // and has to be closed by hand.
            a->trigger();
            menu->close();
            return;
        }
    // QFAIL records the failure and returns from this helper only; the calling test goes on to its
    // next check.
    QFAIL(qPrintable(QStringLiteral("no entry ") + value));
}

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it; a slot
// ending in _data supplies the rows for its namesake. Tests of the whole page start from
// openTab(), tests with hand-made lists from standalone(), and both use the window in m_fx.
class TestDragonTigerPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    // The page over the development server.
    void showsTheDaysList();
    void layoutFollowsTheCard();
    void tapSelectsWhileTheDialogWalks();
    void panelGoneWhileTheDialogIsOpen();
    void menuCopyKeepsTheSelection();
    void menuAddsToTheWatchlist();
    void menuBacktestAndFullScreen();
    void dayWithoutNetSelling();
    void badAnswerKeepsTheBoard();

    // The panel with hand-made lists.
    void rowCells_data();
    void rowCells();
    void bodyStates();
    void summary_data();
    void summary();
    void widePairs();
    void detailBlock();
    void openBlocksSurvive();
    void rowsAreMadeWhenShown();
    void hoverFades();
    void screenshots();

private:
    DragonTigerPanel* openTab();
    DragonTigerPanel* standalone(const std::optional<DragonTigerBoard>& board, bool loading = false);
    void setCardWidth(DragonTigerPanel* panel, int width);
    test::MarketScreenFixture m_fx;
};

// Runs before every test and every data row. The favourites service is one instance for the whole
// process, so a stock added by one test would still be a favourite in the next without the reset.
void TestDragonTigerPanel::init()
{
    // When init() fails, Qt Test skips the test function, so no test runs on a half-built fixture.
    QVERIFY(m_fx.setUp());
    FavoritesService::instance().resetForTests();
}

// Also runs after a test that stopped at a failed check. That is why the light theme is restored
// here and not at the end of the tests that switch to dark.
void TestDragonTigerPanel::cleanup()
{
    test::setTestTheme(false);
    FavoritesService::instance().resetForTests();
    m_fx.tearDown();
}

// Opens the third tab of the market page and looks for the panel inside its body. Null means that
// the tab or the panel was not found, so each caller verifies the result first.
DragonTigerPanel* TestDragonTigerPanel::openTab()
{
    QWidget* body = m_fx.openTab(2, QStringLiteral("tab_market_dragon_tiger"));
    return body ? body->findChild<DragonTigerPanel*>() : nullptr;
}

// Shows a panel without page or server. The data is set before the panel is shown, so its first
// layout already has the board; tests call setData() again to replace it.
DragonTigerPanel* TestDragonTigerPanel::standalone(const std::optional<DragonTigerBoard>& board, bool loading)
{
    auto* panel = new DragonTigerPanel;
    panel->setData(board, loading);
    m_fx.showAlone(panel);
    return panel;
}

// Gives the card an exact width by changing the window by the difference: a card of 1000 that
// should be 962 makes the window 38 narrower. This relies on the card taking up the whole change.
void TestDragonTigerPanel::setCardWidth(DragonTigerPanel* panel, int width)
{
    const int extra = width - panel->table()->width();
    m_fx.window->resize(m_fx.window->width() + extra, m_fx.window->height());
    // The layout may pass the new size on later, so the width is polled.
    QTRY_COMPARE(panel->table()->width(), width);
}

void TestDragonTigerPanel::showsTheDaysList()
{
    DragonTigerPanel* panel = openTab();
    QVERIFY(panel);
    // A reference into the page's state. It is read only up to the refresh further down, because
    // that request loads the list anew.
    const DragonTigerBoard& board = *m_fx.page->state().dragonTiger();
    QVERIFY(board.netInflowStocks.size() >= 2);
    QCOMPARE(panel->body(), DragonTigerPanel::Body::Table);
    QCOMPARE(panel->tabs()->entries().at(0).second,
             QStringLiteral("净买入榜 (%1)").arg(board.netInflowStocks.size()));
    QCOMPARE(panel->dateLabel()->text(), QStringLiteral("数据日期: ") + board.date);
    QCOMPARE(panel->summary()->value(0), QStringLiteral("%1 家").arg(board.stats.totalStocks));
    QCOMPARE(panel->summary()->value(1), formatDragonTigerAmount(board.stats.totalBuy));
    BoardRowsView* view = panel->table()->view();
    QCOMPARE(view->rows().count, int(board.netInflowStocks.size()));
    // The disclaimer strip is the last item, below every row, also in a list long enough to scroll.
    QCOMPARE(view->footer(), panel->table()->footer());
    // QRect::bottom() is the last row of pixels inside the rectangle, so the footer's top must be
    // at or past that of the last item.
    QVERIFY(view->footerRect().top() >= view->itemRect(int(view->items().size()) - 1).bottom());
    // The + 1 turns the inclusive bottom into a height: a footer ending at pixel row 99 belongs to
    // a view 100 high. Nothing may follow the footer.
    QCOMPARE(view->height(), view->footerRect().bottom() + 1);
    // The first row's name and code as the server sends them.
    QCOMPARE(cellTexts(view->cells(0).at(0)), (QStringList{board.netInflowStocks[0].name, board.netInflowStocks[0].code}));
    // Entries count from 0 and ranks from 1.
    QCOMPARE(view->cells(0).at(0).lead->text, QStringLiteral("1"));
    // The header shows the formula of 龙虎净买 as written.
    BoardTableHeader* header = panel->table()->header();
    QCOMPARE(header->columns().at(2).formulaTooltip, QStringLiteral("计算公式：该股票上榜全部买入金额 - 卖出金额"));
    // Each tab shows its own list.
    clickSegment(panel->tabs(), 2);
    // Segment 2 is the list of all listed stocks. The table and the list that the K-line dialog
    // walks must both switch to it.
    QCOMPARE(panel->state().tabIndex(), 2);
    QCOMPARE(view->rows().count, int(board.totalGameStocks.size()));
    QCOMPARE(panel->walkListForTab().first(), (StockRef{board.totalGameStocks[0].code, board.totalGameStocks[0].name}));
    // The panel's refresh asks for the list again, not silently.
    m_fx.paths.clear();
    // The recorded paths were cleared just before, so the comparison at the end proves that one
    // click sends exactly one request and that it is for this list.
    QTest::mouseClick(panel->refreshButton(), Qt::LeftButton);
    // Read right after the click, before waitIdle() lets the answer in. A silent reload would not
    // raise this flag.
    QVERIFY(m_fx.page->state().dragonTigerLoading());
    QCOMPARE(panel->body(), DragonTigerPanel::Body::Table); // the list stays while it reloads
    QVERIFY(m_fx.waitIdle());
    QCOMPARE(m_fx.paths, QStringList{kDragon});
}

void TestDragonTigerPanel::layoutFollowsTheCard()
{
    DragonTigerPanel* panel = openTab();
    QVERIFY(panel);
    BoardTableCard* card = panel->table();
    BoardRowsView* view = card->view();
    const int n = view->rows().count;
    // The checks after the loop look at entry 2, so three entries are the least that will do.
    QVERIFY(n >= 3);
    // 962 leaves 960.4 inside the border: two halves; 961 and 960 leave less than 960.
    const struct {
        int width;
        bool wide;
    } cases[] = {{962, true}, {961, false}, {960, false}, {1100, true}};
    // The order matters: the last width is a wide one, so the position checks below the loop find
    // the two-column layout.
    for (const auto& c : cases) {
        setCardWidth(panel, c.width);
        QCOMPARE(card->isWide(), c.wide);
        QCOMPARE(card->header()->isWide(), c.wide);
        // An item is a pair in the wide layout and a single entry in the narrow one. The division
        // rounds up, since an odd last entry still needs an item: 5 entries make 3 pairs.
        QCOMPARE(view->items().size(), c.wide ? (n + 1) / 2 : n);
    }
    // In the wide layout entry 1 stands right of entry 0 and entry 2 below entry 0.
    QCOMPARE(view->rowRect(1).top(), view->rowRect(0).top());
    QVERIFY(view->rowRect(1).left() > view->rowRect(0).left());
    QCOMPARE(view->rowRect(2).left(), 0);
    // The rank follows the entry's place in the list, not the item it stands in: entry 2 is in the
    // second pair but has rank 3.
    QCOMPARE(view->rank(2), 3);
}

void TestDragonTigerPanel::tapSelectsWhileTheDialogWalks()
{
    DragonTigerPanel* panel = openTab();
    QVERIFY(panel);
    BoardRowsView* view = panel->table()->view();
    // Only in the wide layout does the step from entry 0 to entry 1 cross from the left half to
    // the right.
    QVERIFY(panel->table()->isWide());
    const QList<StockRef> walk = panel->walkListForTab();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rowRect(0).center());
    // The row is selected as soon as it is tapped; the dialog is waited for separately.
    QCOMPARE(panel->state().selectedCode(), std::optional<QString>(walk[0].code));
    StockKlineDialog* dialog = nullptr;
    // The extra parentheses mark the assignment as intended: each poll stores the dialog found,
    // and the wait ends once it is not null.
    QTRY_VERIFY((dialog = test::shownDialog<StockKlineDialog>()));
    // The dialog gets the tab's whole list in the same order, so its index is also the row's index
    // in the table.
    QCOMPARE(dialog->stocks(), walk);
    QCOMPARE(dialog->index(), 0);
    // Down walks to the next stock, which stands in the right half: the highlight goes with it.
    QTest::keyClick(dialog, Qt::Key_Down);
    QCOMPARE(panel->state().selectedCode(), std::optional<QString>(walk[1].code));
    // The bar at the row's edge fades in and out, so both ends of the fade are polled.
    QTRY_COMPARE(view->barOpacity(1), 1.0);
    QTRY_COMPARE(view->barOpacity(0), 0.0);
    QCOMPARE(view->rowBackground(1), withOpacity(themeAccentColor(false), 0.08));
    // Down again: back to the left half, one pair lower.
    QTest::keyClick(dialog, Qt::Key_Down);
    QCOMPARE(panel->state().selectedCode(), std::optional<QString>(walk[2].code));
    // Closing the dialog leaves no row selected.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!test::shownDialog<StockKlineDialog>());
    // The selection is cleared as a result of the closing, possibly a little later, so it is
    // polled as well.
    QTRY_VERIFY(!panel->state().selectedCode());
    QTRY_COMPARE(view->barOpacity(2), 0.0);
}

void TestDragonTigerPanel::panelGoneWhileTheDialogIsOpen()
{
    DragonTigerPanel* panel = openTab();
    QVERIFY(panel);
    BoardRowsView* view = panel->table()->view();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rowRect(0).center());
    // A QPointer becomes null when its object is destroyed. It shows below that the dialog
    // outlives the page and later that closing really deletes it.
    QPointer<StockKlineDialog> dialog;
    QTRY_VERIFY((dialog = test::shownDialog<StockKlineDialog>()));
    // The page goes (the user signed out, say) while the dialog stays open.
    delete m_fx.page.data();
    // Were the dialog a child of the page or the panel, it would be gone by now. From here on
    // neither panel nor view may be touched.
    QVERIFY(dialog);
    // Each step normally moves the highlight in the panel. With the panel destroyed, the dialog
    // must still walk its own list.
    QTest::keyClick(dialog, Qt::Key_Down);
    QCOMPARE(dialog->index(), 1);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!dialog);
}

void TestDragonTigerPanel::menuCopyKeepsTheSelection()
{
    DragonTigerPanel* panel = openTab();
    QVERIFY(panel);
    BoardRowsView* view = panel->table()->view();
    const QList<StockRef> walk = panel->walkListForTab();
    QMenu* menu = openMenu(view, 1);
    QVERIFY(menu);
    QStringList labels, values;
    for (const QAction* a : menu->actions()) {
        labels << a->text();
        values << a->data().toString();
    }
    // The order of the entries is checked as well as their wording; the values next to them are
    // what choose() looks for.
    QCOMPARE(labels, (QStringList{"复制股票代码", "加入自选股", "策略回测...", "全屏独立看盘"}));
    QCOMPARE(values, (QStringList{"copy", "favorite", "backtest", "fullscreen"}));
    // A right click opens the menu without selecting the row.
    QVERIFY(!panel->state().selectedCode());
    choose(menu, QStringLiteral("copy"));
    // walk[1] is the row that was right-clicked, so this also proves that the menu acts on that
    // row and not on a selected one.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), walk[1].code);
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("股票代码 ") + walk[1].code + QStringLiteral(" 已复制"));
    QVERIFY(!panel->state().selectedCode());
}

void TestDragonTigerPanel::menuAddsToTheWatchlist()
{
    DragonTigerPanel* panel = openTab();
    QVERIFY(panel);
    BoardRowsView* view = panel->table()->view();
    const StockRef stock = panel->walkListForTab().at(0);
    // The watchlist belongs to a signed-in user.
    Session::setToken(m_fx.server->users().issueToken(m_fx.server->users().ensureDemo().id));
    QList<nlohmann::ordered_json> posts;
    // Counts only the POST requests that add a favourite, so other traffic of the page does not
    // disturb the numbers below.
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [&posts](const QString& method, const QString& path, const nlohmann::ordered_json& body) {
                if (method == QLatin1String("POST") && path == QLatin1String("app/favorite"))
                    posts << body;
            });
    choose(openMenu(view, 0), QStringLiteral("favorite"));
    QTRY_COMPARE(posts.size(), 1);
    QCOMPARE(QString::fromStdString(posts[0]["code"].get<std::string>()), stock.code);
    QCOMPARE(QString::fromStdString(posts[0]["name"].get<std::string>()), stock.name);
    // The list entry has no field for shape, industry or group, so the panel sends fixed texts for
    // them.
    QCOMPARE(QString::fromStdString(posts[0]["shape"].get<std::string>()), QStringLiteral("龙虎榜"));
    QCOMPARE(QString::fromStdString(posts[0]["industry"].get<std::string>()), QStringLiteral("A股"));
    QCOMPARE(QString::fromStdString(posts[0]["groupName"].get<std::string>()), QStringLiteral("默认"));
    // The success toast is awaited first, because the service is expected to know the stock only
    // once the server has answered.
    QTRY_VERIFY(m_fx.presenter->toasts().contains(QStringLiteral("自选成功")));
    QVERIFY(FavoritesService::instance().isFavorite(stock.code));
    // The same stock again: the server says it is there already.
    choose(openMenu(view, 0), QStringLiteral("favorite"));
    // A second request does go out although the stock is already a favourite: the answer of the
    // server, not a local check, decides which toast appears.
    QTRY_COMPARE(posts.size(), 2);
    QTRY_VERIFY(m_fx.presenter->toasts().contains(QStringLiteral("已在自选")));
}

void TestDragonTigerPanel::menuBacktestAndFullScreen()
{
    DragonTigerPanel* panel = openTab();
    QVERIFY(panel);
    BoardRowsView* view = panel->table()->view();
    const QList<StockRef> walk = panel->walkListForTab();
    // The spy has to exist before the menu entry is chosen, since it records only signals sent
    // after its creation.
    QSignalSpy requested(&NavigationRequestBus::instance(), &NavigationRequestBus::requested);
    choose(openMenu(view, 0), QStringLiteral("backtest"));
    QTRY_COMPARE(requested.size(), 1);
    const auto request = requested.at(0).at(0).value<NavigationRequest>();
    QCOMPARE(request.target, std::optional<QString>(QStringLiteral("backtest")));
    QCOMPARE(request.code, walk[0].code);
    QCOMPARE(request.name, walk[0].name);
    // 全屏独立看盘 on the last row: the dialog on that stock with the whole list, nothing selected.
    const int last = view->rows().count - 1;
    // The last row may lie below the visible part of the scroll area, where the right click in
    // openMenu() would miss it.
    panel->table()->scrollArea()->ensureVisible(0, view->rowRect(last).center().y());
    choose(openMenu(view, last), QStringLiteral("fullscreen"));
    StockKlineDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<StockKlineDialog>()));
    QCOMPARE(dialog->code(), walk[last].code);
    QCOMPARE(dialog->index(), last);
    QCOMPARE(dialog->stocks(), walk);
    QVERIFY(!panel->state().selectedCode());
    QTest::keyClick(dialog, Qt::Key_Up);
    // Opening from the menu selected nothing, but walking does: Up moves from the last stock to
    // the one before it, and the table highlights that row.
    QCOMPARE(panel->state().selectedCode(), std::optional<QString>(walk[last - 1].code));
}

void TestDragonTigerPanel::dayWithoutNetSelling()
{
    // A past day on which nothing was sold net, as the server's generator has it.
    const QDate today = test::MarketScreenFixture::tradingTime().date();
    std::optional<QString> day;
    // Walks back from yesterday for at most 59 days and stops at the first day that has net buyers
    // but no net sellers. Asking the generator directly avoids a date written into the test.
    for (QDate d = today.addDays(-1); !day && d > today.addDays(-60); d = d.addDays(-1)) {
        const auto board = DragonTigerBoard::fromJson(dev::devMarket().dragonTiger(d, today));
        if (board.netOutflowStocks.isEmpty() && !board.netInflowStocks.isEmpty())
            day = d.toString(QStringLiteral("yyyyMMdd"));
    }
    QVERIFY(day);
    DragonTigerPanel* panel = openTab();
    QVERIFY(panel);
    // Choosing a past date makes the page load that day's list, so the test waits for the answer
    // before it reads the tabs.
    m_fx.page->state().setHistoryDate(*day);
    QVERIFY(m_fx.waitIdle());
    QCOMPARE(panel->tabs()->entries().at(1).second, QStringLiteral("净卖出榜 (0)"));
    clickSegment(panel->tabs(), 1);
    // The board itself exists and only this tab's list is empty. That is EmptyList with a text for
    // the tab, not NoData, which stands for a missing board.
    QCOMPARE(panel->body(), DragonTigerPanel::Body::EmptyList);
    QVERIFY(panel->emptyBox()->isVisible());
    QCOMPARE(panel->emptyBox()->text(), QStringLiteral("今日暂无龙虎榜净卖出标的"));
    QVERIFY(panel->walkListForTab().isEmpty());
}

void TestDragonTigerPanel::badAnswerKeepsTheBoard()
{
    DragonTigerPanel* panel = openTab();
    QVERIFY(panel);
    // A copy, not a reference: a board changed by the bad answer would otherwise be compared with
    // itself.
    const DragonTigerBoard before = *panel->board();
    // The fault is tied to the path of this list, so other requests are answered as usual.
    m_fx.server->addFault(*dev::DevServer::faultFromName(QStringLiteral("wrong-type")), 1, 0, kDragon);
    QTest::mouseClick(panel->refreshButton(), Qt::LeftButton);
    QVERIFY(m_fx.waitIdle());
    // An answer that cannot be read must leave the shown board untouched in every field, and the
    // table must not give way to an empty state.
    QCOMPARE(*panel->board(), before);
    QCOMPARE(panel->body(), DragonTigerPanel::Body::Table);
    QCOMPARE(panel->table()->view()->rows().count, int(before.netInflowStocks.size()));
}

void TestDragonTigerPanel::rowCells_data()
{
    QTest::addColumn<double>("close");
    QTest::addColumn<double>("pct");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<QStringList>("closeCell");
    QTest::addColumn<bool>("rises");
    QTest::addColumn<QString>("netText");
    QTest::addColumn<QString>("rateText");
    QTest::addColumn<QString>("reasonText");
    QTest::addColumn<bool>("toggle");
    // 1234567 is shown in whole 万 as +123万. The rate 8.25 lies exactly halfway and goes up to
    // 8.3%. Several reasons share one line, joined by a full-width semicolon.
    QTest::newRow("ordinary") << 12.3 << 2.5 << 1234567.0 << 8.25 << QStringList{"日涨幅偏离值达7%", "日换手率达20%"}
                              << QStringList{"12.30", "+2.50%"} << true << "+123万" << "8.3%" << "日涨幅偏离值达7%；日换手率达20%" << true;
    // A close or rate of zero counts as missing and shows --, while a zero change or net is a real
    // value and takes the rising colour. Without reasons a general text stands in and there is
    // nothing to unfold.
    QTest::newRow("zeros") << 0.0 << 0.0 << 0.0 << 0.0 << QStringList{} << QStringList{"--", "+0.00%"} << true << "0"
                           << "--" << "异动上榜" << false;
    // A single reason still gets the toggle, because the block below the row also shows the
    // amounts. -4.456 rounds to -4.46%.
    QTest::newRow("falling") << 8.0 << -4.456 << -2.5e8 << 30.0 << QStringList{"日跌幅偏离值达7%"}
                             << QStringList{"8.00", "-4.46%"} << false << "-2.50亿" << "30.0%" << "日跌幅偏离值达7%" << true;
}

void TestDragonTigerPanel::rowCells()
{
    QFETCH(double, close);
    QFETCH(double, pct);
    QFETCH(double, net);
    QFETCH(double, rate);
    QFETCH(QStringList, reasons);
    QFETCH(QStringList, closeCell);
    QFETCH(bool, rises);
    QFETCH(QString, netText);
    QFETCH(QString, rateText);
    QFETCH(QString, reasonText);
    QFETCH(bool, toggle);
    DragonTigerEntry e = entry(QStringLiteral("600519"), net, reasons);
    e.close = close;
    e.pctChg = pct;
    e.amountRate = rate;
    // The board only serves to get a panel on screen; the entry under test goes straight into
    // rowCells() and is not part of it.
    DragonTigerPanel* panel = standalone(boardOf(1));
    // The second argument is the entry's index, so 4 must give rank 5.
    const QList<BoardCell> cells = panel->rowCells(e, 4);
    QCOMPARE(cells.size(), DragonTigerPanel::columns().size());
    QCOMPARE(cells[0].lead->text, QStringLiteral("5"));
    QCOMPARE(cellTexts(cells[1]), closeCell);
    const QColor change = rises ? upColor(false) : downColor(false);
    QCOMPARE(cells[1].lines[0].color, change);
    QCOMPARE(cells[1].lines[1].color, change);
    QCOMPARE(cellTexts(cells[2]), QStringList{netText});
    // Zero belongs to the buying side here, as it does in the summary.
    QCOMPARE(cells[2].lines[0].color, net >= 0 ? upColor(false) : downColor(false));
    QVERIFY(cells[2].lines[0].chip.isValid());
    QCOMPARE(cellTexts(cells[5]), QStringList{rateText});
    QCOMPARE(cellTexts(cells[6]), QStringList{reasonText});
    QCOMPARE(cells[6].toggleOpen.has_value(), toggle);
    // The tooltip puts each reason on its own line, whereas the cell joins them in one; without
    // reasons both show the same general text.
    QCOMPARE(cells[6].tooltip, reasons.isEmpty() ? QStringLiteral("异动上榜") : reasons.join(QLatin1Char('\n')));
}

void TestDragonTigerPanel::bodyStates()
{
    // Loading appears only while there is no board yet. The same missing board without the flag
    // becomes NoData in the next step.
    DragonTigerPanel* panel = standalone(std::nullopt, true);
    QCOMPARE(panel->body(), DragonTigerPanel::Body::Loading);
    QVERIFY(panel->spinner()->isVisible());
    panel->setData(std::nullopt, false);
    QCOMPARE(panel->body(), DragonTigerPanel::Body::NoData);
    QCOMPARE(panel->noDataLabel()->text(), QStringLiteral("今日暂无龙虎榜数据"));
    QVERIFY(panel->noDataLabel()->isVisible());
    // The tabs stay in place without a board and count zero entries.
    QCOMPARE(panel->tabs()->entries().at(0).second, QStringLiteral("净买入榜 (0)"));
    QVERIFY(!panel->dateLabel()->isVisible());
    // A board wins over the loading flag.
    panel->setData(boardOf(3), true);
    QCOMPARE(panel->body(), DragonTigerPanel::Body::Table);
    QVERIFY(panel->dateLabel()->isVisible());
    // An empty date hides the date; the refresh button stays.
    panel->setData(boardOf(3, QString()), false);
    QVERIFY(!panel->dateLabel()->isVisible());
    QVERIFY(panel->refreshButton()->isVisible());
}

void TestDragonTigerPanel::summary_data()
{
    QTest::addColumn<bool>("hasBoard");
    QTest::addColumn<double>("net");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("netSubtitle");
    QTest::addColumn<bool>("netRises");
    // Without a board the count is 0 but the amounts are --, which keeps "not known" apart from a
    // net of exactly zero, shown as 0 two rows below.
    QTest::newRow("no board") << false << 0.0 << QStringList{"0 家", "--", "--", "--"} << "全天呈现净买入" << true;
    QTest::newRow("net buying") << true << 2e8 << QStringList{"4 家", "3.00亿", "1.00亿", "+2.00亿"} << "全天呈现净买入" << true;
    QTest::newRow("net zero") << true << 0.0 << QStringList{"4 家", "3.00亿", "1.00亿", "0"} << "全天呈现净买入" << true;
    // 3.5e7 is below one 亿, so it is shown in 万: 3.5e7 / 1e4 = 3500. The minus sign turns the
    // subtitle and the colour to selling.
    QTest::newRow("net selling") << true << -3.5e7 << QStringList{"4 家", "3.00亿", "1.00亿", "-3500万"} << "全天呈现净卖出" << false;
}

void TestDragonTigerPanel::summary()
{
    QFETCH(bool, hasBoard);
    QFETCH(double, net);
    QFETCH(QStringList, values);
    QFETCH(QString, netSubtitle);
    QFETCH(bool, netRises);
    std::optional<DragonTigerBoard> board;
    if (hasBoard) {
        // The list holds 2 entries but the stats say 4, so the expected 4 家 proves that the
        // summary reads the stats and does not count rows.
        board = boardOf(2);
        board->stats = {4, 3e8, 1e8, net};
    }
    DragonTigerPanel* panel = standalone(board);
    DragonTigerSummary* s = panel->summary();
    QStringList shown;
    for (int c = 0; c < 4; ++c)
        shown << s->value(c);
    QCOMPARE(shown, values);
    QCOMPARE(s->subtitle(3), netSubtitle);
    QCOMPARE(s->valueColor(3), netRises ? upColor(false) : downColor(false));
    QCOMPARE(s->title(0), QStringLiteral("上榜总数"));
}

void TestDragonTigerPanel::widePairs()
{
    DragonTigerPanel* panel = standalone(boardOf(5));
    m_fx.window->resize(1200, 800);
    BoardTableCard* card = panel->table();
    BoardRowsView* view = card->view();
    QTRY_VERIFY(card->isWide());
    // An item holds the entry indexes of its left and right half; -1 means that the right half is
    // empty, as with the fifth of five entries.
    QCOMPARE(view->items(), (QList<BoardTableItem>{{0, 1}, {2, 3}, {4, -1}}));
    // Ranks 1, 3, 5 down the left, 2, 4 down the right, an empty right cell, the footer last.
    QList<int> left, right;
    // Sorts the ranks by column: a row that starts at x = 0 is in the left half, any other in the
    // right.
    for (int e = 0; e < 5; ++e)
        (view->rowRect(e).left() == 0 ? left : right) << view->rank(e);
    QCOMPARE(left, (QList<int>{1, 3, 5}));
    QCOMPARE(right, (QList<int>{2, 4}));
    QVERIFY(!view->emptyCellRect().isEmpty());
    QCOMPARE(view->emptyCellRect().top(), view->rowRect(4).top());
    QCOMPARE(view->footerRect().top(), view->itemRect(2).bottom() + 1);
    // A block opened on the right lengthens its pair: the left half's next row moves down with it.
    const int pairHeight = view->itemRect(0).height();
    // Both measures are taken before the block opens, because the checks below compare the new
    // layout with them.
    const int nextTop = view->rowRect(2).top();
    // Column 6 holds the reasons and their toggle. The click lands inside the row, so it also
    // tests that the toggle keeps the tap from selecting the row.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->toggleRect(1, 6).center().toPoint());
    QVERIFY(panel->state().isExpanded(view->rows().codeAt(1)));
    QVERIFY(!panel->state().selectedCode()); // the toggle does not open the dialog
    QVERIFY(!test::shownDialog<StockKlineDialog>());
    QVERIFY(view->detailWidget(1));
    QTRY_VERIFY(view->itemRect(0).height() > pairHeight);
    // The pair is as high as its taller half, here the right one with its row and open block; the
    // closed left half does not add to it.
    QCOMPARE(view->itemRect(0).height(), view->rowRect(1).height() + view->detailRect(1).height());
    QCOMPARE(view->rowRect(2).top(), nextTop + view->detailRect(1).height());
    QCOMPARE(view->detailRect(1).left(), view->rowRect(1).left());
    // One entry keeps one column on the widest card.
    panel->setData(boardOf(1), false);
    // With a single entry the right half could never be filled, so the count overrides the width.
    QVERIFY(!card->isWide());
    QCOMPARE(view->items().size(), 1);
}

void TestDragonTigerPanel::detailBlock()
{
    DragonTigerBoard b = boardOf(2);
    b.netInflowStocks[0].reasons = {QStringLiteral("日涨幅偏离值达7%"), QStringLiteral("日换手率达20%")};
    b.netInflowStocks[0].lhbBuy = 1.5e8;
    // Negative on purpose, to fix where the sign goes: after the currency mark, as ¥-25万.
    b.netInflowStocks[0].lhbSell = -2.5e5;
    // 98000 is 9.8 万 and is shown rounded as 10万, still in 万 although it is below 100000.
    b.netInflowStocks[0].totalAmount = 98000;
    DragonTigerPanel* panel = standalone(b);
    BoardRowsView* view = panel->table()->view();
    // Opens the block through the state alone; the view has to follow the change without a click.
    panel->state().toggleExpanded(b.netInflowStocks[0].code);
    auto* block = qobject_cast<DragonTigerDetailBlock*>(view->detailWidget(0));
    QVERIFY(block);
    QCOMPARE(block->reasonLines(), (QStringList{"• 日涨幅偏离值达7%", "• 日换手率达20%"}));
    QCOMPARE(block->amountTexts(), (QStringList{"上榜买入: ¥1.50亿", "上榜卖出: ¥-25万", "全天成交: ¥10万"}));
    // The arrow points up while the block is open.
    QCOMPARE(view->cells(0).at(6).toggleOpen, std::optional<bool>(true));
    QTest::mouseClick(view, Qt::LeftButton, {}, view->toggleRect(0, 6).center().toPoint());
    QVERIFY(!view->detailWidget(0));
    QCOMPARE(view->cells(0).at(6).toggleOpen, std::optional<bool>(false));
}

void TestDragonTigerPanel::openBlocksSurvive()
{
    DragonTigerBoard b = boardOf(3);
    // The first stock of tab 0 comes second here. The open block must therefore be found by the
    // stock's code and not by its row number.
    b.totalGameStocks = {b.netInflowStocks[2], b.netInflowStocks[0]};
    DragonTigerPanel* panel = standalone(b);
    const QString code = b.netInflowStocks[0].code;
    panel->state().toggleExpanded(code);
    // Another tab that lists the same stock shows its block open, and so does a new board.
    clickSegment(panel->tabs(), 2);
    QCOMPARE(panel->state().tabIndex(), 2);
    QVERIFY(panel->table()->view()->detailWidget(1));
    QVERIFY(!panel->table()->view()->detailWidget(0));
    // boardOf() starts from the same code each time, so the stock that was open is in the new
    // board too, now at index 0 of this tab.
    DragonTigerBoard next = boardOf(4);
    next.totalGameStocks = next.netInflowStocks;
    panel->setData(next, false);
    QVERIFY(panel->table()->view()->detailWidget(0));
    QVERIFY(panel->state().isExpanded(code));
    // A tab change clears the selection and nothing else.
    panel->state().setSelectedCode(code);
    clickSegment(panel->tabs(), 0);
    QVERIFY(!panel->state().selectedCode());
    QVERIFY(panel->state().isExpanded(code));
}

void TestDragonTigerPanel::rowsAreMadeWhenShown()
{
    DragonTigerPanel* panel = standalone(boardOf(200));
    m_fx.window->resize(900, 700);
    BoardRowsView* view = panel->table()->view();
    // The view takes its full height for the scroll bar at once, although hardly any rows exist
    // yet.
    QTRY_VERIFY(view->height() > 100 * BoardRowsView::kRowHeight);
    QCoreApplication::processEvents();
    // repaint() paints immediately, and rows are made when they are painted; without it the count
    // could be read too early.
    m_fx.window->repaint();
    // Only the rows on screen were made.
    QVERIFY2(view->builtRowCount() > 0 && view->builtRowCount() < 30, qPrintable(QString::number(view->builtRowCount())));
    QScrollBar* bar = panel->table()->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    m_fx.window->repaint();
    // Jumping to the end may add one more screen of rows but not those skipped on the way, so the
    // limit is two screens' worth.
    QVERIFY(view->builtRowCount() < 60);
    QVERIFY(view->footer()->visibleRegion().boundingRect().height() > 0);
}

void TestDragonTigerPanel::hoverFades()
{
    DragonTigerPanel* panel = standalone(boardOf(4));
    BoardRowsView* view = panel->table()->view();
    QTest::mouseMove(view, view->rowRect(1).center());
    QCOMPARE(panel->state().hoveredCode(), std::optional<QString>(view->rows().codeAt(1)));
    // The hover tint is black at 2.5 percent: 255 * 0.025 = 6.375, rounded to an alpha of 6. It
    // fades in, hence the polling.
    QTRY_COMPARE(view->rowBackground(1), QColor(0, 0, 0, qRound(255 * 0.025)));
    QCOMPARE(view->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(view, view->rowRect(2).center());
    // Only the alpha counts once the row has faded out; a fully transparent colour may keep any
    // red, green and blue.
    QTRY_COMPARE(view->rowBackground(1).alpha(), 0);
    QTRY_COMPARE(view->rowBackground(2), QColor(0, 0, 0, qRound(255 * 0.025)));
    // The selection wins over the hover; dark mode has its own tints.
    test::setTestTheme(true);
    // The mouse still rests on row 2, so hover and selection meet on the same row.
    panel->state().setSelectedCode(view->rows().codeAt(2));
    QTRY_COMPARE(view->rowBackground(2), withOpacity(themeAccentColor(true), 0.12));
    QCOMPARE(view->barOpacity(2), 1.0);
}

// Compares nothing and only saves pictures for a person to look at. Row 0 is selected, row 1 is
// open and row 2 is hovered, so one picture shows all three states.
void TestDragonTigerPanel::screenshots()
{
    DragonTigerPanel* panel = openTab();
    QVERIFY(panel);
    BoardRowsView* view = panel->table()->view();
    panel->state().toggleExpanded(view->rows().codeAt(1));
    QTest::mouseMove(view, view->rowRect(2).center());
    panel->state().setSelectedCode(view->rows().codeAt(0));
    // Gives the fades time to end, so the picture does not catch a colour halfway; the same pause
    // follows each later change.
    QTest::qWait(300);
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("dragon-tiger-light"));
    test::setTestTheme(true);
    QTest::qWait(300);
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("dragon-tiger-dark"));
    m_fx.window->resize(980, 700);
    QTest::qWait(300);
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("dragon-tiger-narrow-dark"));
}

// Supplies main(). The .moc file included after it is needed because the Q_OBJECT class is
// declared in a .cpp and not in a header.
QTEST_MAIN(TestDragonTigerPanel)
#include "tst_dragon_tiger_panel.moc"
