// The stock lookup view driven by keys: a real stock library (filled through the updater from a
// scripted list), boards from a scripted source, K-lines from the development server.
#include "stocks/type_ahead_search.h"
#include "account/auth_service.h"
#include "charts/ui/kline_chart_inner_view.h"
#include "charts/ui/kline_chart_panel.h"
#include "net/api_client.h"
#include "platform/facilities.h"
#include "platform/file_selector.h"
#include "platform/platform_brightness.h"
#include "chart_screen_fixture.h"
#include "recording_presenter.h"
#include "shell/ui/main_shell_pages.h"
#include "stocks/kline_loader.h"
#include "stocks/stock_library_updater.h"
#include "charts/ui/chart_export.h"
#include "stocks/ui/global_search_panel.h"
#include "stocks/ui/kline_chart_notice.h"
#include "text/formatters.h"
#include "stocks/ui/stock_lookup_dialog.h"
#include "store/local_database.h"
#include "store/session.h"
#include "store/user_data.h"
#include "support/fake_api_get.h"
#include "support/stock_list_fixture.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"
#include "theme/ui/app_theme.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/dev_users.h"
#include "watchlist/favorites_service.h"
#include "widgets/ui/compact_date_field.h"
#include "widgets/ui/overlay_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QtTest>

using namespace tavo;
using test::FakeApiGet;

namespace {

// The rows are chosen to give known hit counts. "6010" matches the 30 codes 601000 to 601029, more
// than the list shows; "yh" matches the two banks by their pinyin initials; "gzmt" matches one
// stock. "bj" matches no stock, since 白酒 is an industry here and not a name.
QList<StockCode> universe()
{
    QList<StockCode> rows{test::stockRow("600519", QStringLiteral("贵州茅台"), QStringLiteral("白酒")),
                          test::stockRow("600036", QStringLiteral("招商银行"), QStringLiteral("银行")),
                          test::stockRow("000001", QStringLiteral("平安银行"), QStringLiteral("银行")),
                          test::stockRow("510300", QStringLiteral("沪深300ETF"), QStringLiteral("ETF"))};
    // The code pads i to two digits while the name does not: i = 2 gives 601002 and 测试股份2.
    for (int i = 0; i < 30; ++i)
        rows.append(test::stockRow(QStringLiteral("6010%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("测试股份%1").arg(i),
                                   QStringLiteral("机械")));
    return rows;
}

// Boards by exact query; opening one is recorded.
class ScriptedBoards : public BoardSource {
public:
    // "yh" adds a board to stock hits, "bj" gives a board alone. Any other text finds no board, so
    // the remaining queries test stocks by themselves.
    QHash<QString, QList<BoardHit>> byQuery{
        {QStringLiteral("yh"), {BoardHit{QStringLiteral("BK0475"), QStringLiteral("银行"), QStringLiteral("parent"), 42, 0}}},
        {QStringLiteral("bj"), {BoardHit{QStringLiteral("BK0896"), QStringLiteral("白酒"), QStringLiteral("child"), 20, 0}}}};
    // Board names in the order they were opened; a test compares the whole list, so an extra
    // opening shows up too.
    QStringList opened;
    // Reports boards as present, so the view has no reason to wait for a fetch.
    bool isEmpty() const override { return false; }
    // Calls back before returning and accepts an empty callback, so no test depends on when boards
    // arrive.
    void fetch(bool, QObject*, std::function<void()> done) override
    {
        if (done)
            done();
    }
    // value() gives an empty list for an unknown query, and mid() keeps the caller's limit.
    QList<BoardHit> search(const QString& query, int limit) override { return byQuery.value(query).mid(0, limit); }
    void open(QWidget*, const BoardHit& board) override { opened.append(board.name); }
};

// Acts as a user who opens the save dialog and cancels it: the suggested name is kept and no
// location is returned, so no file is written.
class CancellingFileSelector : public FileSelector {
public:
    // Stays empty until a location is asked for, which lets a test prove that the dialog was never
    // opened.
    QString suggested;
    std::optional<QString> saveFileLocation(const SaveFileRequest& r, QWidget*) override
    {
        suggested = r.suggestedName;
        return std::nullopt;
    }
    QStringList openFiles(const OpenFilesRequest&, QWidget*) override { return {}; }
};

} // namespace

// Each test gets its own window, updater and board source from init(). open() puts a view into the
// window, and typeIntoField() and search() drive its query field; the tests then read the view's
// state and the loader behind it.
class TstStockLookupDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void opensWithTheCodeAndThePageFocused();
    void keyboardModel_data();
    void keyboardModel();
    void typeToSearch_data();
    void typeToSearch();
    void focusingSelectsASixCharacterCode();
    void destroyedWhileTheFieldHasTheFocus();
    void enterRightAfterTyping_data();
    void enterRightAfterTyping();
    void enterOnAnEmptyListDoesNothing();
    void arrowsWalkOnlyWithoutList();
    void tapChoosesAndHoldsApplying();
    void favoriteNeedsACode();
    void favoriteAddsToTheServersWatchlist();
    void noMatchRefreshSearchesAgain();
    void exportNeedsCandlesAndSuggestsAName();
    void shellFactoryBuildsTheView();
    void headerLeavesTheCrosshairBarWhenItIsOff();
    void chartAreaSaysWhatItShows_data();
    void chartAreaSaysWhatItShows();

private:
    // Without a navigate callback the view is opened as a page that has no list of stocks to walk
    // through.
    StockLookupDialog* open(const QString& code, std::function<void(bool)> navigate = {});
    void typeIntoField(StockLookupDialog* view, const QString& text);
    void search(StockLookupDialog* view, const QString& text);

    test::ChartScreenFixture m_fixture;
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    // The updater is built from the function this object hands out, so it has to outlive
    // m_updater; cleanup() resets them in that order.
    std::unique_ptr<FakeApiGet> m_api;
    std::unique_ptr<StockLibraryUpdater> m_updater;
    std::shared_ptr<ScriptedBoards> m_boards;
    // This and the window below are borrowed from m_fixture and hold good between init() and
    // cleanup().
    dev::DevServer* m_dev = nullptr;
    QMainWindow* m_window = nullptr;
};

void TstStockLookupDialog::init()
{
    // If the setup fails, QVERIFY returns here before the pointers are set, and Qt Test skips the
    // test function.
    QVERIFY(m_fixture.setUp(QSize(1100, 720)));
    m_presenter = m_fixture.presenter;
    m_dev = m_fixture.server.get();
    m_window = m_fixture.window.get();
    const QList<StockCode> rows = universe();
    // The handler holds its own copy of the rows, because it is called long after this function
    // has returned.
    m_api = std::make_unique<FakeApiGet>([rows](const ApiGetRequest&) { return FakeApiGet::Answer::success(test::stockListAnswer(rows)); });
    m_updater = std::make_unique<StockLibraryUpdater>(m_api->get());
    m_boards = std::make_shared<ScriptedBoards>();
    // The board source is set for the whole process, so cleanup() has to take it back before the
    // next test.
    setBoardSource(m_boards);
}

void TstStockLookupDialog::cleanup()
{
    m_fixture.window.reset(); // the views before the services they use
    setBoardSource(nullptr);
    m_boards.reset();
    m_updater.reset();
    m_api.reset();
    // One test registers a selector of its own. It is removed after every test, so a failure
    // halfway through that test cannot leak it into the next.
    Facilities::remove<FileSelector>();
    m_presenter.reset();
    m_fixture.tearDown();
}

// Builds the view on this test's updater and waits until the page itself has the focus, since the
// key tests rely on that starting state. The view belongs to the window: a second call replaces
// the first view, whose pointer must not be used afterwards.
StockLookupDialog* TstStockLookupDialog::open(const QString& code, std::function<void(bool)> navigate)
{
    StockLookupParams params;
    params.code = code;
    params.onNavigate = std::move(navigate);
    auto* view = new StockLookupDialog(std::move(params), nullptr, m_updater.get());
    m_window->setCentralWidget(view);
    // Only a warning, because QVERIFY expands to a plain return and cannot be used in a function
    // that returns a pointer. The checks in the test then report the failure.
    if (!QTest::qWaitFor([view] { return view->hasFocus(); }))
        qWarning("the page did not take the focus");
    return view;
}

// Enters text as a user would, key by key, so that the field's change handling and its debounce
// take part. Setting the text directly does not start a search.
void TstStockLookupDialog::typeIntoField(StockLookupDialog* view, const QString& text)
{
    view->queryField()->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents(); // the focus task places the cursor
    // The old content is selected so that the first key replaces it, whatever the focus handling
    // did with the cursor.
    view->queryField()->selectAll();
    QTest::keyClicks(view->queryField(), text);
}

// Types and waits for the results to reach the view. The spy is created before the first key, so
// the signal cannot slip by between typing and waiting.
void TstStockLookupDialog::search(StockLookupDialog* view, const QString& text)
{
    QSignalSpy applied(view, &StockLookupDialog::resultsApplied);
    typeIntoField(view, text);
    QVERIFY(applied.wait(5000));
}

// The page, not the field, must hold the focus after opening, or the arrow keys would go to the
// text field instead of walking through stocks.
void TstStockLookupDialog::opensWithTheCodeAndThePageFocused()
{
    StockLookupDialog* view = open(QStringLiteral("600519"));
    QCOMPARE(view->queryField()->text(), QStringLiteral("600519"));
    QVERIFY(view->hasFocus());
    QVERIFY(!view->queryField()->hasFocus());
    QCOMPARE(view->loader().requestedCode().value_or(QString()), QStringLiteral("600519"));
    // No date was passed in, so the view falls back to today, and the chart highlights that day as
    // ISO text.
    QCOMPARE(view->baseDate(), QDate::currentDate());
    // The candles come over a real connection to the development server, hence the long limit; the
    // macro returns as soon as they are there.
    QTRY_VERIFY_WITH_TIMEOUT(view->loader().hasCandles(), 20000);
    QCOMPARE(view->chartPanel()->inputs().highlightDates, QStringList{QDate::currentDate().toString(Qt::ISODate)});
    QVERIFY(!view->isHitListVisible());
}

// The start column is the highlight before any key, with -1 for none. Down adds one and up takes
// one away, both wrapping at the number of entries.
void TstStockLookupDialog::keyboardModel_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("keys"); // D down, U up
    QTest::addColumn<int>("highlight");
    QTest::newRow("down from none: the first") << "6010" << 10 << -1 << "D" << 0;
    // Up from none goes from -1 to -2, which wraps to 8 in a list of ten. The last entry, 9, is
    // reached from the first one instead.
    QTest::newRow("up from none: n - 2") << "6010" << 10 << -1 << "U" << 8;
    QTest::newRow("down twice") << "6010" << 10 << -1 << "DD" << 1;
    QTest::newRow("up from the first: the last") << "6010" << 10 << -1 << "DU" << 9;
    // Eleven steps from -1 arrive at 10, one past the last index 9, and wrap to 0.
    QTest::newRow("down past the last wraps") << "6010" << 10 << -1 << "DDDDDDDDDDD" << 0;
    // One board and two banks make three entries with the board at index 0. Up from none gives -2
    // + 3 = 1, the first stock.
    QTest::newRow("boards first, up from none") << "yh" << 3 << -1 << "U" << 1;
    // A single entry is highlighted without a key, and wrapping in a list of one leads back to it.
    QTest::newRow("one stock: highlighted, stays") << "600519" << 1 << 0 << "U" << 0;
    QTest::newRow("one stock, down stays") << "600519" << 1 << 0 << "D" << 0;
    QTest::newRow("only a board: highlighted") << "bj" << 1 << 0 << "UD" << 0;
}

void TstStockLookupDialog::keyboardModel()
{
    QFETCH(QString, query);
    QFETCH(int, entries);
    QFETCH(int, start);
    QFETCH(QString, keys);
    QFETCH(int, highlight);
    // Set if a key gets past the list and reaches the page's navigation, which must not happen
    // while hits are shown.
    bool walked = false;
    StockLookupDialog* view = open(QStringLiteral("600519"), [&walked](bool) { walked = true; });
    search(view, query);
    QVERIFY(view->isHitListVisible());
    QCOMPARE(view->entryCount(), entries);
    QCOMPARE(view->highlight(), start);
    for (QChar k : keys)
        QTest::keyClick(view->queryField(), k == QLatin1Char('D') ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(view->highlight(), highlight);
    // The view and the drawn list each report a highlight; they must agree, or Enter would pick a
    // different row from the one the user sees.
    QCOMPARE(view->hitList()->highlight(), highlight);
    QVERIFY(!walked);
    if (query == QLatin1String("yh")) {
        QTRY_VERIFY(view->hitList()->isVisible());
        test::saveScreenshot(view, QStringLiteral("stock_lookup_hit_list"));
    }
}

// A complete code, either six characters or an index code with its suffix, is taken as finished,
// so a new key starts over. Anything shorter is continued: "60" and "0" give "600".
void TstStockLookupDialog::typeToSearch_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::newRow("six characters: replaced") << "600519" << "0" << "0";
    QTest::newRow("shorter: appended") << "60" << "0" << "600";
    QTest::newRow("index code: replaced") << "000300.SH" << "1" << "1";
    QTest::newRow("letters: appended") << "gz" << "m" << "gzm";
    QTest::newRow("empty") << "" << "a" << "a";
}

void TstStockLookupDialog::typeToSearch()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    StockLookupDialog* view = open(QStringLiteral("600519"));
    view->queryField()->setText(before); // while the page has the focus: no search
    QVERIFY(!view->search().isDebouncing());
    // The keys go to the page and not to the field. The page has to pass the character on and move
    // the focus, so that the next key lands in the field by itself.
    QTest::keyClicks(view, typed);
    QVERIFY(view->queryField()->hasFocus());
    QCOMPARE(view->queryField()->text(), after);
    // The cursor must stand at the end with the rest of the text in place, or the next key would
    // be inserted before it or overwrite it.
    QCOMPARE(view->queryField()->cursorPosition(), after.size());
    QVERIFY(view->search().isDebouncing()); // the change searches
    // A key without a letter or digit is left alone.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Comma);
    QCOMPARE(view->queryField()->text(), after);
}

// A click on a complete code selects it, so typing replaces it. A shorter text is still being
// written, so there the cursor goes to the end and nothing is selected.
void TstStockLookupDialog::focusingSelectsASixCharacterCode()
{
    StockLookupDialog* view = open(QStringLiteral("600519"));
    QTest::mouseClick(view->queryField(), Qt::LeftButton);
    // Polled, because the selection is made by a task that runs after the focus event and not
    // within the click.
    QTRY_COMPARE(view->queryField()->selectedText(), QStringLiteral("600519"));
    view->setFocus();
    view->queryField()->setText(QStringLiteral("6005"));
    QTest::mouseClick(view->queryField(), Qt::LeftButton);
    QTRY_COMPARE(view->queryField()->cursorPosition(), 4);
    QVERIFY(view->queryField()->selectedText().isEmpty());
}

// The page goes while its field has the focus and the window stays (the back button takes no
// focus): the field's focus-out comes from the page's own destruction. Under the sanitizers a
// handler that runs on the half-destroyed page fails this suite.
void TstStockLookupDialog::destroyedWhileTheFieldHasTheFocus()
{
    StockLookupDialog* view = open(QStringLiteral("600519"));
    typeIntoField(view, QStringLiteral("6000"));
    QVERIFY(view->queryField()->hasFocus());
    // The guard turns null when the object is destroyed, which confirms that the page is really
    // gone before the timers are given time to fire.
    QPointer<StockLookupDialog> guard(view);
    delete view;
    QVERIFY(!guard);
    // Runs the event loop past the delay after which a blur returns the focus to the page. A timer
    // still tied to the deleted view would fire in this stretch.
    QTest::qWait(StockLookupDialog::kPageFocusAfterBlurMs + 50);
    QVERIFY(m_window->isVisible());
}

// Enter comes before the search has run, so the view must act on the text just typed and not on
// older hits.
void TstStockLookupDialog::enterRightAfterTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("loaded");   // the code then requested
    QTest::addColumn<QString>("boardOpened");
    QTest::newRow("finds a stock: the first") << "gzmt" << "600519" << "";
    QTest::newRow("several: the first") << "6010" << "601000" << "";
    // With no hit, the typed text itself is requested as a code.
    QTest::newRow("nothing found: the text itself") << "123456" << "123456" << "";
    // Opening a board loads no stock, so the requested code stays 000001, the one the view was
    // opened with.
    QTest::newRow("only a board: opens it") << "bj" << "000001" << "白酒";
}

void TstStockLookupDialog::enterRightAfterTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, loaded);
    QFETCH(QString, boardOpened);
    StockLookupDialog* view = open(QStringLiteral("000001"));
    typeIntoField(view, typed);
    QVERIFY(view->search().isDebouncing()); // within 100 ms of the last key
    QTest::keyClick(view->queryField(), Qt::Key_Return);
    // In the board row this already holds before Enter, so there the list of opened boards is what
    // shows that the key had its effect.
    QTRY_COMPARE(view->loader().requestedCode().value_or(QString()), loaded);
    QCOMPARE(m_boards->opened, boardOpened.isEmpty() ? QStringList{} : QStringList{boardOpened});
    QVERIFY(!view->isHitListVisible());
    QVERIFY(!view->queryField()->hasFocus());
    // After a choice the focus goes back to the page, which makes the arrow keys walk again.
    QVERIFY(view->hasFocus());
    // When a stock was found, its code replaces what was typed: "gzmt" becomes 600519. The two
    // excluded cases have no such replacement to check.
    if (boardOpened.isEmpty() && loaded != typed)
        QCOMPARE(view->queryField()->text(), loaded);
}

// Differs from pressing Enter while the search is still pending: here the empty result is already
// on screen, so the text is known to match nothing and is not tried as a code.
void TstStockLookupDialog::enterOnAnEmptyListDoesNothing()
{
    StockLookupDialog* view = open(QStringLiteral("000001"));
    search(view, QStringLiteral("zzzz"));
    QVERIFY(view->isHitListVisible());
    QVERIFY(view->hitList()->isNoMatchShown());
    // A reload of the same stock would leave the requested code unchanged, so the generation is
    // compared as well.
    const int generation = view->loader().generation();
    QTest::keyClick(view->queryField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(view->loader().generation(), generation);
    QCOMPARE(view->loader().requestedCode().value_or(QString()), QStringLiteral("000001"));
    QVERIFY(view->queryField()->hasFocus());
}

// The same keys have three meanings: they walk through stocks from the page, belong to the field
// while it has the focus, and move the highlight while hits are shown.
void TstStockLookupDialog::arrowsWalkOnlyWithoutList()
{
    QList<bool> steps;
    StockLookupDialog* view = open(QStringLiteral("600519"), [&steps](bool next) { steps.append(next); });
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_PageUp);
    // Down passes true for the next stock, PageUp passes false for the previous one.
    QCOMPARE(steps, (QList<bool>{true, false}));
    // While the field is typed in, its keys stay its own.
    view->queryField()->setFocus();
    QTest::keyClick(view->queryField(), Qt::Key_Down);
    QCOMPARE(steps.size(), 2);
    // With the list shown, the keys move the highlight.
    search(view, QStringLiteral("6010"));
    // The focus returns to the page while the list is still up. The key must then move the
    // highlight, so the number of steps stays at 2.
    view->setFocus();
    QCOMPARE(view->isHitListVisible(), true);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(steps.size(), 2);
    QCOMPARE(view->highlight(), 0);
}

// Choosing with the mouse takes the focus from the field while the list is open, so the blur
// timers and the choice overlap. The view has to end in the same state whichever comes last.
void TstStockLookupDialog::tapChoosesAndHoldsApplying()
{
    StockLookupDialog* view = open(QStringLiteral("600519"));
    search(view, QStringLiteral("6010"));
    GlobalSearchPanel* list = view->hitList();
    QTRY_VERIFY(list->isVisible());
    const QPoint at = list->entryRect(2).center();
    // The click must go to the child widget that lies under the point, so the position is
    // converted from the list's coordinates into that child's.
    QWidget* rows = list->childAt(at);
    QVERIFY(rows);
    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rows->mapFrom(list, at));
    // Entry 2 is the third row, and the codes count up from 601000, hence 601002.
    QCOMPARE(view->queryField()->text(), QStringLiteral("601002"));
    QCOMPARE(view->loader().requestedCode().value_or(QString()), QStringLiteral("601002"));
    QVERIFY(!view->isHitListVisible());
    // Still set right after the click. It is released later through the event loop, which the
    // polling further down keeps running.
    QVERIFY(view->isApplying());
    QVERIFY(view->hasFocus());
    QTRY_VERIFY(!view->isApplying());
    // The 200 ms hide and 300 ms page-focus timers leave the view as the choice left it.
    QTest::qWait(StockLookupDialog::kPageFocusAfterBlurMs + 50);
    QVERIFY(!view->isHitListVisible());
    QVERIFY(view->hasFocus());
}

void TstStockLookupDialog::favoriteNeedsACode()
{
    StockLookupDialog* view = open(QStringLiteral("600519"));
    // Blanks alone count as no code, so the text has to be trimmed before it is tested.
    view->queryField()->setText(QStringLiteral("   "));
    QTest::mouseClick(view->favoriteButton(), Qt::LeftButton);
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("请输入股票代码")});
}

// Follows a favourite from the button to the record kept by the server, so the fields actually
// sent are checked, not just the client's own state.
void TstStockLookupDialog::favoriteAddsToTheServersWatchlist()
{
    // The service is shared by the whole process. It is reset here to forget other tests' entries,
    // and again at the end to leave none of its own.
    FavoritesService::instance().resetForTests();
    const dev::DevUser& demo = m_dev->users().ensureDemo();
    Session::setToken(m_dev->users().issueToken(demo.id));
    StockLookupDialog* view = open(QStringLiteral("600519"));
    // The name arrives with the loaded data and is sent with the favourite, so the button may be
    // clicked only once it is known.
    QTRY_VERIFY_WITH_TIMEOUT(view->loader().name().has_value(), 20000);
    const QString name = *view->loader().name();
    // Another base date: it becomes the entry's creation date.
    const QDate base(2025, 3, 14);
    view->dateField()->openPicker();
    QTRY_VERIFY(view->dateField()->picker());
    // Emits the picker's signal instead of clicking a day, which keeps the test independent of the
    // month the calendar opens on.
    Q_EMIT view->dateField()->picker()->datePicked(base);
    QCOMPARE(view->baseDate(), base);
    QCOMPARE(view->dateField()->date(), std::optional<QDate>(base));
    QTest::mouseClick(view->favoriteButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(FavoritesService::instance().isFavorite(QStringLiteral("600519")), 20000);
    // The demo watchlist holds other stocks already: the new entry comes last.
    const Json& list = m_dev->favorites()[demo.id];
    QVERIFY(!list.empty());
    const Json& added = list.back();
    QCOMPARE(QString::fromStdString(added["code"].get<std::string>()), QStringLiteral("600519"));
    QCOMPARE(QString::fromStdString(added["name"].get<std::string>()), name);
    QCOMPARE(QString::fromStdString(added["shape"].get<std::string>()), QStringLiteral("yd"));
    QCOMPARE(QString::fromStdString(added["created"].get<std::string>()), QStringLiteral("2025-03-14"));
    // The industry is sent as empty text; the key must still be there, or reading it as a string
    // would throw.
    QCOMPARE(QString::fromStdString(added["industry"].get<std::string>()), QString());
    QVERIFY(!m_presenter->overlayShown());
    FavoritesService::instance().resetForTests();
}

// Starts from a text that finds nothing, then lets the library change underneath it. The field is
// not touched, so a new search can come only from the refresh.
void TstStockLookupDialog::noMatchRefreshSearchesAgain()
{
    StockLookupDialog* view = open(QStringLiteral("600519"));
    search(view, QStringLiteral("688999"));
    QVERIFY(view->hitList()->isNoMatchShown());
    // The library learns the stock; the link refreshes it and the same text is searched again.
    QList<StockCode> rows = universe();
    rows.append(test::stockRow("688999", QStringLiteral("新股科技"), QStringLiteral("半导体")));
    m_api->setHandler([rows](const ApiGetRequest&) { return FakeApiGet::Answer::success(test::stockListAnswer(rows, "v2")); });
    // Created after the first search, so the count covers nothing but the repeated one.
    QSignalSpy applied(view, &StockLookupDialog::resultsApplied);
    Q_EMIT view->hitList()->refreshLink()->linkActivated(QStringLiteral("refresh"));
    // The count is polled instead of using wait(), which would miss a signal already sent while
    // the link was being handled.
    QTRY_VERIFY_WITH_TIMEOUT(applied.count() > 0, 5000);
    QVERIFY(!view->isRefreshing());
    QCOMPARE(view->stocks().size(), 1);
    QCOMPARE(view->stocks().first().code, QStringLiteral("688999"));
    // The one hit is highlighted without a key, just as after typing.
    QCOMPARE(view->highlight(), 0);
}

// Covers both ends of the export: without candles it stops before the file dialog, and with them
// it offers a name made of stock name, code and base date.
void TstStockLookupDialog::exportNeedsCandlesAndSuggestsAName()
{
    auto selector = std::make_shared<CancellingFileSelector>();
    Facilities::set<FileSelector>(selector);
    // An empty code loads nothing, which gives a view without candles.
    StockLookupDialog* empty = open(QString());
    QTest::mouseClick(empty->exportButton(), Qt::LeftButton);
    QCOMPARE(m_presenter->toasts(), QStringList{QStringLiteral("没有可导出的数据")});
    QVERIFY(selector->suggested.isEmpty());

    // Drops the toast of the first part, since the check at the end expects none at all.
    m_presenter->clear();
    StockLookupDialog* view = open(QStringLiteral("600519"));
    QTRY_VERIFY_WITH_TIMEOUT(view->loader().hasCandles(), 20000);
    QTest::mouseClick(view->exportButton(), Qt::LeftButton);
    // The name comes from the loaded data and may be missing, so it is checked before it is used
    // to build the expected file name.
    const QString name = view->loader().name().value_or(QString());
    QVERIFY(!name.isEmpty());
    QCOMPARE(selector->suggested, name + QStringLiteral("_600519_") + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".png"));
    QVERIFY(m_presenter->toasts().isEmpty()); // cancelled: nothing else happens
    test::saveScreenshot(view, QStringLiteral("stock_lookup_600519"));
}

// The shell knows the page just as a QWidget made by a registered factory. The test proves that
// the factory is in place and builds the real view, with both ways out calling the given callback.
void TstStockLookupDialog::shellFactoryBuildsTheView()
{
    int closes = 0;
    QWidget* page = MainShellPages::instance().stockLookupPage(QStringLiteral("600519"), QStringLiteral("贵州茅台"),
                                                               [&closes] { ++closes; });
    auto* view = qobject_cast<StockLookupDialog*>(page);
    QVERIFY(view);
    m_window->setCentralWidget(view);
    QTRY_VERIFY_WITH_TIMEOUT(view->loader().hasCandles(), 20000);
    // The shown code, unlike the requested one, tells which stock the chart currently holds.
    QCOMPARE(view->loader().shownCode().value_or(QString()), QStringLiteral("600519"));
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    QTest::mouseClick(view->backButton(), Qt::LeftButton);
    // The callback merely counts, so the view stays alive after the first click and the second
    // button can be tried on it.
    QCOMPARE(closes, 2);
    QCOMPARE(view->closeButton()->toolTip(), QStringLiteral("关闭 (ESC)"));
}

void TstStockLookupDialog::headerLeavesTheCrosshairBarWhenItIsOff()
{
    StockLookupDialog* view = open(QStringLiteral("000001"));
    QTRY_VERIFY_WITH_TIMEOUT(view->loader().hasCandles(), 20000);
    // Candles alone are not enough: the chart must have been laid out before a click can be mapped
    // to a bar.
    QTRY_VERIFY(view->chartPanel()->viewport().has_value());
    auto* header = view->chartPanel()->findChild<QLabel*>(QStringLiteral("stockLookupChartHeader"));
    QVERIFY(header);
    // Uses the header's own formatter, so the comparison does not depend on how amounts are
    // rounded or which unit they get.
    const auto capText = [](const KlineBar& bar) { return QStringLiteral("市值 ") + formatAmount(bar.marketCap, false); };
    const KlineBar last = view->loader().bars().last();
    // A bar without a market value would give the text checks below nothing to tell bars apart by.
    QVERIFY(last.marketCap > 0);
    QTRY_VERIFY(header->text().contains(capText(last)));

    // The crosshair on a bar well inside the chart: the header shows that bar.
    QWidget* chart = view->chartPanel()->chartView();
    const QPoint onBar(chart->width() / 3, chart->height() / 3);
    // The click switches the crosshair on; the same kind of click further down switches it off.
    QTest::mouseClick(chart, Qt::LeftButton, {}, onBar);
    QTRY_VERIFY(view->loader().selectedBar().value() && view->loader().selectedBar().value()->date != last.date);
    const KlineBar crossed = *view->loader().selectedBar().value();
    // If both bars had the same value, a header stuck on the wrong one would go unnoticed.
    QVERIFY(crossed.marketCap != last.marketCap);
    QTRY_VERIFY(header->text().contains(capText(crossed)));

    // Moved and switched off at once, as a quick click does it: the frame painted on the move
    // reports its bar after the switch-off. With the crosshair off the header shows the last bar.
    const QPoint other(chart->width() / 4, chart->height() / 3);
    QTest::mouseMove(chart, other);
    // Paints at once instead of waiting for the event loop, so the bar under the pointer is
    // reported as close to the switch-off as possible.
    chart->repaint();
    QTest::mouseClick(chart, Qt::LeftButton, {}, other);
    // A fixed wait on purpose: polling would accept the first correct state, while the fault
    // looked for is a late report that overwrites it.
    QTest::qWait(100);
    QCOMPARE(view->loader().selectedBar().value()->date, last.date);
    QVERIFY2(header->text().contains(capText(last)), qPrintable(header->text()));
    // And so does the exported picture, which is the chart layer with its header.
    const QImage exported = renderChartExportImage(view->chartBoundary(), QStringLiteral("000001"),
                                                   view->loader().name().value_or(QString()));
    // The picture is saved for viewing; no check in this test compares it.
    exported.save(test::screenshotDir() + QStringLiteral("/stock_lookup_export_after_crosshair.png"));
}

// While another stock is loading or has failed, the old chart may stay as long as the notice says
// whose chart it is. An answer without bars is no failure: the chart gives way to the notice and
// there is no toast.
void TstStockLookupDialog::chartAreaSaysWhatItShows_data()
{
    QTest::addColumn<QString>("fault");  // of the development server, on app/day/his
    QTest::addColumn<QString>("code");   // typed into the query field after 000001 is shown
    QTest::addColumn<QString>("notice"); // what the chart area says meanwhile or after
    QTest::addColumn<bool>("chartStays");
    QTest::addColumn<bool>("toast");
    // The notice names both codes, as the field already shows 600000 while the chart is still that
    // of 000001.
    QTest::newRow("slow server") << "slow" << "600000" << "正在加载 600000 的K线，图表仍为 000001" << true << false;
    // The notice column holds just the beginning of the text, since what follows depends on the
    // error.
    QTest::newRow("failed load") << "error-envelope" << "600000" << "600000 的K线加载失败：[500]" << true << true;
    QTest::newRow("answer that does not parse") << "malformed-kline" << "600000" << "600000 的K线加载失败：K线解析异常: "
                                                << true << true;
    QTest::newRow("no bars") << "" << "999998" << "999998 暂无日K线数据" << false << false;
}

void TstStockLookupDialog::chartAreaSaysWhatItShows()
{
    QFETCH(QString, fault);
    QFETCH(QString, code);
    QFETCH(QString, notice);
    QFETCH(bool, chartStays);
    QFETCH(bool, toast);
    StockLookupDialog* view = open(QStringLiteral("000001"));
    QTRY_VERIFY_WITH_TIMEOUT(view->loader().hasCandles(), 20000);
    QVERIFY(!view->chartNotice()->isVisible());
    // Forgets toasts from opening the view, so that the later check concerns the second load
    // alone.
    m_presenter->clear();
    if (!fault.isEmpty()) {
        const auto kind = dev::DevServer::faultFromName(fault);
        QVERIFY(kind);
        // Added after the first stock has loaded and limited to the K-line path, so 000001 is
        // shown normally and other requests are not affected.
        m_dev->addFault(*kind, 1, 4000, QStringLiteral("app/day/his"));
    }
    // The query field shows the new code at once; the chart area tells what it still shows.
    view->queryField()->setText(code);
    QTest::mouseClick(view->queryButton(), Qt::LeftButton);
    // In the slow row the notice must be caught while the answer is still under way, so it is
    // polled for and not looked at once.
    QTRY_VERIFY_WITH_TIMEOUT(view->chartNotice()->isVisible(), 10000);
    QVERIFY2(view->chartNotice()->text().startsWith(notice), qPrintable(view->chartNotice()->text()));
    // Over the chart if the old candles stay, in place of it if there are none left to cover.
    QCOMPARE(view->chartNotice()->placement(), chartStays ? KlineChartNotice::Placement::OverChart
                                                          : KlineChartNotice::Placement::InPlaceOfChart);
    QCOMPARE(view->loader().hasCandles(), chartStays);
    if (chartStays)
        QCOMPARE(view->loader().shownCode().value_or(QString()), QStringLiteral("000001"));
    QCOMPARE(!m_presenter->toasts().isEmpty(), toast);
    // Inside the chart area.
    const QRect area = view->chartBoundary()->geometry();
    const QRectF strip = view->chartNotice()->stripRect().translated(view->chartNotice()->pos());
    QVERIFY(area.contains(strip.toRect()));
    // The row's tag becomes part of the file name, with blanks replaced, so each row leaves its
    // own picture.
    test::saveScreenshot(view, QStringLiteral("stock_lookup_notice_") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    // Only this row has an answer still to come. It must swap the chart to the new code and take
    // the notice away without another click.
    if (fault == QLatin1String("slow")) {
        // When the answer comes the new stock is shown and the notice goes.
        QTRY_COMPARE_WITH_TIMEOUT(view->loader().shownCode().value_or(QString()), code, 10000);
        QTRY_VERIFY(!view->chartNotice()->isVisible());
    }
}

// Widgets, focus and painting need a full QApplication, which this main creates.
QTEST_MAIN(TstStockLookupDialog)
#include "tst_stock_lookup_dialog.moc"
