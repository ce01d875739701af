// The stock search dialog driven by keys over a real stock library (database filled through the
// updater), and once against the development server.
#include "stocks/type_ahead_search.h"
#include "net/api_client.h"
#include "platform/app_paths.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "recording_presenter.h"
#include "stocks/stock_library_updater.h"
#include "stocks/ui/stock_search_dialog.h"
#include "stocks/ui/stock_search_result_list.h"
#include "store/local_database.h"
#include "support/fake_api_get.h"
#include "support/stock_list_fixture.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"
#include "theme/ui/app_theme.h"
#include "tools/devserver/dev_server.h"
#include "widgets/ui/overlay_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace tavo;
using test::FakeApiGet;

namespace {

using test::stockRow;

StockCode row(const QString& code, const QString& name, std::optional<QString> industry = std::nullopt)
{
    return stockRow(code, name, std::move(industry));
}

Json listAnswer(const QList<StockCode>& rows)
{
    return test::stockListAnswer(rows);
}



// The tests count on these rows. "600" matches 600519 and 600036 but none of the 6010xx codes,
// "银行" matches two names, "茅台", "招商" and "gzmt" one each, and "6010" exactly the 30 generated
// rows, 601000 to 601029. A row added here can change those counts.
QList<StockCode> universe()
{
    QList<StockCode> rows{row("600519", QStringLiteral("贵州茅台"), QStringLiteral("白酒")),
                          row("600036", QStringLiteral("招商银行"), QStringLiteral("银行")),
                          row("510300", QStringLiteral("沪深300ETF"), QStringLiteral("ETF")),
                          row("000001", QStringLiteral("平安银行"), QStringLiteral("银行"))};
    for (int i = 0; i < 30; ++i)
        rows.append(row(QStringLiteral("6010%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("测试股份%1").arg(i),
                        QStringLiteral("机械")));
    return rows;
}

} // namespace

// Each test gets its own window, updater, faked API and empty database; the first search in a test
// fills that database from m_universe. Most tests then drive the dialog with key events and wait
// with QTRY macros, since answers arrive through the event loop.
class TstStockSearchDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void typingIsDebounced();
    void clearingShowsNothing();
    void singleResultIsHighlighted();
    void severalResultsEnterChoosesFirst();
    void enterWhileDebouncingSearchesThenChooses();
    void highlightWrapsBothWays();
    void staleAnswersAreDropped();
    void noMatchAndLibraryRefresh();
    void failedSearchShowsNoMatchAndToast();
    void escapeAndCloseGiveNothing_data();
    void escapeAndCloseGiveNothing();
    void destroyedWhileOpenGivesNothingOnce();
    void againstTheDevelopmentServer();
    void screenshot();

private:
    StockSearchDialog* open();
    void type(const QString& text);

    std::unique_ptr<test::TestEnv> m_env;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    std::unique_ptr<FakeApiGet> m_api;
    // Works on the getter taken from m_api, so it is created after m_api and destroyed before it.
    std::unique_ptr<StockLibraryUpdater> m_updater;
    std::unique_ptr<QMainWindow> m_window;
    // The list the faked server gives out. A test may change it while running, and the next
    // request then sees the change.
    QList<StockCode> m_universe;
};

void TstStockSearchDialog::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_presenter = test::RecordingPresenter::install();
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    AppTheme::instance().install();
    test::setTestTheme(false);
    m_universe = universe();
    // The lambda captures this and builds its answer at request time, not here.
    // noMatchAndLibraryRefresh() relies on that when it appends a stock later.
    m_api = std::make_unique<FakeApiGet>([this](const ApiGetRequest&) { return FakeApiGet::Answer::success(listAnswer(m_universe)); });
    m_updater = std::make_unique<StockLibraryUpdater>(m_api->get());
    m_window = std::make_unique<QMainWindow>();
    m_window->resize(900, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    setOverlayHostWindow(m_window.get());
}

void TstStockSearchDialog::cleanup()
{
    // Teardown runs from user to used: dialogs hold the updater and have the window as parent, the
    // updater uses the API, and the database lives in the environment. The window may already be
    // gone after destroyedWhileOpenGivesNothingOnce(); resetting an empty pointer does nothing.
    test::deleteTopLevel<StockSearchDialog>();
    m_window.reset();
    m_updater.reset();
    m_api.reset();
    Facilities::remove<PlatformBrightness>();
    test::RecordingPresenter::uninstall();
    LocalDatabase::closeForTests();
    m_env.reset();
}

// The window is the dialog's parent and cleanup() deletes what is left open, so callers do not
// delete the result.
StockSearchDialog* TstStockSearchDialog::open()
{
    auto* dialog = new StockSearchDialog(m_window.get(), m_updater.get());
    dialog->present();
    // QVERIFY cannot be used in a function that returns a value, so a dialog that fails to appear
    // is only reported as a warning.
    if (!QTest::qWaitForWindowExposed(dialog))
        qWarning("dialog not exposed");
    dialog->activateWindow();
    // type() writes to whatever widget has the focus, so the field must have it before a test
    // types.
    dialog->field()->setFocus();
    return dialog;
}

void TstStockSearchDialog::type(const QString& text)
{
    // Goes through the focus widget as a real keyboard would, which also checks that the dialog
    // keeps the focus in its field. A failed check leaves only this helper, not the calling test.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(field);
    // QTest types ASCII only; an input method commits Chinese text as one insertion.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(field, text);
    else
        field->insert(text);
}

void TstStockSearchDialog::typingIsDebounced()
{
    StockSearchDialog* d = open();
    QCOMPARE(d->size(), QSize(StockSearchDialog::kWidth + 48, StockSearchDialog::kHeight + 48));
    QCOMPARE(d->field()->placeholderText(), QStringLiteral("输入代码或名称"));
    QVERIFY(d->field()->hasFocus());
    // 6, 60, 600 within 100 ms: one search, for 600.
    QTest::keyClick(d->field(), Qt::Key_6);
    QTest::keyClick(d->field(), Qt::Key_0);
    QTest::keyClick(d->field(), Qt::Key_0);
    // Checked before the event loop gets time to fire the timer: the keys have been taken in, but
    // no search has started.
    QVERIFY(d->search().isDebouncing());
    QCOMPARE(d->searchCount(), 0);
    QTRY_COMPARE(d->searchCount(), 1);
    QCOMPARE(d->search().lastQuery(), QStringLiteral("600"));
    QTRY_VERIFY(!d->isLoading());
    QCOMPARE(d->results().size(), 2); // 600519 and 600036
    // The same text again (a space at the end normalises away) is not searched twice.
    QTest::keyClick(d->field(), Qt::Key_Space);
    // Longer than the debounce, so a second search would have started by now.
    QTest::qWait(150);
    QCOMPARE(d->searchCount(), 1);
}

void TstStockSearchDialog::clearingShowsNothing()
{
    StockSearchDialog* d = open();
    type(QStringLiteral("茅台"));
    QTRY_COMPARE(d->results().size(), 1);
    const int searches = d->searchCount();
    const int generation = d->search().generation();
    d->field()->selectAll();
    QTest::keyClick(d->field(), Qt::Key_Backspace);
    QVERIFY(d->results().isEmpty());
    QVERIFY(!d->search().isDebouncing());
    // Clearing moves the generation on by one although no search starts, and the search count
    // below stays as it was.
    QCOMPARE(d->search().generation(), generation + 1);
    QCOMPARE(d->search().lastQuery(), QString());
    QTest::qWait(150);
    QCOMPARE(d->searchCount(), searches);
    // An empty field is not a failed search, so the empty list must come without the no-match
    // notice.
    QVERIFY(!d->isNoMatchShown());
}

void TstStockSearchDialog::singleResultIsHighlighted()
{
    StockSearchDialog* d = open();
    std::optional<StockCode> chosen;
    // The choice is copied while the closed signal is being delivered, so the checks below do not
    // depend on the dialog still existing.
    connect(d, &BarrierDialog::closed, this, [&] { chosen = d->chosen(); });
    type(QStringLiteral("gzmt"));
    QTRY_COMPARE(d->results().size(), 1);
    // A single result is highlighted without any arrow key, and dialog and list must agree on the
    // index.
    QCOMPARE(d->highlight(), 0);
    QCOMPARE(d->resultList()->highlight(), 0);
    QTest::keyClick(d->field(), Qt::Key_Return);
    QTRY_VERIFY(chosen);
    QCOMPARE(chosen->code, QStringLiteral("600519"));
}

void TstStockSearchDialog::severalResultsEnterChoosesFirst()
{
    StockSearchDialog* d = open();
    type(QStringLiteral("银行"));
    QTRY_COMPARE(d->results().size(), 2);
    // With several results -1 means that no row is highlighted. Enter then takes the first row,
    // whichever of the two banks that is, so the test reads the code from the list and does not
    // fix it.
    QCOMPARE(d->highlight(), -1);
    const QString first = d->results().first().code;
    QTest::keyClick(d->field(), Qt::Key_Enter);
    QVERIFY(d->chosen());
    QCOMPARE(d->chosen()->code, first);
}

void TstStockSearchDialog::enterWhileDebouncingSearchesThenChooses()
{
    StockSearchDialog* d = open();
    type(QStringLiteral("招商"));
    QVERIFY(d->search().isDebouncing());
    QCOMPARE(d->searchCount(), 0);
    // Enter during the debounce starts the search at once: the count goes from 0 to 1 within the
    // key event. The choice has to wait for the answer, and as 招商 matches one stock it can only be
    // 600036.
    QTest::keyClick(d->field(), Qt::Key_Return);
    QCOMPARE(d->searchCount(), 1);
    QVERIFY(!d->search().isDebouncing());
    QTRY_VERIFY(d->chosen());
    QCOMPARE(d->chosen()->code, QStringLiteral("600036"));
}

void TstStockSearchDialog::highlightWrapsBothWays()
{
    StockSearchDialog* d = open();
    type(QStringLiteral("6010"));
    QTRY_COMPARE(d->results().size(), 30);
    QCOMPARE(d->highlight(), -1);
    // From none: up gives the last row (scrolled into view), down from the last the first.
    QTest::keyClick(d->field(), Qt::Key_Up);
    QCOMPARE(d->highlight(), 29);
    QScrollBar* bar = d->scrollArea()->verticalScrollBar();
    QVERIFY(bar->value() > 0);
    // The scroll position plus the visible height must reach the bottom edge of row 30; a smaller
    // sum would mean that the last row is cut off.
    QVERIFY(bar->value() + d->scrollArea()->viewport()->height() >= 30 * StockSearchResultList::kRowHeight);
    QTest::keyClick(d->field(), Qt::Key_Down);
    QCOMPARE(d->highlight(), 0);
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(d->field(), Qt::Key_Down);
    QCOMPARE(d->highlight(), 1);
    // A fresh list starts without a highlight; down then gives the first row.
    d->field()->clear();
    type(QStringLiteral("601005"));
    // Waits for the new query by name, because the 30 results of the old one could otherwise be
    // taken for its answer.
    QTRY_VERIFY(!d->isLoading() && d->search().lastQuery() == QStringLiteral("601005"));
    QTRY_COMPARE(d->results().size(), 1);
    QTest::keyClick(d->field(), Qt::Key_Down);
    QCOMPARE(d->highlight(), 0); // one result: 0 stays 0 (wraps onto itself)
}

void TstStockSearchDialog::staleAnswersAreDropped()
{
    // The first fill is held, so both searches wait; the older answer arrives last and is dropped.
    LocalDatabase::closeForTests();
    m_env = std::make_unique<test::TestEnv>();
    m_api->setHandler([](const ApiGetRequest&) { return FakeApiGet::Answer::hold(); });
    StockSearchDialog* d = open();
    // Passing true searches at once, without the debounce, as the count of 2 below shows.
    d->onQueryChanged(QStringLiteral("茅台"), true);
    QVERIFY(d->isLoading());
    d->onQueryChanged(QStringLiteral("招商"), true);
    QCOMPARE(d->searchCount(), 2);
    QSignalSpy applied(d, &StockSearchDialog::resultsApplied);
    // Two searches wait, but one request went out: both depend on the same first fill. Answering
    // request 0 therefore releases both.
    QTRY_COMPARE(m_api->count(), 1);
    m_api->succeed(0, listAnswer(m_universe));
    // Results were applied once, and they belong to 招商, the later query.
    QTRY_COMPARE(applied.size(), 1);
    QCOMPARE(d->results().size(), 1);
    QCOMPARE(d->results().first().code, QStringLiteral("600036"));
    QVERIFY(!d->isLoading());
}

void TstStockSearchDialog::noMatchAndLibraryRefresh()
{
    StockSearchDialog* d = open();
    type(QStringLiteral("新股"));
    QTRY_VERIFY(d->isNoMatchShown());
    QVERIFY(d->refreshLink()->isVisible());
    QVERIFY(d->refreshLink()->text().contains(QStringLiteral("未找到新股票？点击更新股票库")));
    // The server now lists the new stock: after the refresh the same query finds it.
    m_universe.append(row("688999", QStringLiteral("新股科技"), QStringLiteral("半导体")));
    // The query text does not change, so typing it again would not search. The refresh has to
    // repeat the search by itself, which is the one extra count below.
    const int searches = d->searchCount();
    d->refreshLibrary();
    QTRY_VERIFY(!d->isRefreshing());
    QTRY_COMPARE(d->results().size(), 1);
    QCOMPARE(d->searchCount(), searches + 1);
    QCOMPARE(d->results().first().code, QStringLiteral("688999"));
}

void TstStockSearchDialog::failedSearchShowsNoMatchAndToast()
{
    // The first fill fails (no list, and the store cannot be written): the search fails.
    LocalDatabase::closeForTests();
    m_env = std::make_unique<test::TestEnv>();
    const QString dir = AppPaths::current().appDataDir();
    // The API handler from init() stays in place, so it is the store that fails here, not the
    // network. With a plain file at the folder's path, the database folder cannot be created
    // again.
    QVERIFY(QDir(dir).removeRecursively());
    QFile blocker(dir);
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the database folder would be
    blocker.close();
    StockSearchDialog* d = open();
    QSignalSpy applied(d, &StockSearchDialog::resultsApplied);
    d->field()->setText(QStringLiteral("600519"));
    QTRY_COMPARE(applied.size(), 1);
    QVERIFY(!d->isLoading());
    QVERIFY(d->results().isEmpty());
    QVERIFY(d->isNoMatchShown());
    QVERIFY(m_presenter->toasts().contains(QStringLiteral("股票搜索失败，请稍后重试")));
    // Frees the path again before cleanup() takes the environment down.
    QFile::remove(dir);
}

void TstStockSearchDialog::escapeAndCloseGiveNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("close button") << false;
}

void TstStockSearchDialog::escapeAndCloseGiveNothing()
{
    QFETCH(bool, escape);
    int calls = 0;
    // Starts with a value on purpose: only a callback that really passes nothing can make the
    // final check succeed. Starting empty, it would pass even if the callback never wrote to it.
    std::optional<StockCode> got = StockCode{};
    auto* d = showStockSearchDialog(m_window.get(), [&](std::optional<StockCode> r) {
        ++calls;
        got = r;
    }, this, m_updater.get());
    QVERIFY(QTest::qWaitForWindowExposed(d));
    d->field()->insert(QStringLiteral("茅台"));
    // One result is highlighted by itself, so there is a row that Enter would choose. Escape and
    // the close button must still report no choice.
    QTRY_COMPARE(d->results().size(), 1);
    if (escape)
        QTest::keyClick(d->field(), Qt::Key_Escape);
    else
        QTest::mouseClick(static_cast<QAbstractButton*>(d->closeButton()), Qt::LeftButton);
    QTRY_COMPARE(calls, 1);
    QVERIFY(!got);
}

// The window goes with the dialog still open: its field has the focus and its filter, a typed
// search waits for the debounce, the base reports the close from its destructor. The caller hears
// "no choice" once; under the sanitizers a handler that runs on the half-destroyed dialog fails
// this suite.
void TstStockSearchDialog::destroyedWhileOpenGivesNothingOnce()
{
    int calls = 0;
    std::optional<StockCode> got = StockCode{};
    auto* d = showStockSearchDialog(m_window.get(), [&](std::optional<StockCode> r) {
        ++calls;
        got = r;
    }, this, m_updater.get());
    QVERIFY(QTest::qWaitForWindowExposed(d));
    d->activateWindow();
    d->field()->setFocus();
    QTRY_VERIFY(d->field()->hasFocus());
    QTest::keyClicks(d->field(), QStringLiteral("6005"));
    // Makes sure a search is still pending at the moment of destruction, which is the case under
    // test.
    QVERIFY(d->search().isDebouncing());
    QPointer<StockSearchDialog> guard(d);
    // Deleting the window deletes the dialog as its child, so the report must have arrived by the
    // time this line returns. The later wait passes the debounce and shows that the pending search
    // does not cause a second call.
    m_window.reset();
    QVERIFY(!guard);
    QCOMPARE(calls, 1);
    QVERIFY(!got);
    QTest::qWait(150);
    QCOMPARE(calls, 1);
}

void TstStockSearchDialog::againstTheDevelopmentServer()
{
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    dev::DevServer server(o);
    // Port 0 lets the system pick a free port, so the base URL can be read only after this call.
    QVERIFY(server.listen(0));
    // The client is one shared instance, so it is reset before and after the test; otherwise its
    // state would pass from one test to the next.
    ApiClient::instance().resetForTests();
    ApiClient::setBaseUrl(server.baseUrl());
    StockLibraryUpdater updater; // the real client
    auto* d = new StockSearchDialog(m_window.get(), &updater);
    d->present();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    std::optional<StockCode> chosen;
    connect(d, &BarrierDialog::closed, this, [&] { chosen = d->chosen(); });
    QTest::keyClicks(d->field(), QStringLiteral("szzs"));
    QTest::keyClick(d->field(), Qt::Key_Return);
    // The first search downloads the stock list over a real connection before it can answer, so it
    // gets 20 seconds in place of the default five.
    QTRY_VERIFY_WITH_TIMEOUT(chosen.has_value(), 20000);
    QCOMPARE(chosen->code, QStringLiteral("000001.SH")); // the core index comes first
    ApiClient::instance().resetForTests();
}

void TstStockSearchDialog::screenshot()
{
    StockSearchDialog* d = open();
    type(QStringLiteral("6"));
    QTRY_VERIFY(d->results().size() > 5);
    // Two steps down go from no highlight to row 0 and then row 1, so the picture shows the
    // highlight away from the first row.
    QTest::keyClick(d->field(), Qt::Key_Down);
    QTest::keyClick(d->field(), Qt::Key_Down);
    QTest::qWait(200);
    test::saveScreenshot(d, QStringLiteral("stock_search_dialog_light"));
    test::setTestTheme(true);
    QTest::qWait(50);
    test::saveScreenshot(d, QStringLiteral("stock_search_dialog_dark"));
    d->field()->setText(QStringLiteral("不存在的股票"));
    QTRY_VERIFY(d->isNoMatchShown());
    test::saveScreenshot(d, QStringLiteral("stock_search_dialog_no_match"));
    // The theme belongs to a shared instance, so the light one is put back for whatever runs next.
    test::setTestTheme(false);
}

// The dialog is made of widgets, so this suite needs a full QApplication, unlike the search tests
// without a window.
QTEST_MAIN(TstStockSearchDialog)
#include "tst_stock_search_dialog.moc"
