// Pinned strategies in the real shell: entries, hints and badges from records, and the menu, the
// rename and the manage dialog against the development server (the demo account's strategies).
#include "backtest/ui/workbench_backtest_view.h"
#include "screening/ui/custom_screening_page.h"
#include "base/navigation_request_bus.h"
#include "net/api_client.h"
#include "platform/facilities.h"
#include "platform/platform_brightness.h"
#include "recording_presenter.h"
#include "config/site_settings.h"
#include "shell/ui/app_sidebar.h"
#include "shell/ui/main_shell.h"
#include "shell/ui/manage_pinned_dialog.h"
#include "shell/ui/rename_strategy_dialog.h"
#include "shell/ui/strategy_view_placeholders.h"
#include "store/local_database.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/session.h"
#include "strategy/model/strategy_schema.h"
#include "strategy/model/strategy_service.h"
#include "strategy/model/strategy_summary.h"
#include "strategy/ui/my_strategies_panel.h"
#include "strategy/ui/strategy_workbench_page.h"
#include "support/test_env.h"
#include "support/ui_test_helpers.h"
#include "text/language_controller.h"
#include "text/localization.h"
#include "theme/ui/app_theme.h"
#include "tools/devserver/dev_server.h"
#include "widgets/selectable_list_controller.h"
#include "widgets/ui/overlay_host.h"
#include "widgets/ui/selectable_list.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace tavo;

namespace {

// The pin is kept in the same uiMeta object as the radar interval, so it is set last, on top of
// the object given here. In the other order, withUiMeta() could replace the object that holds the
// pin.
StrategyRecord record(std::int64_t sid, const QString& name, bool radar, int minutes, const QString& buy = QStringLiteral("Vol > MA_Vol5"))
{
    StrategyRecord s(sid, QString(), name);
    s.buyExpr = buy;
    s.radarOn = radar;
    s = s.withUiMeta(Json{{"radarInterval", minutes}});
    return s.withPinnedToHome(true);
}

using test::shownDialog;

} // namespace

// Each test talks to a development server of its own, signed in as the demo account, so a pin,
// rename or save made by one test is gone for the next. Several tests rely on the account's
// starting state of three strategies, one of them pinned.
class TstPinnedStrategies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void entryTexts_data();
    void entryTexts();
    void blankBuyConditionsNeverReachTheSidebar();
    void namesInTraditionalCharacters();
    void hintShowsMarkupAsWritten();
    void menuActionsWaitForTheMenu();
    void renameRules();
    void manageDialogPinsAndGoes();
    void removeFromTheSidebar();
    void highlightFollowsTheCustomPage();
    void reselectKeepsTheBacktest();
    void screenshot();

private:
    // The window owns the shell that is returned, and cleanup() ends both.
    MainShell* makeShell();
    SidebarEntryTile* tileFor(MainShell* shell, const QString& name);

    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<PreferencesStore> m_store;
    // Records the toasts, so that a test can check which ones were shown or that none was.
    std::shared_ptr<test::RecordingPresenter> m_presenter;
    std::unique_ptr<dev::DevServer> m_server;
    std::unique_ptr<QMainWindow> m_window;
};

// Builds the surroundings from the bottom up: environment, preferences, theme, server, client,
// session and window. The shell loads its strategies as soon as it exists, so the server and the
// session have to be ready before makeShell().
void TstPinnedStrategies::init()
{
    m_env = std::make_unique<test::TestEnv>();
    m_store = std::make_unique<PreferencesStore>(m_env->configDir() + QStringLiteral("/preferences.json"));
    m_store->load();
    Preferences::attach(m_store.get());
    m_presenter = test::RecordingPresenter::install();
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    AppTheme::instance().install();
    test::setTestTheme(false);
    // Keeps requests to the site's address on this machine.
    SiteSettings::install(SiteSettings{QStringLiteral("http://127.0.0.1:9/")});
    dev::DevServer::Options o = dev::DevServer::defaultOptions();
    o.logRequests = false;
    m_server = std::make_unique<dev::DevServer>(o);
    // Port 0 lets the system choose a free port, so the base URL can only be asked for after this
    // call.
    QVERIFY(m_server->listen(0));
    // The client is one object for the whole process, so it is reset before it gets this test's
    // server.
    ApiClient::instance().resetForTests();
    ApiClient::setBaseUrl(m_server->baseUrl());
    // The token is issued by this very server, so it has to be replaced together with the server.
    // With it the shell loads the demo account's strategies.
    Session::setToken(m_server->users().issueToken(m_server->users().ensureDemo().id));
    m_window = std::make_unique<QMainWindow>();
}

void TstPinnedStrategies::cleanup()
{
    // Dialogs are windows of their own, so a test that ended early could leave one behind. They
    // are deleted while the shell and the server still exist.
    test::deleteTopLevel<QDialog>();
    m_window.reset();
    // namesInTraditionalCharacters() changes this setting, which belongs to the whole process, and
    // the other tests compare texts in simplified characters.
    LanguageController::instance().setScriptPreference(ScriptPreference::System);
    Session::setToken(QString());
    ApiClient::instance().resetForTests();
    // The service and the schema are reset for the whole process, so that nothing loaded from this
    // server is carried over to the next one.
    StrategyService::resetForTests();
    StrategySchema::resetForTests();
    m_server.reset();
    Facilities::remove<PlatformBrightness>();
    test::RecordingPresenter::uninstall();
    // The database and the preferences are let go before the environment that was set up ahead of
    // them is destroyed.
    LocalDatabase::closeForTests();
    Preferences::attach(nullptr);
    m_store.reset();
    m_env.reset();
}

// Makes and shows the shell, then waits for the demo account's strategies. A failed wait only
// warns, since QVERIFY cannot be used in a function that returns a value.
MainShell* TstPinnedStrategies::makeShell()
{
    auto* shell = new MainShell;
    m_window->setCentralWidget(shell);
    m_window->resize(1280, 820);
    m_window->show();
    setOverlayHostWindow(m_window.get());
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("not exposed");
    // No pending load is not enough here: the tests go on to take strategies by index or call
    // first(), which is not allowed on an empty list.
    if (!QTest::qWaitFor([shell] { return shell->pendingStrategyLoads() == 0 && !shell->strategies().isEmpty(); }, 15000))
        qWarning("no strategies loaded");
    return shell;
}

// Compares the label as it is kept in the entry, before any conversion for display, so a tile is
// found by its simplified name whichever script is chosen. Returns null when no tile has that
// label.
SidebarEntryTile* TstPinnedStrategies::tileFor(MainShell* shell, const QString& name)
{
    for (SidebarEntryTile* t : shell->sidebar()->tiles())
        if (t->entry().label == name)
            return t;
    return nullptr;
}

void TstPinnedStrategies::entryTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("radar");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("badge"); // "-" for none
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("radar on, 15 min") << "放量" << true << 15 << "放量" << "15m" << QStringLiteral("放量 [雷达·15m]");
    // An interval of 7 is not one the radar offers, so the badge and the hint both show 15 minutes
    // instead.
    QTest::newRow("radar on, odd interval gives 15") << "放量" << true << 7 << "放量" << "15m" << QStringLiteral("放量 [雷达·15m]");
    QTest::newRow("radar on, 60 min") << "放量" << true << 60 << "放量" << "60m" << QStringLiteral("放量 [雷达·60m]");
    // The interval of 30 must not show anywhere, because the radar is off.
    QTest::newRow("radar off") << "放量" << false << 30 << "放量" << "-" << QStringLiteral("放量");
    // Only the label gets the replacement text. The first line of the hint takes the name itself
    // and so stays empty.
    QTest::newRow("empty name") << "" << false << 15 << QStringLiteral("未命名策略") << "-" << QString();
}

// Asks the shell for the entry of a single record without putting it into the sidebar. The record
// is pinned with sid 7, and the rows vary its name, radar and interval.
void TstPinnedStrategies::entryTexts()
{
    QFETCH(QString, name);
    QFETCH(bool, radar);
    QFETCH(int, minutes);
    QFETCH(QString, label);
    QFETCH(QString, badge);
    QFETCH(QString, firstLine);
    MainShell* shell = makeShell();
    const SidebarMenuEntry e = shell->pinnedEntryFor(record(7, name, radar, minutes));
    QCOMPARE(e.label, label);
    QCOMPARE(e.key, QStringLiteral("pinned_7"));
    QCOMPARE(e.badge.value_or(QStringLiteral("-")), badge);
    // The number is read as alpha, red, green and blue: FF is opaque, and 10, B9 and 81 are 16,
    // 185 and 129. The colour is checked for the rows without a badge as well.
    QCOMPARE(e.effectiveBadgeColor(), QColor::fromRgba(0xFF10B981));
    QVERIFY(e.hint);
    const QStringList lines = e.shownHint().split(QLatin1Char('\n'));
    // The hint has a fixed form of three lines: name with radar, buy condition in words, and the
    // note on the right-click menu. An empty name keeps its line, so the count stays at 3.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], firstLine);
    // The words for the default condition of record(), "Vol > MA_Vol5".
    QCOMPARE(lines[1], QStringLiteral("成交量 > 5日均量"));
    QCOMPARE(lines[2], QStringLiteral("(右键可微调条件/重命名/去回测/移除)"));
}

void TstPinnedStrategies::blankBuyConditionsNeverReachTheSidebar()
{
    MainShell* shell = makeShell();
    shell->applyStrategies({record(1, QStringLiteral("甲"), false, 15), record(2, QStringLiteral("乙"), false, 15, QStringLiteral("   ")),
                            record(3, QStringLiteral("丙"), false, 15).withPinnedToHome(false)});
    // Of the three records, the one whose condition is only blanks is dropped although it is
    // pinned. 甲 and 丙 remain, and as 丙 is not pinned, one pinned strategy is left.
    QCOMPARE(shell->strategies().size(), 2);
    QCOMPARE(shell->pinnedStrategies().size(), 1);
    QVERIFY(tileFor(shell, QStringLiteral("甲")));
    QVERIFY(!tileFor(shell, QStringLiteral("乙")));
    // A tile with the radar on shows its dot when collapsed; its hint is its tooltip.
    shell->applyStrategies({record(1, QStringLiteral("甲"), true, 15)});
    SidebarEntryTile* tile = tileFor(shell, QStringLiteral("甲"));
    // The line break in the expected text makes sure that nothing else follows the radar mark on
    // the first line.
    QVERIFY(tile->toolTipText().startsWith(QStringLiteral("甲 [雷达·15m]\n")));
}

void TstPinnedStrategies::hintShowsMarkupAsWritten()
{
    // A pinned strategy's name from the server, resting under the pointer as the entry's hint.
    MainShell* shell = makeShell();
    shell->applyStrategies({record(1, test::markupName(), false, 15)});
    SidebarEntryTile* tile = tileFor(shell, test::markupName());
    QVERIFY(tile);
    QTRY_VERIFY(tile->isVisible());
    // Reads the text from a real tooltip and not from the tile's property, because Qt may take a
    // tooltip's text for rich text and then show something other than what was set.
    const QString shown = test::hoverToolTip(tile, tile->rect().center());
    QVERIFY2(shown.startsWith(test::markupName() + QLatin1Char('\n')), qPrintable(shown));
}

// A strategy's name takes the words and characters only; the fixed texts around it keep their
// interface wording.
void TstPinnedStrategies::namesInTraditionalCharacters()
{
    MainShell* shell = makeShell();
    // Changed after the shell was made but before the strategies are applied, so the entries are
    // built with the new setting.
    LanguageController::instance().setScriptPreference(ScriptPreference::Traditional);
    shell->applyStrategies({record(1, QStringLiteral("数据信息反馈"), true, 15)});
    SidebarEntryTile* tile = tileFor(shell, QStringLiteral("数据信息反馈"));
    QVERIFY(tile);
    // The entry keeps the name in its original characters, by which the tile was found above, and
    // converts it only for display.
    QCOMPARE(tile->entry().shownLabel(), QStringLiteral("數據信息反饋"));
    QCOMPARE(tile->accessibleName(), QStringLiteral("數據信息反饋"));
    QVERIFY2(tile->toolTipText().startsWith(QStringLiteral("數據信息反饋 [雷達·15m]\n")), qPrintable(tile->toolTipText()));
    // An unnamed strategy's label is a fixed text.
    shell->applyStrategies({record(2, QString(), false, 15)});
    SidebarEntryTile* unnamed = tileFor(shell, QStringLiteral("未命名策略"));
    QVERIFY(unnamed);
    // Compared with the general conversion of the fixed text, unlike the strategy's own name
    // above, for which the characters are written out.
    QCOMPARE(unnamed->entry().shownLabel(), toTraditionalChinese(QStringLiteral("未命名策略")));
}

// Checks the menu's entries and then what two of them do. After the real right-click the actions
// are started through run(), so that the time up to the request can be measured from a known
// moment.
void TstPinnedStrategies::menuActionsWaitForTheMenu()
{
    MainShell* shell = makeShell();
    QCOMPARE(shell->pinnedStrategies().size(), 1); // the demo's 均线金叉
    const StrategyRecord pinned = shell->pinnedStrategies().first();
    SidebarEntryTile* tile = tileFor(shell, pinned.name);
    QVERIFY(tile);
    // The same list, in the same order, is what the right-click menu is filled from, and the test
    // picks its actions out of it by position.
    const QList<SidebarMenuAction> items = tile->entry().contextMenu();
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0].label, QStringLiteral("微调选股条件"));
    QCOMPARE(items[1].label, QStringLiteral("重命名策略"));
    QCOMPARE(items[2].label, QStringLiteral("去策略回测"));
    QCOMPARE(items[3].label, QStringLiteral("从首页侧栏移除"));
    QVERIFY(items[3].separatorBefore && !items[2].separatorBefore);
    // Opaque orange: red 255, green 152, blue 0.
    QCOMPARE(items[3].color, std::optional<QColor>(QColor::fromRgba(0xFFFF9800)));

    // The real right-click opens the menu with the four entries.
    QTest::mouseClick(tile, Qt::RightButton);
    QTRY_VERIFY(tile->openMenu() && tile->openMenu()->isVisible());
    QCOMPARE(tile->openMenu()->actions().size(), 5); // and one separator
    // Closed first, so that no open popup stands in the way of the steps below.
    tile->openMenu()->close();

    // "微调选股条件": nothing until 50 ms have passed, then an edit request for the custom page.
    QSignalSpy posted(&NavigationRequestBus::instance(), &NavigationRequestBus::requested);
    QElapsedTimer clock;
    clock.start();
    items[0].run();
    QTest::qWait(20);
    // qWait() may take longer than asked on a busy machine. Only if the 50 ms are not over yet
    // does the page have to be unchanged; otherwise the check is left out.
    if (clock.elapsed() < MainShell::kMenuActionDelayMs)
        QCOMPARE(shell->pageSlot(), 0);
    QTRY_COMPARE(posted.size(), 1);
    QVERIFY(clock.elapsed() >= MainShell::kMenuActionDelayMs);
    auto req = posted.first().first().value<NavigationRequest>();
    QCOMPARE(req.target, std::optional<QString>(QStringLiteral("custom_strategy")));
    // The tab is what tells this request from a plain click on the entry, which posts the same
    // target and sid without one.
    QCOMPARE(req.tab, std::optional<QString>(QStringLiteral("edit")));
    QCOMPARE(req.sid, std::optional<std::int64_t>(pinned.sid));
    QCOMPARE(shell->pageSlot(), 4);
    NavigationRequestBus::instance().take(QStringLiteral("custom_strategy"));

    // "去策略回测": a backtest request with the sid, which shows the workbench.
    posted.clear();
    items[2].run();
    QTRY_COMPARE(posted.size(), 1);
    req = posted.first().first().value<NavigationRequest>();
    QCOMPARE(req.target, std::optional<QString>(QStringLiteral("backtest")));
    QCOMPARE(req.sid, std::optional<std::int64_t>(pinned.sid));
    QTRY_COMPARE(shell->topTab(), 2);
    // The workbench, made for the request, has taken it and opens that strategy's backtest view.
    auto* workbench = qobject_cast<StrategyWorkbenchPage*>(shell->workbenchPage());
    QVERIFY(workbench);
    QVERIFY(!NavigationRequestBus::instance().pending());
    WorkbenchBacktestView* view = nullptr;
    // The cast gives null as long as the pane shows another kind of view, so this waits until the
    // backtest view is there.
    QTRY_VERIFY((view = qobject_cast<WorkbenchBacktestView*>(workbench->paneView())));
    QCOMPARE(view->state().strategy().sid, pinned.sid);
    QCOMPARE(view->state().strategy().name, pinned.name);
    QVERIFY(!view->state().running()); // no stock asked for: no run of its own
}

void TstPinnedStrategies::renameRules()
{
    // The pinned strategy with its radar on: the rename must keep trees, radar and pin.
    const qint64 userId = m_server->users().ensureDemo().id;
    nlohmann::ordered_json stored;
    // Looks for the demo's pinned strategy. Without one, stored stays null, and the is_object()
    // check below stops the test.
    for (const auto& r : m_server->strategies().list(userId, true))
        if (r["uiMeta"].value("pinnedToHome", false))
            stored = r;
    QVERIFY(stored.is_object());
    // Changed on the server before the shell is made, so the record the shell loads, and later
    // sends back, already has its radar on with 30 minutes.
    stored["radarOn"] = true;
    stored["uiMeta"]["radarInterval"] = 30;
    QVERIFY(m_server->strategies().update(userId, stored));
    QList<nlohmann::ordered_json> puts;
    // Keeps the body of each request that updates a strategy. The method and the path are both
    // compared, so the loads that follow a save are not counted.
    connect(m_server.get(), &dev::DevServer::requestServed, this,
            [&puts](const QString& method, const QString& path, const nlohmann::ordered_json& body) {
                if (method == QLatin1String("PUT") && path == QLatin1String("strategy"))
                    puts.append(body);
            });

    MainShell* shell = makeShell();
    const StrategyRecord pinned = shell->pinnedStrategies().first();
    shell->showRenameDialog(pinned);
    RenameStrategyDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog<RenameStrategyDialog>()));
    QCOMPARE(dialog->field()->text(), pinned.name);
    QCOMPARE(dialog->field()->maxLength(), 20);
    QCOMPARE(dialog->field()->placeholderText(), QStringLiteral("输入策略名称"));
    // Blank: refused, the dialog stays with its text.
    dialog->field()->setText(QStringLiteral("   "));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QVERIFY(m_presenter->toasts().contains(QStringLiteral("策略名称不能为空")));
    // A refused name leaves the dialog open with its text, so the rest of the test goes on in the
    // same dialog.
    QVERIFY(dialog->isVisible() && !dialog->isClosing());
    QCOMPARE(dialog->field()->text(), QStringLiteral("   "));
    // No 21st character.
    dialog->field()->setText(QString(25, QLatin1Char('x')));
    // QLineEdit cuts a text set from code to its maximum length as well, so 20 of the 25
    // characters remain.
    QCOMPARE(dialog->field()->text().size(), 20);
    // Blanks around the name are dropped; the saved name shows after the reload the save causes.
    dialog->field()->setText(QStringLiteral("  均线金叉二号  "));
    // The toast of the refused blank name is dropped here, or the check for no toasts after the
    // save would find it.
    m_presenter->clear();
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    // The tile changes only after the server has taken the new name and the shell has loaded the
    // list again, so this waits for the whole round.
    QTRY_VERIFY(tileFor(shell, QStringLiteral("均线金叉二号")));
    QVERIFY(m_presenter->toasts().isEmpty()); // no success toast for a rename

    // One save, of the stored record with another name and nothing else changed.
    QCOMPARE(puts.size(), 1);
    const nlohmann::ordered_json& body = puts.first();
    QCOMPARE(QString::fromStdString(body["name"].get<std::string>()), QStringLiteral("均线金叉二号"));
    // Collects the keys of both records, so that a field lost in the save is found as well as one
    // added by it.
    QStringList keys;
    for (const auto& [k, v] : stored.items())
        keys << QString::fromStdString(k);
    for (const auto& [k, v] : body.items())
        if (!keys.contains(QString::fromStdString(k)))
            keys << QString::fromStdString(k);
    for (const QString& k : std::as_const(keys)) {
        if (k == QLatin1String("name"))
            continue;
        const std::string key = k.toStdString();
        // Both contains() calls come first because operator[] must not be used on a constant JSON
        // object with a key it does not have. The key is printed when the check fails.
        QVERIFY2(body.contains(key) && stored.contains(key) && body[key] == stored[key], qPrintable(k));
    }
    QVERIFY(body["radarOn"].get<bool>());
    QCOMPARE(body["uiMeta"]["radarInterval"].get<int>(), 30);
    QVERIFY(body["uiMeta"]["pinnedToHome"].get<bool>());
    QVERIFY(body["uiMeta"]["buyTree"].is_object());
}

// Pins a strategy by a click on its row and leaves through the go button of another. The dialog
// stays open while the shell loads the list again, and both have to show the new count.
void TstPinnedStrategies::manageDialogPinsAndGoes()
{
    MainShell* shell = makeShell();
    QCOMPARE(shell->strategies().size(), 3);
    shell->openManagePinnedDialog();
    ManagePinnedStrategiesDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog<ManagePinnedStrategiesDialog>()));
    QCOMPARE(dialog->rows().size(), 3);
    QCOMPARE(dialog->countChip()->text(), QStringLiteral("1"));
    // A tap on the second (unpinned) row pins it: toast, reload, the count and sidebar follow.
    QSignalSpy refreshed(dialog, &ManagePinnedStrategiesDialog::contentRefreshed);
    QTest::mouseClick(dialog->rows().at(1), Qt::LeftButton, {}, QPoint(30, 30));
    // At least one, because the number of refreshes for a single pin is not fixed.
    QTRY_VERIFY(refreshed.size() >= 1);
    QVERIFY(m_presenter->toasts().contains(QStringLiteral("已添加到首页「自定义选股」")));
    QTRY_COMPARE(dialog->countChip()->text(), QStringLiteral("2"));
    // The sidebar's list is checked apart from the dialog's count, since both are brought up to
    // date on their own.
    QTRY_COMPARE(shell->pinnedStrategies().size(), 2);
    // "去选股" on the unpinned third strategy: the custom page for it, and no entry lit.
    const std::int64_t third = shell->strategies().at(2).sid;
    QTest::mouseClick(dialog->goButton(2), Qt::LeftButton);
    QTRY_VERIFY(!shownDialog<ManagePinnedStrategiesDialog>());
    QCOMPARE(shell->pageSlot(), 4);
    // The selected sid may belong to a strategy that is not pinned. It then has no entry in the
    // sidebar, and the selected index is -1.
    QCOMPARE(shell->selectedPinnedSid(), std::optional<std::int64_t>(third));
    QCOMPARE(shell->sidebar()->selectedIndex(), -1);
    NavigationRequestBus::instance().take(QStringLiteral("custom_strategy"));
}

void TstPinnedStrategies::removeFromTheSidebar()
{
    MainShell* shell = makeShell();
    const StrategyRecord pinned = shell->pinnedStrategies().first();
    SidebarEntryTile* tile = tileFor(shell, pinned.name);
    QVERIFY(tile);
    // Position 3 is "从首页侧栏移除", the last action of the entry's menu.
    tile->entry().contextMenu().at(3).run();
    // The last one gone: the add entry is back and the header's add button with it goes.
    QTRY_VERIFY(shell->pinnedStrategies().isEmpty());
    QTRY_VERIFY(m_presenter->toasts().contains(QStringLiteral("已从首页「自定义选股」移除")));
    // With no pinned strategy left, index 4, the first place after the four built-in entries,
    // belongs to the add entry again.
    QCOMPARE(shell->sidebar()->tile(4)->entry().key, QStringLiteral("custom_add"));
    QVERIFY(!shell->sidebar()->headers().at(1)->addButton());
}

void TstPinnedStrategies::highlightFollowsTheCustomPage()
{
    MainShell* shell = makeShell();
    const StrategyRecord pinned = shell->pinnedStrategies().first();
    QTest::mouseClick(tileFor(shell, pinned.name), Qt::LeftButton);
    QTRY_COMPARE(shell->pageSlot(), 4);
    // The page factories are untouched here, so slot 4 holds the real screening page.
    auto* page = qobject_cast<CustomScreeningPage*>(shell->page(4));
    QVERIFY(page);
    // The page has no selection until it has loaded its strategies, so that is tested first on
    // each try.
    QTRY_VERIFY(page->selected() && page->selected()->sid == pinned.sid);
    QCOMPARE(shell->sidebar()->selectedIndex(), 4);
    // A strategy made elsewhere is what the page shows next; it is not pinned, so no entry is lit.
    StrategyRecord made(0, QString(), QStringLiteral("双均线测试"));
    made.buyExpr = QStringLiteral("MA5 > MA10");
    // Saved through a service object of its own, not through the shell or the page, so both have
    // to learn of the new strategy by themselves.
    StrategyService().saveStrategy(made, nullptr, [](std::optional<StrategyRecord>) {});
    // Compared by name, because the record was made here with sid 0 and the test does not know the
    // sid it is saved under.
    QTRY_VERIFY(page->selected() && page->selected()->name == QStringLiteral("双均线测试"));
    QCOMPARE(shell->sidebar()->selectedIndex(), -1);
    // The selection bar shrinks in an animation, so its height is waited for while the index above
    // is right at once.
    QTRY_COMPARE(tileFor(shell, pinned.name)->selectionBarHeight(), 0.0);
    // Its entry again: the page and the highlight go back to it together.
    QTest::mouseClick(tileFor(shell, pinned.name), Qt::LeftButton);
    QTRY_VERIFY(page->selected() && page->selected()->sid == pinned.sid);
    QCOMPARE(shell->sidebar()->selectedIndex(), 4);
    NavigationRequestBus::instance().take(QStringLiteral("custom_strategy"));
}

// A request with a stock starts a run, and a second click on the row already selected must not
// throw its outcome away.
void TstPinnedStrategies::reselectKeepsTheBacktest()
{
    MainShell* shell = makeShell();
    // "策略回测..." on a stock: the workbench runs the shown strategy's backtest on it.
    NavigationRequestBus::instance().post(
        NavigationRequest::make(QStringLiteral("backtest"), QStringLiteral("600519"), QStringLiteral("贵州茅台")));
    QTRY_COMPARE(shell->topTab(), 2);
    auto* workbench = qobject_cast<StrategyWorkbenchPage*>(shell->workbenchPage());
    QVERIFY(workbench);
    // Turns null if the view is deleted, so the comparison after the click cannot pass by accident
    // with a new view at the old address.
    QPointer<WorkbenchBacktestView> view;
    QTRY_VERIFY((view = qobject_cast<WorkbenchBacktestView*>(workbench->paneView())));
    QVERIFY(view->state().stockCodes().contains(QStringLiteral("600519")));
    // Both conditions are needed: a run that has not started yet is not running either, but it has
    // no results.
    QTRY_VERIFY_WITH_TIMEOUT(!view->state().running() && !view->state().results().isEmpty(), 15000);
    const int results = int(view->state().results().size());
    // The highlighted row, tapped again: the same view, its stock and its results still there.
    SelectableList* list = workbench->panel()->list();
    const int row = list->controller()->selectedIndex();
    QVERIFY(row >= 0);
    const double extent = list->rowExtent();
    // Aims at the middle of the row, counted from the top of the list: with row 1 and an extent of
    // 60 the click is at y 90. It goes to the viewport because that is the widget which receives a
    // scroll area's mouse events.
    QTest::mouseClick(list->rowsView()->viewport(), Qt::LeftButton, {}, QPoint(40, int(row * extent + extent / 2)));
    // No signal tells that nothing happened, so a fixed wait gives an unwanted new view or run the
    // time to appear.
    QTest::qWait(100);
    QCOMPARE(workbench->paneView(), view.data());
    QVERIFY(view->state().stockCodes().contains(QStringLiteral("600519")));
    QCOMPARE(int(view->state().results().size()), results);
    QVERIFY(!view->state().running());
}

void TstPinnedStrategies::screenshot()
{
    MainShell* shell = makeShell();
    // A copy, so the shell's own record stays as it was until applyStrategies() below. The change
    // is not saved to the server.
    StrategyRecord radar = shell->strategies().at(1);
    radar.radarOn = true;
    shell->applyStrategies({shell->strategies().at(0), radar.withPinnedToHome(true), shell->strategies().at(2).withPinnedToHome(true)});
    // The sid still fits after the list was replaced, so the entry with the radar badge is the one
    // lit in the picture.
    shell->selectPinnedStrategy(radar.sid);
    QTest::qWait(300);
    test::saveScreenshot(m_window.get(), QStringLiteral("pinned_strategies_sidebar"));
    shell->openManagePinnedDialog();
    ManagePinnedStrategiesDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownDialog<ManagePinnedStrategiesDialog>()));
    // Lets the dialog finish opening before its picture is taken. It is saved by itself, as it is
    // a window apart from the main one.
    QTest::qWait(300);
    test::saveScreenshot(dialog, QStringLiteral("pinned_strategies_manage"));
    NavigationRequestBus::instance().take(QStringLiteral("custom_strategy"));
}

QTEST_MAIN(TstPinnedStrategies)
#include "tst_pinned_strategies.moc"
