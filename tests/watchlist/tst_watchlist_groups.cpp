// The watchlist's group views through their real widgets against the development server: the tab
// bar (tabs, arrow, right-click, long press, the 180 ms change of look), its menu and sheet, the
// delete confirmation, the empty-group view and the four group dialogs, with screenshots of each
// in light and dark mode.
#include "base/json_reader.h"
#include "chart_screen_fixture.h"
#include "net/api_client.h"
#include "store/session.h"
#include "ui_test_helpers.h"
#include "watchlist/favorites_service.h"
#include "watchlist/ui/empty_group_view.h"
#include "watchlist/ui/group_rows.h"
#include "watchlist/ui/group_sheet.h"
#include "watchlist/ui/move_stocks_in_dialog.h"
#include "watchlist/ui/move_to_group_dialog.h"
#include "watchlist/ui/new_group_dialog.h"
#include "watchlist/ui/rename_group_dialog.h"
#include "watchlist/ui/watchlist_group_tabs.h"
#include "widgets/ui/compact_text_field.h"
#include "widgets/ui/confirm_dialog.h"
#include "widgets/ui/elided_label.h"
#include "widgets/ui/progress_spinner.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

QString groupOf(const Json& list, const QString& code)
{
    for (const Json& entry : list)
        if (json::qs(entry.value("code", std::string())) == code)
            return json::qs(entry.value("groupName", std::string()));
    return QStringLiteral("<none>");
}

// Writes each tab as "label count" in the bar's order, so one comparison covers the names, the
// counts and the order.
QStringList tabTexts(const WatchlistGroupTabs* bar)
{
    QStringList out;
    for (const GroupTab* t : bar->tabs())
        out << QStringLiteral("%1 %2").arg(t->label()).arg(t->count());
    return out;
}

// Lists the data value of each action in menu order. An action without data would show up as an
// empty string, so an unexpected extra one isn't overlooked.
QStringList menuValues(const QMenu* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out << a->data().toString();
    return out;
}

// Finds the widget drawn for an action by its object name, so that a test can click it as a user
// would. Gives null if the menu has no such row.
QWidget* menuRow(const QMenu* menu, const QString& value)
{
    return menu->findChild<QWidget*>(QStringLiteral("groupMenuRow_") + value);
}

} // namespace

// The tests look at each change from two sides: m_calls shows what the bar told its owner, and
// demoList shows what the server stored. The service is a singleton and the recording lists
// outlive a single test, so init and cleanup have to put them back.
class TestWatchlistGroups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void tabsOfTheGroupList_data();
    void tabsOfTheGroupList();
    void barTapsArrowRightClickAndLongPress();
    void menuOffersWhatTheWatchlistAllows();
    void menuActionRunsAfterItClosesWhileTheBarLives();
    void sheetLinesCloseItThenAct();
    void deleteAsksThenDeletesOnTheServer();
    void renameDialog();
    void newGroupDialog();
    void namesOnOneLineAndIsolated();
    void moveToGroupDialog();
    void moveStocksInDialog();
    void emptyGroupView();
    void screenshots_data();
    void screenshots();

private:
    // The bar over the window, fed with the demo watchlist and its groups from the server.
    WatchlistGroupTabs* openBar(const QString& chosen = QStringLiteral("短线观察"));
    QList<WatchItem> demoEntries();
    QList<FavoriteGroup> serverGroups();
    // Reads from the server's own data and not through the service, so a check sees what was
    // really stored.
    const Json& demoList() { return m_fx.server->favorites()[m_fx.server->users().ensureDemo().id]; }
    // Compares whole paths: "app/favorite/group" counts neither "app/favorite/groups" nor
    // "app/favorite/group/rename".
    int served(const QString& path) const { return int(m_paths.count(path)); }

    test::ChartScreenFixture m_fx;
    // Paths of the requests the server has handled in the current test, in order; read through
    // served().
    QStringList m_paths;
    QStringList m_calls; // what the bar's callbacks were told
    // The page or view under test. It turns null by itself when the window or a test destroys the
    // widget, so cleanup can't delete it twice.
    QPointer<QWidget> m_page;
};

void TestWatchlistGroups::init()
{
    QVERIFY(m_fx.setUp({1100, 760}));
    // Signs in as the demo user, whose list demoList reads; the service's requests and the checks
    // must concern the same user.
    Session::setToken(m_fx.server->users().issueToken(m_fx.server->users().ensureDemo().id));
    // The service is one instance for the whole program; without the reset, what it learned in one
    // test, such as group names, could carry over into the next.
    FavoritesService::instance().resetForTests();
    m_paths.clear();
    m_calls.clear();
    // Connected after the lists are cleared, so m_paths holds this test's requests and nothing
    // older.
    connect(m_fx.server.get(), &dev::DevServer::requestServed, this,
            [this](const QString&, const QString& path, const Json&) { m_paths << path; });
}

void TestWatchlistGroups::cleanup()
{
    // The page goes while the window and server still exist. If it is already gone the pointer is
    // null, and deleting null does nothing.
    delete m_page.data();
    m_fx.tearDown();
    FavoritesService::instance().resetForTests();
}

// Turns the server's entries into WatchItems in the same order. Several tests count on that order,
// for example on 000858 at index 0.
QList<WatchItem> TestWatchlistGroups::demoEntries()
{
    QList<WatchItem> out;
    for (const Json& e : demoList())
        out << *WatchItem::fromJson(e);
    // The result is dereferenced without a check, so each demo entry has to be one that fromJson
    // accepts.
    return out;
}

// Makes the asynchronous fetch wait for its answer. The optional tells "no answer yet" from
// "answered with no groups"; after 5 seconds without an answer the result is an empty list.
QList<FavoriteGroup> TestWatchlistGroups::serverGroups()
{
    std::optional<QList<FavoriteGroup>> groups;
    FavoritesService::instance().fetchGroups([&groups](const QList<FavoriteGroup>& g) { groups = g; });
    if (!QTest::qWaitFor([&] { return groups.has_value(); }, 5000))
        return {};
    return *groups;
}

// Builds the bar on a page of its own and makes that the window's central widget. The callbacks
// only write to m_calls: none of them changes the bar, so a test that wants a new choice must call
// setChosenGroup itself.
WatchlistGroupTabs* TestWatchlistGroups::openBar(const QString& chosen)
{
    auto* page = new QWidget(m_fx.window.get());
    page->setObjectName(QStringLiteral("groupsPage"));
    page->setAutoFillBackground(true);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    WatchlistGroupTabsCallbacks callbacks;
    callbacks.select = [this](const QString& name) { m_calls << QStringLiteral("select:") + name; };
    callbacks.groupCreated = [this](const QString& name, const QStringList& codes) {
        m_calls << QStringLiteral("created:%1:%2").arg(name, codes.join(QLatin1Char(',')));
    };
    callbacks.groupRenamed = [this](const QString& from, const QString& to) { m_calls << QStringLiteral("renamed:%1>%2").arg(from, to); };
    callbacks.groupDeleted = [this](const QString& name) { m_calls << QStringLiteral("deleted:") + name; };
    callbacks.stocksMovedIn = [this](const QString& group, const QStringList& codes) {
        m_calls << QStringLiteral("movedIn:%1:%2").arg(group, codes.join(QLatin1Char(',')));
    };
    callbacks.reload = [this] { m_calls << QStringLiteral("reload"); };
    auto* bar = new WatchlistGroupTabs(callbacks, page);
    const QList<WatchItem> entries = demoEntries();
    // Groups, entries and choice come from the server's data before the page is shown, so the bar
    // first appears complete.
    bar->setGroups(serverGroups());
    bar->setEntries(int(entries.size()), entries);
    bar->setChosenGroup(chosen);
    col->addWidget(bar);
    // Takes up the rest of the page, so the bar isn't stretched and its height can be compared
    // with kHeight.
    col->addStretch(1);
    // The window becomes the owner of the page and deletes it when another central widget replaces
    // it.
    m_fx.window->setCentralWidget(page);
    m_page = page;
    page->show();
    QTest::qWait(50);
    return bar;
}

// --- The bar ------------------------------------------------------------------------------------

void TestWatchlistGroups::tabsOfTheGroupList_data()
{
    QTest::addColumn<QStringList>("groups"); // "name count"
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("tabs");
    // Even an empty list gives one tab, 默认 with 0. The choice 全部 adds nothing here, as tabGroups
    // deals with the group tabs alone.
    QTest::newRow("no groups: 默认") << QStringList{} << QStringLiteral("全部") << QStringList{QStringLiteral("默认 0")};
    // The first of two equal names wins with its own count: 短线 stays at 3, neither 5 nor the sum
    // 8.
    QTest::newRow("duplicates: the first kept")
        << QStringList{QStringLiteral("默认 2"), QStringLiteral("短线 3"), QStringLiteral("短线 5")} << QStringLiteral("短线")
        << QStringList{QStringLiteral("默认 2"), QStringLiteral("短线 3")};
    // A chosen group the list doesn't know goes to the end with a count of 0, so the choice still
    // has a tab.
    QTest::newRow("chosen group missing: added with 0")
        << QStringList{QStringLiteral("默认 2")} << QStringLiteral("波段") << QStringList{QStringLiteral("默认 2"), QStringLiteral("波段 0")};
    // Two rules meet here: an empty list brings in 默认, and a missing choice is added. The result
    // must hold it once.
    QTest::newRow("chosen 默认 on an empty list: once") << QStringList{} << QStringLiteral("默认") << QStringList{QStringLiteral("默认 0")};
    QTest::newRow("chosen 全部: nothing added") << QStringList{QStringLiteral("默认 1")} << QStringLiteral("全部")
                                                << QStringList{QStringLiteral("默认 1")};
}

void TestWatchlistGroups::tabsOfTheGroupList()
{
    QFETCH(QStringList, groups);
    QFETCH(QString, chosen);
    QFETCH(QStringList, tabs);
    QList<FavoriteGroup> list;
    // Splits at the first space: "短线 3" gives the name 短线 and the count 3. A name in these rows
    // must therefore contain no space.
    for (const QString& g : groups)
        list.append({g.section(QLatin1Char(' '), 0, 0), g.section(QLatin1Char(' '), 1).toInt()});
    QStringList shown;
    // tabGroups is called on the class, so these rows need no bar and no server data.
    for (const FavoriteGroup& g : WatchlistGroupTabs::tabGroups(list, chosen))
        shown << QStringLiteral("%1 %2").arg(g.name).arg(g.count);
    QCOMPARE(shown, tabs);
}

void TestWatchlistGroups::barTapsArrowRightClickAndLongPress()
{
    WatchlistGroupTabs* bar = openBar();
    QCOMPARE(bar->height(), WatchlistGroupTabs::kHeight);
    // The three groups hold 4, 4 and 3 entries, which add up to the 11 on 全部.
    QCOMPARE(tabTexts(bar), (QStringList{QStringLiteral("全部 11"), QStringLiteral("默认 4"), QStringLiteral("短线观察 4"),
                                         QStringLiteral("长线底仓 3")}));
    // Only the chosen group tab has the arrow; 全部 and 默认 never do.
    QVERIFY(bar->tab(QStringLiteral("短线观察"))->showsArrow());
    QVERIFY(!bar->tab(QStringLiteral("长线底仓"))->showsArrow());
    bar->setChosenGroup(QStringLiteral("默认"));
    QVERIFY(!bar->tab(QStringLiteral("默认"))->showsArrow());
    // The arrow follows the choice at once, without waiting for the change of look.
    QVERIFY(!bar->tab(QStringLiteral("短线观察"))->showsArrow());

    // A tap reports the tab; the owner sets the choice, and the look changes over 180 ms.
    GroupTab* longTerm = bar->tab(QStringLiteral("长线底仓"));
    // This tab isn't chosen and has no arrow yet, so a click at its centre counts as a tap.
    QTest::mouseClick(longTerm, Qt::LeftButton);
    QCOMPARE(m_calls, QStringList{QStringLiteral("select:长线底仓")});
    // Does the owner's part, since the callback only recorded the tap.
    bar->setChosenGroup(QStringLiteral("长线底仓"));
    // Read straight after the choice, before the animation has got halfway; a value already at 1
    // would mean the look had jumped. The next line then waits for the end.
    QVERIFY(longTerm->chosenProgress() < 0.5);
    QTRY_COMPARE(longTerm->chosenProgress(), 1.0);
    QVERIFY(longTerm->showsArrow());

    // The arrow opens the menu instead of selecting again.
    m_calls.clear();
    // The tab is now chosen and has its arrow, so the place of the click decides: inside arrowRect
    // it opens the menu and must report no selection.
    QTest::mouseClick(longTerm, Qt::LeftButton, {}, longTerm->arrowRect().center());
    QTRY_VERIFY(bar->groupMenu() && bar->groupMenu()->isVisible());
    QVERIFY(m_calls.isEmpty());
    bar->groupMenu()->close();
    // The menu need not go the moment it is closed, and groupMenu() gives null once it has.
    QTRY_VERIFY(!bar->groupMenu());

    // Right-click and long press do nothing on 全部 and 默认.
    for (const QString& name : {QStringLiteral("全部"), QStringLiteral("默认")}) {
        QTest::mouseClick(bar->tab(name), Qt::RightButton);
        QTest::mousePress(bar->tab(name), Qt::LeftButton);
        // 100 ms beyond the limit, so a long press would have been noticed before the button goes
        // up.
        QTest::qWait(WatchlistGroupTabs::kLongPressMs + 100);
        QTest::mouseRelease(bar->tab(name), Qt::LeftButton);
        QVERIFY(!bar->groupMenu());
        QVERIFY(!test::shownDialog<GroupSheet>());
    }
    // One selection per tab. The right-click gave none, and the long hold, which means nothing on
    // these tabs, still counts as a tap on release.
    QCOMPARE(m_calls, (QStringList{QStringLiteral("select:全部"), QStringLiteral("select:默认")}));

    // On a group tab: right-click opens the menu, a long press the sheet (and no tap follows).
    m_calls.clear();
    QTest::mouseClick(bar->tab(QStringLiteral("短线观察")), Qt::RightButton);
    QTRY_VERIFY(bar->groupMenu() && bar->groupMenu()->isVisible());
    bar->groupMenu()->close();
    QTRY_VERIFY(!bar->groupMenu());
    // The button is pressed and released in separate steps, so the sheet can be looked for while
    // it is still down.
    QTest::mousePress(bar->tab(QStringLiteral("短线观察")), Qt::LeftButton);
    QTest::qWait(WatchlistGroupTabs::kLongPressMs + 100);
    // The hold has lasted: the sheet comes by the next pass of the event loop (qWait may end
    // without one on a loaded machine), before the button goes up.
    GroupSheet* sheet = nullptr;
    // Assigns and tests in one go: the macro repeats the expression until a sheet is found, and
    // `sheet` then points to it. The inner parentheses mark the assignment as meant. The same form
    // is used for the other dialogs below.
    QTRY_VERIFY((sheet = test::shownDialog<GroupSheet>()));
    QTest::mouseRelease(bar->tab(QStringLiteral("短线观察")), Qt::LeftButton);
    QCOMPARE(sheet->titleLabel()->text(), QStringLiteral("分组管理: 短线观察"));
    // The release after a long press must not be taken for a tap as well.
    QVERIFY(m_calls.isEmpty());
    sheet->dismiss();

    // Reloading: the ring while loading, the button otherwise.
    QTest::mouseClick(bar->reloadButton(), Qt::LeftButton);
    // The click only asks for a reload. The owner turns the ring on and off with setLoading, which
    // the test does by hand.
    QCOMPARE(m_calls, QStringList{QStringLiteral("reload")});
    bar->setLoading(true);
    QVERIFY(bar->reloadSpinner()->isVisible());
    QVERIFY(!bar->reloadButton()->isVisible());
    bar->setLoading(false);
    QVERIFY(bar->reloadButton()->isVisible());
    QCOMPARE(bar->reloadButton()->toolTip(), QStringLiteral("刷新自选列表"));
    QCOMPARE(bar->newGroupButton()->toolTip(), QStringLiteral("新建分组"));
}

void TestWatchlistGroups::menuOffersWhatTheWatchlistAllows()
{
    WatchlistGroupTabs* bar = openBar();
    bar->showGroupMenu(QStringLiteral("短线观察"), bar->mapToGlobal(QPoint(100, 30)));
    QTRY_VERIFY(bar->groupMenu() && bar->groupMenu()->isVisible());
    // Compares values and not texts, and fixes the order: moving in, renaming, deleting.
    QCOMPARE(menuValues(bar->groupMenu()), (QStringList{QStringLiteral("add_stocks"), QStringLiteral("rename"), QStringLiteral("delete")}));
    QCOMPARE(menuRow(bar->groupMenu(), QStringLiteral("rename"))->height(), WatchlistGroupTabs::kMenuEntryHeight);
    bar->groupMenu()->close();
    QTRY_VERIFY(!bar->groupMenu());

    // Without entries there is nothing to move in.
    bar->setEntries(0, {});
    bar->showGroupMenu(QStringLiteral("短线观察"), bar->mapToGlobal(QPoint(100, 30)));
    QTRY_VERIFY(bar->groupMenu());
    QCOMPARE(menuValues(bar->groupMenu()), (QStringList{QStringLiteral("rename"), QStringLiteral("delete")}));
    bar->groupMenu()->close();
}

void TestWatchlistGroups::menuActionRunsAfterItClosesWhileTheBarLives()
{
    WatchlistGroupTabs* bar = openBar();
    QTest::mouseClick(bar->tab(QStringLiteral("短线观察")), Qt::RightButton);
    QTRY_VERIFY(bar->groupMenu());
    // The menu may be destroyed after closing, so it is held by a pointer that turns null. The
    // check below accepts either end: destroyed or just hidden.
    QPointer<QMenu> menu = bar->groupMenu();
    QTest::mouseClick(menuRow(menu, QStringLiteral("rename")), Qt::LeftButton);
    RenameGroupDialog* rename = nullptr;
    QTRY_VERIFY((rename = test::shownDialog<RenameGroupDialog>()));
    QTRY_VERIFY(menu.isNull() || !menu->isVisible()); // the menu went first
    // The dialog starts with the name of the tab that was clicked, which shows that the group
    // travelled with the menu's choice.
    QCOMPARE(rename->field()->text(), QStringLiteral("短线观察"));
    rename->dismiss();
    QTRY_VERIFY(!test::shownDialog<RenameGroupDialog>());

    // Dismissing the menu does nothing; a pick whose bar is gone before it runs does nothing.
    bar->showGroupMenu(QStringLiteral("短线观察"), bar->mapToGlobal(QPoint(100, 30)));
    QTRY_VERIFY(bar->groupMenu());
    bar->groupMenu()->close();
    // Gives an action that was wrongly queued on closing time to run.
    QTest::qWait(50);
    bar->showGroupMenu(QStringLiteral("短线观察"), bar->mapToGlobal(QPoint(100, 30)));
    QTRY_VERIFY(bar->groupMenu());
    QTest::mouseClick(menuRow(bar->groupMenu(), QStringLiteral("rename")), Qt::LeftButton);
    // The bar dies between the click and the next pass of the event loop, which is just when the
    // picked action is still waiting. The wait below lets that action's turn come, and no dialog
    // may open.
    delete m_page.data();
    QTest::qWait(100);
    QVERIFY(!test::shownDialog<RenameGroupDialog>());
}

void TestWatchlistGroups::sheetLinesCloseItThenAct()
{
    WatchlistGroupTabs* bar = openBar();
    bar->showGroupSheet(QStringLiteral("长线底仓"));
    GroupSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = test::shownDialog<GroupSheet>()));
    QStringList lines;
    // The object names carry the same values as the menu's actions, so the sheet must offer the
    // same three choices in the same order.
    for (QAbstractButton* l : sheet->lines())
        lines << l->objectName();
    QCOMPARE(lines, (QStringList{QStringLiteral("groupSheetLine_add_stocks"), QStringLiteral("groupSheetLine_rename"),
                                 QStringLiteral("groupSheetLine_delete")}));
    // It rests on the window's bottom edge.
    QTRY_COMPARE(sheet->transitionProgress(), 1.0);
    QCOMPARE(sheet->geometry().bottom(), m_fx.window->geometry().bottom());
    QTest::mouseClick(sheet->line(QStringLiteral("add_stocks")), Qt::LeftButton);
    MoveStocksInDialog* moveIn = nullptr;
    QTRY_VERIFY((moveIn = test::shownDialog<MoveStocksInDialog>()));
    // By the time the chosen dialog shows, the sheet must be gone; the two are never on screen
    // together.
    QVERIFY(!test::shownDialog<GroupSheet>());
    QCOMPARE(moveIn->group(), QStringLiteral("长线底仓"));
    // The candidates lie outside the group.
    QCOMPARE(moveIn->stockList()->rows().size(), 8);
    moveIn->stockList()->row(QStringLiteral("300750"))->click();
    QTest::mouseClick(moveIn->moveButton(), Qt::LeftButton);
    // The callback is waited for first; only then has the request gone through, and the server's
    // list can be checked on the next line.
    QTRY_COMPARE(m_calls, QStringList{QStringLiteral("movedIn:长线底仓:300750")});
    QCOMPARE(groupOf(demoList(), QStringLiteral("300750")), QStringLiteral("长线底仓"));

    // Without entries the sheet offers no moving in.
    bar->setEntries(0, {});
    bar->showGroupSheet(QStringLiteral("长线底仓"));
    QTRY_VERIFY((sheet = test::shownDialog<GroupSheet>()));
    // Renaming and deleting are left.
    QCOMPARE(sheet->lines().size(), 2);
    // line() gives null for a choice that isn't offered.
    QVERIFY(!sheet->line(QStringLiteral("add_stocks")));
    sheet->dismiss();
    QTest::qWait(300);
    // The sheet and the group dialogs are all BarrierDialogs, so this one check rules out every
    // one of them.
    QVERIFY(!test::shownDialog<BarrierDialog>()); // dismissed: nothing follows

    // A sheet that goes during its closing transition gave no answer: its choice, destroyed with
    // it, runs nothing.
    bar->showGroupSheet(QStringLiteral("长线底仓"));
    QTRY_VERIFY((sheet = test::shownDialog<GroupSheet>()));
    QTRY_COMPARE(sheet->transitionProgress(), 1.0);
    QTest::mouseClick(sheet->line(QStringLiteral("rename")), Qt::LeftButton);
    // The click has only begun the closing transition. The choice is carried out when it ends,
    // which the delete on the next line prevents.
    QVERIFY(sheet->isClosing());
    delete sheet;
    QTest::qWait(300);
    QVERIFY(!test::shownDialog<BarrierDialog>());
}

void TestWatchlistGroups::deleteAsksThenDeletesOnTheServer()
{
    WatchlistGroupTabs* bar = openBar();
    QTest::mouseClick(bar->tab(QStringLiteral("短线观察")), Qt::RightButton);
    QTRY_VERIFY(bar->groupMenu());
    QTest::mouseClick(menuRow(bar->groupMenu(), QStringLiteral("delete")), Qt::LeftButton);
    ConfirmDialog* confirm = nullptr;
    QTRY_VERIFY((confirm = test::shownDialog<ConfirmDialog>()));
    // Looks for the sentence inside the label's text, with the group's name filled in; it promises
    // that the stocks stay, which is checked further down.
    QVERIFY(confirm->contentLabel()->text().contains(
        QStringLiteral("删除【短线观察】分组后，组内自选股将安全移回“默认”分组，不会被删除。是否确认？")));
    QCOMPARE(confirm->confirmButton()->text(), QStringLiteral("删除"));
    // Cancelled: nothing is sent.
    QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
    // Long enough for a wrongly sent request to arrive, so the zero below means something.
    QTest::qWait(300);
    QCOMPARE(served(QStringLiteral("app/favorite/group")), 0);

    // Opens the same question directly, without the way through the menu that was tested above.
    bar->confirmDeleteGroup(QStringLiteral("短线观察"));
    QTRY_VERIFY((confirm = test::shownDialog<ConfirmDialog>()));
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(m_calls, QStringList{QStringLiteral("deleted:短线观察")});
    QCOMPARE(groupOf(demoList(), QStringLiteral("300750")), QStringLiteral("默认"));
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("分组已删除，标的已移至默认分组"));
}

// --- The dialogs --------------------------------------------------------------------------------

void TestWatchlistGroups::renameDialog()
{
    QStringList renamed;
    // Opens a rename dialog that records the new name in `renamed`. Gives null if it never gets
    // exposed, so each caller has to check the result.
    auto open = [&](const QString& name) -> RenameGroupDialog* {
        RenameGroupDialog* d = showRenameGroupDialog(m_fx.window.get(), name, [&renamed](const QString& n) { renamed << n; });
        return QTest::qWaitForWindowExposed(d) ? d : nullptr;
    };
    RenameGroupDialog* dialog = open(QStringLiteral("短线观察"));
    QVERIFY(dialog);
    QVERIFY(dialog->field()->hasFocus());
    QCOMPARE(dialog->field()->width(), RenameGroupDialog::kFieldWidth);
    QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("重命名分组"));
    QCOMPARE(dialog->saveButton()->height(), 36);
    QCOMPARE(dialog->cancelButton()->height(), 36);

    // Refused in the dialog: empty and reserved; it stays.
    dialog->field()->setText(QStringLiteral("   "));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    dialog->field()->setText(QStringLiteral(" 全部 "));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // Both refusals are compared right away and in order: the dialog decides them itself, without
    // waiting for the server.
    QCOMPARE(m_fx.presenter->toasts(), (QStringList{QStringLiteral("分组名称不能为空"), QStringLiteral("不能使用系统保留分组名称")}));
    QVERIFY(test::shownDialog<RenameGroupDialog>());

    // The same name after trimming closes without a request.
    dialog->field()->setText(QStringLiteral(" 短线观察  "));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    QTRY_VERIFY(!test::shownDialog<RenameGroupDialog>());
    // A short wait first, so a request sent while the dialog was closing would still be counted.
    QTest::qWait(100);
    QCOMPARE(served(QStringLiteral("app/favorite/group/rename")), 0);
    QVERIFY(renamed.isEmpty());

    // A failed rename keeps the dialog and what was typed.
    dialog = open(QStringLiteral("短线观察"));
    QVERIFY(dialog);
    // The fault applies to this one path and is used up by the first try; the second Enter below
    // sends the same name and succeeds.
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/favorite/group/rename"));
    dialog->field()->setText(QStringLiteral("波段"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    // Checked before the event loop runs again, so the answer can't have come in yet. The disabled
    // button keeps a second save from starting meanwhile.
    QVERIFY(dialog->isSaving());
    QVERIFY(!dialog->saveButton()->isEnabled());
    QTRY_VERIFY(!dialog->isSaving());
    QVERIFY(test::shownDialog<RenameGroupDialog>());
    QCOMPARE(dialog->field()->text(), QStringLiteral("波段"));
    QVERIFY(dialog->saveButton()->isEnabled());

    // Enter saves.
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    // `renamed` holds a single entry, so the failed try did not call the callback.
    QTRY_COMPARE(renamed, QStringList{QStringLiteral("波段")});
    QTRY_VERIFY(!test::shownDialog<RenameGroupDialog>());
    // The group's stocks go along with the new name on the server.
    QCOMPARE(groupOf(demoList(), QStringLiteral("300750")), QStringLiteral("波段"));
}

void TestWatchlistGroups::namesOnOneLineAndIsolated()
{
    // Names from the server with a line break and a right-to-left override: each row of the
    // new-group dialog shows its name on one line, the override kept inside the name.
    QList<WatchItem> entries = demoEntries().mid(0, 2);
    entries[0].name = QStringLiteral("第一行\n第二行");
    entries[1].name = QChar(0x202E) + QStringLiteral("HOSTILE-bidi");
    showNewGroupDialog(m_fx.window.get(), entries, [](const QString&, const QStringList&) {});
    NewGroupDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<NewGroupDialog>()));
    StockCheckRow* broken = dialog->stockList()->row(entries[0].code);
    // The line break becomes a space. This name has no direction marks, so it is expected without
    // the isolating characters of the next one.
    QCOMPARE(broken->label(), QStringLiteral("第一行 第二行 (%1)").arg(entries[0].code));
    QCOMPARE(broken->height(), dialog->stockList()->row(entries[1].code)->height());
    // U+2068 and U+2069 open and close an isolate around the name, so the override U+202E inside
    // it can't turn round the code in brackets that follows.
    QCOMPARE(dialog->stockList()->row(entries[1].code)->label(),
             QChar(0x2068) + entries[1].name + QChar(0x2069) + QStringLiteral(" (%1)").arg(entries[1].code));
    dialog->close();
}

void TestWatchlistGroups::newGroupDialog()
{
    QStringList created;
    const QList<WatchItem> entries = demoEntries();
    showNewGroupDialog(m_fx.window.get(), entries, [&created](const QString& name, const QStringList& codes) {
        created << name + QLatin1Char(':') + codes.join(QLatin1Char(','));
    });
    NewGroupDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<NewGroupDialog>()));
    QTRY_VERIFY(dialog->field()->hasFocus());
    // A new group can take stocks from anywhere, so the whole watchlist is offered and not just
    // some groups.
    QCOMPARE(dialog->stockList()->rows().size(), entries.size());
    QCOMPARE(dialog->createButton()->text(), QStringLiteral("创建"));
    QVERIFY(!dialog->pickedCount()->isVisible());
    QCOMPARE(dialog->stockList()->row(QStringLiteral("510300"))->label(), QStringLiteral("沪深300ETF (510300)"));

    // A tap checks a row, another unchecks it; the button and the count follow.
    StockCheckRow* first = dialog->stockList()->row(QStringLiteral("000858"));
    QTest::mouseClick(first, Qt::LeftButton);
    QTest::mouseClick(dialog->stockList()->row(QStringLiteral("601318")), Qt::LeftButton);
    QTest::mouseClick(dialog->stockList()->row(QStringLiteral("000333")), Qt::LeftButton);
    QTest::mouseClick(dialog->stockList()->row(QStringLiteral("000333")), Qt::LeftButton);
    QCOMPARE(dialog->createButton()->text(), QStringLiteral("创建并移入(2)"));
    QCOMPARE(dialog->pickedCount()->text(), QStringLiteral("已选 2"));

    // 17 characters pass the dialog and are refused by the service; the dialog keeps its input.
    const QString tooLong = QStringLiteral("一二三四五六七八九十一二三四五六七");
    dialog->field()->setText(tooLong);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    // The refusal is there without waiting, and the count of 0 below confirms that no request was
    // sent.
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("分组名称不能超过16个字符")});
    QVERIFY(test::shownDialog<NewGroupDialog>());
    QCOMPARE(dialog->field()->text(), tooLong);
    // The checked rows must survive the refusal too, since the next try is meant to go on with
    // them.
    QCOMPARE(dialog->stockList()->checkedCodes(), (QStringList{QStringLiteral("000858"), QStringLiteral("601318")}));
    QVERIFY(!dialog->isSaving());
    QCOMPARE(served(QStringLiteral("app/favorite/group")), 0);

    // "默认" is refused by the dialog itself.
    dialog->field()->setText(QStringLiteral("默认"));
    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("不能使用系统保留分组名称"));

    // Enter creates with the checked stocks.
    dialog->field()->setText(QStringLiteral(" 消费金融 "));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    // The two stocks checked before the refusals are still the ones that move.
    QTRY_COMPARE(created, QStringList{QStringLiteral("消费金融:000858,601318")});
    QTRY_VERIFY(!test::shownDialog<NewGroupDialog>());
    QCOMPARE(groupOf(demoList(), QStringLiteral("601318")), QStringLiteral("消费金融"));
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("分组已创建并移入股票"));

    // Without entries: only the name.
    showNewGroupDialog(m_fx.window.get(), {}, {});
    QTRY_VERIFY((dialog = test::shownDialog<NewGroupDialog>()));
    QVERIFY(!dialog->stockList());
    QVERIFY(!dialog->pickHint());
}

void TestWatchlistGroups::moveToGroupDialog()
{
    int done = 0;
    // Delays the answer with the groups by 300 ms, so the loading state lasts long enough to be
    // looked at.
    m_fx.server->addFault(dev::DevServer::Fault::Slow, 1, 300, QStringLiteral("app/favorite/groups"));
    showMoveToGroupDialog(m_fx.window.get(), {QStringLiteral("300750")}, QStringLiteral("短线观察"), [&done] { ++done; });
    MoveToGroupDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<MoveToGroupDialog>()));
    // Loading first: a 120-high area with a ring.
    QVERIFY(dialog->isLoading());
    QTRY_VERIFY(dialog->loadingArea()->isVisible());
    QCOMPARE(dialog->loadingArea()->height(), MoveToGroupDialog::kLoadingHeight);
    QTRY_VERIFY(!dialog->isLoading());
    QVERIFY(!dialog->loadingArea()->isVisible());
    QStringList rows;
    // Writes each row as "name count", with a star on the chosen one, so the choice is compared
    // along with the rest. The current group 短线观察 starts out chosen.
    for (const GroupChoiceRow* r : dialog->rows())
        rows << QStringLiteral("%1 %2%3").arg(r->name()).arg(r->count()).arg(r->isChosen() ? QStringLiteral(" *") : QString());
    QCOMPARE(rows, (QStringList{QStringLiteral("默认 4"), QStringLiteral("短线观察 4 *"), QStringLiteral("长线底仓 3")}));

    // Create mode: the field takes the focus; "默认" typed is refused and the dialog stays.
    QTest::mouseClick(dialog->createModeButton(), Qt::LeftButton);
    QVERIFY(dialog->isCreateMode());
    QTRY_VERIFY(dialog->newNameField()->hasFocus());
    QVERIFY(!dialog->createModeButton()->isVisible());
    dialog->newNameField()->insert(QStringLiteral("默认")); // typed (QTest types ASCII only)
    // Typed as a new name, 默认 is refused, though choosing its row further down is allowed.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("不能使用系统保留分组名称")});
    QVERIFY(test::shownDialog<MoveToGroupDialog>());
    // The close button leaves create mode and keeps the text.
    QTest::mouseClick(dialog->leaveCreateModeButton(), Qt::LeftButton);
    QVERIFY(!dialog->isCreateMode());
    // The rejected text stays in the field but no longer matters: outside create mode the chosen
    // row decides, as the move below shows.
    QCOMPARE(dialog->newNameField()->text(), QStringLiteral("默认"));

    // Choosing the 默认 row is allowed; a failed move keeps the dialog.
    QTest::mouseClick(dialog->row(QStringLiteral("默认")), Qt::LeftButton);
    QCOMPARE(dialog->chosenGroup(), QStringLiteral("默认"));
    QVERIFY(dialog->row(QStringLiteral("默认"))->isChosen());
    // Spoils the first move only; the same button pressed again goes through.
    m_fx.server->addFault(dev::DevServer::Fault::ErrorEnvelope, 1, 0, QStringLiteral("app/favorite/move"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QVERIFY(dialog->isMoving());
    QTRY_VERIFY(!dialog->isMoving());
    QVERIFY(test::shownDialog<MoveToGroupDialog>());
    // A failed move must not be reported as done, or the caller would refresh as if the stock had
    // moved.
    QCOMPARE(done, 0);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(done, 1);
    QTRY_VERIFY(!test::shownDialog<MoveToGroupDialog>());
    QCOMPARE(groupOf(demoList(), QStringLiteral("300750")), QStringLiteral("默认"));

    // A new name, with an empty current group counted as 默认.
    showMoveToGroupDialog(m_fx.window.get(), {QStringLiteral("300750"), QStringLiteral("002594")}, QString(), [&done] { ++done; });
    QTRY_VERIFY((dialog = test::shownDialog<MoveToGroupDialog>()));
    QTRY_VERIFY(!dialog->isLoading());
    QCOMPARE(dialog->chosenGroup(), QStringLiteral("默认"));
    dialog->setCreateMode(true);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QCOMPARE(m_fx.presenter->toasts().last(), QStringLiteral("分组名称不能为空"));
    dialog->newNameField()->insert(QStringLiteral(" 新能源 "));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // The counter runs on from the first move, so 2 means that this dialog reported exactly once.
    QTRY_COMPARE(done, 2);
    QCOMPARE(groupOf(demoList(), QStringLiteral("002594")), QStringLiteral("新能源"));
    // The service has added the new group to the names it knows, at the end of its list.
    QCOMPARE(FavoritesService::instance().knownGroupNames().last(), QStringLiteral("新能源"));
}

void TestWatchlistGroups::moveStocksInDialog()
{
    QList<WatchItem> entries = demoEntries();
    // Changes the local copy alone; the server's entry keeps its group. If an empty group weren't
    // counted as 默认, this stock would turn up as an eighth candidate.
    entries[0].groupName.clear(); // 000858 with an empty group: counted as 默认
    QStringList moved;
    showMoveStocksInDialog(m_fx.window.get(), entries, [&moved](const QStringList& codes) { moved << codes.join(QLatin1Char(',')); },
                           QStringLiteral("默认"));
    MoveStocksInDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<MoveStocksInDialog>()));
    QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("移入分组【默认】"));
    QCOMPARE(dialog->stockList()->rows().size(), 7); // the four of 默认 are no candidates
    QVERIFY(!dialog->stockList()->row(QStringLiteral("000858")));
    QCOMPARE(dialog->moveButton()->text(), QStringLiteral("移入"));

    // Nothing checked: told, nothing sent.
    QTest::mouseClick(dialog->moveButton(), Qt::LeftButton);
    QCOMPARE(m_fx.presenter->toasts(), QStringList{QStringLiteral("请至少勾选一只自选股")});
    QCOMPARE(served(QStringLiteral("app/favorite/move")), 0);

    // "全选" with some checked checks all of them; again unchecks all.
    QTest::mouseClick(dialog->stockList()->row(QStringLiteral("600036")), Qt::LeftButton);
    QCOMPARE(dialog->selectAllButton()->text(), QStringLiteral("全选"));
    QTest::mouseClick(dialog->selectAllButton(), Qt::LeftButton);
    QCOMPARE(dialog->stockList()->checkedCount(), 7);
    QCOMPARE(dialog->selectAllButton()->text(), QStringLiteral("取消全选"));
    QCOMPARE(dialog->moveButton()->text(), QStringLiteral("移入(7)"));
    QTest::mouseClick(dialog->selectAllButton(), Qt::LeftButton);
    QCOMPARE(dialog->stockList()->checkedCount(), 0);

    // Two stocks from the candidates; the callback gets both codes in a single call, joined here
    // with a comma.
    QTest::mouseClick(dialog->stockList()->row(QStringLiteral("688981")), Qt::LeftButton);
    QTest::mouseClick(dialog->stockList()->row(QStringLiteral("600900")), Qt::LeftButton);
    QTest::mouseClick(dialog->moveButton(), Qt::LeftButton);
    // Read before the event loop runs again, while the request is still on its way.
    QVERIFY(dialog->isSaving());
    QTRY_COMPARE(moved, QStringList{QStringLiteral("688981,600900")});
    QTRY_VERIFY(!test::shownDialog<MoveStocksInDialog>());
    QCOMPARE(groupOf(demoList(), QStringLiteral("600900")), QStringLiteral("默认"));

    // Every entry already in the group: only the note and "取消".
    QList<WatchItem> inOne = entries.mid(1, 3);
    showMoveStocksInDialog(m_fx.window.get(), inOne, {}, QStringLiteral("默认"));
    QTRY_VERIFY((dialog = test::shownDialog<MoveStocksInDialog>()));
    // No list is created at all in this case, so stockList() gives null, while the move button
    // exists and is only hidden.
    QVERIFY(!dialog->stockList());
    QCOMPARE(dialog->emptyLabel()->text(), QStringLiteral("暂无其他分组的自选股可移入"));
    QVERIFY(!dialog->moveButton()->isVisible());
    QVERIFY(dialog->cancelButton()->isVisible());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!test::shownDialog<MoveStocksInDialog>());
}

void TestWatchlistGroups::emptyGroupView()
{
    // An empty watchlist: the hint only.
    auto* bare = new EmptyGroupView(QStringLiteral("波段"), {}, {}, {}, m_fx.window.get());
    // Lets cleanup remove the view if one of the checks below ends the test early; the delete
    // further down sets the pointer back to null.
    m_page = bare;
    QCOMPARE(bare->titleLabel()->text(), QStringLiteral("【波段】分组暂无股票"));
    QCOMPARE(bare->hintLabel()->text(), QStringLiteral("可通过顶部搜索或看盘页添加自选股"));
    // Without entries neither button would have anything to do, so they are not created and their
    // getters give null.
    QVERIFY(!bare->moveInButton());
    QVERIFY(!bare->showAllButton());
    delete bare;

    // With entries elsewhere: move some in, or go back to all.
    QStringList calls;
    const QList<WatchItem> entries = demoEntries();
    auto* view = new EmptyGroupView(QStringLiteral("波段"), entries,
                                    [&calls](const QStringList& codes) { calls << QStringLiteral("in:") + codes.join(QLatin1Char(',')); },
                                    [&calls] { calls << QStringLiteral("all"); });
    // The window takes over the view and deletes it with itself or when it is replaced.
    m_fx.window->setCentralWidget(view);
    m_page = view;
    QCOMPARE(view->hintLabel()->text(), QStringLiteral("可从现有自选股中挑选股票移入此分组"));
    QCOMPARE(view->showAllButton()->text(), QStringLiteral("返回全部自选 (11)"));
    QTest::mouseClick(view->showAllButton(), Qt::LeftButton);
    QCOMPARE(calls, QStringList{QStringLiteral("all")});
    QTest::mouseClick(view->moveInButton(), Qt::LeftButton);
    MoveStocksInDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::shownDialog<MoveStocksInDialog>()));
    QCOMPARE(dialog->group(), QStringLiteral("波段"));
    // None of the eleven entries is in 波段, so all of them are candidates, in contrast to the
    // dialogs opened for a group that has stocks.
    QCOMPARE(dialog->stockList()->rows().size(), 11);
    QTest::mouseClick(dialog->stockList()->row(QStringLiteral("510300")), Qt::LeftButton);
    QTest::mouseClick(dialog->moveButton(), Qt::LeftButton);
    // The list already holds "all" from the first button, so last() always has an entry to look at
    // while waiting.
    QTRY_COMPARE(calls.last(), QStringLiteral("in:510300"));
    QCOMPARE(groupOf(demoList(), QStringLiteral("510300")), QStringLiteral("波段"));
}

// --- Screenshots --------------------------------------------------------------------------------

void TestWatchlistGroups::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestWatchlistGroups::screenshots()
{
    QFETCH(bool, dark);
    test::setTestTheme(dark);
    const QString suffix = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
    // Waits until a dialog's opening transition is over, so the picture doesn't catch it halfway.
    // The macro returns from the lambda alone: on a timeout the test is marked as failed, but the
    // pictures after it are still taken.
    auto settle = [](BarrierDialog* d) {
        QTRY_COMPARE(d->transitionProgress(), 1.0);
        QTest::qWait(50);
    };

    WatchlistGroupTabs* bar = openBar(QStringLiteral("短线观察"));
    // The chosen tab reaches its final look over time, so the picture waits for the end of that
    // change.
    QTRY_COMPARE(bar->tab(QStringLiteral("短线观察"))->chosenProgress(), 1.0);
    test::saveScreenshot(bar, QStringLiteral("watchlist_group_tabs") + suffix);

    bar->showGroupMenu(QStringLiteral("短线观察"), bar->tab(QStringLiteral("短线观察"))->mapToGlobal(QPoint(20, 30)));
    QTRY_VERIFY(bar->groupMenu() && bar->groupMenu()->isVisible());
    QTest::qWait(100);
    test::saveScreenshot(bar->groupMenu(), QStringLiteral("watchlist_group_menu") + suffix);
    bar->groupMenu()->close();

    bar->showGroupSheet(QStringLiteral("短线观察"));
    GroupSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = test::shownDialog<GroupSheet>()));
    settle(sheet);
    test::saveScreenshot(sheet, QStringLiteral("watchlist_group_sheet") + suffix);
    // Each dialog is closed before the next one opens, so shownDialog finds the new one and no
    // barrier of an old one gets into the picture.
    sheet->closeNow();

    bar->confirmDeleteGroup(QStringLiteral("短线观察"));
    ConfirmDialog* confirm = nullptr;
    QTRY_VERIFY((confirm = test::shownDialog<ConfirmDialog>()));
    settle(confirm);
    test::saveScreenshot(confirm, QStringLiteral("watchlist_group_delete_confirm") + suffix);
    confirm->closeNow();

    // The callback is empty in this and the following dialogs, because none of them is ever
    // confirmed here.
    RenameGroupDialog* rename = showRenameGroupDialog(m_fx.window.get(), QStringLiteral("短线观察"), {});
    settle(rename);
    test::saveScreenshot(rename, QStringLiteral("watchlist_rename_group_dialog") + suffix);
    rename->closeNow();

    const QList<WatchItem> entries = demoEntries();
    NewGroupDialog* create = showNewGroupDialog(m_fx.window.get(), entries, {});
    settle(create);
    create->field()->setText(QStringLiteral("消费金融"));
    create->stockList()->row(QStringLiteral("000858"))->click();
    create->stockList()->row(QStringLiteral("601318"))->click();
    // Gives the button's text and the count time to be redrawn after the two rows were checked.
    QTest::qWait(50);
    test::saveScreenshot(create, QStringLiteral("watchlist_new_group_dialog") + suffix);
    create->closeNow();

    MoveToGroupDialog* move = showMoveToGroupDialog(m_fx.window.get(), {QStringLiteral("300750")}, QStringLiteral("短线观察"), {});
    // The groups come from the server, so the rows have to be there before the picture; otherwise
    // it would show the loading ring.
    QTRY_VERIFY(!move->isLoading());
    settle(move);
    test::saveScreenshot(move, QStringLiteral("watchlist_move_to_group_dialog") + suffix);
    // The second picture is taken of the same dialog after switching it over, with a name already
    // in the field.
    move->setCreateMode(true);
    move->newNameField()->insert(QStringLiteral("波段"));
    QTest::qWait(50);
    test::saveScreenshot(move, QStringLiteral("watchlist_move_to_group_dialog_create") + suffix);
    move->closeNow();

    MoveStocksInDialog* moveIn = showMoveStocksInDialog(m_fx.window.get(), entries, {}, QStringLiteral("长线底仓"));
    settle(moveIn);
    moveIn->stockList()->row(QStringLiteral("300750"))->click();
    moveIn->stockList()->row(QStringLiteral("002594"))->click();
    QTest::qWait(50);
    test::saveScreenshot(moveIn, QStringLiteral("watchlist_move_stocks_in_dialog") + suffix);
    moveIn->closeNow();
    // The last three of the eleven entries, indexes 8 to 10, are those of 长线底仓 itself, so the
    // dialog has no candidates and shows its note.
    MoveStocksInDialog* none = showMoveStocksInDialog(m_fx.window.get(), entries.mid(8), {}, QStringLiteral("长线底仓"));
    settle(none);
    test::saveScreenshot(none, QStringLiteral("watchlist_move_stocks_in_dialog_empty") + suffix);
    none->closeNow();

    auto* view = new EmptyGroupView(QStringLiteral("波段"), entries, {}, {});
    // Takes the place of the page with the bar, which the window deletes; m_page is then set to
    // the new view for cleanup.
    m_fx.window->setCentralWidget(view);
    m_page = view;
    QTest::qWait(50);
    test::saveScreenshot(m_fx.window.get(), QStringLiteral("watchlist_empty_group_view") + suffix);
    // cleanup of this class doesn't touch the theme, so the light one is put back here after the
    // dark row.
    test::setTestTheme(false);
}

// As the class is declared in this .cpp, the generated .moc is included after it; without that the
// slots that QTest calls would have no meta-object code.
QTEST_MAIN(TestWatchlistGroups)
#include "tst_watchlist_groups.moc"
