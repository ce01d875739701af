// The stock menu's entries and the stock action sheet through the real widgets against the
// development server: each entry's label, value and action; the sheet's watchlist line in its
// three forms, following the watchlist live; "复制" and the lines that close the sheet first.
#include "base/json_reader.h"
#include "base/navigation_request_bus.h"
#include "chart_screen_fixture.h"
#include "platform/clock.h"
#include "widgets/ui/material_icon.h"
#include "stocks/ui/stock_action_row.h"
#include "stocks/ui/stock_context_menu.h"
#include "stocks/ui/stock_screen_hooks.h"
#include "store/session.h"
#include "ui_test_helpers.h"
#include "watchlist/favorites_service.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

// Lets a test data column carry a function and QFETCH read it back. The macro has to stand at
// global scope, before the alias below exists, so the type is spelled out. The comma lies inside
// the signature's parentheses and does not split the macro argument.
Q_DECLARE_METATYPE(std::function<QAction*(QWidget*, QMenu&)>)

namespace {

using Builder = std::function<QAction*(QWidget*, QMenu&)>;

// Returns the date text of the first entry with this code. No value means the code is not in the
// list, while an entry without a date gives an empty string, so callers can tell the two apart.
std::optional<QString> createdOf(const Json& list, const QString& code)
{
    for (const Json& entry : list)
        if (json::qs(entry.value("code", std::string())) == code)
            return json::qs(entry.value("created", std::string()));
    return std::nullopt;
}

} // namespace

// Runs the menu builders and the sheet with the screen hooks replaced by recorders. What the hooks
// are asked lands in m_calls and what the server answers lands in m_paths, and the tests compare
// those lists with the expected text.
class TestStockContextMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void entries_data();
    void entries();
    void actionsWaitForTheMenuAndTheirScreen();
    void favoriteLine_data();
    void favoriteLine();
    void favoriteLineFollowsTheWatchlist();
    void copyButtonClosesCopiesAndSays();
    void linesCloseTheSheetFirst();
    void headerTexts_data();
    void headerTexts();

private:
    // Opens the sheet over m_screen and waits until it is visible. The sheet may delete itself
    // after closing, so tests that look at it later hold a QPointer.
    StockActionSheet* openSheet(StockActionRowParams params);
    // A live reference into the server's data, not a copy, so a polled check sees a change as soon
    // as the server has made it.
    Json& demoList() { return m_fx.server->favorites()[m_fx.server->users().ensureDemo().id]; }

    test::ChartScreenFixture m_fx;
    QStringList m_calls; // what the hooks were asked
    // Served requests as method, space and path, for example "DELETE app/favorite".
    QStringList m_paths;
    // The window owns the screen, so this turns null by itself when the window deletes it.
    QPointer<QWidget> m_screen;
};

void TestStockContextMenu::init()
{
    QVERIFY(m_fx.setUp({1100, 760}));
    // The session must belong to the demo user, because demoList() reads that user's favourites on
    // the server.
    Session::setToken(m_fx.server->users().issueToken(m_fx.server->users().ensureDemo().id));
    // The service is a singleton; without the reset, the watchlist of the previous test would
    // still count as loaded.
    FavoritesService::instance().resetForTests();
    m_calls.clear();
    m_paths.clear();
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [this](const QString& method, const QString& path, const Json&) { m_paths << method + QLatin1Char(' ') + path; });
    StockScreenHooks& hooks = StockScreenHooks::instance();
    // Records the request instead of opening a dialog and reports success at once, so whatever the
    // caller does after a save runs within the same call.
    hooks.showTrackingEditDialog = [this](QWidget* context, const QString& code, const QString& name,
                                          const std::optional<QString>& source, double price,
                                          const std::optional<TrackedPosition>&, std::function<void(bool)> finished) {
        // The three-argument call fills %1 to %3, then the price and the place take the lowest
        // markers left, %4 and %5. A price of 0 prints as "0", giving for example "tracking 600519
        // 贵州茅台 yd 0 here". A missing source prints as "-".
        m_calls << QStringLiteral("tracking %1 %2 %3 %4 %5")
                       .arg(code, name, source.value_or(QStringLiteral("-")))
                       .arg(price)
                       .arg(context == m_screen ? QStringLiteral("here") : QStringLiteral("elsewhere"));
        if (finished)
            finished(true);
    };
    hooks.showReminderEditDialog = [this](QWidget*, const QString& code, const QString& name, std::function<void(bool)>) {
        m_calls << QStringLiteral("alert %1 %2").arg(code, name);
    };
    // Calls done before returning, so a test that sees the entry in m_calls can check the effect
    // of done without waiting again.
    hooks.showMoveToGroupDialog = [this](QWidget*, const QStringList& codes, const QString& group, std::function<void()> done) {
        m_calls << QStringLiteral("move %1 from %2").arg(codes.join(QLatin1Char(',')), group);
        if (done)
            done();
    };
    hooks.backtestStockWithStrategy = [this](QWidget*, const QString& code, const QString& name) {
        m_calls << QStringLiteral("backtest %1 %2").arg(code, name);
    };
    auto* screen = new QWidget;
    // The window takes ownership of the screen here, so cleanup() does not delete it.
    m_fx.window->setCentralWidget(screen);
    m_screen = screen;
}

void TestStockContextMenu::cleanup()
{
    // The hooks capture this test object and, in one test, locals of a loop. Putting back empty
    // hooks first means that nothing run during the teardown can reach them.
    StockScreenHooks::instance() = StockScreenHooks{};
    m_fx.tearDown();
    FavoritesService::instance().resetForTests();
}

StockActionSheet* TestStockContextMenu::openSheet(StockActionRowParams params)
{
    StockActionSheet* sheet = showAddToWatchGroupSheet(m_screen, std::move(params));
    // On failure QTRY_VERIFY expands to a bare return, which does not compile in a function
    // returning a pointer. Inside a void lambda it does; the failure is recorded and openSheet()
    // still returns the sheet.
    [&] { QTRY_VERIFY(sheet->isVisible()); }();
    return sheet;
}

// --- The menu entries -------------------------------------------------------------------------------

void TestStockContextMenu::entries_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    // The opening words pick the branch in entries() and the rest holds the expected values. Text
    // with none of the known openings is compared with the single entry in m_calls.
    QTest::addColumn<QString>("effect"); // what follows a tap
    // This builder returns a list of entries, so the first one is taken to fit the common
    // signature.
    QTest::newRow("copy") << Builder([](QWidget* c, QMenu& m) { return buildCopyCodeMenuItems(c, m, QStringLiteral("600519")).first(); })
                          << "复制代码" << "复制代码" << "clipboard 600519, no toast";
    QTest::newRow("backtest") << Builder([](QWidget* c, QMenu& m) { return buildBacktestMenuItem(c, m, QStringLiteral("600519"), QStringLiteral("贵州茅台")); })
                              << "策略回测..." << "策略回测" << "request backtest 600519 贵州茅台";
    // The trailing 0 and "yd" come back as the price and the source in the recorded text, and
    // "here" confirms that the hook got the screen the menu was built for.
    QTest::newRow("tracking") << Builder([](QWidget* c, QMenu& m) {
        return buildAddToTrackingMenuItem(c, m, QStringLiteral("600519"), QStringLiteral("贵州茅台"), 0, QStringLiteral("yd"));
    }) << "加入模拟跟踪..." << "模拟跟踪" << "tracking 600519 贵州茅台 yd 0 here";
    QTest::newRow("alert") << Builder([](QWidget* c, QMenu& m) { return buildSetAlertMenuItem(c, m, QStringLiteral("600519"), QStringLiteral("贵州茅台")); })
                           << "提醒" << "提醒" << "alert 600519 贵州茅台";
    // The callback leaves its mark on the clipboard, which entries() reads to prove that done was
    // passed through the hook.
    QTest::newRow("move") << Builder([](QWidget* c, QMenu& m) {
        return buildMoveToGroupMenuItem(c, m, QStringLiteral("600519"), QStringLiteral("短线观察"), [] { QGuiApplication::clipboard()->setText(QStringLiteral("moved")); });
    }) << "移动到分组..." << "移动分组" << "move 600519 from 短线观察, done";
    // The callback answers false, so the entry ends in the toast about missing data.
    QTest::newRow("export without data") << Builder([](QWidget* c, QMenu& m) {
        return buildExportImageMenuItem(c, m, c, QDate(2025, 1, 2), [] { return false; }, QStringLiteral("600519"), QStringLiteral("贵州茅台"));
    }) << "导出图片" << "保存" << "toast 没有可导出的数据";
    // 000858 is in the demo user's watchlist from the start, so there is something to delete.
    QTest::newRow("remove") << Builder([](QWidget* c, QMenu& m) {
        return buildRemoveFromWatchlistMenuItem(c, m, QStringLiteral("000858"), [] { QGuiApplication::clipboard()->setText(QStringLiteral("removed")); });
    }) << "取消自选" << "取消自选" << "server DELETE 000858, removed, no overlay";
    QTest::newRow("add, a date") << Builder([](QWidget* c, QMenu& m) {
        return buildAddToWatchlistMenuItem(c, m, QStringLiteral("600519"), QStringLiteral("2024-05-06"), QStringLiteral("白酒"), QStringLiteral("贵州茅台"), QStringLiteral("yd"));
    }) << "添加自选" << "添加自选" << "server created 2024-05-06, no overlay";
    // The time of day is dropped: "2024-05-06 14:30:00" is stored as "2024-05-06".
    QTest::newRow("add, a date with a time") << Builder([](QWidget* c, QMenu& m) {
        return buildAddToWatchlistMenuItem(c, m, QStringLiteral("600519"), QStringLiteral("2024-05-06 14:30:00"), {}, QStringLiteral("贵州茅台"), {});
    }) << "添加自选" << "添加自选" << "server created 2024-05-06, no overlay";
    // "最近" is not a date at all, so the entry is stored under the current day.
    QTest::newRow("add, no date: today") << Builder([](QWidget* c, QMenu& m) {
        return buildAddToWatchlistMenuItem(c, m, QStringLiteral("600519"), QStringLiteral("最近"), {}, QStringLiteral("贵州茅台"), {});
    }) << "添加自选" << "添加自选" << "server created today, no overlay";
    // Has the shape of a date but names a day that does not exist. It falls back to today and is
    // not rolled over into March.
    QTest::newRow("add, an impossible date: today") << Builder([](QWidget* c, QMenu& m) {
        return buildAddToWatchlistMenuItem(c, m, QStringLiteral("600519"), QStringLiteral("2024-02-30"), {}, QStringLiteral("贵州茅台"), {});
    }) << "添加自选" << "添加自选" << "server created today, no overlay";
}

void TestStockContextMenu::entries()
{
    QFETCH(Builder, build);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(QString, effect);
    // A known filler, so clipboard text left by an earlier row cannot satisfy a check in this one.
    QGuiApplication::clipboard()->setText(QStringLiteral("-"));
    std::optional<NavigationRequest> request;
    // Context object for the connection below. It is declared after request and so destroyed
    // before it, which disconnects the lambda while the variable it refers to still exists.
    QObject listener;
    connect(&NavigationRequestBus::instance(), &NavigationRequestBus::requested, &listener,
            [&request](const NavigationRequest& r) { request = r; });
    QMenu menu(m_screen);
    QAction* entry = build(m_screen, menu);
    // The builder must have added exactly one entry to the menu, and it must be the one it
    // returned.
    QVERIFY(menu.actions() == QList<QAction*>{entry});
    QCOMPARE(entry->text(), label);
    QCOMPARE(entry->data().toString(), value);
    QVERIFY(entry->isEnabled());
    QVERIFY(!entry->icon().isNull());
    // Drops toasts and overlay events from the set-up, so that the checks below see just what the
    // tap causes.
    m_fx.presenter->clear();
    entry->trigger();

    // Taken from the application's clock, not straight from the system.
    const QString today = Clock::instance().now().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (effect.startsWith(QLatin1String("clipboard"))) {
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("600519"));
        // Absence cannot be polled for, so a late toast gets 50 ms to turn up before the list is
        // checked.
        QTest::qWait(50);
        QVERIFY(m_fx.presenter->toasts().isEmpty());
    } else if (effect.startsWith(QLatin1String("request"))) {
        QTRY_VERIFY(request.has_value());
        // Puts the request back into the form of the effect column, for example "request backtest
        // 600519 贵州茅台". A request without a target would leave a gap there and fail.
        QCOMPARE(QStringLiteral("request %1 %2 %3").arg(request->target.value_or(QString()), request->code, request->name), effect);
    } else if (effect.startsWith(QLatin1String("toast"))) {
        // mid(6) cuts off "toast " with its space and leaves the message.
        QTRY_COMPARE(m_fx.presenter->toasts(), QStringList{effect.mid(6)});
    } else if (effect.startsWith(QLatin1String("server DELETE"))) {
        // Three stages are checked in turn: the server has answered the DELETE, the callback has
        // run, and the code is gone from the server's list.
        QTRY_VERIFY(m_paths.contains(QStringLiteral("DELETE app/favorite")));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("removed"));
        QVERIFY(!createdOf(demoList(), QStringLiteral("000858")));
        QVERIFY(m_fx.presenter->overlayEvents().isEmpty());
    } else if (effect.startsWith(QLatin1String("server created"))) {
        QTRY_VERIFY(createdOf(demoList(), QStringLiteral("600519")).has_value());
        // Field 2 of "server created 2024-05-06, no overlay", counted from 0 between spaces, is
        // "2024-05-06,"; removing the comma leaves the date. The word "today" is cut out the same
        // way.
        const QString date = effect.section(QLatin1Char(' '), 2, 2).remove(QLatin1Char(','));
        QCOMPARE(*createdOf(demoList(), QStringLiteral("600519")), date == QLatin1String("today") ? today : date);
        QVERIFY(m_fx.presenter->overlayEvents().isEmpty());
        // The server holds the entry before its answer reaches the service, so the client's view
        // is waited for separately.
        QTRY_VERIFY(FavoritesService::instance().isFavorite(QStringLiteral("600519")));
    } else {
        QTRY_COMPARE(m_calls.size(), 1);
        const bool withDone = effect.endsWith(QLatin1String(", done"));
        // The ending ", done" is six characters long and is not part of what the hook records, so
        // it is cut off before the comparison.
        QCOMPARE(m_calls.first(), withDone ? effect.chopped(6) : effect);
        if (withDone)
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("moved"));
    }
}

// Checks that triggering an entry only schedules its action: the hook is called once control is
// back in the event loop, and not at all if the widget it was built for has been deleted by then.
void TestStockContextMenu::actionsWaitForTheMenuAndTheirScreen()
{
    QMenu menu(m_screen);
    QAction* alert = buildSetAlertMenuItem(m_screen, menu, QStringLiteral("600519"), QStringLiteral("贵州茅台"));
    alert->trigger();
    QVERIFY(m_calls.isEmpty()); // not from inside the menu's own trigger
    QTRY_COMPARE(m_calls.size(), 1);
    // A screen gone before the action runs: nothing.
    auto* other = new QWidget;
    // Has no parent, so deleting the other widget leaves the menu and its entry alive and takes
    // away nothing but the context of the action.
    QMenu second;
    QAction* again = buildSetAlertMenuItem(other, second, QStringLiteral("600519"), QStringLiteral("贵州茅台"));
    again->trigger();
    // The delete must come before the event loop runs again, while the action is still waiting.
    delete other;
    // Gives the waiting action time to run if it were going to; the count staying at 1 shows that
    // it was dropped.
    QTest::qWait(50);
    QCOMPARE(m_calls.size(), 1);
}

// --- The sheet --------------------------------------------------------------------------------------

void TestStockContextMenu::favoriteLine_data()
{
    // The add and remove columns say which callbacks the sheet is given, and favorite says whether
    // the code is in the watchlist. Together they decide the label and the effect of a tap.
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("favorite");
    QTest::addColumn<QString>("label"); // empty: no line
    QTest::addColumn<QString>("tap");   // what a tap does
    // With no remove callback to call, the tap goes through the favourites service itself, hence
    // "service" and not a recorded name.
    QTest::newRow("in the watchlist, add only: tap to remove") << true << false << true << "已加自选（点击取消）" << "service";
    QTest::newRow("not in it, add only") << true << false << false << "添加自选" << "add";
    // With the remove callback alone the line does not depend on the watchlist.
    QTest::newRow("remove only, not in it: still remove") << false << true << false << "取消自选" << "remove";
    QTest::newRow("both, in it") << true << true << true << "取消自选" << "remove";
    // When both callbacks are given, membership decides between them; this row and the one above
    // differ in nothing else.
    QTest::newRow("both, not in it") << true << true << false << "添加自选" << "add";
    QTest::newRow("neither") << false << false << true << "" << "";
}

void TestStockContextMenu::favoriteLine()
{
    QFETCH(bool, add);
    QFETCH(bool, remove);
    QFETCH(bool, favorite);
    QFETCH(QString, label);
    QFETCH(QString, tap);
    // Picks a code by its state on the server: 000858 is already in the demo user's watchlist and
    // 600519 is not.
    const QString code = favorite ? QStringLiteral("000858") : QStringLiteral("600519");
    StockActionRowParams p;
    p.code = code;
    p.name = QStringLiteral("样本");
    // A callback is set only when its column says so, because whether it is present is what shapes
    // the line.
    if (add)
        p.onAddToWatchlist = [this] { m_calls << QStringLiteral("add"); };
    if (remove)
        p.onRemoveFromWatchlist = [this] { m_calls << QStringLiteral("remove"); };
    // A QPointer, since the tap closes the sheet and it may be deleted while the test is still
    // waiting.
    QPointer<StockActionSheet> sheet = openSheet(p);
    // The sheet asks for the watchlist itself: the line follows once it is known.
    QTRY_VERIFY(FavoritesService::instance().isLoaded());
    QAbstractButton* line = sheet->row()->line(QStringLiteral("favorite"));
    if (label.isEmpty()) {
        QVERIFY(!line);
        QVERIFY(!sheet->row()->line(QStringLiteral("favorite")));
        sheet->dismiss();
        return;
    }
    // The lookup is repeated on each try, so the check does not depend on a button fetched before
    // the watchlist was known.
    QTRY_COMPARE(sheet->row()->line(QStringLiteral("favorite"))->text(), label);
    line = sheet->row()->line(QStringLiteral("favorite"));
    m_fx.presenter->clear();
    QTest::mouseClick(line, Qt::LeftButton);
    // Closing may be seen at different stages: already deleted, still in transition, or hidden.
    // The null test must come first, as the other two dereference the pointer.
    QTRY_VERIFY(!sheet || sheet->isClosing() || !sheet->isVisible());
    if (tap == QLatin1String("service")) {
        // Through the service with its defaults: the loading overlay, then the server.
        QTRY_VERIFY(m_paths.contains(QStringLiteral("DELETE app/favorite")));
        QTRY_VERIFY(!FavoritesService::instance().isFavorite(code));
        QVERIFY(!m_fx.presenter->overlayEvents().isEmpty());
        QVERIFY(m_calls.isEmpty());
    } else {
        // Compares the whole list, so a second call or a call to the other callback would fail
        // too.
        QCOMPARE(m_calls, QStringList{tap});
    }
}

// Changes the watchlist behind an open sheet and expects its line to change from adding to
// removing without the sheet being reopened.
void TestStockContextMenu::favoriteLineFollowsTheWatchlist()
{
    StockActionRowParams p;
    p.code = QStringLiteral("600519");
    p.name = QStringLiteral("贵州茅台");
    p.onAddToWatchlist = [] {};
    StockActionSheet* sheet = openSheet(p);
    QTRY_VERIFY(FavoritesService::instance().isLoaded());
    QTRY_COMPARE(sheet->row()->line(QStringLiteral("favorite"))->text(), QStringLiteral("添加自选"));
    // Waits for the opening transition to finish, so that the screenshot shows the sheet at rest.
    QTRY_COMPARE(sheet->transitionProgress(), 1.0);
    test::saveScreenshot(sheet, QStringLiteral("stock_action_sheet"));
    // Added through the service and not by a tap on the sheet, so the new label proves that the
    // sheet listens to the service.
    FavoritesService::instance().addFavorite(QStringLiteral("600519"), {}, QStringLiteral("贵州茅台"), {},
                                             FavoriteAddOptions{std::nullopt, kDefaultFavoriteGroup, false, {}});
    QTRY_COMPARE(sheet->row()->line(QStringLiteral("favorite"))->text(), QStringLiteral("已加自选（点击取消）"));
    QVERIFY(sheet->row()->favoriteLine() == StockFavoriteLine::AddedTapToRemove);
    // No move callback: no move line.
    QStringList values;
    for (QAbstractButton* l : sheet->row()->lines())
        values << l->objectName().mid(QStringLiteral("stockActionLine_").size());
    QCOMPARE(values, (QStringList{QStringLiteral("favorite"), QStringLiteral("backtest"), QStringLiteral("tracking"), QStringLiteral("alert")}));
    sheet->dismiss();
}

void TestStockContextMenu::copyButtonClosesCopiesAndSays()
{
    StockActionRowParams p;
    p.code = QStringLiteral("600519");
    p.name = QStringLiteral("贵州茅台");
    StockActionSheet* sheet = openSheet(p);
    QPointer<StockActionSheet> guard(sheet);
    m_fx.presenter->clear();
    QTest::mouseClick(sheet->row()->copyButton(), Qt::LeftButton);
    // This and the next two checks do not wait: the click itself must start the closing, fill the
    // clipboard and show the toast.
    QVERIFY(sheet->isClosing());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("600519"));
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("代码已复制: 600519")});
    // After closing, the sheet deletes itself; the guard turning null is the proof.
    QTRY_VERIFY(!guard);
}

// Taps four lines in turn, each on a newly opened sheet, and checks that the right callback or
// hook runs. For the alert line it also checks that the sheet was already closing at the time of
// the call.
void TestStockContextMenu::linesCloseTheSheetFirst()
{
    StockActionRowParams p;
    p.code = QStringLiteral("510300");
    p.name = QStringLiteral("沪深300ETF");
    p.industry = QStringLiteral("ETF");
    p.strategySource = QStringLiteral("bl");
    p.onMoveToGroup = [this] { m_calls << QStringLiteral("move"); };
    p.onTrackingSaved = [this] { m_calls << QStringLiteral("saved"); };
    // Runs in parallel with the calls list below: entry i there is what a tap on line i must
    // record. Keep the two in the same order.
    const QStringList lines{QStringLiteral("backtest"), QStringLiteral("tracking"), QStringLiteral("move_group"), QStringLiteral("alert")};
    const QStringList calls{QStringLiteral("backtest 510300 沪深300ETF"), QStringLiteral("tracking 510300 沪深300ETF bl 0 here"),
                            QStringLiteral("move"), QStringLiteral("alert 510300 沪深300ETF")};
    for (int i = 0; i < lines.size(); ++i) {
        m_calls.clear();
        StockActionSheet* sheet = openSheet(p);
        QPointer<StockActionSheet> guard(sheet);
        bool closingWhenCalled = false;
        // Captures locals of this pass by reference, so a new one is installed in each pass before
        // the tap, and cleanup() removes the last one.
        StockScreenHooks::instance().showReminderEditDialog = [&](QWidget*, const QString& code, const QString& name, std::function<void(bool)>) {
            // A sheet that is already deleted reads as false here, so the check asks for a sheet
            // that still exists and is on its way out.
            closingWhenCalled = guard && guard->isClosing();
            m_calls << QStringLiteral("alert %1 %2").arg(code, name);
        };
        QTest::mouseClick(sheet->row()->line(lines[i]), Qt::LeftButton);
        QTRY_VERIFY(!m_calls.isEmpty());
        QCOMPARE(m_calls.first(), calls[i]);
        // The tracking hook reports success at once, so "saved" must follow in the list without
        // further waiting. That shows the sheet passes onTrackingSaved on.
        if (lines[i] == QLatin1String("tracking"))
            QCOMPARE(m_calls, (QStringList{calls[i], QStringLiteral("saved")}));
        if (lines[i] == QLatin1String("alert"))
            QVERIFY(closingWhenCalled);
        // Waits until this sheet is deleted before the next pass opens another.
        QTRY_VERIFY(!guard);
    }
}

void TestStockContextMenu::headerTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("industry");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("detail");
    // The two parts are joined with " · ", and the separator appears only when both are there.
    QTest::newRow("industry and extra") << "600519" << "白酒" << "涨停 3 连板" << "白酒 · 涨停 3 连板";
    QTest::newRow("industry only") << "600519" << "白酒" << "" << "白酒";
    // The industry is " etf " with blanks and in lower case, so the match must ignore both; the
    // extra text then stands alone without a separator.
    QTest::newRow("an ETF reading ETF: left out") << "510300" << " etf " << "规模 33亿" << "规模 33亿";
    QTest::newRow("neither: no line") << "600519" << "" << "" << "";
}

void TestStockContextMenu::headerTexts()
{
    QFETCH(QString, code);
    QFETCH(QString, industry);
    QFETCH(QString, extra);
    QFETCH(QString, detail);
    StockActionRowParams p;
    p.code = code;
    p.name = QStringLiteral("样本");
    p.industry = industry;
    // An empty column leaves the field unset, so the rows without extra text test a missing value
    // and not an empty one.
    if (!extra.isEmpty())
        p.extraText = extra;
    StockActionSheet* sheet = openSheet(p);
    QCOMPARE(sheet->row()->detailLabel()->text(), detail);
    // With nothing to say the label is hidden, not merely blank.
    QCOMPARE(sheet->row()->detailLabel()->isVisible(), !detail.isEmpty());
    QCOMPARE(sheet->row()->codeLabel()->text(), code);
    sheet->dismiss();
}

QTEST_MAIN(TestStockContextMenu)
#include "tst_stock_context_menu.moc"
