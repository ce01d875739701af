#pragma once
// The home screen of a signed-in user: the top bar (account, workspace tabs, search, three action
// buttons), the working area and the status bar. The working area holds three workspaces:
// screening (the sidebar beside seven page slots), the market page and the strategy workbench.
// Every page is made the first time it is shown and kept afterwards. Navigation requests switch
// the workspace and the slot; the page shown takes its own request from the bus.
#include "base/navigation_request_bus.h"
#include "base/refresh_hub.h"
#include "shell/ui/sidebar_menu.h"
#include "strategy/model/strategy_record.h"
#include "strategy/model/strategy_service.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QStackedWidget;

namespace tavo {

class AccountButton;
class AppSidebar;
class TopBar;
class TopBarActionButton;
class TopTabSwitcher;

class MainShell : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 7;

    explicit MainShell(QWidget* parent = nullptr);
    ~MainShell() override;

    int topTab() const { return m_topTab; }
    int pageSlot() const { return m_pageSlot; }
    std::optional<std::int64_t> selectedPinnedSid() const { return m_selectedPinnedSid; }
    const QSet<int>& visitedTopTabs() const { return m_visited; }
    // The page of a slot, or null while it has not been shown yet.
    QWidget* page(int slot) const;
    QWidget* marketPage() const { return m_market; }
    QWidget* workbenchPage() const { return m_workbench; }
    // How many times the shell applied its state (a tap on the chosen tab does not).
    int rebuildCount() const { return m_rebuilds; }

    void setTopTab(int tab);
    void applyNavigationRequest(const NavigationRequest& request);

    // Fetches the user's strategies and keeps those with a buy condition, and the pinned ones.
    void loadPinnedStrategies(std::function<void()> done = {});
    // What a load applies: strategies whose trimmed buy expression is not empty, in server order.
    void applyStrategies(const QList<StrategyRecord>& fetched);
    const QList<StrategyRecord>& strategies() const { return m_strategies; }
    // Loads started and not answered yet.
    int pendingStrategyLoads() const { return m_pendingLoads; }
    const QList<StrategyRecord>& pinnedStrategies() const { return m_pinned; }
    const StrategyService& strategyService() const { return m_strategyService; }
    SidebarMenuEntry pinnedEntryFor(const StrategyRecord& strategy);
    QList<SidebarMenuAction> pinnedContextMenu(const StrategyRecord& strategy);
    void selectPinnedStrategy(std::int64_t sid, bool edit = false);
    void showRenameDialog(const StrategyRecord& strategy);
    // The custom screening page in the screening workspace, in one rebuild.
    void showCustomPage();
    void openManagePinnedDialog();
    // The delay of the context menu's actions (the menu closes first).
    static constexpr int kMenuActionDelayMs = 50;

    QList<SidebarMenuGroup> menuGroups();
    int sidebarSelectedIndex() const;
    void onSidebarSelect(int index);

    // Re-reads the settings, then rebuilds and runs the once-per-run update check.
    void reloadSettings();
    void openSettings();

    AppSidebar* sidebar() const { return m_sidebar; }
    TopTabSwitcher* tabSwitcher() const { return m_tabs; }
    TopBar* topBar() const { return m_topBar; }
    AccountButton* accountButton() const { return m_account; }
    QList<TopBarActionButton*> actionButtons() const { return m_actions; }
    QWidget* statusBar() const { return m_statusBar; }
    QStackedWidget* workspaces() const { return m_workspaces; }
    QStackedWidget* slotStack() const { return m_slots; }

    void refresh() override;

Q_SIGNALS:
    void strategiesApplied();

private:
    void rebuild();
    void ensurePage(int slot);
    void ensureWorkspace(int tab);
    void updateSettingsDot();
    // Edits kept from the signed-in account's last session: offered back once, restored in the
    // workbench's editor.
    void offerKeptStrategyEdit();

    int m_topTab = 0;
    int m_pageSlot = 0;
    std::optional<std::int64_t> m_selectedPinnedSid;
    QSet<int> m_visited{0};
    StrategyService m_strategyService;
    QList<StrategyRecord> m_strategies;
    QList<StrategyRecord> m_pinned;
    std::array<QPointer<QWidget>, kSlotCount> m_pages{};
    QPointer<QWidget> m_market;
    QPointer<QWidget> m_workbench;
    int m_rebuilds = 0;
    int m_pendingLoads = 0;
    bool m_keptEditOffered = false;

    TopBar* m_topBar = nullptr;
    AccountButton* m_account = nullptr;
    TopTabSwitcher* m_tabs = nullptr;
    QList<TopBarActionButton*> m_actions;
    QStackedWidget* m_workspaces = nullptr;
    QStackedWidget* m_slots = nullptr;
    AppSidebar* m_sidebar = nullptr;
    QWidget* m_marketHolder = nullptr;
    QWidget* m_workbenchHolder = nullptr;
    QWidget* m_statusBar = nullptr;
};

} // namespace tavo
