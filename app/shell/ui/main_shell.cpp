/*
 * Lays out the top bar, three stacked workspaces (screening with its sidebar, market, workbench)
 * and the status bar, and decides which page is on view. m_topTab, m_pageSlot and
 * m_selectedPinnedSid hold that choice: clicks, navigation requests and loaded strategies change
 * them and then call rebuild(), which makes missing pages and brings the stacks, tabs and sidebar
 * into line. Pages come from the factories in MainShellPages when first needed and are then kept.
 * The pinned strategies are fetched asynchronously and fetched again after strategy or user data
 * changes; each answer refills m_pinned, from which the sidebar menu is built.
 */
#include "shell/ui/main_shell.h"

#include "platform/clock.h"

#include "shell/ui/after_first_frame.h"

#include "platform/haptics.h"
#include "shell/desktop_update_check.h"
#include "shell/sidebar_index.h"
#include "shell/ui/account_button.h"
#include "shell/ui/app_sidebar.h"
#include "shell/ui/main_shell_pages.h"
#include "shell/ui/manage_pinned_dialog.h"
#include "shell/ui/rename_strategy_dialog.h"
#include "shell/ui/shell_dialog.h"
#include "shell/ui/shell_style.h"
#include "shell/ui/top_search_box.h"
#include "shell/ui/top_bar_action_button.h"
#include "shell/ui/top_tab_switcher.h"
#include "screening/custom_strategy_choice.h"
#include "strategy/model/pin_to_home.h"
#include "strategy/model/rule_trees.h"
#include "strategy/model/strategy_change_bus.h"
#include "strategy/model/strategy_summary.h"
#include "store/session.h"
#include "store/user_data.h"
#include "strategy/editor/kept_strategy_edit.h"
#include "strategy/strategy_workbench_page_state.h"
#include "strategy/ui/strategy_workbench_page.h"
#include "text/localization.h"
#include "theme/colors.h"
#include "theme/theme_tokens.h"
#include "widgets/ui/confirm_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tavo {

namespace {

// An empty box without margins. It holds a fixed place in a stack from the start, so the page that
// belongs there can be made later without shifting any index.
QWidget* holderWidget(QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return w;
}

void putIn(QWidget* holder, QWidget* page)
{
    page->setParent(holder);
    holder->layout()->addWidget(page);
    // Changing the parent hides a widget, so it has to be shown again.
    page->show();
}

} // namespace

MainShell::MainShell(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainShell"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // Top bar: account and tabs; the search field; reminders, tickets, settings.
    auto* leading = new QWidget;
    auto* leadRow = new QHBoxLayout(leading);
    leadRow->setContentsMargins(0, 0, 0, 0);
    leadRow->setSpacing(12);
    m_account = new AccountButton(leading);
    m_tabs = new TopTabSwitcher(leading);
    leadRow->addWidget(m_account);
    leadRow->addWidget(m_tabs);
    // The 12 is the spacing of leadRow and must change with it.
    leading->setFixedSize(AccountButton::kWidth + 12 + TopTabSwitcher::kWidth, TopTabSwitcher::kHeight);

    auto* trailing = new QWidget;
    auto* trailRow = new QHBoxLayout(trailing);
    trailRow->setContentsMargins(0, 0, 0, 0);
    trailRow->setSpacing(8);
    // Functions rather than colours, so that each call answers with the theme current at that
    // time.
    const auto accent = [] { return ThemeTokens::current().primary; };
    const auto strong = [] { return shellstyle::strongText(ThemeTokens::current().dark); };
    auto* reminders = new TopBarActionButton("notifications_none", QStringLiteral("提醒管理"), accent, trailing);
    auto* tickets = new TopBarActionButton("support_agent", QStringLiteral("工单与反馈"), accent, trailing);
    auto* settings = new TopBarActionButton("settings", QStringLiteral("系统设置"), strong, trailing);
    reminders->setObjectName(QStringLiteral("topBarReminders"));
    tickets->setObjectName(QStringLiteral("topBarTickets"));
    settings->setObjectName(QStringLiteral("topBarSettings"));
    // The order matters: updateSettingsDot() finds the settings button at index 2.
    m_actions = {reminders, tickets, settings};
    for (auto* b : std::as_const(m_actions))
        trailRow->addWidget(b);
    // Three buttons and the two gaps of 8 px between them, matching the spacing of trailRow.
    trailing->setFixedSize(3 * TopBarActionButton::kSize + 2 * 8, TopBarActionButton::kSize);

    m_topBar = new TopSearchBox(leading, trailing, this);
    col->addWidget(m_topBar);

    // Working area.
    m_workspaces = new QStackedWidget(this);
    m_workspaces->setObjectName(QStringLiteral("shellWorkspaces"));
    auto* screening = new QWidget(m_workspaces);
    screening->setObjectName(QStringLiteral("screeningWorkspace"));
    auto* row = new QHBoxLayout(screening);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new AppSidebar(screening);
    row->addWidget(m_sidebar);
    m_slots = new QStackedWidget(screening);
    m_slots->setObjectName(QStringLiteral("shellPageSlots"));
    // One holder per slot, in slot order, so a slot number is also the index in this stack.
    for (int i = 0; i < kSlotCount; ++i)
        m_slots->addWidget(holderWidget(m_slots));
    row->addWidget(m_slots, 1);
    m_workspaces->addWidget(screening);
    m_marketHolder = holderWidget(m_workspaces);
    m_workbenchHolder = holderWidget(m_workspaces);
    // Added after the screening workspace, market before workbench: rebuild() uses the top tab
    // number as the stack index, so 0, 1 and 2 must be in this order.
    m_workspaces->addWidget(m_marketHolder);
    m_workspaces->addWidget(m_workbenchHolder);
    col->addWidget(m_workspaces, 1);

    const auto& pages = MainShellPages::instance();
    // Without a status bar factory an empty widget takes its place, so m_statusBar is not left
    // unset.
    m_statusBar = pages.statusBar ? pages.statusBar() : new QWidget;
    m_statusBar->setParent(this);
    col->addWidget(m_statusBar);

    m_tabs->setOnSelect([this](int index) { setTopTab(index); });
    m_sidebar->setOnSelect([this](int index) { onSidebarSelect(index); });
    // This and the next two openers are looked up at the click, not now, so one registered after
    // the shell was built still works; while none is set the click does nothing.
    connect(m_account, &QAbstractButton::clicked, this, [this] {
        if (const auto& open = MainShellPages::instance().accountCentre)
            open(this, std::nullopt);
    });
    connect(reminders, &QAbstractButton::clicked, this, [this] {
        if (const auto& open = MainShellPages::instance().reminderManagement)
            open(this, {});
    });
    connect(tickets, &QAbstractButton::clicked, this, [this] {
        if (const auto& open = MainShellPages::instance().supportCenter)
            open(this, {});
    });
    connect(settings, &QAbstractButton::clicked, this, &MainShell::openSettings);
    // Only the settings button follows the update notice.
    connect(&updateAvailableNotifier(), &ChangeNotifier::changed, this, &MainShell::updateSettingsDot);
    connect(&NavigationRequestBus::instance(), &NavigationRequestBus::requested, this,
            [this](const NavigationRequest& request) { applyNavigationRequest(request); });

    connect(&UserData::userRevision(), &ChangeNotifier::changed, this, [this] {
        loadPinnedStrategies();
        offerKeptStrategyEdit();
    });
    // The custom page chose another strategy itself (from its own list): the highlight follows.
    connect(&shownCustomStrategy(), &ChangeNotifier::changed, this, [this] {
        const std::int64_t sid = shownCustomStrategy().value();
        // An id below 1 names no strategy. The one already selected needs no work, and for another
        // the highlight alone moves, because the page has made the switch itself.
        if (sid < 1 || m_selectedPinnedSid == sid)
            return;
        m_selectedPinnedSid = sid;
        m_sidebar->setSelectedIndex(sidebarSelectedIndex());
    });
    // Every change of any kind reloads the pinned entries.
    StrategyChangeBus::instance().subscribe(this, [this](const StrategyChangeEvent&) { loadPinnedStrategies(); });

    RefreshHub::instance().add(this, this);
    // The menu is filled before rebuild() selects a row in it. No strategy has been loaded yet, so
    // it starts with the single entry for adding one.
    m_sidebar->setGroups(menuGroups());
    updateSettingsDot();
    rebuild();
    // Its callback fetches the pinned strategies again once the user data is in; the direct call
    // that follows does not wait for that.
    reloadSettings();
    loadPinnedStrategies();
    // A shell made anew (after a sign-in, or for new text overrides) answers a request that is
    // still fresh, such as the notification clicked just before.
    if (const auto& pending = NavigationRequestBus::instance().pending();
        pending && Clock::instance().nowMs() - pending->createdAtMs <= NavigationRequestBus::kMaxAgeMs)
        applyNavigationRequest(*pending);
    // Once the shell is on the screen.
    QTimer::singleShot(0, this, [this] { offerKeptStrategyEdit(); });
}

MainShell::~MainShell() = default;

// Asks whether to restore edits left unsaved at the end of the last sign-in. It is called once the
// shell is up and again at each user data change, as the user or the edits may not be there at
// first. The flag is set just before asking, so early calls that find nothing do not use up the
// one question a shell asks.
void MainShell::offerKeptStrategyEdit()
{
    const std::optional<UserInfo>& user = Session::currentUser();
    if (m_keptEditOffered || !user || Session::token().isEmpty())
        return;
    const std::optional<KeptStrategyEdit> kept = KeptStrategyEdits::pendingFor(*user);
    if (!kept)
        return;
    m_keptEditOffered = true;
    ConfirmDialogOptions o;
    o.title = QStringLiteral("恢复未保存的修改？");
    o.confirmLabel = QStringLiteral("恢复修改");
    o.cancelLabel = QStringLiteral("放弃修改");
    // The wording is localised, the user's name keeps its own spelling.
    o.localizedContent = [name = kept->name()] {
        const QString shown = name.isEmpty() ? localizeText(QStringLiteral("未命名策略")) : localizeName(name);
        return localizeText(QStringLiteral("上次登录结束时，策略")) + QStringLiteral("「") + shown + QStringLiteral("」")
            + localizeText(QStringLiteral("还有未保存的修改。要在策略工作台恢复这些修改吗？"));
    };
    QPointer<MainShell> self(this);
    showConfirmDialog(this, std::move(o), [self, kept](std::optional<bool> restore) {
        // Closed without an answer: kept for the next sign-in.
        if (!restore)
            return;
        // Either answer settles the matter, so the stored edits go even when they are discarded or
        // the shell is gone. The callback holds its own copy in kept, which the restore below
        // uses.
        KeptStrategyEdits::drop();
        if (!*restore || !self)
            return;
        // Comes first because switching to the tab makes the workbench page if it does not exist
        // yet. The cast then gives null when the tab holds some other widget, and nothing is
        // restored.
        self->setTopTab(2);
        if (auto* workbench = qobject_cast<StrategyWorkbenchPage*>(self->m_workbench.data()))
            workbench->state()->restoreEdits(kept->strategy, std::make_shared<const Json>(kept->edits));
    }, this);
}

// Null for a slot out of range and also for one whose page has not been made yet.
QWidget* MainShell::page(int slot) const
{
    return slot >= 0 && slot < kSlotCount ? m_pages[size_t(slot)].data() : nullptr;
}

// Makes the page of a slot the first time it is needed; later calls return at once, so the page
// keeps its state. A slot without a factory gets an empty widget.
void MainShell::ensurePage(int slot)
{
    if (slot < 0 || slot >= kSlotCount || m_pages[size_t(slot)])
        return;
    const auto& factory = MainShellPages::instance().slotPages[size_t(slot)];
    QWidget* page = factory ? factory() : new QWidget;
    m_pages[size_t(slot)] = page;
    putIn(m_slots->widget(slot), page);
}

// The same for the market and workbench tabs. Tab 0 needs nothing here, its workspace being built
// in the constructor.
void MainShell::ensureWorkspace(int tab)
{
    const auto& pages = MainShellPages::instance();
    if (tab == 1 && !m_market) {
        m_market = pages.marketPage ? pages.marketPage() : new QWidget;
        putIn(m_marketHolder, m_market);
    } else if (tab == 2 && !m_workbench) {
        m_workbench = pages.workbenchPage ? pages.workbenchPage() : new QWidget;
        putIn(m_workbenchHolder, m_workbench);
    }
}

// Brings the widgets into line with the three state fields. It can be called at any time: with the
// state unchanged it makes no new page and sets the same indexes again. The page of the current
// slot is made even while another top tab is in front, so it is ready behind it.
void MainShell::rebuild()
{
    ++m_rebuilds;
    m_visited.insert(m_topTab);
    for (int tab : std::as_const(m_visited))
        ensureWorkspace(tab);
    ensurePage(m_pageSlot);
    m_slots->setCurrentIndex(m_pageSlot);
    m_workspaces->setCurrentIndex(m_topTab);
    m_tabs->setSelected(m_topTab);
    m_sidebar->setSelectedIndex(sidebarSelectedIndex());
}

void MainShell::setTopTab(int tab)
{
    // Out-of-range tabs are pulled in, so 7 becomes 2. Choosing the tab already shown ends here,
    // without a rebuild or haptic feedback.
    tab = std::clamp(tab, 0, 2);
    if (tab == m_topTab)
        return;
    m_topTab = tab;
    rebuild();
    hapticLightImpact();
}

// Turns a request into state and rebuilds once. The fields are set directly rather than through
// setTopTab(), which would rebuild before the slot is chosen and give haptic feedback for a move
// that was not a tab click. "profile" is the exception: it opens the account centre over whatever
// is shown.
void MainShell::applyNavigationRequest(const NavigationRequest& request)
{
    const QString target = request.target.value_or(QString());
    if (target == QLatin1String("profile")) {
        // No page will collect this request, so it is taken off the bus here. If the bus no longer
        // has it, the section named in the request itself is used.
        const auto taken = NavigationRequestBus::instance().take(QStringLiteral("profile"));
        const std::optional<QString> section = taken ? taken->tab : request.tab;
        if (const auto& open = MainShellPages::instance().accountCentre)
            open(this, section);
        return;
    }
    if (target == QLatin1String("market")) {
        // Market and backtest leave m_pageSlot alone, so going back to the first tab shows the
        // page that was open there.
        m_topTab = 1;
    } else if (target == QLatin1String("backtest")) {
        m_topTab = 2;
    } else if (target == QLatin1String("portfolio")) {
        m_topTab = 0;
        m_pageSlot = SidebarIndex::kPortfolioSlot;
    } else if (target == QLatin1String("custom_strategy")) {
        m_topTab = 0;
        m_pageSlot = SidebarIndex::kCustomSlot;
        // A request without a usable id still opens the custom page, with the strategy selected
        // before.
        if (request.sid && *request.sid >= 1) {
            m_selectedPinnedSid = *request.sid;
            storeCustomStrategySid(*request.sid);
        }
    } else {
        // A missing or unknown target ends at the watchlist.
        m_topTab = 0;
        m_pageSlot = SidebarIndex::kWatchlistSlot;
    }
    // The page shown takes its own request from the bus.
    rebuild();
}

// Fetches the strategies and hands them to applyStrategies(), then runs done, if given. If the
// shell is gone when the answer comes, neither happens.
void MainShell::loadPinnedStrategies(std::function<void()> done)
{
    QPointer<MainShell> self(this);
    ++m_pendingLoads;
    // Overlapping loads each apply their own answer; the last to complete wins.
    m_strategyService.fetchStrategies(this, [self, done](QList<StrategyRecord> fetched) {
        if (!self)
            return;
        --self->m_pendingLoads;
        self->applyStrategies(fetched);
        if (done)
            done();
    });
}

// Sorts a fetched list into m_strategies and m_pinned and redraws the menu. Of three strategies,
// one pinned with a buy condition, one unpinned with a buy condition and one pinned without, the
// first two go into m_strategies, the first alone into m_pinned, and the counter shows 1.
void MainShell::applyStrategies(const QList<StrategyRecord>& fetched)
{
    m_strategies.clear();
    m_pinned.clear();
    for (const StrategyRecord& s : fetched) {
        if (s.buyExpr.trimmed().isEmpty())
            continue; // without a buy condition a strategy never reaches the sidebar
        m_strategies.append(s);
        if (s.isPinnedToHome())
            m_pinned.append(s);
    }
    // The stored choice counts just while nothing is selected, so a reload does not undo a
    // selection made in the meantime.
    if (!m_selectedPinnedSid) {
        m_selectedPinnedSid = storedCustomStrategySid();
    }
    // The new rows go in first; rebuild() then works out the highlight from the new m_pinned,
    // where a strategy may have another position.
    m_sidebar->setGroups(menuGroups());
    rebuild();
    Q_EMIT strategiesApplied();
}

// Stores the choice, shows the custom page and then posts a request with the id, marked "edit"
// when the conditions are to be adjusted.
void MainShell::selectPinnedStrategy(std::int64_t sid, bool edit)
{
    storeCustomStrategySid(sid);
    m_topTab = 0;
    m_pageSlot = SidebarIndex::kCustomSlot;
    m_selectedPinnedSid = sid;
    rebuild();
    // Posted after rebuild(), which has made the custom page if it was not there yet, so there is
    // a page to take the request.
    NavigationRequestBus::instance().post(NavigationRequest::make(
        QStringLiteral("custom_strategy"), {}, {}, edit ? std::optional<QString>(QStringLiteral("edit")) : std::nullopt, sid));
}

SidebarMenuEntry MainShell::pinnedEntryFor(const StrategyRecord& strategy)
{
    SidebarMenuEntry e;
    e.label = strategy.name.isEmpty() ? QStringLiteral("未命名策略") : strategy.name;
    e.labelIsName = !strategy.name.isEmpty();
    e.icon = "auto_awesome";
    // Made from the id, so it survives a rename.
    e.key = QStringLiteral("pinned_%1").arg(strategy.sid);
    e.hintName = strategy.name;
    QString hint;
    // At an interval of 15 minutes the badge reads "15m" and the hint begins with " [雷达·15m]".
    // With the radar off there is no badge and the hint begins with the line break before the
    // summary.
    if (strategy.radarOn) {
        const int minutes = radarIntervalOf(strategy);
        e.badge = QStringLiteral("%1m").arg(minutes);
        hint += QStringLiteral(" [") + QStringLiteral("雷达") + QStringLiteral("·") + QStringLiteral("%1m]").arg(minutes);
    }
    e.badgeColor = QColor::fromRgba(SidebarMenuEntry::kDefaultBadgeColor);
    e.hint = hint + QLatin1Char('\n') + strategySummaryText(strategy) + QLatin1Char('\n')
             + QStringLiteral("(右键可微调条件/重命名/去回测/移除)");
    // Built when the menu is asked for, from the copy of the record held here; the next load
    // replaces the entry and with it the copy.
    e.contextMenu = [self = QPointer<MainShell>(this), strategy] {
        return self ? self->pinnedContextMenu(strategy) : QList<SidebarMenuAction>();
    };
    return e;
}

QList<SidebarMenuAction> MainShell::pinnedContextMenu(const StrategyRecord& strategy)
{
    QPointer<MainShell> self(this);
    // Every action waits for the menu to close first.
    auto later = [self](std::function<void(MainShell*)> fn) {
        // The outer function runs at the click and merely starts the timer; the inner one does the
        // work, provided the shell still exists after the delay.
        return [self, fn] {
            QTimer::singleShot(kMenuActionDelayMs, self, [self, fn] {
                if (self)
                    fn(self);
            });
        };
    };
    const std::int64_t sid = strategy.sid;
    QList<SidebarMenuAction> items;
    items.append({QStringLiteral("微调选股条件"), "edit_note", {}, false,
                  later([sid](MainShell* s) { s->selectPinnedStrategy(sid, true); })});
    items.append({QStringLiteral("重命名策略"), "drive_file_rename_outline", {}, false,
                  later([strategy](MainShell* s) { s->showRenameDialog(strategy); })});
    // Leaves the tab alone and posts a request; applyNavigationRequest() is what maps "backtest"
    // to the workbench tab.
    items.append({QStringLiteral("去策略回测"), "timeline", {}, false, later([sid](MainShell*) {
                      NavigationRequestBus::instance().post(
                          NavigationRequest::make(QStringLiteral("backtest"), {}, {}, std::nullopt, sid));
                  })});
    // A toggle is enough to remove it, since menuGroups() makes these entries from pinned
    // strategies.
    items.append({QStringLiteral("从首页侧栏移除"), "remove_circle_outline", QColor::fromRgba(0xFFFF9800), true,
                  later([strategy](MainShell* s) { togglePinToHome(s->m_strategyService, strategy, s); })});
    return items;
}

void MainShell::showCustomPage()
{
    m_topTab = 0;
    m_pageSlot = SidebarIndex::kCustomSlot;
    rebuild();
}

void MainShell::showRenameDialog(const StrategyRecord& strategy)
{
    auto* dialog = new RenameStrategyDialog(this, strategy.name);
    QPointer<MainShell> self(this);
    // Saves the whole record as it was when the menu entry was built, with the name replaced. The
    // answer of the save is not used.
    connect(dialog, &RenameStrategyDialog::saveRequested, this, [self, strategy](const QString& name) {
        if (!self)
            return;
        // The change event of the save reloads the sidebar; no toast follows a rename.
        self->m_strategyService.saveStrategy(strategy.withName(name), self, [](std::optional<StrategyRecord>) {});
    });
    dialog->present();
}

void MainShell::openManagePinnedDialog()
{
    auto* dialog = new ManagePinnedStrategiesDialog(this);
    dialog->present();
}

// Builds the whole menu from m_pinned. SidebarIndex translates between rows and pages knowing just
// the pinned strategies, so the order of the groups and the number of fixed entries must agree
// with it. Two pinned strategies give 4 + 2 + 2 = 8 entries; none gives 4 + 1 + 2 = 7, as the
// entry for adding one takes their place.
QList<SidebarMenuGroup> MainShell::menuGroups()
{
    QList<SidebarMenuGroup> groups;
    SidebarMenuGroup builtIn;
    builtIn.title = QStringLiteral("策略选股");
    builtIn.entries = {
        {QStringLiteral("B1"), "show_chart", QStringLiteral("b1"), {}, {}, {}, {}, false, {}},
        {QStringLiteral("倍量"), "bar_chart", QStringLiteral("bl"), {}, {}, {}, {}, false, {}},
        {QStringLiteral("异动"), "bolt", QStringLiteral("yd"), {}, {}, {}, {}, false, {}},
        {QStringLiteral("打胜仗"), "military_tech", QStringLiteral("wins"), {}, {}, {}, {}, false, {}},
    };
    groups.append(builtIn);

    SidebarMenuGroup custom;
    custom.title = QStringLiteral("自定义选股");
    custom.counter = QString::number(m_pinned.size());
    if (m_pinned.isEmpty()) {
        custom.entries = {{QStringLiteral("添加策略"), "add_circle_outline", QStringLiteral("custom_add"), {}, {},
                           QStringLiteral("添加已有选股策略到首页或新建自定义选股策略"), {}, false, {}}};
    } else {
        for (const StrategyRecord& s : std::as_const(m_pinned))
            custom.entries.append(pinnedEntryFor(s));
        // With strategies listed, adding moves from an entry of its own to a button of the group.
        custom.addIcon = MaterialIconName("add");
        custom.addHint = QStringLiteral("管理或添加首页自定义选股策略");
        custom.addAction = [self = QPointer<MainShell>(this)] {
            if (self)
                self->openManagePinnedDialog();
        };
    }
    groups.append(custom);

    SidebarMenuGroup mine;
    mine.title = QStringLiteral("我的");
    mine.entries = {
        {QStringLiteral("自选"), "favorite", QStringLiteral("fav"), {}, {}, {}, {}, false, {}},
        {QStringLiteral("模拟组合"), "account_balance_wallet", QStringLiteral("portfolio"), {}, {}, {}, {}, false, {}},
    };
    groups.append(mine);
    return groups;
}

int MainShell::sidebarSelectedIndex() const
{
    QList<std::int64_t> sids;
    // In the order of the sidebar rows, since the position in this list decides which row is
    // highlighted.
    for (const auto& s : m_pinned)
        sids.append(s.sid);
    return SidebarIndex::selectedIndex(m_pageSlot, sids, m_selectedPinnedSid);
}

void MainShell::onSidebarSelect(int index)
{
    // Must be given the count of the m_pinned that the menu was built from: pinnedIndex is used
    // below without a range check.
    const SidebarIndex::Choice choice = SidebarIndex::choiceFor(index, int(m_pinned.size()));
    switch (choice.kind) {
    case SidebarIndex::Choice::Slot:
        m_pageSlot = choice.slot;
        rebuild();
        break;
    case SidebarIndex::Choice::PinnedStrategy:
        selectPinnedStrategy(m_pinned[choice.pinnedIndex].sid, false);
        break;
    case SidebarIndex::Choice::ManagePinned:
        openManagePinnedDialog();
        break;
    case SidebarIndex::Choice::Nothing:
        break;
    }
}

// Loads the user data, then shows the pages and fetches the strategies again on the strength of
// it. The update check waits for the first frame and needs nothing from the shell, so it runs even
// if the shell has gone by then.
void MainShell::reloadSettings()
{
    QPointer<MainShell> self(this);
    UserData::load([self] {
        if (!self)
            return;
        self->rebuild();
        self->loadPinnedStrategies();
        runAfterFirstFrame([] { DesktopUpdateCheck::checkForUpdatesOnce(); });
    });
}

void MainShell::openSettings()
{
    const auto& open = MainShellPages::instance().settings;
    if (!open)
        return;
    QPointer<MainShell> self(this);
    open(this, [self] {
        // Settings take effect as they are changed; closing announces them once more.
        UserData::displayRevision().bump();
        // The announcement above is made in any case; the rebuild alone needs a living shell.
        if (self)
            self->rebuild();
    });
}

void MainShell::updateSettingsDot()
{
    if (m_actions.size() == 3)
        m_actions[2]->setDotShown(updateAvailableNotifier().value());
}

void MainShell::refresh()
{
    const ThemeTokens& t = ThemeTokens::current();
    QPalette pal = palette();
    // Starting from the present palette keeps its other colours; the window colour is painted
    // because auto fill is switched on below.
    pal.setColor(QPalette::Window, t.pageBackground);
    setPalette(pal);
    setAutoFillBackground(true);
}

} // namespace tavo
