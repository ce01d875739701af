/*
 * Drives the main window's shell with mouse clicks, posted navigation requests and direct calls,
 * and checks which tab, page slot and sidebar entry come out of it. Fresh preferences, facilities
 * and a window are set up before each test and taken down after it, and makeShell() then builds
 * the shell and waits until its start-up loads have ended. What the shell reads at its making,
 * such as a stored preference, therefore has to be set before makeShell(), while strategies are
 * applied after it. The navigation bus, the page factories and the update notifier are shared by
 * the whole process, so a value left in them would reach the next test.
 */
#include "screening/custom_strategy_choice.h"
#include "base/navigation_request_bus.h"
#include "net/api_client.h"
#include "platform/facilities.h"
#include "platform/haptics.h"
#include "platform/platform_brightness.h"
#include "shell/desktop_update_check.h"
#include "config/site_settings.h"
#include "shell/ui/account_button.h"
#include "shell/ui/app_sidebar.h"
#include "shell/ui/main_shell.h"
#include "shell/ui/main_shell_pages.h"
#include "shell/ui/manage_pinned_dialog.h"
#include "shell/ui/placeholder_page.h"
#include "shell/ui/settings_page.h"
#include "shell/ui/shell_dialog.h"
#include "shell/ui/top_bar.h"
#include "shell/ui/top_bar_action_button.h"
#include "shell/ui/top_tab_switcher.h"
#include "store/preferences.h"
#include "store/preferences_store.h"
#include "store/user_data.h"
#include "strategy/model/strategy_record.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "support/ui_test_helpers.h"
#include "theme/ui/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

using namespace tavo;

namespace {

// Counts the light impacts, so that a test can tell a tap that had an effect from one that was
// ignored.
class CountingHaptics : public Haptics {
public:
    void lightImpact() override { ++taps; }
    int taps = 0;
};

// Returns the first visible top-level window of type T, or null, which lets callers poll it with
// QTRY_VERIFY while a dialog is still to open. A dialog that is visible but already closing does
// not count, so the same call also serves to wait for the end of one.
template <class T = ShellDialog>
T* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible() && !d->isClosing())
            return d;
    return nullptr;
}

// The default buy condition is not blank, so the record can be shown as a pinned entry. The pin
// comes from the record that withPinnedToHome() returns, so the fields have to be set before that
// call.
StrategyRecord strategy(std::int64_t sid, const QString& name, bool pin, const QString& buy = QStringLiteral("MA5 > MA20"))
{
    StrategyRecord s(sid, QString(), name);
    s.buyExpr = buy;
    return s.withPinnedToHome(pin);
}

// Makes n pinned strategies with consecutive sids from 100 but names counted from 1: pinned(3)
// gives sids 100, 101 and 102, named 策略1 to 策略3. The tests work out entry keys and sidebar indexes
// from these sids.
QList<StrategyRecord> pinned(int n)
{
    QList<StrategyRecord> list;
    for (int i = 0; i < n; ++i)
        list.append(strategy(100 + i, QStringLiteral("策略%1").arg(i + 1), true));
    return list;
}

} // namespace

// The server and the saved page factories are set once for the whole run, while the other members
// are renewed by init() and released by cleanup(). Qt Test calls that pair around each data row
// too, so no row sees the state of the one before.
class TstMainShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pagesAreMadeOnFirstShowAndKept();
    void tappingTheChosenTabDoesNothing();
    void navigationTargets_data();
    void navigationTargets();
    void profileOpensTheAccountCentreWithItsTab();
    void shellMadeAnewAnswersAFreshRequest_data();
    void shellMadeAnewAnswersAFreshRequest();
    void flatIndexMapping_data();
    void flatIndexMapping();
    void customSlotHighlight();
    void collapseAndRestore();
    void storedCollapsedStateAppliesWithoutAnimation();
    void settingsCloseBumpsTheDisplayRevision();
    void updateDotFollowsTheNotifier();
    void tooltipsAndTopBarLayout();
    void screenshots_data();
    void screenshots();

private:
    // The window owns the shell that is returned, so a test must not delete it; it goes when
    // cleanup() resets m_window.
    MainShell* makeShell(QSize size = QSize(1440, 900));

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<test::TestEnv> m_env;
    std::unique_ptr<PreferencesStore> m_store;
    std::unique_ptr<QMainWindow> m_window;
    // Shared with Facilities, so that a test can read the count of the very object the shell
    // calls.
    std::shared_ptr<CountingHaptics> m_haptics;
    // The page factories as they were before the first test, from which replaced ones are put
    // back.
    MainShellPages m_savedPages;
};

void TstMainShell::initTestCase()
{
    // The shell runs the once-per-run update check: keep it on this machine (nothing listens).
    SiteSettings::install(SiteSettings{QStringLiteral("http://127.0.0.1:9/")});
    // The shell's services ask at once (stock library, boards, strategies): every path answers an
    // empty list, so the start-up loads end at once and apply nothing.
    m_server = std::make_unique<test::TestServer>();
    m_server->setFallback([](const test::HttpRequest&) { return test::TestServer::envelope("[]"); });
    QVERIFY(m_server->start());
    // QVERIFY leaves the function when it fails, so the client is only pointed at a server that
    // has started.
    ApiClient::setBaseUrl(m_server->baseUrl());
    m_savedPages = MainShellPages::instance();
}

void TstMainShell::init()
{
    // The preferences file lies in the directory of the test environment, so the environment has
    // to exist before the store, and the store is loaded before it is attached for the code under
    // test to read.
    m_env = std::make_unique<test::TestEnv>();
    m_store = std::make_unique<PreferencesStore>(m_env->configDir() + QStringLiteral("/preferences.json"));
    m_store->load();
    Preferences::attach(m_store.get());
    // Registered ahead of the theme's install(), so that a fixed answer is already in place if the
    // theme asks for the platform's brightness.
    Facilities::set<PlatformBrightness>(std::make_shared<FixedPlatformBrightness>(false));
    m_haptics = std::make_shared<CountingHaptics>();
    Facilities::set<Haptics>(m_haptics);
    AppTheme::instance().install();
    test::setTestTheme(false);
    MainShellPages::instance() = m_savedPages;
    m_window = std::make_unique<QMainWindow>();
}

void TstMainShell::cleanup()
{
    // The window goes first because it owns the shell, which may still use the facilities and the
    // preferences while it is destroyed.
    m_window.reset();
    // Assigning the whole object undoes whichever factories a test replaced. Those refer to local
    // variables of the finished test, so they must not be called by a later shell.
    MainShellPages::instance() = m_savedPages;
    // The notifier outlives the shell, and screenshots() leaves it at true.
    updateAvailableNotifier().setValue(false);
    Facilities::remove<Haptics>();
    Facilities::remove<PlatformBrightness>();
    // attach() was given a plain pointer, so the store is detached before it is destroyed. The
    // environment holding its file goes last.
    Preferences::attach(nullptr);
    m_store.reset();
    m_env.reset();
}

// Shows a new shell as the central widget and returns once no strategy load is pending. Without
// that wait, a late answer with an empty list could replace the strategies a test hands to
// applyStrategies().
MainShell* TstMainShell::makeShell(QSize size)
{
    auto* shell = new MainShell;
    m_window->setCentralWidget(shell);
    m_window->resize(size);
    m_window->show();
    // A wait that fails only warns, because QVERIFY leaves by a bare return, which does not
    // compile in a function that returns a value. The checks of the calling test then decide.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("window not exposed");
    // The start-up loads of the strategies (nothing listens here: empty lists) end first.
    if (!QTest::qWaitFor([shell] { return shell->pendingStrategyLoads() == 0; }, 10000))
        qWarning("strategy loads did not end");
    return shell;
}

// Replaces the page factories by counting ones, so that the counts tell a page shown again from a
// page made again.
void TstMainShell::pagesAreMadeOnFirstShowAndKept()
{
    int made[7] = {};
    int markets = 0;
    // The factories are replaced before makeShell(), because the shell makes the page of slot 0 as
    // soon as it is shown.
    auto& pages = MainShellPages::instance();
    // Each factory keeps its own copy of i but refers to the shared array, so a call for slot 3
    // raises made[3] alone.
    for (int i = 0; i < 7; ++i)
        pages.slotPages[size_t(i)] = [&made, i]() -> QWidget* {
            ++made[i];
            auto* w = new QWidget;
            w->setObjectName(QStringLiteral("slot%1").arg(i));
            return w;
        };
    pages.marketPage = [&markets]() -> QWidget* {
        ++markets;
        return new QWidget;
    };

    MainShell* shell = makeShell();
    // Start: the B1 page beside the sidebar; nothing else exists yet.
    QCOMPARE(shell->topTab(), 0);
    QCOMPARE(shell->pageSlot(), 0);
    QVERIFY(shell->page(0));
    QCOMPARE(made[0], 1);
    for (int i = 1; i < 7; ++i)
        QVERIFY(!shell->page(i));
    QVERIFY(!shell->marketPage());
    QVERIFY(!shell->workbenchPage());
    QCOMPARE(shell->visitedTopTabs(), QSet<int>{0});

    // Through the sidebar: "倍量" makes slot 1; back to "B1" reuses slot 0.
    QTest::mouseClick(shell->sidebar()->tile(1), Qt::LeftButton);
    QCOMPARE(shell->pageSlot(), 1);
    QCOMPARE(made[1], 1);
    // findChild() looks at descendants only, not at the widget itself, so this also checks that
    // the page sits inside the current widget of the stack.
    QCOMPARE(shell->slotStack()->currentWidget()->findChild<QWidget*>(QStringLiteral("slot1")), shell->page(1));
    // Slot 0 was made at the start, so its count has to stay at 1.
    QTest::mouseClick(shell->sidebar()->tile(0), Qt::LeftButton);
    QCOMPARE(made[0], 1);

    // "行情" makes the market page once; going away and back shows the same page.
    TopTabSwitcher* tabs = shell->tabSwitcher();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(1).center());
    QCOMPARE(shell->topTab(), 1);
    // A QPointer turns null when its page is deleted. A plain pointer could still compare equal if
    // a second page were made at the same address.
    QPointer<QWidget> market = shell->marketPage();
    QVERIFY(market);
    QVERIFY(market->isVisible());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(0).center());
    QVERIFY(!market->isVisible());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(1).center());
    QCOMPARE(shell->marketPage(), market.data());
    QCOMPARE(markets, 1);
    QVERIFY(!shell->workbenchPage());
    // The parentheses keep the comma inside the braces from splitting the macro's argument.
    QCOMPARE(shell->visitedTopTabs(), (QSet<int>{0, 1}));
}

void TstMainShell::tappingTheChosenTabDoesNothing()
{
    MainShell* shell = makeShell();
    TopTabSwitcher* tabs = shell->tabSwitcher();
    // Read after makeShell(), so rebuilds during the start-up do not count; only differences from
    // this number matter.
    const int rebuilds = shell->rebuildCount();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(0).center());
    QCOMPARE(shell->rebuildCount(), rebuilds);
    QCOMPARE(m_haptics->taps, 0);
    // A tap on another segment costs exactly one rebuild and one haptic impact, which shows that
    // the two zero checks above do not pass merely because nothing is ever counted.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(2).center());
    QCOMPARE(shell->topTab(), 2);
    QCOMPARE(shell->rebuildCount(), rebuilds + 1);
    QCOMPARE(m_haptics->taps, 1);
    QVERIFY(shell->workbenchPage());
    // The pill slides to the chosen segment.
    QTRY_COMPARE(tabs->pillOffset(), 2.0 * TopTabSwitcher::kSegmentWidth);
}

// A row gives a request and the state expected after it. The target and the sid are optional in a
// request, so plain column values stand for the missing ones and navigationTargets() turns them
// back.
void TstMainShell::navigationTargets_data()
{
    QTest::addColumn<QString>("target"); // "-" for none
    QTest::addColumn<qlonglong>("sid");  // 0 for none
    QTest::addColumn<int>("topTab");
    QTest::addColumn<int>("pageSlot");
    QTest::addColumn<QString>("storedSid"); // "-" for not written

    // The shell starts on slot 2 ("异动") so an untouched slot shows.
    QTest::newRow("market") << "market" << 0LL << 1 << 2 << "-";
    // Only the top tab changes for this target; the slot under it stays at 2, ready for the way
    // back.
    QTest::newRow("backtest leaves the slot") << "backtest" << 0LL << 2 << 2 << "-";
    QTest::newRow("portfolio") << "portfolio" << 0LL << 0 << 6 << "-";
    QTest::newRow("custom strategy with sid") << "custom_strategy" << 42LL << 0 << 4 << "42";
    // The value -1 becomes a request whose sid is present but 0. It has to end like a request
    // without a sid: slot 4 is shown, and nothing is stored or selected.
    QTest::newRow("custom strategy sid 0") << "custom_strategy" << -1LL << 0 << 4 << "-";
    QTest::newRow("custom strategy without sid") << "custom_strategy" << 0LL << 0 << 4 << "-";
    // A request with no target and one with an unknown target both fall back to slot 5, the page
    // of the "自选" entry.
    QTest::newRow("stock request without target") << "-" << 0LL << 0 << 5 << "-";
    QTest::newRow("unknown target") << "nowhere" << 0LL << 0 << 5 << "-";
}

void TstMainShell::navigationTargets()
{
    QFETCH(QString, target);
    QFETCH(qlonglong, sid);
    QFETCH(int, topTab);
    QFETCH(int, pageSlot);
    QFETCH(QString, storedSid);

    MainShell* shell = makeShell();
    shell->onSidebarSelect(2);
    QCOMPARE(shell->pageSlot(), 2);

    std::optional<QString> t;
    if (target != QLatin1String("-"))
        t = target;
    // Three cases come out of the one number: 42 gives sid 42, -1 gives sid 0, and 0 leaves the
    // request without a sid.
    std::optional<std::int64_t> s;
    if (sid > 0)
        s = sid;
    else if (sid < 0)
        s = 0;
    const auto request = NavigationRequest::make(t, QStringLiteral("600519"), QStringLiteral("贵州茅台"), {}, s);
    // The spy is connected before the post so that it cannot miss the delivery. Once it has
    // counted one, the shell's state can be compared.
    QSignalSpy delivered(&NavigationRequestBus::instance(), &NavigationRequestBus::requested);
    NavigationRequestBus::instance().post(request);
    QTRY_COMPARE(delivered.size(), 1);
    QCOMPARE(shell->topTab(), topTab);
    QCOMPARE(shell->pageSlot(), pageSlot);
    if (storedSid == QLatin1String("-")) {
        // Neither the preference nor the selection may change when the request carries no usable
        // sid.
        QVERIFY(!m_store->getString(kCustomStrategySidKey));
        QVERIFY(!shell->selectedPinnedSid());
    } else {
        QCOMPARE(m_store->getString(kCustomStrategySidKey), std::optional<QString>(storedSid));
        QCOMPARE(shell->selectedPinnedSid(), std::optional<std::int64_t>(storedSid.toLongLong()));
    }
    // The shell takes no request but "profile": the page shown takes it (the workbench and the
    // custom screening page at once).
    QCOMPARE(NavigationRequestBus::instance().pending().has_value(),
             target != QLatin1String("backtest") && target != QLatin1String("custom_strategy"));
    QVERIFY(shell->page(pageSlot));
    // A new shell answers a request that is still pending and fresh, so one left on the bus could
    // steer the shell of the next row.
    NavigationRequestBus::instance().take(target);
}

void TstMainShell::shellMadeAnewAnswersAFreshRequest_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<int>("topTab");
    QTest::addColumn<int>("pageSlot");
    QTest::newRow("market, just posted") << "market" << 0 << 1 << 0;
    // The ages of 4 s and 6 s lie on either side of the limit: the younger request still leads to
    // slot 6, the older one is ignored and the shell starts on slot 0.
    QTest::newRow("portfolio, 4 s old") << "portfolio" << 4000 << 0 << 6;
    QTest::newRow("portfolio, 6 s old") << "portfolio" << 6000 << 0 << 0;
}

// A shell made after the request went out (a sign-in, new text overrides) still answers it.
void TstMainShell::shellMadeAnewAnswersAFreshRequest()
{
    QFETCH(QString, target);
    QFETCH(int, ageMs);
    QFETCH(int, topTab);
    QFETCH(int, pageSlot);
    NavigationRequest request = NavigationRequest::make(target);
    // The request is dated back instead of waiting for real seconds: with 6000 it looks as if it
    // had been made 6 s ago.
    request.createdAtMs -= ageMs;
    NavigationRequestBus::instance().post(request);
    // Lets the delivery of the post run out while no shell exists. The shell made next can then
    // only find the request as the pending one, not through the signal.
    QTest::qWait(20);
    MainShell* shell = makeShell();
    QCOMPARE(shell->topTab(), topTab);
    QCOMPARE(shell->pageSlot(), pageSlot);
    NavigationRequestBus::instance().take(target);
}

void TstMainShell::profileOpensTheAccountCentreWithItsTab()
{
    std::optional<QString> opened;
    int opens = 0;
    // Records the section instead of opening anything. It is set before the shell is made and
    // refers to the two locals above, which live until the end of the test.
    MainShellPages::instance().accountCentre = [&](QWidget*, std::optional<QString> section) {
        ++opens;
        opened = section;
    };
    MainShell* shell = makeShell();
    const int rebuilds = shell->rebuildCount();
    NavigationRequestBus::instance().post(
        NavigationRequest::make(QStringLiteral("profile"), {}, {}, QStringLiteral("security")));
    QTRY_COMPARE(opens, 1);
    QCOMPARE(opened, std::optional<QString>(QStringLiteral("security")));
    QVERIFY(!NavigationRequestBus::instance().pending()); // taken
    // The account centre opens over what is shown: no rebuild and no change of tab.
    QCOMPARE(shell->rebuildCount(), rebuilds);
    QCOMPARE(shell->topTab(), 0);

    // The account button opens it on its first section.
    QTest::mouseClick(shell->accountButton(), Qt::LeftButton);
    // The value still held "security" from the first opening, so finding it empty now proves that
    // the button passed no section.
    QCOMPARE(opens, 2);
    QVERIFY(!opened);
}

void TstMainShell::flatIndexMapping_data()
{
    QTest::addColumn<int>("pinnedCount");
    QTest::addColumn<int>("watchlist");
    QTest::addColumn<int>("portfolio");
    // Four built-in entries take indexes 0 to 3, and the custom group follows with at least one
    // entry. The watchlist is thus at 4 + max(n, 1) and the portfolio right after it: 5 and 6 for
    // none or one pinned, 7 and 8 for three.
    QTest::newRow("none pinned: the add entry counts") << 0 << 5 << 6;
    QTest::newRow("one pinned") << 1 << 5 << 6;
    QTest::newRow("three pinned") << 3 << 7 << 8;
}

// Checks the two numberings against each other. The index in the sidebar moves with the number of
// pinned strategies, while the slots stay fixed: slot 4 serves all pinned strategies, 5 the
// watchlist and 6 the portfolio.
void TstMainShell::flatIndexMapping()
{
    QFETCH(int, pinnedCount);
    QFETCH(int, watchlist);
    QFETCH(int, portfolio);
    MainShell* shell = makeShell();
    shell->applyStrategies(pinned(pinnedCount));
    AppSidebar* sidebar = shell->sidebar();
    // The portfolio is the last entry, so its index plus one is the number of tiles.
    QCOMPARE(sidebar->tiles().size(), portfolio + 1);
    const QStringList builtIn{"b1", "bl", "yd", "wins"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(sidebar->tile(i)->entry().key, builtIn[i]);
        QTest::mouseClick(sidebar->tile(i), Qt::LeftButton);
        QCOMPARE(shell->pageSlot(), i);
        QCOMPARE(sidebar->selectedIndex(), i);
    }
    QCOMPARE(sidebar->tile(watchlist)->entry().label, QStringLiteral("自选"));
    QCOMPARE(sidebar->tile(portfolio)->entry().label, QStringLiteral("模拟组合"));
    QTest::mouseClick(sidebar->tile(watchlist), Qt::LeftButton);
    QCOMPARE(shell->pageSlot(), 5);
    QCOMPARE(sidebar->selectedIndex(), watchlist);
    QTest::mouseClick(sidebar->tile(portfolio), Qt::LeftButton);
    QCOMPARE(shell->pageSlot(), 6);
    QCOMPARE(sidebar->selectedIndex(), portfolio);

    // The custom group's header: counter always, add button only with pinned strategies.
    SidebarGroupHeader* custom = sidebar->headers().value(1);
    QVERIFY(custom);
    QCOMPARE(custom->group().counter, std::optional<QString>(QString::number(pinnedCount)));
    QVERIFY(custom->isCounterShown());
    // With nothing pinned the add entry does the button's work, so the header has no button of its
    // own.
    QCOMPARE(custom->addButton() != nullptr, pinnedCount > 0);

    if (pinnedCount == 0) {
        // The add entry opens the manage dialog and is never highlighted.
        QCOMPARE(sidebar->tile(4)->entry().key, QStringLiteral("custom_add"));
        QVERIFY(sidebar->tile(4)->toolTipText().startsWith(QStringLiteral("添加已有选股策略")));
        QTest::mouseClick(sidebar->tile(4), Qt::LeftButton);
        // The click on the portfolio above left slot 6, and the add entry must not move away from
        // it.
        QCOMPARE(shell->pageSlot(), 6);
        ManagePinnedStrategiesDialog* dialog = nullptr;
        // The assignment inside the condition runs anew on each try, so dialog holds the open
        // dialog once the macro succeeds.
        QTRY_VERIFY((dialog = openDialog<ManagePinnedStrategiesDialog>()));
        QVERIFY(dialog->emptyState()->isVisible());
        QCOMPARE(dialog->countChip()->text(), QStringLiteral("0"));
        dialog->dismiss();
        QTRY_VERIFY(!openDialog<ManagePinnedStrategiesDialog>());
        NavigationRequestBus::instance().post(NavigationRequest::make(QStringLiteral("custom_strategy")));
        QTRY_COMPARE(shell->pageSlot(), 4);
        // Slot 4 is shown but no pinned entry exists to stand for it, and -1 means that nothing is
        // lit.
        QCOMPARE(sidebar->selectedIndex(), -1);
        NavigationRequestBus::instance().take(QStringLiteral("custom_strategy"));
        return;
    }
    // Each pinned entry selects its strategy on slot 4 and posts the request for the page.
    for (int k = 0; k < pinnedCount; ++k) {
        // A new spy for each round, so that the expected count is 1 every time.
        QSignalSpy posted(&NavigationRequestBus::instance(), &NavigationRequestBus::requested);
        SidebarEntryTile* tile = sidebar->tile(4 + k);
        QCOMPARE(tile->entry().key, QStringLiteral("pinned_%1").arg(100 + k));
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(shell->pageSlot(), 4);
        QCOMPARE(shell->selectedPinnedSid(), std::optional<std::int64_t>(100 + k));
        QCOMPARE(sidebar->selectedIndex(), 4 + k);
        QCOMPARE(m_store->getString(kCustomStrategySidKey), std::optional<QString>(QString::number(100 + k)));
        QTRY_COMPARE(posted.size(), 1);
        const auto req = posted.first().first().value<NavigationRequest>();
        QCOMPARE(req.target, std::optional<QString>(QStringLiteral("custom_strategy")));
        QCOMPARE(req.sid, std::optional<std::int64_t>(100 + k));
        // A plain selection carries no tab.
        QVERIFY(!req.tab);
        NavigationRequestBus::instance().take(QStringLiteral("custom_strategy"));
    }
}

void TstMainShell::customSlotHighlight()
{
    MainShell* shell = makeShell();
    // The sids 100, 101 and 102 take the sidebar indexes 4, 5 and 6.
    shell->applyStrategies(pinned(3));
    // A strategy that is not pinned shows on the custom page: no pinned entry lights up.
    NavigationRequestBus::instance().post(
        NavigationRequest::make(QStringLiteral("custom_strategy"), {}, {}, {}, std::int64_t(999)));
    QTRY_COMPARE(shell->pageSlot(), 4);
    QCOMPARE(shell->sidebarSelectedIndex(), -1);
    QCOMPARE(shell->sidebar()->selectedIndex(), -1);
    // A pinned one lights its own entry; it stays selected when the strategy is unpinned, and
    // then no entry is lit.
    shell->selectPinnedStrategy(102);
    // Sid 102 is the third pinned entry, so its index is 4 + 2.
    QCOMPARE(shell->sidebar()->selectedIndex(), 6);
    QTRY_VERIFY(shell->sidebar()->tile(6)->selectionBarHeight() == SidebarEntryTile::kSelectionBarHeight);
    // Now only 100 and 101 are pinned. The selection is kept by sid and not by index, so 102 stays
    // selected without an entry to light.
    shell->applyStrategies(pinned(2));
    QCOMPARE(shell->selectedPinnedSid(), std::optional<std::int64_t>(102));
    QCOMPARE(shell->sidebar()->selectedIndex(), -1);
    // The custom page showing another pinned strategy of its own choice: its entry lights up.
    shownCustomStrategy().setValue(101);
    QCOMPARE(shell->selectedPinnedSid(), std::optional<std::int64_t>(101));
    QCOMPARE(shell->sidebar()->selectedIndex(), 5);
    // This value is shared by the whole process, so the sid must not be left for a shell made
    // later.
    shownCustomStrategy().setValue(0);
    NavigationRequestBus::instance().take(QStringLiteral("custom_strategy"));
}

// Follows the sidebar through a collapse that is turned round half way and then through a full
// one, checking the stored state, the width and the tooltips on the way.
void TstMainShell::collapseAndRestore()
{
    MainShell* shell = makeShell();
    AppSidebar* sidebar = shell->sidebar();
    // First run: expanded, 140 px; tooltips only where an entry has a hint.
    QVERIFY(sidebar->isExpanded());
    QCOMPARE(sidebar->width(), AppSidebar::kExpandedWidth);
    QCOMPARE(sidebar->toggleButton()->toolTipText(), QStringLiteral("收起"));
    QVERIFY(sidebar->tile(0)->toolTipText().isEmpty());
    QVERIFY(sidebar->tile(0)->isLabelShown());
    QCOMPARE(sidebar->headers().first()->titleOpacity(), 1.0);

    QTest::mouseClick(sidebar->toggleButton(), Qt::LeftButton);
    QVERIFY(!sidebar->isExpanded());
    QVERIFY(sidebar->isAnimating());
    // The new state is stored at the toggle, while the animation is still running.
    QCOMPARE(m_store->getBool(AppSidebar::kExpandedKey), std::optional<bool>(false));
    // Half way, a second toggle turns the animation round from the width it has reached.
    QTRY_VERIFY(sidebar->controllerValue() < 0.6);
    const double reached = sidebar->currentWidth();
    QVERIFY(reached < AppSidebar::kExpandedWidth && reached > AppSidebar::kCollapsedWidth);
    sidebar->toggle();
    QVERIFY(sidebar->isExpanded());
    const double turned = sidebar->currentWidth();
    // The width must go on from where it was and not jump to either end. A little movement between
    // the two readings is allowed: from 100 px, anything from 92 to 101 passes.
    QVERIFY2(turned >= reached - 8 && turned <= reached + 1, qPrintable(QStringLiteral("%1 -> %2").arg(reached).arg(turned)));
    QTRY_COMPARE(sidebar->width(), AppSidebar::kExpandedWidth);
    QCOMPARE(m_store->getBool(AppSidebar::kExpandedKey), std::optional<bool>(true));

    // Collapsed: an icon rail, separators for titles, labels as tooltips.
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(sidebar->toggleButton(), Qt::LeftButton);
    QTRY_VERIFY(!sidebar->isAnimating());
    QCOMPARE(sidebar->width(), AppSidebar::kCollapsedWidth);
    // The lower bound shows that the width was animated and did not jump; 30 ms are allowed for
    // inexact timers.
    QVERIFY(timer.elapsed() >= AppSidebar::kDurationMs - 30);
    QCOMPARE(sidebar->progress(), 0.0);
    QCOMPARE(sidebar->headers().first()->titleOpacity(), 0.0);
    QCOMPARE(sidebar->headers().first()->separatorOpacity(), 1.0);
    QVERIFY(!sidebar->tile(0)->isLabelShown());
    QCOMPARE(sidebar->tile(0)->toolTipText(), QStringLiteral("B1"));
    QCOMPARE(sidebar->toggleButton()->toolTipText(), QStringLiteral("展开"));
    QVERIFY(!sidebar->headers().value(1)->isCounterShown());

    // The sidebar keeps its state while another workspace is shown.
    shell->setTopTab(1);
    shell->setTopTab(0);
    QVERIFY(!sidebar->isExpanded());
    QCOMPARE(sidebar->width(), AppSidebar::kCollapsedWidth);
}

void TstMainShell::storedCollapsedStateAppliesWithoutAnimation()
{
    // Written before the shell is made, so that the sidebar finds it at its making and has nothing
    // to animate.
    writeBoolPreference(AppSidebar::kExpandedKey, false);
    MainShell* shell = makeShell();
    AppSidebar* sidebar = shell->sidebar();
    QVERIFY(!sidebar->isExpanded());
    QVERIFY(!sidebar->isAnimating());
    QCOMPARE(sidebar->width(), AppSidebar::kCollapsedWidth);
    // No strategy is loaded, so the add entry takes index 4 and the watchlist is at 5.
    QCOMPARE(sidebar->tile(5)->toolTipText(), QStringLiteral("自选"));
}

void TstMainShell::settingsCloseBumpsTheDisplayRevision()
{
    std::function<void()> closeIt;
    // Keeps the callback in place of opening a dialog, so the test itself decides when the
    // settings close.
    MainShellPages::instance().settings = [&](QWidget*, std::function<void()> closed) { closeIt = closed; };
    MainShell* shell = makeShell();
    const int revision = UserData::displayRevision().value();
    // The third action button is the one labelled "系统设置".
    QTest::mouseClick(shell->actionButtons().at(2), Qt::LeftButton);
    QVERIFY(closeIt);
    const int rebuilds = shell->rebuildCount();
    closeIt(); // nothing was changed
    QCOMPARE(UserData::displayRevision().value(), revision + 1);
    QCOMPARE(shell->rebuildCount(), rebuilds + 1);

    // The default is the real settings page in its dialog; closing it bumps once for the page
    // and once for the shell.
    MainShellPages::instance().settings = m_savedPages.settings;
    // The shell made with the replaced factory now has to use the restored one, so the factory is
    // looked up at the click and not kept from the start.
    QTest::mouseClick(shell->actionButtons().at(2), Qt::LeftButton);
    // The dialog is a window of its own.
    auto findPage = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = w->findChild<SettingsPage*>())
                return p;
        // The cast gives both return statements the same type, which the lambda needs to deduce
        // its own.
        return static_cast<SettingsPage*>(nullptr);
    };
    SettingsPage* page = nullptr;
    QTRY_VERIFY((page = findPage()));
    emit page->closeRequested();
    // One step came from the callback above and two from the real dialog, so the total is 3. The
    // shell rebuilds only once for each closing, which makes 2.
    QTRY_COMPARE(UserData::displayRevision().value(), revision + 3);
    QTRY_COMPARE(shell->rebuildCount(), rebuilds + 2);
}

// The dot follows the notifier at once and on the settings button only, without a rebuild of the
// shell.
void TstMainShell::updateDotFollowsTheNotifier()
{
    MainShell* shell = makeShell();
    TopBarActionButton* settings = shell->actionButtons().at(2);
    QVERIFY(!settings->isDotShown());
    const int rebuilds = shell->rebuildCount();
    updateAvailableNotifier().setValue(true);
    QVERIFY(settings->isDotShown());
    QVERIFY(!shell->actionButtons().at(0)->isDotShown());
    updateAvailableNotifier().setValue(false);
    QVERIFY(!settings->isDotShown());
    QCOMPARE(shell->rebuildCount(), rebuilds);
}

void TstMainShell::tooltipsAndTopBarLayout()
{
    MainShell* shell = makeShell(QSize(1200, 800));
    const QStringList labels{"提醒管理", "工单与反馈", "系统设置"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(shell->actionButtons().at(i)->toolTipText(), labels[i]);
        QCOMPARE(shell->actionButtons().at(i)->accessibleName(), labels[i]);
        QCOMPARE(shell->actionButtons().at(i)->size(), QSize(36, 36));
    }
    QCOMPARE(shell->tabSwitcher()->size(), QSize(236, 38));
    TopBar* bar = shell->topBar();
    QCOMPARE(bar->height(), 55);
    // Wide: the field sits in the middle of the bar.
    QVERIFY(bar->centresField());
    // The halved width is rounded down to a whole pixel, so a difference of one pixel is allowed.
    QVERIFY(std::abs(bar->field()->geometry().center().x() - bar->width() / 2) <= 1);
    // Narrow: after the leading group, 12 px before the trailing one.
    m_window->resize(970, 700);
    // The layout follows the window's new size through events, so the bar's width is waited for
    // before positions are read.
    QTRY_COMPARE(bar->width(), 970);
    QVERIFY(!bar->centresField());
    // QRect::right() is the last column inside the rectangle, hence the + 1. A field at x 100 with
    // a width of 200 has right() 299 and ends at 300, so with a gap of 12 the trailing group
    // starts at 312.
    QCOMPARE(bar->field()->geometry().right() + 1 + TopBar::kGap, bar->trailing()->geometry().left());
    // Keyboard focus reaches the controls with a visible ring.
    shell->tabSwitcher()->setFocus(Qt::TabFocusReason);
    QVERIFY(shell->tabSwitcher()->hasFocus());
    QTest::keyClick(shell->tabSwitcher(), Qt::Key_Right);
    QCOMPARE(shell->topTab(), 1);
}

void TstMainShell::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("collapsed");
    QTest::newRow("light_expanded") << false << false;
    QTest::newRow("light_collapsed") << false << true;
    QTest::newRow("dark_expanded") << true << false;
    QTest::newRow("dark_collapsed") << true << true;
}

// Saves pictures to look at and compares nothing, so it does not fail over a changed appearance.
void TstMainShell::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, collapsed);
    // Stored ahead of makeShell(), so the picture does not catch the sidebar half way through its
    // animation.
    writeBoolPreference(AppSidebar::kExpandedKey, !collapsed);
    test::setTestTheme(dark);
    MainShell* shell = makeShell(QSize(1440, 900));
    shell->applyStrategies({strategy(11, QStringLiteral("均线多头"), true), strategy(12, QStringLiteral("放量突破"), true)});
    updateAvailableNotifier().setValue(true);
    shell->onSidebarSelect(1);
    // Gives the animations started by the selection time to come to rest.
    QTest::qWait(400);
    // The row's tag becomes part of the name, for example main_shell_dark_collapsed, so the rows
    // do not overwrite each other.
    const QString name = QStringLiteral("main_shell_%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    test::saveScreenshot(m_window.get(), name);
    // Under a real X server (xvfb-run with QT_QPA_PLATFORM=xcb) the whole screen as well.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QScreen* screen = QGuiApplication::primaryScreen();
        screen->grabWindow(0).save(test::screenshotDir() + QStringLiteral("/screen_%1.png").arg(name));
    }
    test::setTestTheme(false);
}

// Supplies main() with a QApplication. The class with Q_OBJECT is defined in a .cpp file, so the
// moc output has to be included after it.
QTEST_MAIN(TstMainShell)
#include "tst_main_shell.moc"
