// The 连板天梯 tab as a user meets it: the market page over the development server on a real socket
// (the day's ladder, a row tap with the K-line dialog walking the list, the stock menu, the theme
// links), and the board with small hand-made pools for the summary, the tier filter, the folded
// tiers, the cells of the three tables and the reason blocks.
#include "market/boards/limit_up_board_state.h"
#include "market/boards/limit_up_reason.h"
#include "market/boards/ui/board_rows_view.h"
#include "market/boards/ui/board_table_card.h"
#include "market/boards/ui/board_table_header.h"
#include "market/boards/ui/ladder_tier_card.h"
#include "market/boards/ui/limit_up_board.h"
#include "market/boards/ui/limit_up_rows.h"
#include "market/boards/ui/reason_detail_block.h"
#include "market/boards/ui/theme_tier_matrix_dialog.h"
#include "market/overview/market_page_state.h"
#include "market/overview/ui/refresh_icon_button.h"
#include "market/ui/market_page.h"
#include "market/ui/market_page_header.h"
#include "market/ui/paged_tab_body.h"
#include "market_screen_fixture.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "theme/colors.h"
#include "theme/theme_palette.h"
#include "ui_test_helpers.h"
#include "widgets/ui/barrier_dialog.h"
#include "widgets/ui/delayed_tooltip.h"
#include "widgets/ui/disclaimer_banner.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/segmented_tabs.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QtTest>

using namespace tavo;

namespace {

// The path of the pool request, compared with the paths the fixture records.
const QString kPool = QStringLiteral("app/market/limit-pool");

// Builds a stock with fixed, plausible figures; the expected cell texts further down come from
// them, such as 1.50亿 from fdAmount and 3.20亿 from amount. Changing a value here breaks those
// checks. The themes stay empty, so chips come from the reason text.
LimitUpStock stock(const QString& code, const QString& reason = QStringLiteral("人工智能+算力"))
{
    LimitUpStock s;
    s.code = code;
    // The name takes the last two of the first six characters: 600201.SH becomes 股票01. Stocks at
    // the same position in different tiers therefore share a name, and only the code tells them
    // apart.
    s.name = QStringLiteral("股票") + code.left(6).right(2);
    s.firstTime = QStringLiteral("09:31:00");
    s.lastTime = QStringLiteral("10:02:00");
    s.fdAmount = 1.5e8;
    s.price = 12.34;
    s.pctChg = 10.01;
    s.amount = 3.2e8;
    s.turnoverRate = 5.54;
    s.reason = reason;
    return s;
}

// Codes are made of 60, the height and the position, two digits each: height 2, position 1 gives
// 600201.SH. They stay unique and six digits long as long as both numbers are below 100.
LadderTier tier(int height, int n, const QString& title = QString())
{
    LadderTier t;
    t.height = height;
    t.title = title;
    for (int i = 0; i < n; ++i)
        t.stocks << stock(QStringLiteral("60%1%2.SH").arg(height, 2, 10, QLatin1Char('0')).arg(i, 2, 10, QLatin1Char('0')));
    return t;
}

// Makes a pool with one tier per height. The heights must come highest first, since the maximum is
// taken from the first entry.
LimitPool poolOf(const QList<int>& heights, int perTier = 2)
{
    LimitPool p;
    p.date = QStringLiteral("2026-12-09");
    for (int h : heights) {
        p.ladderGroups << tier(h, perTier);
        p.stats.limitUpCount += perTier;
    }
    p.stats.maxHeight = heights.isEmpty() ? 0 : heights.first();
    // These lists are filled even when no heights are given, so a test for empty tables has to
    // clear them. The codes mix an upper-case suffix, a lower-case one and none, to exercise the
    // cutting of suffixes.
    p.brokenStocks << stock(QStringLiteral("300750.SZ")) << stock(QStringLiteral("002594.sz"));
    p.limitDown << stock(QStringLiteral("600999"));
    return p;
}

// Reduces a cell to its lines of text, so that tests can compare content apart from colours and
// links.
QStringList cellTexts(const BoardCell& cell)
{
    QStringList out;
    for (const BoardCellText& t : cell.lines)
        out << t.text;
    return out;
}

// Clicks the middle of a segment with a real mouse event, so the control's own hit testing is part
// of what is tested.
void clickSegment(SegmentedTabs* tabs, int index)
{
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(index).center().toPoint());
}

// Lists the heights in card order, so comparing the result checks both which tiers are shown and
// how they are sorted.
QList<int> heightsOf(const QList<LadderTierCard*>& cards)
{
    QList<int> out;
    for (const LadderTierCard* c : cards)
        out << c->tierHeight();
    return out;
}

// Waits for the matrix dialog and returns null after five seconds. The void lambda is needed
// because the macro returns without a value on failure; callers must check the pointer.
ThemeTierMatrixDialog* matrixDialog()
{
    ThemeTierMatrixDialog* d = nullptr;
    [&] { QTRY_VERIFY_WITH_TIMEOUT((d = test::shownDialog<ThemeTierMatrixDialog>()), 5000); }();
    return d;
}

// Waits until the dialog is really deleted, which the QPointer shows by turning null. Otherwise
// the next matrixDialog call could find the old dialog instead of the new one.
void closeMatrix(ThemeTierMatrixDialog* d)
{
    QPointer<ThemeTierMatrixDialog> gone(d);
    d->close();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!gone, 5000); }();
}

} // namespace

// The tests work at three levels: plain functions on values, the whole page fed by the development
// server, and a single board given a pool by hand. The last kind allows exact expectations, while
// page tests take theirs from the pool that was loaded.
class TestLimitUpBoard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    // The rules.
    void bareCodes_data();
    void bareCodes();
    void boardAmounts_data();
    void boardAmounts();
    void tierTitles_data();
    void tierTitles();
    void hotThemes();

    // The page over the development server.
    void showsTheDaysPool();
    void tapWalksTheShownList();
    void menuOnARow();
    void themeLinksOpenTheMatrix();

    // The board with hand-made pools.
    void bodyStates();
    void summary_data();
    void summary();
    void tierFilter_data();
    void tierFilter();
    void walkListFollowsTheFilter();
    void foldedTiersSurvive();
    void openBlocksAcrossTabs();
    void tierLayoutFollowsTheCard();
    void ladderCells_data();
    void ladderCells();
    void flatCells();
    void themeCell();
    void hotThemeWithoutPool();
    void hoverAcrossTiers();
    void reasonBlock_data();
    void reasonBlock();
    void reasonChipOpensTheTheme();
    void screenshots();

private:
    LimitUpBoard* openTab();
    LimitUpBoard* standalone(const std::optional<LimitPool>& pool, bool loading = false);
    // Shared by all tests, but set up and torn down around each one, so window, page and recorded
    // paths start afresh.
    test::MarketScreenFixture m_fx;
};

void TestLimitUpBoard::init()
{
    QVERIFY(m_fx.setUp());
}

// Theme and matrix dialogs are dealt with before the fixture goes, also when a test stopped half
// way. Deleting each dialog found is what ends the loop.
void TestLimitUpBoard::cleanup()
{
    test::setTestTheme(false);
    while (auto* d = test::shownDialog<ThemeTierMatrixDialog>())
        delete d;
    m_fx.tearDown();
}

// Returns null if the tab's body can't be opened or holds no board, so callers verify the pointer
// before using it.
LimitUpBoard* TestLimitUpBoard::openTab()
{
    QWidget* body = m_fx.openTab(1, QStringLiteral("tab_market_limit_ladder"));
    return body ? body->findChild<LimitUpBoard*>() : nullptr;
}

// The board gets its data before it is shown, so the first thing on screen is already the state
// under test.
LimitUpBoard* TestLimitUpBoard::standalone(const std::optional<LimitPool>& pool, bool loading)
{
    auto* board = new LimitUpBoard;
    board->setData(pool, loading);
    m_fx.showAlone(board);
    return board;
}

void TestLimitUpBoard::bareCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("bare");
    QTest::newRow("SH") << "600519.SH" << "600519";
    QTest::newRow("lower sh") << "600519.sh" << "600519";
    QTest::newRow("mixed Sz") << "000001.Sz" << "000001";
    QTest::newRow("BJ") << "830799.BJ" << "830799";
    QTest::newRow("HK kept") << "0700.HK" << "0700.HK";
    QTest::newRow("bare kept") << "600519" << "600519";
    QTest::newRow("only the last suffix") << "A.SH.SZ" << "A.SH";
    QTest::newRow("longer ending kept") << "600519.SHA" << "600519.SHA";
}

void TestLimitUpBoard::bareCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, bare);
    QCOMPARE(bareCode(code), bare);
}

// The unit depends on the size without the sign: 亿 with two decimals for hundreds of millions, 万
// with one decimal from ten thousand, and the bare number below. So -2.5e5 becomes -25.0万.
void TestLimitUpBoard::boardAmounts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.5e8") << 1.5e8 << "1.50亿";
    QTest::newRow("2.5e4") << 2.5e4 << "2.5万";
    QTest::newRow("999") << 999.0 << "999";
    QTest::newRow("-2.5e5") << -2.5e5 << "-25.0万";
    QTest::newRow("1e4") << 1e4 << "1.0万";
    QTest::newRow("-3e8") << -3e8 << "-3.00亿";
    QTest::newRow("0") << 0.0 << "0";
}

void TestLimitUpBoard::boardAmounts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatBoardAmount(value), text);
}

// A title from the data wins. Without one the height makes the title, with a word of its own for
// height 1 and the number plus 连板 for height 6.
void TestLimitUpBoard::tierTitles_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("untitled 1") << 1 << "" << "首板";
    QTest::newRow("untitled 6") << 6 << "" << "6连板";
    QTest::newRow("titled") << 3 << "三板龙" << "三板龙";
}

void TestLimitUpBoard::tierTitles()
{
    QFETCH(int, height);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    // Starting from no heights leaves the tested tier as the only one, so the first card is
    // certain to be it.
    LimitPool pool = poolOf({});
    pool.ladderGroups << tier(height, 1, title);
    LimitUpBoard* board = standalone(pool);
    QCOMPARE(board->tierCards().size(), 1);
    QCOMPARE(board->tierCards().first()->title(), shown);
}

void TestLimitUpBoard::hotThemes()
{
    // Without a pool there is still a theme to open: a fixed name with no symbol and no choices.
    QCOMPARE(hotThemeChoice(std::nullopt), (HotThemeChoice{QStringLiteral("低空经济"), QString(), {}}));
    LimitPool pool = poolOf({2, 1}, 2);
    // No chips anywhere: the same fallback.
    for (LadderTier& t : pool.ladderGroups)
        for (LimitUpStock& s : t.stocks)
            s.reason.clear();
    QCOMPARE(hotThemeChoice(pool), (HotThemeChoice{QStringLiteral("低空经济"), QString(), {}}));
    // Server chips (trimmed, empty names skipped, the first non-empty symbol wins) and chips cut
    // from the reason count alike, over every tier; the broken boards do not count.
    pool.ladderGroups[0].stocks[0].themes = {{QString(), QStringLiteral(" 算力 "), "child"},
                                             {QStringLiteral("BK1"), QStringLiteral("  "), "child"}};
    // The same theme as on the stock before, where it had spaces around it and no symbol. This is
    // the first symbol found for it, so BK2 is expected and the later BK3 is ignored.
    pool.ladderGroups[0].stocks[1].themes = {{QStringLiteral("BK2"), QStringLiteral("算力"), "child"}};
    // This stock has no chips of its own, so its reason is cut up and adds one to 机器人 and one to
    // 算力. With the other stocks 算力 reaches 4 and 机器人 2, which gives the expected order.
    pool.ladderGroups[1].stocks[0].reason = QStringLiteral("机器人+算力；订单");
    pool.ladderGroups[1].stocks[1].themes = {{QStringLiteral("BK9"), QStringLiteral("机器人"), "child"},
                                             {QStringLiteral("BK3"), QStringLiteral("算力"), "child"}};
    // Both broken stocks carry this theme, so it would tie with 机器人 at 2 if they counted. Its
    // absence from the choices proves that they don't.
    pool.brokenStocks[0].themes = {{QStringLiteral("BK5"), QStringLiteral("固态电池"), "child"}};
    pool.brokenStocks[1].themes = pool.brokenStocks[0].themes;
    QCOMPARE(hotThemeChoice(pool), (HotThemeChoice{QStringLiteral("算力"), QStringLiteral("BK2"),
                                                   {QStringLiteral("算力"), QStringLiteral("机器人")}}));
    // At most ten names, the most counted first.
    LimitPool many = poolOf({1}, 12);
    // Theme i goes to stocks 0 to i, so 题材11 is counted 12 times and 题材0 once. The ten most
    // counted run from 题材11 down to 题材2, and the last two names fall away.
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k <= i; ++k)
            many.ladderGroups[0].stocks[k].themes << ThemeChip{QString(), QStringLiteral("题材%1").arg(i), "child"};
    const HotThemeChoice hot = hotThemeChoice(many);
    QCOMPARE(hot.choices.size(), 10);
    QCOMPARE(hot.choices.first(), QStringLiteral("题材11"));
    QCOMPARE(hot.choices.last(), QStringLiteral("题材2"));
}

void TestLimitUpBoard::showsTheDaysPool()
{
    LimitUpBoard* board = openTab();
    QVERIFY(board);
    const LimitPool& pool = *m_fx.page->state().limitPool();
    QVERIFY(pool.ladderGroups.size() >= 2);
    QCOMPARE(board->body(), LimitUpBoard::Body::Ladder);
    // The expected labels are worked out from the loaded pool, not written down, so the test holds
    // for whatever day the server generates.
    QCOMPARE(board->tabs()->entries().at(0).second, QStringLiteral("连板天梯 (%1)").arg(ladderStockCount(pool)));
    QCOMPARE(board->tabs()->entries().at(1).second, QStringLiteral("今日炸板 (%1)").arg(pool.brokenStocks.size()));
    QCOMPARE(board->dateLabel()->text(), QStringLiteral("数据日期: ") + pool.date);
    QCOMPARE(board->summary()->value(0), QStringLiteral("%1 只").arg(pool.stats.limitUpCount));
    QCOMPARE(board->summary()->value(4), QStringLiteral("%1 板").arg(pool.stats.maxHeight));
    // One card per tier, the highest first, its table under its header; the disclaimer last.
    QCOMPARE(board->tierCards().size(), pool.ladderGroups.size());
    LadderTierCard* top = board->tierCards().first();
    QCOMPARE(top->tierHeight(), pool.ladderGroups.first().height);
    QCOMPARE(top->countText(), QStringLiteral("%1只").arg(pool.ladderGroups.first().stocks.size()));
    // The tier's seal amount is the sum over its stocks, formatted once at the end; adding up
    // rounded texts could give another figure.
    double seal = 0;
    for (const LimitUpStock& s : pool.ladderGroups.first().stocks)
        seal += s.fdAmount;
    QCOMPARE(top->sealText(), formatBoardAmount(seal));
    QVERIFY(board->ladderScroll()->widget()->findChild<DisclaimerBanner*>());
    // Rows are keyed by bare codes whatever the server wrote.
    bool suffixed = false;
    for (const LadderTier& t : pool.ladderGroups)
        for (const LimitUpStock& s : t.stocks)
            suffixed = suffixed || s.code.contains(QLatin1Char('.'));
    // Makes sure that at least one code came with a suffix. Without it the loop below would pass
    // even if nothing were ever cut.
    QVERIFY(suffixed);
    for (LadderTierCard* card : board->tierCards())
        for (int i = 0; i < card->view()->rows().count; ++i)
            QVERIFY(!card->view()->rows().codeAt(i).contains(QLatin1Char('.')));
    // The flat tables.
    clickSegment(board->tabs(), 1);
    // The generated day may have no broken boards, and the tab then shows its empty text instead
    // of a table.
    QCOMPARE(board->body(), pool.brokenStocks.isEmpty() ? LimitUpBoard::Body::EmptyTable : LimitUpBoard::Body::Table);
    QCOMPARE(board->table()->view()->rows().count, int(pool.brokenStocks.size()));
    QVERIFY(!board->tierFilter()->isVisible());
    // The refresh asks for the pool again, not silently; the pool stays while it loads.
    m_fx.paths.clear();
    QTest::mouseClick(board->refreshButton(), Qt::LeftButton);
    // Checked right after the click, before events run: the loading state is set at once, while
    // the old pool stays on screen.
    QVERIFY(m_fx.page->state().limitPoolLoading());
    QVERIFY(board->body() != LimitUpBoard::Body::Loading);
    QVERIFY(m_fx.waitIdle());
    // Exactly one request may go out, so a refresh that also reloaded other parts of the page
    // would fail here.
    QCOMPARE(m_fx.paths, QStringList{kPool});
}

// Follows one list through the whole chain: the filter decides the rows, the rows match the walk
// list, and the dialog gets that same list. This is why the Down key in the dialog can move the
// board's selection to the next visible row.
void TestLimitUpBoard::tapWalksTheShownList()
{
    LimitUpBoard* board = openTab();
    QVERIFY(board);
    clickSegment(board->tierFilter(), 4); // 首板
    QCOMPARE(board->state().tierFilter(), 1);
    QCOMPARE(heightsOf(board->tierCards()), QList<int>{1});
    BoardRowsView* view = board->tierCards().first()->view();
    QVERIFY(view->rows().count >= 3);
    // Taken after the filter is set, because the list is built from what the tab shows at that
    // moment.
    const QList<StockRef> walk = board->walkListForTab();
    QCOMPARE(walk.size(), view->rows().count);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rowRect(0).center());
    QCOMPARE(board->state().selectedCode(), std::optional<QString>(walk[0].code));
    StockKlineDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<StockKlineDialog>()));
    QCOMPARE(dialog->stocks(), walk);
    QCOMPARE(dialog->code(), walk[0].code);
    // The key goes to the dialog, yet the board's selected code changes, so the dialog reports
    // each step back while it is open.
    QTest::keyClick(dialog, Qt::Key_Down);
    QCOMPARE(board->state().selectedCode(), std::optional<QString>(walk[1].code));
    // The selection bar fades in, so its opacity is awaited; the code itself has changed already.
    QTRY_COMPARE(view->barOpacity(1), 1.0);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!test::shownDialog<StockKlineDialog>());
    // Closing the dialog also clears the selection, so no row stays marked for a dialog that is
    // gone.
    QTRY_VERIFY(!board->state().selectedCode());
}

void TestLimitUpBoard::menuOnARow()
{
    LimitUpBoard* board = openTab();
    QVERIFY(board);
    BoardRowsView* view = board->tierCards().first()->view();
    // With no filter set the walk list starts at the highest tier, so its first entry is the row
    // clicked here.
    const StockRef first = board->walkListForTab().first();
    QTest::mouseClick(view, Qt::RightButton, {}, view->rowRect(0).center());
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QStringList labels;
    QAction* copy = nullptr;
    for (QAction* a : menu->actions()) {
        labels << a->text();
        // The action is found by its data and not by its label, so the label check and the copy
        // check can fail independently.
        if (a->data().toString() == QLatin1String("copy"))
            copy = a;
    }
    QCOMPARE(labels, (QStringList{"复制股票代码", "加入自选股", "策略回测...", "全屏独立看盘"}));
    QVERIFY(copy);
    copy->trigger();
    // Triggering an action from code doesn't close the popup, so the menu is closed by hand.
    menu->close();
    // The bare code is copied.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), first.code);
    // A right click opens the menu only; it must not select the row as a left click does.
    QVERIFY(!board->state().selectedCode());
}

void TestLimitUpBoard::themeLinksOpenTheMatrix()
{
    LimitUpBoard* board = openTab();
    QVERIFY(board);
    // A copy, so the expected values stay those of the first day when the page loads another one
    // further down.
    const std::optional<LimitPool> pool = m_fx.page->state().limitPool();
    // The pill: the day's hottest theme, the hot themes to choose from, the pool's day.
    const HotThemeChoice hot = hotThemeChoice(pool);
    QVERIFY(hot.choices.size() >= 2);
    QTest::mouseClick(board->hotThemeButton(), Qt::LeftButton);
    ThemeTierMatrixDialog* dialog = matrixDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->themeName(), hot.name);
    QCOMPARE(dialog->themeSymbol(), hot.symbol);
    QCOMPARE(dialog->date(), std::optional<QString>(pool->date));
    QCOMPARE(dialog->choices(), std::optional<QStringList>(hot.choices));
    QCOMPARE(dialog->titleText(), QStringLiteral("【%1】题材梯队全景").arg(hot.name));
    closeMatrix(dialog);
    // A row's theme text: the stock's first chip, and the page's history day (none: the latest).
    LadderTierCard* card = board->tierCards().first();
    BoardRowsView* view = card->view();
    const LimitUpStock& s = pool->ladderGroups.first().stocks.first();
    const QList<ThemeChip> chips = themeChipsOf(s);
    // The theme is the last column of the ladder table, so its index follows from the column
    // count.
    const int themeCell = int(view->rows().columns.size()) - 1;
    // Aims at the text and not just the cell, because only the text is the link; the rest belongs
    // to the row.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellTextRect(0, themeCell).center().toPoint());
    dialog = matrixDialog();
    QVERIFY(dialog);
    // A stock without chips opens by its short label and without a symbol, so both cases are
    // covered whatever the server sent.
    QCOMPARE(dialog->themeName(), chips.isEmpty() ? shortReasonLabel(s) : chips.first().themeName);
    QCOMPARE(dialog->themeSymbol(), chips.isEmpty() ? QString() : chips.first().themeSymbol);
    // Unlike the pill, which passes the pool's own day and the choices, a row link passes the
    // page's history day. That is empty while the page shows the latest day.
    QCOMPARE(dialog->date(), std::nullopt);
    QVERIFY(!dialog->choices());
    // The text is a link, not the row: no K-line dialog, no selection.
    QVERIFY(!test::shownDialog<StockKlineDialog>());
    QVERIFY(!board->state().selectedCode());
    closeMatrix(dialog);
    // On a past day the link passes that day.
    m_fx.page->state().setHistoryDate(QStringLiteral("20261208"));
    QVERIFY(m_fx.waitIdle());
    // The view is looked up again because the new day's pool may have brought other cards.
    view = board->tierCards().first()->view();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->cellTextRect(0, themeCell).center().toPoint());
    dialog = matrixDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->date(), m_fx.page->state().historyDate());
}

void TestLimitUpBoard::bodyStates()
{
    // Loading is shown only when there is no pool yet; the steps below go through the other
    // combinations on the same board.
    LimitUpBoard* board = standalone(std::nullopt, true);
    QCOMPARE(board->body(), LimitUpBoard::Body::Loading);
    QVERIFY(board->findChild<ProgressSpinner*>()->isVisible());
    board->setData(std::nullopt, false);
    QCOMPARE(board->body(), LimitUpBoard::Body::NoPool);
    QVERIFY(board->noPoolLabel()->isVisible());
    QCOMPARE(board->noPoolLabel()->text(), QStringLiteral("今日暂无连板股票数据"));
    QCOMPARE(board->tabs()->entries().at(0).second, QStringLiteral("连板天梯 (0)"));
    QCOMPARE(board->tabs()->entries().at(2).second, QStringLiteral("今日跌停 (0)"));
    QVERIFY(!board->dateLabel()->isVisible());
    QCOMPARE(board->summary()->value(4), QStringLiteral("--"));
    // The refresh has to stay usable without a pool, since it is the way to ask for one again.
    QVERIFY(board->refreshButton()->isEnabled());
    // A pool wins over the loading flag.
    board->setData(poolOf({2, 1}), true);
    QCOMPARE(board->body(), LimitUpBoard::Body::Ladder);
    QVERIFY(board->dateLabel()->isVisible());
    QVERIFY(board->refreshButton()->isEnabled());
    // Empty flat lists.
    LimitPool empty = poolOf({});
    // The helper always adds broken and limit-down stocks, so they are removed here to reach the
    // empty texts.
    empty.brokenStocks.clear();
    empty.limitDown.clear();
    empty.date.clear();
    board->setData(empty, false);
    // A pool without tiers is a different state from no pool at all: the tabs can still show their
    // own lists or empty texts.
    QCOMPARE(board->body(), LimitUpBoard::Body::NoTier);
    QVERIFY(!board->dateLabel()->isVisible());
    clickSegment(board->tabs(), 1);
    QCOMPARE(board->body(), LimitUpBoard::Body::EmptyTable);
    QCOMPARE(board->emptyBox()->text(), QStringLiteral("今日全市场无炸板股票"));
    clickSegment(board->tabs(), 2);
    QCOMPARE(board->emptyBox()->text(), QStringLiteral("今日全市场无跌停股票"));
    QVERIFY(board->emptyBox()->isVisible());
}

void TestLimitUpBoard::summary_data()
{
    // The rate's colour changes just above 20 and just above 30: 20 itself is still up and 30
    // still orange. The text is rounded but the colour uses the raw value, so 20.05 reads 20.1%
    // and is already orange.
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<QString>("rateText");
    QTest::addColumn<QString>("rateColour"); // up, orange or down
    QTest::addColumn<QString>("heightText");
    QTest::newRow("30 orange, no height") << 30.0 << 0 << "30.0%" << "orange" << "--";
    QTest::newRow("20 up") << 20.0 << 1 << "20.0%" << "up" << "1 板";
    QTest::newRow("20.05 orange") << 20.05 << 3 << "20.1%" << "orange" << "3 板";
    QTest::newRow("30.5 down") << 30.5 << 7 << "30.5%" << "down" << "7 板";
}

void TestLimitUpBoard::summary()
{
    QFETCH(double, rate);
    QFETCH(int, maxHeight);
    QFETCH(QString, rateText);
    QFETCH(QString, rateColour);
    QFETCH(QString, heightText);
    LimitPool pool = poolOf({2, 1});
    // The figures disagree with the lists on purpose of the check: 40 here against four ladder
    // stocks. The summary must show the stats as given, not count the stocks itself.
    pool.stats = {40, 3, 12, rate, -1.25, maxHeight};
    LimitUpSummary* s = standalone(pool)->summary();
    QCOMPARE(s->value(0), QStringLiteral("40 只"));
    QCOMPARE(s->value(2), rateText);
    QCOMPARE(s->subtitle(2), QStringLiteral("炸板 12 只"));
    const QColor colour = rateColour == QLatin1String("up") ? upColor(false)
                          : rateColour == QLatin1String("down") ? downColor(false)
                                                                : QColor(0xFF, 0x98, 0x00);
    QCOMPARE(s->valueColor(2), colour);
    QCOMPARE(s->value(3), QStringLiteral("-1.25%"));
    QCOMPARE(s->valueColor(3), downColor(false));
    // A height of 0 means there is none and shows as dashes; 1 and up show the number.
    QCOMPARE(s->value(4), heightText);
    QCOMPARE(s->valueColor(4), QColor(0xFF, 0x6B, 0x00));
}

void TestLimitUpBoard::tierFilter_data()
{
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<int>("chip");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QList<int>>("shown");
    // Chips and filter values are numbered differently: chip 1 sets filter 4, chip 2 sets 3, and
    // chip 4 sets 1. Filter 4 takes heights from 4 up, 0 takes all, and the rest match one height
    // exactly.
    const QList<int> all{7, 5, 4, 3, 2, 1};
    QTest::newRow("全部梯队") << all << 0 << 0 << all;
    QTest::newRow("4板及以上") << all << 1 << 4 << QList<int>{7, 5, 4};
    QTest::newRow("3连板") << all << 2 << 3 << QList<int>{3};
    QTest::newRow("首板") << all << 4 << 1 << QList<int>{1};
    QTest::newRow("no tier") << QList<int>{7, 5, 1} << 3 << 2 << QList<int>{};
}

void TestLimitUpBoard::tierFilter()
{
    QFETCH(QList<int>, heights);
    QFETCH(int, chip);
    QFETCH(int, filter);
    QFETCH(QList<int>, shown);
    LimitUpBoard* board = standalone(poolOf(heights));
    const QString label = board->tabs()->entries().at(0).second;
    // Each tier has two stocks by default, so six heights give 12 in the label.
    QCOMPARE(label, QStringLiteral("连板天梯 (%1)").arg(heights.size() * 2));
    clickSegment(board->tierFilter(), chip);
    QCOMPARE(board->state().tierFilter(), filter);
    QCOMPARE(heightsOf(board->tierCards()), shown);
    // A filter that matches nothing gives the same body as a pool without tiers, with its own text
    // in the box.
    QCOMPARE(board->body(), shown.isEmpty() ? LimitUpBoard::Body::NoTier : LimitUpBoard::Body::Ladder);
    if (shown.isEmpty()) {
        QVERIFY(board->emptyBox()->isVisible());
        QCOMPARE(board->emptyBox()->text(), QStringLiteral("当前梯队无股票上榜"));
    }
    // The tab label counts every ladder stock whatever the filter.
    QCOMPARE(board->tabs()->entries().at(0).second, label);
}

void TestLimitUpBoard::walkListFollowsTheFilter()
{
    LimitPool pool = poolOf({3, 2, 1});
    // Only the code is changed, to one with a lower-case suffix, so the list must cut it just as
    // it cuts the upper-case one.
    pool.ladderGroups[1].stocks[1].code = QStringLiteral("000002.sz");
    LimitUpBoard* board = standalone(pool);
    // Set on the state directly, without the chips, to show that the walk list reads the filter
    // from there.
    board->state().setTierFilter(2);
    QCOMPARE(board->walkListForTab(), (QList<StockRef>{{QStringLiteral("600200"), pool.ladderGroups[1].stocks[0].name},
                                                        {QStringLiteral("000002"), pool.ladderGroups[1].stocks[1].name}}));
    // The flat lists ignore the filter.
    clickSegment(board->tabs(), 1);
    QCOMPARE(board->walkListForTab(), (QList<StockRef>{{QStringLiteral("300750"), pool.brokenStocks[0].name},
                                                        {QStringLiteral("002594"), pool.brokenStocks[1].name}}));
}

void TestLimitUpBoard::foldedTiersSurvive()
{
    LimitUpBoard* board = standalone(poolOf({3, 2, 1}));
    LadderTierCard* second = board->tierCards().at(1);
    // The height is noted while the tier is open, as the measure for the folded one.
    const int open = second->height();
    QVERIFY(second->view()->isVisible());
    QTest::mouseClick(second->header(), Qt::LeftButton);
    // Folding is remembered by tier height and not by position: the second card has height 2.
    QVERIFY(board->state().isCollapsed(2));
    QVERIFY(!second->isOpen());
    QVERIFY(!second->view()->isVisible());
    QTRY_VERIFY(second->height() < open);
    // Folded, the card is its header plus two pixels, with no trace of the table.
    QCOMPARE(second->height(), LadderTierHeader::kHeight + 2);
    // Another tab and back, then a new pool: the tier of height 2 stays folded.
    clickSegment(board->tabs(), 1);
    clickSegment(board->tabs(), 0);
    board->setData(poolOf({4, 2}), false);
    QCOMPARE(heightsOf(board->tierCards()), (QList<int>{4, 2}));
    QVERIFY(board->tierCards().at(0)->isOpen());
    // The new pool no longer has heights 3 and 1, yet the tier of height 2 is still folded, so
    // setData must not reset the state.
    QVERIFY(!board->tierCards().at(1)->isOpen());
    // A second tap opens it again.
    QTest::mouseClick(board->tierCards().at(1)->header(), Qt::LeftButton);
    QVERIFY(board->tierCards().at(1)->isOpen());
    QTRY_VERIFY(board->tierCards().at(1)->view()->isVisible());
}

void TestLimitUpBoard::openBlocksAcrossTabs()
{
    LimitPool pool = poolOf({2, 1});
    // The same stock among the broken boards (lower-case suffix) and in the first-board tier.
    pool.brokenStocks[0].code = QStringLiteral("600100.sh");
    LimitUpBoard* board = standalone(pool);
    clickSegment(board->tabs(), 1);
    BoardRowsView* table = board->table()->view();
    QCOMPARE(table->rows().codeAt(0), QStringLiteral("600100"));
    // The toggle sits in the last of the broken table's seven columns, hence column 6.
    QTest::mouseClick(table, Qt::LeftButton, {}, table->toggleRect(0, 6).center().toPoint());
    QVERIFY(board->state().isExpanded(QStringLiteral("600100")));
    QVERIFY(qobject_cast<ReasonDetailBlock*>(table->detailWidget(0)));
    // A selection is set by hand so that the tab change has something to clear. The open block is
    // kept across the same change.
    board->state().setSelectedCode(QStringLiteral("600100"));
    clickSegment(board->tabs(), 0);
    QVERIFY(!board->state().selectedCode());
    BoardRowsView* firstBoards = board->tierCards().at(1)->view();
    QCOMPARE(firstBoards->rows().codeAt(0), QStringLiteral("600100"));
    // Blocks are remembered by bare code, so 600100.sh opened among the broken boards is also open
    // as 600100.SH in the ladder.
    QVERIFY(qobject_cast<ReasonDetailBlock*>(firstBoards->detailWidget(0)));
    QCOMPARE(firstBoards->cells(0).last().toggleOpen, std::optional<bool>(true));
    QVERIFY(!board->tierCards().at(0)->view()->detailWidget(0));
}

void TestLimitUpBoard::tierLayoutFollowsTheCard()
{
    LimitPool pool = poolOf({});
    pool.ladderGroups << tier(2, 3) << tier(1, 1);
    LimitUpBoard* board = standalone(pool);
    LadderTierCard* three = board->tierCards().at(0);
    LadderTierCard* one = board->tierCards().at(1);
    // The limit is tested on both sides: 961 is still narrow, 962 is wide. The last case is wide
    // because the checks after the loop need the paired layout.
    const struct {
        int width;
        bool wide;
    } cases[] = {{962, true}, {961, false}, {960, false}, {1200, true}};
    for (const auto& c : cases) {
        // The window is moved by the difference the card needs, since the card is narrower than
        // the window. A card of 940 that should be 962 widens the window by 22.
        m_fx.window->resize(m_fx.window->width() + c.width - three->width(), 900);
        QTRY_COMPARE(three->width(), c.width);
        QCOMPARE(three->isWide(), c.wide);
        QCOMPARE(three->tableHeader()->isWide(), c.wide);
        // Wide, three stocks form two items, a pair and a single one; narrow, each stock has its
        // own item.
        QCOMPARE(three->view()->items().size(), c.wide ? 2 : 3);
        // A tier with one stock never pairs, so it stays narrow at every width tried, even 1200.
        QVERIFY(!one->isWide());
    }
    // Pairs: ranks 1 and 2 side by side, rank 3 alone on the left with an empty right half.
    BoardRowsView* view = three->view();
    // Each item holds the indexes of its left and right stock, and -1 marks an empty right half.
    // Reading goes across, so ranks 1 and 2 share a line.
    QCOMPARE(view->items(), (QList<BoardTableItem>{{0, 1}, {2, -1}}));
    QCOMPARE(view->rowRect(1).top(), view->rowRect(0).top());
    QCOMPARE(view->rank(2), 3);
    QVERIFY(!view->emptyCellRect().isEmpty());
    // No footer of its own; ranks restart in every tier.
    QVERIFY(!view->footer());
    QCOMPARE(one->view()->cells(0).at(0).lead->text, QStringLiteral("1"));
}

void TestLimitUpBoard::ladderCells_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("pct");
    QTest::addColumn<int>("openTimes");
    QTest::addColumn<QString>("firstTime");
    QTest::addColumn<QStringList>("priceCell");
    QTest::addColumn<QString>("openText");
    QTest::addColumn<QString>("firstText");
    // A price of zero or less counts as missing and shows dashes, while a change of 0 is a real
    // value and gets a plus sign. An empty time also becomes dashes.
    QTest::newRow("ordinary") << 12.3 << 10.02 << 3 << "09:31:00" << QStringList{"12.30", "+10.02%"} << "3次" << "09:31:00";
    QTest::newRow("zeros") << 0.0 << 0.0 << 0 << "" << QStringList{"--", "+0.00%"} << "0次" << "--";
    QTest::newRow("negative") << -1.0 << -1.234 << 1 << "" << QStringList{"--", "-1.23%"} << "1次" << "--";
}

void TestLimitUpBoard::ladderCells()
{
    QFETCH(double, price);
    QFETCH(double, pct);
    QFETCH(int, openTimes);
    QFETCH(QString, firstTime);
    QFETCH(QStringList, priceCell);
    QFETCH(QString, openText);
    QFETCH(QString, firstText);
    LimitUpStock s = stock(QStringLiteral("600519.SH"));
    s.price = price;
    s.pctChg = pct;
    s.openTimes = openTimes;
    s.firstTime = firstTime;
    s.limitTypeName = QStringLiteral("一字板");
    LimitUpBoardState state;
    // The third argument is the position from 0, so 2 gives rank 3 in the first cell. The empty
    // last argument leaves the theme text without a handler.
    const QList<BoardCell> cells = limitUpRowCells(LimitUpTable::Ladder, s, 2, state, {});
    QCOMPARE(cells.size(), limitUpColumns(LimitUpTable::Ladder).size());
    QCOMPARE(cells[0].lead->text, QStringLiteral("3"));
    QCOMPARE(cellTexts(cells[0]), (QStringList{s.name, QStringLiteral("600519")}));
    QCOMPARE(cellTexts(cells[1]), priceCell);
    // In the ladder the change keeps the up colour whatever its sign, even in the row with -1.234;
    // the broken table goes by the sign instead.
    QCOMPARE(cells[1].lines[1].color, upColor(false));
    QCOMPARE(cellTexts(cells[2]), QStringList{firstText});
    QCOMPARE(cellTexts(cells[4]), (QStringList{"1.50亿", "一字板"}));
    QCOMPARE(cellTexts(cells[5]), QStringList{openText});
    // A board that never opened gets the green pair of text and chip colour; from one opening on
    // it is amber.
    QCOMPARE(cells[5].lines[0].color, openTimes == 0 ? QColor(0x05, 0x96, 0x69) : QColor(0xD9, 0x77, 0x06));
    QCOMPARE(cells[5].lines[0].chip, openTimes == 0 ? QColor(0xD1, 0xFA, 0xE5) : QColor(0xFE, 0xF3, 0xC7));
}

void TestLimitUpBoard::flatCells()
{
    LimitUpBoardState state;
    // Limit-down: down colour, no "+", "--" times in blue-grey.
    LimitUpStock down = stock(QStringLiteral("600999.SH"));
    down.price = 5.4;
    down.pctChg = -10.0;
    down.firstTime.clear();
    down.fdAmount = 2.5e4;
    QList<BoardCell> cells = limitUpRowCells(LimitUpTable::LimitDown, down, 0, state, {});
    // The limit-down table has six columns and the broken one seven, so a cell index means
    // something different in each.
    QCOMPARE(cells.size(), 6);
    QCOMPARE(cellTexts(cells[1]), (QStringList{"5.40", "-10.00%"}));
    QCOMPARE(cells[1].lines[0].color, downColor(false));
    QCOMPARE(cellTexts(cells[2]), QStringList{"--"});
    QCOMPARE(cells[2].lines[0].color, QColor(0x60, 0x7D, 0x8B));
    QCOMPARE(cellTexts(cells[3]), QStringList{"2.5万"});
    QCOMPARE(cells[3].lines[0].color, downColor(false));
    QCOMPARE(cellTexts(cells[4]), QStringList{"3.20亿"});
    // Broken boards: the colour of the change's sign, "+" from 0, the last action in orange.
    LimitUpStock broken = stock(QStringLiteral("300750.SZ"));
    broken.pctChg = 0;
    cells = limitUpRowCells(LimitUpTable::Broken, broken, 0, state, {});
    QCOMPARE(cells.size(), 7);
    QCOMPARE(cellTexts(cells[1]), (QStringList{"12.34", "+0.00%"}));
    QCOMPARE(cells[1].lines[1].color, colorBySign(false, 0));
    QCOMPARE(cells[3].lines[0].color, QColor(0xFF, 0x98, 0x00));
    // The turnover rate has one decimal here: 5.54 becomes 5.5%.
    QCOMPARE(cellTexts(cells[5]), QStringList{"5.5%"});
    broken.pctChg = -3.5;
    cells = limitUpRowCells(LimitUpTable::Broken, broken, 0, state, {});
    QCOMPARE(cellTexts(cells[1]), (QStringList{"12.34", "-3.50%"}));
    QCOMPARE(cells[1].lines[0].color, downColor(false));
    // The selected row's name in the accent colour.
    state.setSelectedCode(QStringLiteral("300750"));
    // The state holds the bare 600-style code while the stock carries its .SZ suffix; the row is
    // still recognised as selected, so codes are compared without suffix.
    cells = limitUpRowCells(LimitUpTable::Broken, broken, 0, state, {});
    QCOMPARE(cells[0].lines[0].color, themeAccentColor(false));
}

void TestLimitUpBoard::themeCell()
{
    LimitUpBoardState state;
    QList<std::pair<QString, QString>> opened;
    // Records symbol and name instead of opening a dialog, so the taps below can be checked
    // together, in order.
    const LimitUpOpenTheme open = [&opened](const QString& symbol, const QString& name) { opened.append({symbol, name}); };
    LimitUpStock s = stock(QStringLiteral("600519.SH"), QStringLiteral("人工智能+算力+数据中心"));
    // The flat tables: the label as the tooltip, not a link.
    BoardCell cell = limitUpRowCells(LimitUpTable::Broken, s, 0, state, open).last();
    // A reason of three parts is shortened to the first two for the label.
    QCOMPARE(cellTexts(cell), QStringList{"人工智能+算力"});
    QCOMPARE(cell.lines[0].color, QColor(0x02, 0x84, 0xC7));
    QCOMPARE(cell.tooltip, QStringLiteral("人工智能+算力"));
    // The handler was passed in, yet the flat table leaves it unused, so a click on the text
    // belongs to the row.
    QVERIFY(!cell.onTextTap);
    QCOMPARE(cell.toggleOpen, std::optional<bool>(false));
    // The ladder: a link to the first chip's theme.
    cell = limitUpRowCells(LimitUpTable::Ladder, s, 0, state, open).last();
    QCOMPARE(cell.tooltip, QStringLiteral("人工智能+算力 (点击查看题材梯队)"));
    QVERIFY(cell.onTextTap);
    cell.onTextTap();
    s.themes = {{QStringLiteral("BK1"), QStringLiteral("算力"), "child"}};
    // A chip from the server takes precedence over those cut from the reason: the name changes
    // from 人工智能 to 算力 and a symbol comes with it.
    limitUpRowCells(LimitUpTable::Ladder, s, 0, state, open).last().onTextTap();
    // No chip: the label by name.
    s.themes.clear();
    s.reason.clear();
    // With neither chips nor a reason the label falls back to 超短连板, which is passed on as the
    // theme's name with an empty symbol.
    limitUpRowCells(LimitUpTable::Ladder, s, 0, state, open).last().onTextTap();
    QCOMPARE(opened, (QList<std::pair<QString, QString>>{{QString(), QStringLiteral("人工智能")},
                                                         {QStringLiteral("BK1"), QStringLiteral("算力")},
                                                         {QString(), QStringLiteral("超短连板")}}));
    // The arrow points up while the block is open.
    state.toggleExpanded(QStringLiteral("600519"));
    QCOMPARE(limitUpRowCells(LimitUpTable::Ladder, s, 0, state, open).last().toggleOpen, std::optional<bool>(true));
    // Dark theme: the lighter cyan.
    test::setTestTheme(true);
    QCOMPARE(limitUpRowCells(LimitUpTable::Ladder, s, 0, state, open).last().lines[0].color, QColor(0x38, 0xBD, 0xF8));
}

void TestLimitUpBoard::hotThemeWithoutPool()
{
    LimitUpBoard* board = standalone(std::nullopt);
    QTest::mouseClick(board->hotThemeButton(), Qt::LeftButton);
    ThemeTierMatrixDialog* dialog = matrixDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->themeName(), QStringLiteral("低空经济"));
    QCOMPARE(dialog->themeSymbol(), QString());
    // The day is taken from the pool, so without one the dialog gets no date, and no choices
    // either.
    QVERIFY(!dialog->date());
    QVERIFY(!dialog->choices());
    QCOMPARE(dialog->titleText(), QStringLiteral("【低空经济】题材梯队全景"));
    // The barrier closes it.
    DialogBarrier* barrier = dialog->barrier();
    QVERIFY(barrier);
    QCOMPARE(barrier->accessibleName(), QStringLiteral("ThemeTierLadderDialogDismiss"));
    // An opacity of 0.65 is rounded to the alpha value 166, as 255 times 0.65 is 165.75.
    QCOMPARE(barrier->color(), QColor(0, 0, 0, qRound(255 * 0.65)));
    QPointer<ThemeTierMatrixDialog> gone(dialog);
    // A point near the corner hits the barrier itself and not the dialog in front of it.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(4, 4));
    QTRY_VERIFY(!gone);
    // Its tooltip waits 300 ms.
    auto* tip = board->hotThemeButton()->findChild<DelayedToolTip*>();
    QVERIFY(tip);
    QCOMPARE(tip->currentText(), QStringLiteral("查看当日全市场热门主线题材的【空间高度龙 / 梯队助攻 / 容量中军】三栏全景矩阵"));
}

void TestLimitUpBoard::hoverAcrossTiers()
{
    LimitUpBoard* board = standalone(poolOf({2, 1}));
    BoardRowsView* a = board->tierCards().at(0)->view();
    BoardRowsView* b = board->tierCards().at(1)->view();
    QTest::mouseMove(a, a->rowRect(1).center());
    // The hovered code is kept once for the whole board, not per table. That is how entering one
    // tier can end the highlight in another.
    QCOMPARE(board->state().hoveredCode(), std::optional<QString>(a->rows().codeAt(1)));
    // The highlight fades, so the final colour is awaited; its alpha is 6, from 255 times 0.025
    // rounded.
    QTRY_COMPARE(a->rowBackground(1), QColor(0, 0, 0, qRound(255 * 0.025)));
    // Into the next tier: the first tier's row fades out, the new one in.
    QTest::mouseMove(b, b->rowRect(0).center());
    QCOMPARE(board->state().hoveredCode(), std::optional<QString>(b->rows().codeAt(0)));
    QTRY_COMPARE(a->rowBackground(1).alpha(), 0);
    QTRY_COMPARE(b->rowBackground(0), QColor(0, 0, 0, qRound(255 * 0.025)));
}

void TestLimitUpBoard::reasonBlock_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("chips");
    QTest::addColumn<QStringList>("lines");
    // Text becomes chips only when it splits into several pieces that are all short. One long
    // piece turns the block into lines: numbered items get a line each, but text split at commas
    // stays whole. A single item is a line, however short.
    QTest::newRow("numbered short items") << "1、业绩增长 2、新签订单" << QStringList{"1、业绩增长", "2、新签订单"} << QStringList{};
    QTest::newRow("three short phrases") << "储能，光伏，锂电池" << QStringList{"储能", "光伏", "锂电池"} << QStringList{};
    QTest::newRow("a long second piece") << "储能，受益于国家政策支持的光伏装机持续高增长" << QStringList{}
                                         << QStringList{"储能，受益于国家政策支持的光伏装机持续高增长"};
    QTest::newRow("long numbered items")
        << "1、公司主营储能相关业务受益于行业景气度提升 2、签订大额订单" << QStringList{}
        << QStringList{"1、公司主营储能相关业务受益于行业景气度提升", "2、签订大额订单"};
    QTest::newRow("one item") << "超短连板" << QStringList{} << QStringList{"超短连板"};
}

void TestLimitUpBoard::reasonBlock()
{
    QFETCH(QString, text);
    QFETCH(QStringList, chips);
    QFETCH(QStringList, lines);
    ReasonDetailBlock block(text, {});
    QStringList chipTexts, lineTexts;
    for (QAbstractButton* c : block.chips())
        chipTexts << c->text();
    for (QLabel* l : block.lines()) {
        lineTexts << l->text();
        // The lines can be selected for copying, and plain text format keeps a reason with angle
        // brackets from being read as markup.
        QVERIFY(l->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(l->textFormat(), Qt::PlainText);
    }
    QCOMPARE(chipTexts, chips);
    QCOMPARE(lineTexts, lines);
    // Text of spaces only counts as nothing, so no empty block opens under a row.
    QVERIFY(!ReasonDetailBlock::showsAnything(QStringLiteral("  ")));
}

void TestLimitUpBoard::reasonChipOpensTheTheme()
{
    LimitPool pool = poolOf({1}, 1);
    pool.ladderGroups[0].stocks[0].reasonJygs = QStringLiteral("储能，光伏，锂电池");
    LimitUpBoard* board = standalone(pool);
    QList<std::pair<QString, QString>> opened;
    // Takes over the opening of themes, so the chip's click can be checked by its arguments.
    board->setOnOpenTheme([&opened](const QString& symbol, const QString& name) { opened.append({symbol, name}); });
    BoardRowsView* view = board->tierCards().first()->view();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->toggleRect(0, 6).center().toPoint());
    auto* block = qobject_cast<ReasonDetailBlock*>(view->detailWidget(0));
    QVERIFY(block);
    // The block has to be visible before its chips can be clicked, and opening it may take a
    // moment.
    QTRY_VERIFY(block->isVisible());
    QCOMPARE(block->chips().size(), 3);
    QTest::mouseClick(block->chips().at(1), Qt::LeftButton);
    // A chip cut from the text knows only its name, so the symbol is empty.
    QCOMPARE(opened, (QList<std::pair<QString, QString>>{{QString(), QStringLiteral("光伏")}}));
    QVERIFY(!test::shownDialog<StockKlineDialog>());
}

void TestLimitUpBoard::screenshots()
{
    LimitUpBoard* board = openTab();
    QVERIFY(board);
    BoardRowsView* view = board->tierCards().first()->view();
    // Opens the first row's block through the state, so the pictures show an open block along with
    // a hovered row.
    board->state().toggleExpanded(view->rows().codeAt(0));
    QTest::mouseMove(view, view->rowRect(1).center());
    QTest::qWait(300);
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("limit-up-ladder-light"));
    test::setTestTheme(true);
    // The waits let fades and layout settle after each change, so that the pictures show the final
    // state.
    QTest::qWait(300);
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("limit-up-ladder-dark"));
    clickSegment(board->tabs(), 1);
    m_fx.window->resize(980, 700);
    QTest::qWait(300);
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("limit-up-broken-narrow-dark"));
}

QTEST_MAIN(TestLimitUpBoard)
#include "tst_limit_up_board.moc"
