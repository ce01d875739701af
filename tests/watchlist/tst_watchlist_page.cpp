// The watchlist page through its real widgets against the development server: the empty
// watchlist of a new user, which row a reload keeps, reload triggers during a slow load, removals
// here and elsewhere, navigation requests of any target, the rows' second line, the row menu and
// the export of the chart; the group tabs that do not fit the list column.
#include "base/json_reader.h"
#include "base/navigation_request_bus.h"
#include "base/toast.h"
#include "chart_screen_fixture.h"
#include "charts/ui/kline_chart_panel.h"
#include "platform/facilities.h"
#include "platform/file_selector.h"
#include "stocks/ui/kline_chart_area.h"
#include "stocks/ui/stock_info_header.h"
#include "store/session.h"
#include "store/user_data.h"
#include "ui_test_helpers.h"
#include "watchlist/favorites_service.h"
#include "watchlist/ui/empty_group_view.h"
#include "watchlist/ui/watchlist_group_tabs.h"
#include "watchlist/ui/watchlist_page.h"
#include "watchlist/ui/watchlist_rows.h"
#include "widgets/ui/arrow_scroll_strip.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/selectable_list.h"
#include "widgets/ui/trading_maxim_empty_state.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// Answers the save panel without showing one. The test sets `folder` beforehand and reads `asked`
// afterwards, so "the panel was not asked" can be told apart from "the user cancelled".
class RecordingFileSelector : public FileSelector {
public:
    QStringList asked; // suggested names
    QString folder;    // empty: the user cancels
    std::optional<QString> saveFileLocation(const SaveFileRequest& r, QWidget*) override
    {
        // Noted before the cancel check, so a cancelled request counts as asked too.
        asked << r.suggestedName;
        if (folder.isEmpty())
            return std::nullopt;
        // Joined with one slash, as QDir::filePath() does for the temporary directory's path, so
        // the export test can look the file up by dir.filePath().
        return folder + QLatin1Char('/') + r.suggestedName;
    }
    QStringList openFiles(const OpenFilesRequest&, QWidget*) override { return {}; }
};

// One string per tab, label and count with a single space between them, such as "全部 11". One
// comparison thus checks the order, the labels and the counts together.
QStringList tabTexts(const WatchlistGroupTabs* bar)
{
    QStringList out;
    for (const GroupTab* t : bar->tabs())
        out << QStringLiteral("%1 %2").arg(t->label()).arg(t->count());
    return out;
}

// Keeps the order of the items, so a comparison also checks the sorting and indexOf() on the
// result is a row number.
QStringList codesOf(const QList<WatchItem>& items)
{
    QStringList out;
    for (const WatchItem& i : items)
        out << i.code;
    return out;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each of its data rows, so a case
// starts from a fixture set up anew, a reset favorites service and an empty request log. A test
// opens the page itself, because several must first prepare a fault, a request or another user.
// The waits return a bool to be wrapped in QVERIFY, which ends the test at the line that timed
// out.
class TestWatchlistPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newUserSeesAnEmptyWatchlist();
    void reloadKeepsThePreviousStock_data();
    void reloadKeepsThePreviousStock();
    void triggersDuringASlowLoadGiveOneMoreLoad();
    void failedReloadKeepsTheRows();
    void removalElsewhereLeavesNoRowChosen();
    void removalFromTheRowMenu();
    void lastRemovalOutrunsAnOlderAnswer_data();
    void lastRemovalOutrunsAnOlderAnswer();
    void navigationRequestsOfAnyTarget_data();
    void navigationRequestsOfAnyTarget();
    void pageMadeForAFreshRequestShowsIt_data();
    void pageMadeForAFreshRequestShowsIt();
    void rowTapCountsAReselectionBeforeLoading();
    void groupsFilterTheRows();
    void rowSecondLine_data();
    void rowSecondLine();
    void rowMenuEntriesInOrder();
    void exportOfTheChart_data();
    void exportOfTheChart();
    void cancelledLoadsNeverReachTheChart();
    void groupTabsBeyondTheColumn();

private:
    WatchlistPage* openPage();
    bool waitLoaded(WatchlistPage* page);
    bool waitChart(WatchlistPage* page, const QString& code);
    // Belongs to the same user whose stocks demoList() edits.
    QString demoToken() { return m_fx.server->users().issueToken(m_fx.server->users().ensureDemo().id); }
    // A reference into the server's own data: an edit here changes what the next list answer
    // holds, while the favorites service and the page hear nothing of it until they load again.
    Json& demoList() { return m_fx.server->favorites()[m_fx.server->users().ensureDemo().id]; }
    // Counts exact path matches since init(). Tests mostly note the count before a step and
    // compare the difference after it.
    int served(const QString& path) const { return int(m_paths.count(path)); }
    QStringList toasts() const { return m_fx.presenter->toasts(); }

    test::ChartScreenFixture m_fx;
    QStringList m_paths;
    // The window owns the page. The QPointer turns null if the page is destroyed with it, so the
    // delete in cleanup() then does nothing.
    QPointer<WatchlistPage> m_page;
};

// The fixture comes first, since the token and the signal below need its server. The service is a
// process-wide singleton and would otherwise carry the favorites of the previous test into this
// one.
void TestWatchlistPage::init()
{
    QVERIFY(m_fx.setUp({1280, 800}));
    Session::setToken(demoToken());
    FavoritesService::instance().resetForTests();
    m_paths.clear();
    // Keeps the path alone, so served() does not tell apart requests that differ in their other
    // arguments.
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [this](const QString&, const QString& path, const Json&) { m_paths << path; });
}

// The page goes first, while the window and the server it works with are still there. Removing the
// selector keeps a recording one from answering in the next test.
void TestWatchlistPage::cleanup()
{
    delete m_page.data();
    Facilities::remove<FileSelector>();
    m_fx.tearDown();
    FavoritesService::instance().resetForTests();
}

// Returns while the first load is still running: the loading state can be checked right after the
// call, and a test that needs rows has to call waitLoaded() next. The window takes ownership of
// the page.
WatchlistPage* TestWatchlistPage::openPage()
{
    auto* page = new WatchlistPage;
    m_fx.window->setCentralWidget(page);
    page->show();
    m_page = page;
    return page;
}

// Both conditions are needed: a refresh asked for during a load is kept as pending, so the end of
// one load is not yet the end of the loading. False after 8 seconds.
bool TestWatchlistPage::waitLoaded(WatchlistPage* page)
{
    return QTest::qWaitFor([page] { return !page->isLoading() && !page->refreshPending(); }, 8000);
}

// The code alone does not tell that its candles have arrived, hence the other two conditions.
// `code` is compared as the loader holds it, so a code that may carry a suffix, such as
// "000300.SH", has to go through KlineLoader::normalizeCode() first.
bool TestWatchlistPage::waitChart(WatchlistPage* page, const QString& code)
{
    return QTest::qWaitFor(
        [page, code] { return page->loader().shownCode() == code && page->loader().hasCandles() && !page->loader().waitingForData(); },
        8000);
}

// --- Loading ----------------------------------------------------------------------------------------

void TestWatchlistPage::newUserSeesAnEmptyWatchlist()
{
    dev::DevUser& user = m_fx.server->users().create(QStringLiteral("13900000001"), QStringLiteral("new@tavo.dev"),
                                                QStringLiteral("secret123"));
    // Replaces the demo user's token from init(); it has to happen before the page opens and sends
    // its first list request.
    Session::setToken(m_fx.server->users().issueToken(user.id));
    // Holds the list answer back for 600 ms, long enough to look at the loading state and take its
    // screenshot.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 600, QStringLiteral("app/favorite/list"));
    WatchlistPage* page = openPage();
    // A spinner until the first answer.
    QVERIFY(page->isLoading());
    QVERIFY(page->spinner()->isVisible());
    QVERIFY(!page->list()->isVisible());
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("watchlist_page_loading"));
    QVERIFY(waitLoaded(page));

    QCOMPARE(tabTexts(page->groupTabs()), (QStringList{QStringLiteral("全部 0"), QStringLiteral("默认 0")}));
    QVERIFY(!page->spinner()->isVisible());
    QVERIFY(page->list()->isVisible());
    // The whole watchlist without stocks is a visible list of zero rows; the separate empty view
    // belongs to a named group, as the end of this test shows.
    QCOMPARE(page->list()->rowCount(), 0);
    QVERIFY(!page->emptyGroupView());
    QVERIFY(page->chartArea()->showsEmptyState());
    QVERIFY(page->chartArea()->emptyState()->isVisible());
    QVERIFY(!page->headerShown());
    // Without rows the base date is the marked date.
    QCOMPARE(page->markedDates(), QStringList{page->baseDate().toString(QStringLiteral("yyyy-MM-dd"))});
    // Without a stock there is nothing to chart, so no K-line request may go out.
    QCOMPARE(served(QStringLiteral("app/day/his")), 0);
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("watchlist_page_empty"));

    // A group without stocks shows its own view, "全部" the empty list again.
    page->onGroupCreated(QStringLiteral("观察"), {});
    // Checked without waiting: the page switches to the new group within the call itself.
    QVERIFY(page->emptyGroupView());
    QVERIFY(page->emptyGroupView()->isVisible());
    page->selectGroup(kAllFavoritesView);
    QTRY_VERIFY(!page->emptyGroupView());
    QVERIFY(page->list()->isVisible());
}

void TestWatchlistPage::reloadKeepsThePreviousStock_data()
{
    QTest::addColumn<QString>("change"); // what happens on the server before the reload
    QTest::addColumn<int>("chosen");     // the row the user chose first; -1: none (a fresh page)
    QTest::addColumn<int>("index");      // the chosen row afterwards
    QTest::addColumn<QString>("chart");  // the stock on the chart afterwards
    QTest::newRow("found at its place") << QStringLiteral("nothing") << 2 << 2 << QStringLiteral("510300");
    // The stock is followed by its code, not by its place: with row 0 gone, 510300 moves from row
    // 2 to row 1 and stays chosen.
    QTest::newRow("found after an earlier row went") << QStringLiteral("remove first") << 2 << 1 << QStringLiteral("510300");
    // The row keeps the code with its suffix while the loader reports the normalized one; the test
    // compares the row with this string and the chart with its normalized form.
    QTest::newRow("an index name keeps its row") << QStringLiteral("nothing") << 3 << 3 << QStringLiteral("000300.SH");
    QTest::newRow("no previous stock: the first row") << QStringLiteral("nothing") << -1 << 0 << QStringLiteral("000858");
    // The page does not fall back to a neighbouring row here: nothing is chosen and the chart
    // stays on 601318.
    QTest::newRow("gone: no row, the chart keeps it") << QStringLiteral("remove chosen") << 1 << -1 << QStringLiteral("601318");
    QTest::newRow("every row gone: the chart keeps it") << QStringLiteral("remove all") << 1 << -1 << QStringLiteral("601318");
}

// Chooses a row, changes the list on the server behind the page's back, refreshes, and compares
// the chosen row, the chart and the header with the expected ones.
void TestWatchlistPage::reloadKeepsThePreviousStock()
{
    QFETCH(QString, change);
    QFETCH(int, chosen);
    QFETCH(int, index);
    QFETCH(QString, chart);
    WatchlistPage* page = openPage();
    QVERIFY(waitLoaded(page));
    // The first row's chart has to be there before another row is chosen, so that the later waits
    // do not meet a load left over from opening.
    QVERIFY(waitChart(page, QStringLiteral("000858")));
    if (chosen >= 0) {
        page->list()->selectRow(chosen);
        QVERIFY(waitChart(page, KlineLoader::normalizeCode(page->chosenItem()->code)));
    }
    // Copied before the refresh, which may leave no chosen item to ask. Without a choice by the
    // user this is the first row's code, 000858.
    const QString chosenCode = page->chosenItem()->code;
    Json& list = demoList();
    if (change == QLatin1String("remove first")) {
        list.erase(list.begin());
    } else if (change == QLatin1String("remove chosen")) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (json::qs(it->value("code", std::string())) == chosenCode) {
                // Erasing makes the loop's iterator invalid, so the loop has to end right here.
                list.erase(it);
                break;
            }
    } else if (change == QLatin1String("remove all")) {
        // An empty array rather than a null value, so the entry still has the type of a list.
        list = Json::array();
    }
    // Set up after the row was chosen, so that it counts the notifications of the refresh alone.
    QSignalSpy changes(&page->listController(), &ChangeNotifier::changed);
    const int before = page->listController().selectedIndex();
    page->refresh();
    QVERIFY(waitLoaded(page));
    // With rows left, a vanished stock must give -1. With no rows at all the index is left
    // unchecked, and the missing chosen item further down covers that case.
    if (index >= 0)
        QCOMPARE(page->listController().selectedIndex(), index);
    else if (page->list()->rowCount() > 0)
        QCOMPARE(page->listController().selectedIndex(), -1);
    // For example 2 before and 2 after must give no notification, while 2 before and 1 after skips
    // this check.
    if (index == before)
        QCOMPARE(changes.count(), 0); // nobody is told of an index that stayed
    // Holds for the vanished stocks too: their candles stay on the chart although no row stands
    // for them.
    QVERIFY(waitChart(page, KlineLoader::normalizeCode(chart)));
    if (index >= 0) {
        QCOMPARE(page->chosenItem()->code, chart);
        QVERIFY(page->headerShown());
        QCOMPARE(page->chartHeader()->code(), chart);
    } else {
        QVERIFY(!page->chosenItem());
        QVERIFY(page->list()->highlightRect().isNull());
    }
}

// Triggers that arrive during a load are merged into a single load after it, instead of being
// queued one by one or dropped.
void TestWatchlistPage::triggersDuringASlowLoadGiveOneMoreLoad()
{
    WatchlistPage* page = openPage();
    QVERIFY(waitLoaded(page));
    QCOMPARE(served(QStringLiteral("app/favorite/list")), 1);
    // 1200 ms leaves room for both further triggers to arrive while this load is still running.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 1200, QStringLiteral("app/favorite/list"));
    QTest::mouseClick(page->groupTabs()->reloadButton(), Qt::LeftButton);
    QVERIFY(page->isLoading());
    QVERIFY(page->groupTabs()->isLoading());
    // Two more triggers while it runs: a stock added elsewhere and the reload button again.
    FavoritesService::instance().addFavorite(QStringLiteral("600519"), QStringLiteral("白酒"), QStringLiteral("贵州茅台"), {},
                                             FavoriteAddOptions{std::nullopt, kDefaultFavoriteGroup, false, {}});
    // Waits until the service holds the new stock, so that the first trigger has happened before
    // the second one is given.
    QTRY_VERIFY(FavoritesService::instance().isFavorite(QStringLiteral("600519")));
    page->refresh();
    QVERIFY(page->refreshPending());
    QVERIFY(waitLoaded(page));
    // Time for an unwanted fourth request to show up before the count is taken.
    QTest::qWait(300);
    // One load on opening, one from the button, and one for the two triggers together; a load for
    // each trigger would make it 4.
    QCOMPARE(served(QStringLiteral("app/favorite/list")), 3);
    // The extra load is what brings the stock added halfway through; dropping the pending refresh
    // would leave it out of the rows.
    QVERIFY(codesOf(page->entries()).contains(QStringLiteral("600519")));
}

// An error answer has to end the loading state as well, or waitLoaded() would time out. The old
// rows stay as they were and the user is told by a toast.
void TestWatchlistPage::failedReloadKeepsTheRows()
{
    WatchlistPage* page = openPage();
    QVERIFY(waitLoaded(page));
    // A copy, so the comparison does not look at the list the page may replace.
    const QList<WatchItem> before = page->entries();
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/favorite/list"));
    page->refresh();
    QVERIFY(waitLoaded(page));
    QCOMPARE(page->entries(), before);
    QCOMPARE(page->list()->rowCount(), int(before.size()));
    QVERIFY(!toasts().isEmpty());
}

// A removal outside the page differs from one through its row menu: no neighbour is chosen and the
// chart keeps the stock, whereas the menu moves on to another row.
void TestWatchlistPage::removalElsewhereLeavesNoRowChosen()
{
    WatchlistPage* page = openPage();
    QVERIFY(waitLoaded(page));
    page->list()->selectRow(1);
    QVERIFY(waitChart(page, QStringLiteral("601318")));
    // Taken just before the removal, so that the reload it causes is the next one counted.
    const int lists = served(QStringLiteral("app/favorite/list"));
    // Another screen removes it: the code set changes and the page reloads.
    FavoritesService::instance().removeFavorite(QStringLiteral("601318"), false);
    QTRY_COMPARE(served(QStringLiteral("app/favorite/list")), lists + 1);
    QVERIFY(waitLoaded(page));
    QVERIFY(!codesOf(page->entries()).contains(QStringLiteral("601318")));
    QCOMPARE(page->listController().selectedIndex(), -1);
    QVERIFY(page->loader().shownCode() == QStringLiteral("601318"));
    // The header follows the stock on the chart, not a row.
    QVERIFY(page->headerShown());
    QCOMPARE(page->chartHeader()->code(), QStringLiteral("601318"));
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("watchlist_page_removed_elsewhere"));
    // Until the user picks a row.
    page->list()->selectRow(0);
    QVERIFY(waitChart(page, QStringLiteral("000858")));
    QCOMPARE(page->listController().selectedIndex(), 0);
}

// Works through the three stocks of one group from the bottom: 000333 at row 2, 600900 at row 1,
// then 600036 at row 0. After the first removal the choice moves up to row 1; after the last one
// the empty view appears and the chart holds no stock.
void TestWatchlistPage::removalFromTheRowMenu()
{
    WatchlistPage* page = openPage();
    QVERIFY(waitLoaded(page));
    page->selectGroup(QStringLiteral("长线底仓"));
    QVERIFY(waitChart(page, QStringLiteral("600036")));
    page->list()->selectRow(2);
    QVERIFY(waitChart(page, QStringLiteral("000333")));
    // Needs a chosen row, as it dereferences chosenItem(). The QCOMPAREs return from the lambda
    // alone: on a mismatch nothing is triggered, the failure is recorded, and the test goes on to
    // its next check.
    const auto removeRow = [&](int row) {
        QMenu menu;
        page->buildRowMenu(menu, *page->chosenItem());
        QAction* remove = menu.actions().last();
        QCOMPARE(remove->data().toString(), QStringLiteral("取消自选"));
        QCOMPARE(page->listController().selectedIndex(), row);
        remove->trigger();
    };
    // Drops what opening and switching groups may have left, so the overlay and toast checks below
    // speak of the removal.
    m_fx.presenter->clear();
    removeRow(2);
    // The last row went: the row before it is chosen and loaded; no loading overlay.
    QTRY_VERIFY(!codesOf(page->entries()).contains(QStringLiteral("000333")));
    QVERIFY(waitLoaded(page));
    QCOMPARE(page->listController().selectedIndex(), 1);
    QVERIFY(waitChart(page, QStringLiteral("600900")));
    QVERIFY(m_fx.presenter->overlayEvents().isEmpty());
    QVERIFY(toasts().contains(QStringLiteral("移除成功")));

    // The group's last stocks go: the chart empties.
    removeRow(1);
    QTRY_COMPARE(page->list()->rowCount(), 1);
    // Chosen explicitly, because removeRow() checks that the chosen row is the one it was given.
    page->list()->selectRow(0);
    removeRow(0);
    QTRY_VERIFY(page->emptyGroupView());
    QVERIFY(waitLoaded(page));
    QTRY_VERIFY(page->chartArea()->showsEmptyState());
    // With no stock left in the group the loader is emptied too, unlike after a removal elsewhere.
    QVERIFY(!page->loader().shownCode());
}

void TestWatchlistPage::lastRemovalOutrunsAnOlderAnswer_data()
{
    // The answer held back from the second-to-last removal until after the last one is done.
    QTest::addColumn<QString>("held");
    QTest::newRow("the reload's list, still holding the last stock") << QStringLiteral("app/favorite/list");
    QTest::newRow("the K-line of the last stock") << QStringLiteral("app/day/his");
}

// Removes the last two stocks of a group in quick succession while one answer belonging to the
// first removal is still held back. When that answer arrives late it must not bring back the
// removed stock, in the rows or on the chart.
void TestWatchlistPage::lastRemovalOutrunsAnOlderAnswer()
{
    QFETCH(QString, held);
    // Used for the fault and for the final wait, so the wait outlasts the held answer even if the
    // value is changed.
    constexpr int kHeldMs = 1200;
    WatchlistPage* page = openPage();
    QVERIFY(waitLoaded(page));
    page->selectGroup(QStringLiteral("长线底仓"));
    QVERIFY(waitChart(page, QStringLiteral("600036")));
    // Triggers the last menu entry, which is the removal, for whatever row is chosen at that
    // moment.
    const auto removeChosen = [&] {
        QMenu menu;
        page->buildRowMenu(menu, *page->chosenItem());
        menu.actions().last()->trigger();
    };
    page->list()->selectRow(2);
    QVERIFY(waitChart(page, QStringLiteral("000333")));
    removeChosen();
    QTRY_COMPARE(page->list()->rowCount(), 2);
    QVERIFY(waitLoaded(page));
    QVERIFY(waitChart(page, QStringLiteral("600900")));

    // Not cached: the last stock's series has to come from the server.
    KlineLoader::clearCacheForTests();
    // Added only now, after the earlier loads are done, so that it meets a request caused by the
    // next removal.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, kHeldMs, held);
    const int lists = served(QStringLiteral("app/favorite/list"));
    const int series = served(QStringLiteral("app/day/his"));
    removeChosen(); // 600900: the page reloads and loads 600036
    QTRY_COMPARE(page->list()->rowCount(), 1);
    QTRY_VERIFY(served(QStringLiteral("app/day/his")) > series); // on its way, past the debounce
    QVERIFY(page->chosenItem() && page->chosenItem()->code == QStringLiteral("600036"));
    // Only this case is sure to have the list still loading; with the K-line held, the list may
    // already have been answered.
    if (held == QLatin1String("app/favorite/list"))
        QVERIFY(page->isLoading());

    // From the moment the last removal is answered, neither the rows nor the chart show a stock again.
    bool removed = false;
    QStringList shownAfter;
    // Collects every state that still shows a stock once the removal is known. Candles without a
    // code count as well and are noted as "?".
    const auto watch = [&] {
        if (!removed)
            return;
        QStringList seen;
        if (page->loader().shownCode() || page->loader().hasCandles())
            seen << QStringLiteral("chart ") + page->loader().shownCode().value_or(QStringLiteral("?"));
        if (page->list()->rowCount() > 0)
            seen << QStringLiteral("rows %1").arg(page->list()->rowCount());
        // The poll sees the same state many times; each text is kept once so the failure message
        // stays readable.
        for (const QString& s : seen)
            if (!shownAfter.contains(s))
                shownAfter << s;
    };
    // They capture those locals by reference. Declared after them, it is destroyed before them,
    // also when a failed check returns early, and that cuts the connections.
    QObject scope; // the listeners go with this function's locals
    // The moment the service no longer holds 600036 is where the watching starts; rows and chart
    // may still show it before that.
    connect(&FavoritesService::instance().favoriteCodes(), &ChangeNotifier::changed, &scope, [&] {
        removed = !FavoritesService::instance().isFavorite(QStringLiteral("600036"));
    });
    // Catches a bar that appears and goes again between two polls.
    connect(&page->loader().selectedBar(), &ChangeNotifier::changed, &scope, watch);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &scope, watch);
    // The rows have no listener here, so they are sampled every 5 ms.
    poll.start(5);
    removeChosen();
    QTRY_VERIFY(page->emptyGroupView());
    QVERIFY(removed);
    QVERIFY(waitLoaded(page));
    // 1200 + 300 ms: the held answer has arrived by then, and anything it would wrongly restore
    // has had time to show.
    QTest::qWait(kHeldMs + 300); // past the held answer
    QVERIFY(waitLoaded(page));

    QVERIFY2(shownAfter.isEmpty(), qPrintable(shownAfter.join(QLatin1Char(','))));
    QVERIFY(page->emptyGroupView());
    QCOMPARE(page->list()->rowCount(), 0);
    QVERIFY(!codesOf(page->entries()).contains(QStringLiteral("600036")));
    QVERIFY(!page->loader().shownCode());
    QVERIFY(!page->loader().waitingForData());
    // Nothing may be waiting to start either, or a stock could still appear after the test has
    // looked.
    QVERIFY(!page->loader().loadDebouncing());
    QVERIFY(page->chartArea()->showsEmptyState());
    QVERIFY(page->chartArea()->emptyState()->isVisible());
    QVERIFY(!page->headerShown());
    // A reload for each of the two removals; further ones are allowed.
    QVERIFY(served(QStringLiteral("app/favorite/list")) >= lists + 2);
    test::saveScreenshot(m_fx.window.get(), held.endsWith(QLatin1String("list")) ? QStringLiteral("watchlist_page_last_removed_list")
                                                                                 : QStringLiteral("watchlist_page_last_removed_kline"));
}

void TestWatchlistPage::navigationRequestsOfAnyTarget_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("target"); // empty: none
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index");      // the chosen row afterwards
    // 600036 is row 8 of the full list; the request moves the choice there from row 0, although
    // its target names another page.
    QTest::newRow("backtest, a shown row") << QStringLiteral("全部") << QStringLiteral("backtest") << QStringLiteral("600036") << 8;
    QTest::newRow("no target, a shown row") << QStringLiteral("全部") << QString() << QStringLiteral("002594") << 5;
    QTest::newRow("in the watchlist, not in the group") << QStringLiteral("长线底仓") << QString() << QStringLiteral("000858") << 0;
    // The stock has no row, so the choice stays at row 0 while the chart and the header show
    // 600519.
    QTest::newRow("market, not in the watchlist") << QStringLiteral("全部") << QStringLiteral("market") << QStringLiteral("600519") << 0;
}

void TestWatchlistPage::navigationRequestsOfAnyTarget()
{
    QFETCH(QString, group);
    QFETCH(QString, target);
    QFETCH(QString, code);
    QFETCH(int, index);
    WatchlistPage* page = openPage();
    QVERIFY(waitLoaded(page));
    page->selectGroup(group);
    // The load caused by the group change has to be over, so that neither the chart nor the count
    // read next belongs to it.
    QVERIFY(waitChart(page, page->chosenItem()->code));
    const int reselects = page->listController().reselectCount();
    // A data column holds a plain string, so the empty one stands for "no target" and is turned
    // into nullopt here.
    NavigationRequestBus::instance().post(
        NavigationRequest::make(target.isEmpty() ? std::nullopt : std::optional<QString>(target), code, QStringLiteral("名")));
    QVERIFY(waitChart(page, code));
    QCOMPARE(page->listController().selectedIndex(), index);
    // Each request counts once, whether it moves the choice or not.
    QCOMPARE(page->listController().reselectCount(), reselects + 1);
    QCOMPARE(page->chartHeader()->code(), code);
}

void TestWatchlistPage::pageMadeForAFreshRequestShowsIt_data()
{
    QTest::addColumn<QString>("target"); // empty: none
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<QString>("slow");   // the path answered late
    QTest::addColumn<int>("index");      // the chosen row afterwards
    QTest::addColumn<QString>("chart");
    // Slowing one of the two paths fixes which answer comes first; the outcome has to be the same
    // in either order.
    QTest::newRow("a shown row, the list first") << QString() << QStringLiteral("002594") << 0 << QStringLiteral("app/day/his") << 5
                                                << QStringLiteral("002594");
    // No row is chosen, unlike for a request to a page already open, which leaves its chosen row
    // as it was.
    QTest::newRow("not in the watchlist, the list first") << QString() << QStringLiteral("600519") << 0 << QStringLiteral("app/day/his")
                                                         << -1 << QStringLiteral("600519");
    QTest::newRow("not in the watchlist, the chart first") << QString() << QStringLiteral("600519") << 0
                                                          << QStringLiteral("app/favorite/list") << -1 << QStringLiteral("600519");
    // The request is made 6000 ms old, past the limit, so the page opens as if there were none:
    // first row, 000858.
    QTest::newRow("older than 5 s") << QString() << QStringLiteral("600519") << 6000 << QString() << 0 << QStringLiteral("000858");
    // A page already open does follow a request for "backtest"; one made afterwards leaves it
    // alone and opens with its first row.
    QTest::newRow("meant for the shell's backtest page") << QStringLiteral("backtest") << QStringLiteral("600519") << 0 << QString()
                                                         << 0 << QStringLiteral("000858");
}

// The request that made the shell open this page went out before the page listened.
void TestWatchlistPage::pageMadeForAFreshRequestShowsIt()
{
    QFETCH(QString, target);
    QFETCH(QString, code);
    QFETCH(int, ageMs);
    QFETCH(QString, slow);
    QFETCH(int, index);
    QFETCH(QString, chart);
    // The fault has to be in place before the page sends its first requests.
    if (!slow.isEmpty())
        m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 500, slow);
    NavigationRequest request =
        NavigationRequest::make(target.isEmpty() ? std::nullopt : std::optional<QString>(target), code, QStringLiteral("名"));
    // Backdated instead of waiting for 6 seconds.
    request.createdAtMs -= ageMs;
    NavigationRequestBus::instance().post(request);
    QTest::qWait(20); // the broadcast went out before the page exists
    WatchlistPage* page = openPage();
    QVERIFY(waitLoaded(page));
    QVERIFY(waitChart(page, chart));
    // A load that came in late could still replace the chart; the code is therefore compared once
    // more after this pause.
    QTest::qWait(100);
    QCOMPARE(page->loader().shownCode().value_or(QString()), chart);
    QCOMPARE(page->listController().selectedIndex(), index);
}

void TestWatchlistPage::rowTapCountsAReselectionBeforeLoading()
{
    WatchlistPage* page = openPage();
    QVERIFY(waitLoaded(page));
    QVERIFY(waitChart(page, QStringLiteral("000858")));
    // Another row: counted once and loaded, and the chart gets the new count.
    const int before = page->listController().reselectCount();
    // Compared right after the tap, without waiting: the load starts within selectRow(), and
    // exactly once.
    const int generation = page->loader().generation();
    page->list()->selectRow(4);
    QCOMPARE(page->loader().generation(), generation + 1);
    QCOMPARE(page->listController().reselectCount(), before + 1);
    QCOMPARE(page->listController().selectedIndex(), 4);
    QVERIFY(waitChart(page, QStringLiteral("300750")));
    // The panel must have the new count along with the new stock; a count raised after the load
    // would reach it too late.
    QVERIFY(page->chartArea()->chartPanel()->inputs().reselectCount == std::optional<int>(before + 1));
    // The chosen row again: counted once.
    page->list()->selectRow(4);
    // Counted although the index does not change, so the total is now two above the start.
    QCOMPARE(page->listController().reselectCount(), before + 2);
    // Arrow keys choose as clicks do.
    page->list()->rowsView()->setFocus();
    // From row 4 down to row 5, which is 002594.
    QTest::keyClick(page->list()->rowsView(), Qt::Key_Down);
    QCOMPARE(page->listController().selectedIndex(), 5);
    QVERIFY(waitChart(page, QStringLiteral("002594")));
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("watchlist_page_chart"));
}

// Follows one group through a tab click, a rename and a delete, then fills a new group from its
// empty view. The three groups hold 4 + 4 + 3 stocks, the 11 of "全部".
void TestWatchlistPage::groupsFilterTheRows()
{
    WatchlistPage* page = openPage();
    QVERIFY(waitLoaded(page));
    QTRY_COMPARE(tabTexts(page->groupTabs()), (QStringList{QStringLiteral("全部 11"), QStringLiteral("默认 4"),
                                                           QStringLiteral("短线观察 4"), QStringLiteral("长线底仓 3")}));
    QTest::mouseClick(page->groupTabs()->tab(QStringLiteral("短线观察")), Qt::LeftButton);
    QCOMPARE(page->selectedGroup(), QStringLiteral("短线观察"));
    QCOMPARE(codesOf(page->visibleItems()),
             (QStringList{QStringLiteral("300750"), QStringLiteral("002594"), QStringLiteral("688981"), QStringLiteral("002415")}));
    QCOMPARE(page->listController().selectedIndex(), 0);
    QVERIFY(waitChart(page, QStringLiteral("300750")));
    // A rename here follows without reloading the chart; a delete moves its stocks to 默认.
    const int generation = page->loader().generation();
    page->onGroupRenamed(QStringLiteral("短线观察"), QStringLiteral("波段"));
    QCOMPARE(page->selectedGroup(), QStringLiteral("波段"));
    QCOMPARE(page->visibleItems().size(), 4);
    // The same generation means no new load was started: the stocks are the same under the new
    // name.
    QCOMPARE(page->loader().generation(), generation);
    page->onGroupDeleted(QStringLiteral("波段"));
    QCOMPARE(page->selectedGroup(), kAllFavoritesView);
    // Deleting the group loses no stock: all 11 are still there, and the view goes back to "全部"
    // with its first row on the chart.
    QCOMPARE(page->visibleItems().size(), 11);
    QVERIFY(waitChart(page, QStringLiteral("000858")));
    // Stocks moved into a group from its empty view.
    page->onGroupCreated(QStringLiteral("新组"), {});
    QVERIFY(page->emptyGroupView());
    page->onStocksMovedIn(QStringLiteral("新组"), {QStringLiteral("600900")});
    // The rows follow within the call; the empty view may take longer to go, hence the wait after
    // it.
    QCOMPARE(codesOf(page->visibleItems()), QStringList{QStringLiteral("600900")});
    QTRY_VERIFY(!page->emptyGroupView());
    QVERIFY(waitChart(page, QStringLiteral("600900")));
}

void TestWatchlistPage::rowSecondLine_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("industry");
    QTest::addColumn<QString>("created");
    QTest::addColumn<double>("mcap");
    QTest::addColumn<bool>("etf");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("cap");
    QTest::addColumn<bool>("industryChip");
    QTest::newRow("three parts: month and day") << "600519" << "白酒" << "2025-03-07" << 18000.0 << false << "03-07" << true << true;
    // The parts are counted from the front, so "2025-03-07-09" gives "03-07" and not "07-09".
    QTest::newRow("more parts: the second and third") << "600519" << "白酒" << "2025-03-07-09" << 1.0 << false << "03-07" << true << true;
    QTest::newRow("no dash: as it is") << "600519" << "白酒" << "20250307" << 1.0 << false << "20250307" << true << true;
    // Fewer than three parts means no year to cut off; the text is shown whole.
    QTest::newRow("two parts: as it is") << "600519" << "白酒" << "03-07" << 1.0 << false << "03-07" << true << true;
    // A market cap of 0 counts as unknown and is not shown, just as an empty date gives no text.
    QTest::newRow("no date, mcap 0: neither") << "600519" << "白酒" << "" << 0.0 << false << "" << false << true;
    QTest::newRow("an ETF named ETF: badge, no industry chip") << "510300" << "ETF" << "2025-01-02" << 33.0 << true << "01-02" << true << false;
    // The code is an arbitrary one, so the badge has to come from the industry, here in lower
    // case. The industry chip goes away with the badge.
    QTest::newRow("an ETF by its industry hint") << "123456" << "etf" << "" << 0.0 << true << "" << false << false;
}

// Checks the row's look as a function of the item alone, without opening a page. The name is "样本"
// in each case, so the badge cannot come from it.
void TestWatchlistPage::rowSecondLine()
{
    QFETCH(QString, code);
    QFETCH(QString, industry);
    QFETCH(QString, created);
    QFETCH(double, mcap);
    QFETCH(bool, etf);
    QFETCH(QString, date);
    QFETCH(bool, cap);
    QFETCH(bool, industryChip);
    WatchItem item;
    item.code = code;
    item.name = QStringLiteral("样本");
    item.industry = industry;
    item.created = created;
    item.mcap = mcap;
    const WatchRowLook look = watchRowLook(item);
    QCOMPARE(look.etfBadge, etf);
    QCOMPARE(look.date, date);
    QCOMPARE(look.marketCap, cap);
    QCOMPARE(look.industry, industryChip);
}

void TestWatchlistPage::rowMenuEntriesInOrder()
{
    WatchlistPage* page = openPage();
    QVERIFY(waitLoaded(page));
    QVERIFY(waitChart(page, QStringLiteral("000858")));
    // The demo ETF on the server: the row the page shows carries the server's market cap.
    const int etfRow = int(codesOf(page->visibleItems()).indexOf(QStringLiteral("510300")));
    // indexOf() gives -1 for a missing code, which at() below must not get.
    QVERIFY(etfRow >= 0);
    const WatchRowLook etf = watchRowLook(page->visibleItems().at(etfRow));
    QVERIFY(etf.etfBadge && etf.marketCap && !etf.industry);

    // A right-click on a row opens its menu, in the page's order.
    const QRect row = QRect(0, int(page->list()->rowExtent() * 2), page->list()->rowsView()->viewport()->width(),
                            int(page->list()->rowExtent()));
    // Sent to the viewport, with the position in its coordinates, because that is the widget a
    // real right-click in a scroll area reaches.
    QContextMenuEvent event(QContextMenuEvent::Mouse, row.center(), page->list()->rowsView()->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(page->list()->rowsView()->viewport(), &event);
    QMenu* menu = nullptr;
    // The assignment inside the condition is intended: it is repeated until a menu is the active
    // popup.
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QStringList values, labels;
    // The data is the entry's key and can differ from the text shown: "模拟跟踪" reads "加入模拟跟踪...",
    // and "保存" reads "导出图片".
    for (const QAction* a : menu->actions()) {
        values << a->data().toString();
        labels << a->text();
        QVERIFY(a->isEnabled());
        QVERIFY(!a->icon().isNull());
    }
    QCOMPARE(values, (QStringList{QStringLiteral("复制代码"), QStringLiteral("策略回测"), QStringLiteral("模拟跟踪"), QStringLiteral("提醒"),
                                  QStringLiteral("移动分组"), QStringLiteral("保存"), QStringLiteral("取消自选")}));
    QCOMPARE(labels.at(2), QStringLiteral("加入模拟跟踪..."));
    test::saveScreenshot(menu, QStringLiteral("watchlist_page_row_menu"));
    // An open popup would take the input of the tests that follow.
    menu->close();
}

void TestWatchlistPage::exportOfTheChart_data()
{
    QTest::addColumn<bool>("withChart");
    QTest::newRow("empty chart: a toast, no save panel") << false;
    QTest::newRow("a chart: the save panel, then the file") << true;
}

// Triggers the export entry once with candles and once while they are held back. Without candles
// the page has to answer with a toast before the file selector is asked at all.
void TestWatchlistPage::exportOfTheChart()
{
    QFETCH(bool, withChart);
    // Shared with the facilities, so the test can still read `asked` after registering it.
    auto selector = std::make_shared<RecordingFileSelector>();
    QTemporaryDir dir;
    selector->folder = dir.path();
    Facilities::set<FileSelector>(selector);
    if (!withChart)
        m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 3000, QStringLiteral("app/day/his"));
    WatchlistPage* page = openPage();
    QVERIFY(waitLoaded(page));
    if (withChart)
        QVERIFY(waitChart(page, QStringLiteral("000858")));
    else
        QVERIFY(!page->loader().hasCandles());
    m_fx.presenter->clear();
    QMenu menu;
    page->buildRowMenu(menu, page->visibleItems().at(0));
    // The sixth entry, as in rowMenuEntriesInOrder(); the text is checked before it is triggered,
    // in case the order changes.
    QAction* save = menu.actions().at(5);
    QCOMPARE(save->text(), QStringLiteral("导出图片"));
    save->trigger();
    if (!withChart) {
        QTRY_VERIFY(toasts().contains(QStringLiteral("没有可导出的数据")));
        // Time for a panel that should not open to be asked for after all.
        QTest::qWait(100);
        QVERIFY(selector->asked.isEmpty());
        return;
    }
    QTRY_COMPARE(selector->asked.size(), 1);
    // Stock name, code and the page's base date, joined by underscores.
    const QString expected = QStringLiteral("五粮液_000858_%1.png").arg(page->baseDate().toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(selector->asked.first(), expected);
    // The file is written after the selector has answered, so its existence is waited for.
    QTRY_VERIFY(QFileInfo::exists(dir.filePath(expected)));
    QVERIFY(toasts().contains(QStringLiteral("已保存到: ") + dir.filePath(expected)));
}

void TestWatchlistPage::groupTabsBeyondTheColumn()
{
    // Set before the page is made, so that it is laid out with the narrow column from the start.
    UserData::stockListWidth = 226;
    WatchlistPage* page = openPage();
    QVERIFY(waitLoaded(page));
    WatchlistGroupTabs* bar = page->groupTabs();
    QTRY_COMPARE(bar->tabs().size(), 4);
    // Lets pending layout work finish before the overflow and the fades are read.
    QCoreApplication::processEvents();
    // The four tabs do not fit the column: the row fades out where more lie, and a button lists
    // every group; the bar's own buttons are whole.
    QVERIFY(bar->strip()->overflows());
    QVERIFY(bar->strip()->fadesRight());
    // At the left end nothing lies further left, so that side must not fade.
    QVERIFY(!bar->strip()->fadesLeft());
    const QStringList cut = test::cutControls(bar);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    QVERIFY(bar->allGroupsButton()->isVisible());
    QTest::mouseClick(bar->allGroupsButton(), Qt::LeftButton);
    QMenu* menu = bar->allGroupsMenu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << a->text();
    // The menu puts two spaces between label and count, where tabTexts() puts one.
    QCOMPARE(entries, (QStringList{"全部  11", "默认  4", "短线观察  4", "长线底仓  3"}));
    QVERIFY(menu->actions().first()->isChecked());
    test::saveScreenshot(page, QStringLiteral("watchlist_group_tabs_menu"));
    menu->actions().last()->trigger();
    menu->close();
    QTRY_COMPARE(page->selectedGroup(), QStringLiteral("长线底仓"));
    // The chosen tab comes into view whole, and stays there after a move changes the counts.
    auto shownWhole = [bar] {
        GroupTab* t = bar->tab(QStringLiteral("长线底仓"));
        return t && t->isVisible() && t->visibleRegion().boundingRect() == t->rect();
    };
    QTRY_VERIFY(shownWhole());
    QVERIFY(bar->strip()->fadesLeft());
    // Set by the callback, so the page is told of the move only after it has succeeded.
    bool moved = false;
    FavoritesService::instance().moveToGroup({QStringLiteral("300750")}, QStringLiteral("长线底仓"), [&moved](bool ok) { moved = ok; }, page);
    QTRY_VERIFY(moved);
    page->onStocksMovedIn(QStringLiteral("长线底仓"), {QStringLiteral("300750")});
    // 300750 joins the group's three stocks, which makes 4.
    QTRY_COMPARE(bar->tab(QStringLiteral("长线底仓"))->count(), 4);
    QCoreApplication::processEvents();
    QVERIFY(shownWhole());
    // Back to the first tab: it is scrolled into view again.
    page->selectGroup(QStringLiteral("全部"));
    QTRY_VERIFY(bar->tab(QStringLiteral("全部"))->visibleRegion().boundingRect() == bar->tab(QStringLiteral("全部"))->rect());
}

// Cancelling has to empty the loader at once and also make it ignore an answer that is still on
// its way.
void TestWatchlistPage::cancelledLoadsNeverReachTheChart()
{
    WatchlistPage* page = openPage();
    QVERIFY(waitLoaded(page));
    QVERIFY(waitChart(page, QStringLiteral("000858")));
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 500, QStringLiteral("app/day/his"));
    page->loader().loadAroundDate(QStringLiteral("600036"));
    // Called before the event loop runs again, so the load has had no chance to finish.
    page->loader().cancelPendingLoads();
    QVERIFY(!page->loader().hasCandles());
    QVERIFY(!page->loader().shownCode());
    QVERIFY(!page->loader().selectedBar().value());
    // Longer than the 500 ms the answer is held back, so a late one would have arrived by now.
    QTest::qWait(900);
    QVERIFY(!page->loader().hasCandles());
    QVERIFY(page->chartArea()->showsEmptyState());
}

// Supplies main() with the application object the widgets need. The moc file is included because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestWatchlistPage)
#include "tst_watchlist_page.moc"
