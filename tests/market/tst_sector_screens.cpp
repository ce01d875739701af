// The sector directory and the constituents view as a user meets them, over the development server
// on a real socket: the 资金全景 tab's directory chip, the directory's search, level and count, its
// second opening from the catalogue's cache, a board opened above it and closed again; the
// constituents' query, base date, filters and figures, the code cell, walking in the K-line
// dialog, the error texts and a reload.
#include "base/stock_code_helpers.h"
#include "market/boards/theme_directory_state.h"
#include "market/overview/sector_catalog_service.h"
#include "market/ui/board_choice_chip.h"
#include "market/ui/constituent_table.h"
#include "market/ui/market_page.h"
#include "market/ui/sector_directory_list.h"
#include "market/ui/theme_directory_chip.h"
#include "market/ui/theme_directory_dialog.h"
#include "market/ui/theme_stocks_dialog.h"
#include "market/ui/theme_stocks_view.h"
#include "market_screen_fixture.h"
#include "stocks/ui/stock_kline_dialog.h"
#include "text/language_controller.h"
#include "ui_test_helpers.h"
#include "widgets/ui/segmented_tabs.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace tavo;
using Fault = dev::DevServer::Fault;

namespace {

// Both paths serve to aim a fault at one kind of request and to count the requests the server has
// received.
const QString kStocksPath = QStringLiteral("app/numcat/moneyflow/theme/stocks");
const QString kCataloguePath = QStringLiteral("app/numcat/theme/list");

// The count chip's full text, so that a check covers the wording together with the number.
QString countText(int n)
{
    return QString::number(n) + QStringLiteral(" 个板块");
}

} // namespace

class TestSectorScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void directoryFromTheMoneyFlowTab();
    void directoryWithoutCatalogue();
    void constituentsQueryAndBaseDate_data();
    void constituentsQueryAndBaseDate();
    void filterThatNoRowPasses();
    void boardWithoutMembers();
    void codeCellCopies();
    void walkingMovesTheHighlight();
    void errorTexts_data();
    void errorTexts();
    void reloadKeepsTheFigures();
    void lateAnswerAfterCloseIsDropped();
    void darkScreens();

private:
    // The catalogue as the server sends it (loaded into the process-wide service).
    const QList<SectorEntry>& catalogue();
    SectorEntry boardNamed(const QString& name);
    ThemeStocksDialog* openBoard(const ThemeFlowSeries& entry);
    ThemeDirectoryDialog* openDirectoryFromTheTab();

    // Brings the server, window, page, clock and toast presenter that the tests work with; set up
    // and torn down around each test function and data row.
    test::MarketScreenFixture m_fx;
};

// The catalogue service lives as long as the process. Without the reset, a test that expects the
// first load to show progress could find the list of the test before it.
void TestSectorScreens::init()
{
    QVERIFY(m_fx.setUp());
    SectorCatalogService::instance().resetForTests();
}

void TestSectorScreens::cleanup()
{
    // Done here and not at the end of a test, because a failed check returns early and would skip
    // it.
    LanguageController::instance().setScriptPreference(ScriptPreference::Simplified);
    m_fx.tearDown();
    SectorCatalogService::instance().resetForTests();
}

// Loads the catalogue when none is held and otherwise returns the held list without a request. A
// test that calls this therefore starts with a filled cache, which matters to those that open the
// directory later.
const QList<SectorEntry>& TestSectorScreens::catalogue()
{
    SectorCatalogService& service = SectorCatalogService::instance();
    if (service.sectors().isEmpty()) {
        bool done = false;
        service.getSectors(false, this, [&done](const QList<SectorEntry>&) { done = true; });
        // The QTRY macros contain a plain return, which does not compile in a function with a
        // return value, hence the lambda. If the wait times out the test is marked as failed, but
        // this function goes on.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 20000); }();
    }
    return service.sectors();
}

// Looks for the exact name. If there is none, the result is an empty entry, recognisable by its
// empty symbol.
SectorEntry TestSectorScreens::boardNamed(const QString& name)
{
    for (const SectorEntry& e : catalogue())
        if (e.themeName == name)
            return e;
    return {};
}

// Returns null if the window does not appear in time, so callers check the pointer before they use
// it.
ThemeStocksDialog* TestSectorScreens::openBoard(const ThemeFlowSeries& entry)
{
    ThemeStocksDialog* dialog = showThemeStocksDialog(m_fx.window.get(), entry);
    if (!QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog;
}

ThemeDirectoryDialog* TestSectorScreens::openDirectoryFromTheTab()
{
    ThemeDirectoryChip* chip = nullptr;
    // The chip is looked up anew on each try, since the page may not have built or shown it yet.
    // The lambda is needed because this function returns a value.
    [&] { QTRY_VERIFY((chip = m_fx.page->findChild<ThemeDirectoryChip*>()) && chip->isVisible()); }();
    if (!chip)
        return nullptr;
    QTest::mouseClick(chip, Qt::LeftButton);
    ThemeDirectoryDialog* dialog = test::shownDialog<ThemeDirectoryDialog>();
    // Null covers both failures, no dialog at all and a dialog that never became visible.
    return dialog && QTest::qWaitForWindowExposed(dialog) ? dialog : nullptr;
}

// One long walk in which each step starts from the state the previous one left: query, level and
// sort carry over, and the request count at the end covers both openings. Moving a step changes
// what the later ones see.
void TestSectorScreens::directoryFromTheMoneyFlowTab()
{
    m_fx.createPage();
    QVERIFY(m_fx.waitIdle());
    ThemeDirectoryChip* chip = m_fx.page->findChild<ThemeDirectoryChip*>();
    QVERIFY(chip);
    QCOMPARE(chip->label(), QStringLiteral("全部板块目录"));
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("money_flow_tab_directory_chip"));

    ThemeDirectoryDialog* dialog = openDirectoryFromTheTab();
    QVERIFY(dialog);
    QCOMPARE(dialog->barrier()->accessibleName(), QStringLiteral("ThemeDirectoryDialog"));
    // An alpha of 140 out of 255 darkens what lies behind by about 55 %.
    QCOMPARE(dialog->barrier()->color().alpha(), 140);
    QCOMPARE(dialog->options().transitionMs, 220);
    QCOMPARE(dialog->state().levelFilter(), QStringLiteral("all"));
    // Nothing held yet: the first load shows its progress.
    QCOMPARE(dialog->body(), ThemeDirectoryDialog::Body::Loading);
    QCOMPARE(dialog->countChip()->text(), countText(0));
    QTRY_COMPARE_WITH_TIMEOUT(dialog->body(), ThemeDirectoryDialog::Body::List, 20000);
    // Taken from the service and not written as a number, so the later comparisons hold if the
    // server's catalogue grows.
    const int all = int(SectorCatalogService::instance().sectors().size());
    QVERIFY(all > 40);
    QCOMPARE(dialog->countChip()->text(), countText(all));
    QCOMPARE(dialog->list()->rows()->rowCount(), all);
    QCOMPARE(m_fx.count(kCataloguePath), 1);
    // Waits until the opening transition is over, so that the picture shows the finished dialog.
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    test::saveScreenshot(dialog, QStringLiteral("theme_directory"));

    // Blanks are no query; the initials find the board; the count follows.
    QTest::keyClicks(dialog->searchField(), QStringLiteral("   "));
    QCOMPARE(dialog->countChip()->text(), countText(all));
    QVERIFY(!dialog->clearButton()->isVisible());
    dialog->searchField()->clear();
    QTest::keyClicks(dialog->searchField(), QStringLiteral("bdt"));
    QVERIFY(dialog->clearButton()->isVisible());
    const int found = dialog->state().visibleCount();
    // The upper bound matters as much as the lower: a query that was ignored would leave the count
    // at its full value.
    QVERIFY(found >= 1 && found < all);
    QCOMPARE(dialog->countChip()->text(), countText(found));
    QStringList names;
    for (int i = 0; i < found; ++i)
        names << dialog->state().visibleAt(i).themeName;
    QVERIFY2(names.contains(QStringLiteral("半导体")), qPrintable(names.join(',')));
    test::saveScreenshot(dialog, QStringLiteral("theme_directory_bdt"));

    // Industries and a query only concepts match: nothing.
    SegmentedTabs* levels = dialog->levelTabs();
    // Segment 1 is the industries, with the level "parent"; segment 0, clicked further down, is
    // the level "all".
    QTest::mouseClick(levels, Qt::LeftButton, {}, levels->segmentRect(1).center().toPoint());
    QCOMPARE(dialog->state().levelFilter(), QStringLiteral("parent"));
    // Setting the text in one go still reaches the state through the field's change signal, and
    // the checks follow without a wait because filtering needs no request.
    dialog->searchField()->setText(QStringLiteral("算力"));
    QCOMPARE(dialog->body(), ThemeDirectoryDialog::Body::NoMatch);
    QCOMPARE(dialog->bodyText(), QStringLiteral("未找到匹配板块"));
    QCOMPARE(dialog->countChip()->text(), countText(0));
    QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
    QCOMPARE(dialog->searchField()->text(), QString());
    // Clearing the field removes the query but keeps the level, so the industries are listed
    // again.
    QVERIFY(dialog->state().visibleCount() > 0);

    // The outflow sort puts the largest outflow first.
    QTest::mouseClick(dialog->sortChip(SectorSortOrder::MainOutflowDesc), Qt::LeftButton);
    QVERIFY(dialog->sortChip(SectorSortOrder::MainOutflowDesc)->isSelected());
    QVERIFY(dialog->state().visibleAt(0).mainNetAmount <= dialog->state().visibleAt(1).mainNetAmount);

    // A row opens its board above the directory; closing it leaves the directory as it was.
    QTest::mouseClick(levels, Qt::LeftButton, {}, levels->segmentRect(0).center().toPoint());
    QTest::keyClicks(dialog->searchField(), QStringLiteral("bdt"));
    // A copy, to be compared with the board after the click.
    const SectorEntry first = dialog->state().visibleAt(0);
    SectorDirectoryList* list = dialog->list();
    // The click goes to the viewport because a scroll area receives its mouse events there, and
    // rowRect() is used in the same coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
    ThemeStocksDialog* board = nullptr;
    QTRY_VERIFY((board = test::shownDialog<ThemeStocksDialog>()) != nullptr);
    QCOMPARE(board->barrier()->accessibleName(), QStringLiteral("ThemeStocksDialog_") + first.themeSymbol);
    QCOMPARE(board->series().themeSymbol, first.themeSymbol);
    // The directory's net amount is handed to the board under another field name.
    QCOMPARE(board->series().latestNetAmount, first.mainNetAmount);
    QVERIFY(board->series().tradeDate.isEmpty());
    QVERIFY(!board->coverBarriers().isEmpty());
    // A directory entry has no base date until the answer brings one.
    QVERIFY(!board->view()->baseDateChip()->isVisibleTo(board));
    QTRY_COMPARE_WITH_TIMEOUT(board->view()->body(), ThemeStocksView::Body::Table, 20000);
    QCOMPARE(board->view()->baseDateChip()->text(), QStringLiteral("基准日 12-09"));
    QTRY_COMPARE(board->transitionProgress(), 1.0);
    test::saveScreenshot(board, QStringLiteral("theme_stocks_over_directory"));
    // The pointer becomes null when the dialog is destroyed, so waiting on it proves that the
    // board is gone and not merely hidden.
    QPointer<ThemeStocksDialog> boardGuard(board);
    QTest::keyClick(board->view(), Qt::Key_Escape);
    QTRY_VERIFY(!boardGuard);
    QCOMPARE(test::shownDialog<ThemeDirectoryDialog>(), dialog);
    // Query, count and sort must be as they were before the board was opened; a directory built
    // anew would have lost them.
    QCOMPARE(dialog->searchField()->text(), QStringLiteral("bdt"));
    QCOMPARE(dialog->countChip()->text(), countText(found));
    QCOMPARE(dialog->state().sortOrder(), SectorSortOrder::MainOutflowDesc);

    // Escape closes the directory; a second opening within five minutes shows the entries at
    // once and asks the server nothing.
    QPointer<ThemeDirectoryDialog> directoryGuard(dialog);
    QTest::keyClick(dialog->searchField(), Qt::Key_Escape);
    QTRY_VERIFY(!directoryGuard);
    // Four minutes stay within the five for which the service keeps its catalogue fresh.
    m_fx.clock->advance(4 * 60000);
    ThemeDirectoryDialog* again = openDirectoryFromTheTab();
    // A new dialog: the old one is gone (its guard is null), and may have left its address to this one.
    QVERIFY(again);
    QCOMPARE(again->body(), ThemeDirectoryDialog::Body::List);
    QCOMPARE(again->countChip()->text(), countText(all));
    // The query belonged to the closed dialog and must not come back with the cached entries.
    QCOMPARE(again->searchField()->text(), QString());
    // Gives a request sent by mistake time to reach the server before the count is compared.
    QTest::qWait(300);
    QCOMPARE(m_fx.count(kCataloguePath), 1);
    QTest::mouseClick(again->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!test::shownDialog<ThemeDirectoryDialog>());
}

// The directory's load fails, yet the user sees the message for an empty catalogue and no toast.
// The dialog is opened directly with the level "child", which also checks that the level asked for
// is selected.
void TestSectorScreens::directoryWithoutCatalogue()
{
    m_fx.server->addFault(Fault::ErrorEnvelope, 1, 0, kCataloguePath);
    auto* dialog = showThemeDirectoryDialog(m_fx.window.get(), QStringLiteral("child"));
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->levelTabs()->selected().toString(), QStringLiteral("child"));
    QTRY_COMPARE_WITH_TIMEOUT(dialog->body(), ThemeDirectoryDialog::Body::Message, 20000);
    QCOMPARE(dialog->bodyText(), QStringLiteral("暂未收录板块数据"));
    QCOMPARE(dialog->countChip()->text(), countText(0));
    QVERIFY(m_fx.presenter->toasts().isEmpty());
}

void TestSectorScreens::constituentsQueryAndBaseDate_data()
{
    QTest::addColumn<bool>("traditional");
    QTest::newRow("simplified") << false;
    QTest::newRow("traditional") << true;
}

// Follows one board from opening to table in both scripts. What is displayed changes with the
// script, while what is sent to the server must stay as it was received.
void TestSectorScreens::constituentsQueryAndBaseDate()
{
    QFETCH(bool, traditional);
    // A board whose name reads otherwise in traditional characters.
    const SectorEntry chips = boardNamed(QStringLiteral("半导体"));
    // Guards against the empty entry that boardNamed() returns when the name is not in the
    // catalogue.
    QVERIFY(!chips.themeSymbol.isEmpty());
    LanguageController::instance().setScriptPreference(traditional ? ScriptPreference::Traditional : ScriptPreference::Simplified);
    ThemeFlowSeries entry = makeThemeEntry(chips);
    entry.tradeDate = QStringLiteral("20261208"); // as the money-flow timeline hands it over
    QUrlQuery query;
    // The connection ends with this object. It is declared after the query the handler writes to,
    // so it is destroyed first and the handler can't run with a dead reference.
    QObject watch;
    connect(m_fx.server.get(), &dev::DevServer::requestServed, &watch,
            [&query](const QString&, const QString& path, const nlohmann::ordered_json&, const QUrlQuery& q) {
                // The server reports other requests through the same signal; without this test one
                // of them could overwrite the query noted.
                if (path == kStocksPath)
                    query = q;
            });
    ThemeStocksDialog* board = openBoard(entry);
    QVERIFY(board);
    ThemeStocksView* view = board->view();
    QCOMPARE(board->options().transitionMs, 240);
    QCOMPARE(board->barrier()->color().alpha(), 140);
    // Before any answer the chip shows the date of the entry, 8 December.
    QCOMPARE(view->baseDateChip()->text(), traditional ? QStringLiteral("基準日 12-08") : QStringLiteral("基准日 12-08"));
    QCOMPARE(view->body(), ThemeStocksView::Body::Loading);
    QVERIFY(!view->refreshButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(view->body(), ThemeStocksView::Body::Table, 20000);
    QVERIFY(view->refreshButton()->isEnabled());
    // The answer's trade date replaces the entry's.
    QVERIFY(view->baseDateChip()->text().endsWith(QStringLiteral(" 12-09")));
    // The name goes out as received, whatever the script shown.
    QCOMPARE(query.queryItemValue(QStringLiteral("theme_symbol"), QUrl::FullyDecoded), chips.themeSymbol);
    QCOMPARE(query.queryItemValue(QStringLiteral("theme_name"), QUrl::FullyDecoded), QStringLiteral("半导体"));
    QCOMPARE(query.queryItemValue(QStringLiteral("level"), QUrl::FullyDecoded), chips.level);
    QCOMPARE(view->titleLabel()->text(), traditional ? QStringLiteral("半導體") : QStringLiteral("半导体"));
    const int members = int(view->table()->rows().size());
    QVERIFY(members >= 3);
    // The words compared here and in the next check are written alike in both scripts, so one
    // expected text serves both rows.
    QVERIFY2(view->summaryText().startsWith(QStringLiteral("成分股: ") + QString::number(members)), qPrintable(view->summaryText()));
    QCOMPARE(view->filterChip(ConstituentSignalFilter::All)->label(), QStringLiteral("全部(%1)").arg(members));
    QTRY_COMPARE(board->transitionProgress(), 1.0);
    test::saveScreenshot(board, traditional ? QStringLiteral("theme_stocks_traditional") : QStringLiteral("theme_stocks"));
}

// Checks that a filter with no result empties the table but not the figures. The board is searched
// for at run time, since which boards have limit tags depends on the server's data.
void TestSectorScreens::filterThatNoRowPasses()
{
    // A board of the day none of whose members carries a limit tag.
    ThemeStocksDialog* board = nullptr;
    for (const SectorEntry& e : catalogue()) {
        // Boards with fewer than three members are passed over, as an almost empty board would say
        // little about the figures.
        if (e.stockCount < 3)
            continue;
        board = openBoard(makeThemeEntry(e));
        QVERIFY(board);
        QTRY_COMPARE_WITH_TIMEOUT(board->view()->body(), ThemeStocksView::Body::Table, 20000);
        if (board->view()->state().totals().limitTags == 0)
            break;
        // Closed before the next one is opened. The null on the next line marks the search as
        // unsuccessful, which the check after the loop reports if no board is left.
        board->closeNow();
        board = nullptr;
    }
    QVERIFY2(board, "every board has a limit tag");
    ThemeStocksView* view = board->view();
    const int members = view->state().totals().count;
    // Noted before the filter is clicked, to be compared with the text afterwards.
    const QString summary = view->summaryText();
    BoardChoiceChip* limit = view->filterChip(ConstituentSignalFilter::LimitUp);
    QCOMPARE(limit->label(), QStringLiteral("涨停连板(0)"));
    QTest::mouseClick(limit, Qt::LeftButton);
    QVERIFY(limit->isSelected());
    QCOMPARE(view->body(), ThemeStocksView::Body::Empty);
    QCOMPARE(view->bodyText(), QStringLiteral("该板块暂无成分股数据"));
    // The summary and the label 全部 go on counting the whole board, although the table shows
    // nothing.
    QCOMPARE(view->summaryText(), summary);
    QVERIFY(summary.startsWith(QStringLiteral("成分股: ") + QString::number(members) + QStringLiteral(" 只")));
    QCOMPARE(view->filterChip(ConstituentSignalFilter::All)->label(), QStringLiteral("全部(%1)").arg(members));
}

// Needs an entry with neither members nor level. The board then counts as loaded and empty, not as
// failed, and its amounts are written as 0.
void TestSectorScreens::boardWithoutMembers()
{
    SectorEntry empty;
    for (const SectorEntry& e : catalogue())
        if (e.stockCount == 0 && e.level.isEmpty())
            empty = e;
    QVERIFY2(!empty.themeSymbol.isEmpty(), "the catalogue has a board without members and without a level");
    QCOMPARE(empty.mainNetAmount, 0.0);
    ThemeStocksDialog* board = openBoard(makeThemeEntry(empty));
    QVERIFY(board);
    ThemeStocksView* view = board->view();
    QTRY_COMPARE_WITH_TIMEOUT(view->body(), ThemeStocksView::Body::Empty, 20000);
    QCOMPARE(view->bodyText(), QStringLiteral("该板块暂无成分股数据"));
    QCOMPARE(view->summaryText(), QStringLiteral("成分股: 0 只 主力买入总额: 0 主力卖出总额: 0"));
    // With an empty level there is nothing to put in the label, so it is hidden.
    QVERIFY(!view->findChild<QLabel*>(QStringLiteral("themeStocksLevel"))->isVisibleTo(view));
}

// A click on the code copies it and confirms with a toast. The same row opens the K-line dialog
// when its name is clicked, so the test also makes sure that the code cell does not.
void TestSectorScreens::codeCellCopies()
{
    ThemeStocksDialog* board = openBoard(makeThemeEntry(boardNamed(QStringLiteral("白酒"))));
    QVERIFY(board);
    ConstituentTable* table = board->view()->table();
    QTRY_COMPARE_WITH_TIMEOUT(board->view()->body(), ThemeStocksView::Body::Table, 20000);
    QTRY_COMPARE(board->transitionProgress(), 1.0);
    // The clipboard gets the code without its exchange suffix, so the expected text is cut the
    // same way.
    const QString code = stripExchangeSuffix(table->rows().first().symbol);
    // The columns are computed from the current row width; a fixed position could fall into
    // another column when the window size changes.
    const auto spans = constituentColumnSpans(table->rowWidth());
    const QRect row = table->rowRect(0);
    const QPoint onCode(int(spans[CodeColumn].x + 10), row.center().y());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, onCode);
    QCOMPARE(QGuiApplication::clipboard()->text(), code);
    QVERIFY2(m_fx.presenter->toasts().contains(QStringLiteral("代码 ") + code + QStringLiteral(" 已复制")),
             qPrintable(m_fx.presenter->toasts().join('|')));
    // Leaves time for a dialog opened by mistake to appear; checking at once would prove nothing.
    QTest::qWait(300);
    QVERIFY(!test::shownDialog<StockKlineDialog>());
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("theme_stocks_code_copied"));
}

// The K-line dialog gets the list in the order shown, and stepping through it moves the highlight
// in the table below. The board must have at least three members, because the walk goes from index
// 1 to 2.
void TestSectorScreens::walkingMovesTheHighlight()
{
    ThemeStocksDialog* board = openBoard(makeThemeEntry(boardNamed(QStringLiteral("白酒"))));
    QVERIFY(board);
    ThemeStocksView* view = board->view();
    QTRY_COMPARE_WITH_TIMEOUT(view->body(), ThemeStocksView::Body::Table, 20000);
    QTRY_COMPARE(board->transitionProgress(), 1.0);
    // Another sort than the starting one, so that the walk has to follow the visible order and not
    // the order of the answer.
    QTest::mouseClick(view->sortChip(ConstituentSort::PctChgDesc), Qt::LeftButton);
    ConstituentTable* table = view->table();
    const QList<SectorConstituent> shown = table->rows();
    QCOMPARE(shown, view->state().visibleConstituents());
    // The name cell of the second row: the dialog opens there with the visible list as its walk.
    const auto spans = constituentColumnSpans(table->rowWidth());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(int(spans[NameColumn].x + 12), table->rowRect(1).center().y()));
    StockKlineDialog* kline = nullptr;
    QTRY_VERIFY((kline = test::shownDialog<StockKlineDialog>()) != nullptr);
    QCOMPARE(kline->index(), 1);
    QCOMPARE(kline->stocks().size(), shown.size());
    // Compared element by element, as a list of the same length in another order would walk to the
    // wrong stocks.
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(kline->stocks()[i], (StockRef{stripExchangeSuffix(shown[i].symbol), shown[i].name}));
    QTest::keyClick(kline, Qt::Key_Down);
    QTRY_COMPARE(view->state().highlightedCode().value(), stripExchangeSuffix(shown[2].symbol));
    QCOMPARE(table->highlightedRow(), 2);
    // The highlight fades in, so its strength is awaited until it reaches 1.0. The row left behind
    // must be back at 0.0.
    QTRY_COMPARE(table->highlightOf(2), 1.0);
    QCOMPARE(table->highlightOf(1), 0.0);
}

void TestSectorScreens::errorTexts_data()
{
    QTest::addColumn<int>("fault");
    // An empty text and "-" are different cases: the first sends an envelope with an empty
    // message, the second leaves the message to the server's default.
    QTest::addColumn<QString>("message"); // of the error envelope; "-" for none given
    QTest::addColumn<QString>("shown");
    QTest::newRow("server message") << int(Fault::ErrorEnvelope) << QStringLiteral("板块数据维护中") << QStringLiteral("板块数据维护中");
    QTest::newRow("empty server message") << int(Fault::ErrorEnvelope) << QString() << QStringLiteral("加载板块成分股失败，请重试");
    QTest::newRow("default server message") << int(Fault::ErrorEnvelope) << QStringLiteral("-") << QStringLiteral("服务暂时不可用");
    QTest::newRow("wrong type") << int(Fault::WrongType) << QStringLiteral("-") << QStringLiteral("数据格式错误：");
}

void TestSectorScreens::errorTexts()
{
    QFETCH(int, fault);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The fault applies to one request. The first load fails and the retry at the end of the test
    // gets a normal answer.
    m_fx.server->addFault(Fault(fault), 1, 0, kStocksPath,
                          message == QLatin1String("-") ? std::nullopt : std::optional<QString>(message));
    ThemeStocksDialog* board = openBoard(makeThemeEntry(boardNamed(QStringLiteral("白酒"))));
    QVERIFY(board);
    ThemeStocksView* view = board->view();
    QTRY_COMPARE_WITH_TIMEOUT(view->body(), ThemeStocksView::Body::Error, 20000);
    QVERIFY2(view->bodyText().startsWith(shown), qPrintable(view->bodyText()));
    QVERIFY(view->retryButton()->isVisible());
    QCOMPARE(view->retryButton()->text(), QStringLiteral("重新加载"));
    // The error is shown in the view with its retry button, so it must not be repeated as a toast.
    QVERIFY(m_fx.presenter->toasts().isEmpty());
    // One row takes the picture; otherwise the rows would write to the same name one after
    // another.
    if (fault == int(Fault::ErrorEnvelope) && message.isEmpty()) {
        QTRY_COMPARE(board->transitionProgress(), 1.0);
        test::saveScreenshot(board, QStringLiteral("theme_stocks_error"));
    }
    QTest::mouseClick(view->retryButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(view->body(), ThemeStocksView::Body::Table, 20000);
}

// During a reload the table gives way to the loading text, but the summary and the chip labels
// keep the old figures, so they do not drop to zero and jump back.
void TestSectorScreens::reloadKeepsTheFigures()
{
    ThemeStocksDialog* board = openBoard(makeThemeEntry(boardNamed(QStringLiteral("白酒"))));
    QVERIFY(board);
    ThemeStocksView* view = board->view();
    QTRY_COMPARE_WITH_TIMEOUT(view->body(), ThemeStocksView::Body::Table, 20000);
    const QString summary = view->summaryText();
    const QString all = view->filterChip(ConstituentSignalFilter::All)->label();
    // Delays the next answer by 1.5 seconds, which keeps the loading state in place while it is
    // examined.
    m_fx.server->addFault(Fault::Slow, 1, 1500, kStocksPath);
    QTest::mouseClick(view->refreshButton(), Qt::LeftButton);
    QCOMPARE(view->body(), ThemeStocksView::Body::Loading);
    QCOMPARE(view->bodyText(), QStringLiteral("正在加载成分股主力资金..."));
    // Disabled while the load runs, which keeps a second click from starting another request.
    QVERIFY(!view->refreshButton()->isEnabled());
    QCOMPARE(view->summaryText(), summary);
    QCOMPARE(view->filterChip(ConstituentSignalFilter::All)->label(), all);
    QTRY_COMPARE_WITH_TIMEOUT(view->body(), ThemeStocksView::Body::Table, 20000);
    QVERIFY(view->refreshButton()->isEnabled());
    QCOMPARE(m_fx.count(kStocksPath), 2);
}

void TestSectorScreens::lateAnswerAfterCloseIsDropped()
{
    m_fx.server->addFault(Fault::Slow, 1, 800, kStocksPath);
    QSignalSpy served(m_fx.server.get(), &dev::DevServer::requestServed);
    ThemeStocksDialog* board = openBoard(makeThemeEntry(boardNamed(QStringLiteral("白酒"))));
    QVERIFY(board);
    QPointer<ThemeStocksDialog> guard(board);
    // The request must have arrived before the board is closed, or there would be no late answer
    // to drop.
    QTRY_VERIFY(m_fx.count(kStocksPath) == 1);
    QTest::keyClick(board->view(), Qt::Key_Escape);
    QTRY_VERIFY(!guard);
    // The answer comes after the view has gone: nothing shows, nothing breaks.
    QTest::qWait(1200);
    QVERIFY(m_fx.presenter->toasts().isEmpty());
    QVERIFY(!test::shownDialog<ThemeStocksDialog>());
}

void TestSectorScreens::darkScreens()
{
    // Set before the dialogs are created, so that they are built with the dark theme from the
    // start.
    test::setTestTheme(true);
    ThemeStocksDialog* board = openBoard(makeThemeEntry(boardNamed(QStringLiteral("白酒"))));
    QVERIFY(board);
    QTRY_COMPARE_WITH_TIMEOUT(board->view()->body(), ThemeStocksView::Body::Table, 20000);
    QTRY_COMPARE(board->transitionProgress(), 1.0);
    test::saveScreenshot(board, QStringLiteral("theme_stocks_dark"));
    board->closeNow();
    auto* dialog = showThemeDirectoryDialog(m_fx.window.get(), QStringLiteral("all"));
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Looking up the board by name has already loaded the catalogue, so the directory opens with
    // its list and never shows progress.
    QCOMPARE(dialog->body(), ThemeDirectoryDialog::Body::List); // the catalogue is held
    QTRY_COMPARE(dialog->transitionProgress(), 1.0);
    test::saveScreenshot(dialog, QStringLiteral("theme_directory_dark"));
    test::setTestTheme(false);
}

// These tests create real windows, so they need the full application object, unlike the tests of
// the state classes.
QTEST_MAIN(TestSectorScreens)
#include "tst_sector_screens.moc"
