/*
 * Builds the table of factories and openers from which the shell gets its pages and dialogs, and
 * fills the hook tables through which the stock and strategy screens open features above them. The
 * first call of instance() runs the install functions, then stores the result of placeholders();
 * later calls return the same object. The entries are callables, so no page or dialog exists until
 * one is invoked. An entry that needs another entry looks it up through instance() when it runs,
 * so a replacement made in the meantime is the one used.
 */
#include "shell/ui/main_shell_pages.h"

#include "account/ui/account_centre.h"
#include "alerts/ui/reminder_management_page.h"
#include "alerts/ui/stock_reminder_config_dialog.h"
#include "backtest/ui/editor_backtest_view.h"
#include "backtest/ui/workbench_backtest_view.h"
#include "shell/ui/legal_document_dialog.h"
#include "shell/ui/placeholder_page.h"
#include "shell/ui/settings_page.h"
#include "shell/ui/shell_dialog.h"
#include "shell/ui/app_status_bar.h"
#include "market/overview/ui/sentiment_panel.h"
#include "market/ui/market_page.h"
#include "market/ui/sector_board_source.h"
#include "screening/ui/builtin_screening_pages.h"
#include "screening/ui/custom_screening_page.h"
#include "screening/ui/custom_strategy_screening_page.h"
#include "stocks/ui/stock_lookup_dialog.h"
#include "stocks/ui/stock_screen_hooks.h"
#include "shell/ui/strategy_view_placeholders.h"
#include "strategy/editor/ui/strategy_editor_hooks.h"
#include "strategy/ui/backtest_stock_with_strategy.h"
#include "strategy/ui/strategy_workbench_page.h"
#include "support/ui/support_center.h"
#include "watchlist/ui/move_to_group_dialog.h"
#include "watchlist/ui/simulated_tracking_page.h"
#include "watchlist/ui/tracking_edit_dialog.h"
#include "watchlist/ui/watchlist_page.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace tavo {

// Fills a fresh table and returns it by value. Each page factory makes a new widget without a
// parent on every call, so the caller has to take ownership, usually by putting it in a layout or
// stack.
MainShellPages MainShellPages::placeholders()
{
    MainShellPages p;
    p.slotPages[0] = []() -> QWidget* { return new B1ScreeningPage; };
    p.slotPages[1] = []() -> QWidget* { return new VolumeMultipleScreeningPage; };
    p.slotPages[2] = []() -> QWidget* { return new SignalTagScreeningPage; };
    p.slotPages[3] = []() -> QWidget* { return new WinsScreeningPage; };
    p.slotPages[4] = []() -> QWidget* { return new CustomScreeningPage; };
    p.slotPages[5] = []() -> QWidget* { return new WatchlistPage; };
    p.slotPages[6] = []() -> QWidget* { return new SimulatedTrackingPage; };
    p.marketPage = []() -> QWidget* { return new MarketPage; };
    p.workbenchPage = []() -> QWidget* { return new StrategyWorkbenchPage; };
    p.statusBar = []() -> QWidget* {
        auto* bar = new AppStatusBar({});
        // The bar stores the callback, so the callback holds only a weak pointer to it. If the bar
        // is gone when the callback runs, nothing is opened.
        QPointer<AppStatusBar> guard(bar);
        bar->setOnOpenMonitor([guard] {
            // The lookup has to stay inside the callback. placeholders() runs while the static in
            // instance() is still being initialised, and calling instance() directly from here
            // would enter that initialisation again, which C++ leaves undefined. An empty
            // sentimentMonitor entry is skipped, since calling an empty std::function throws.
            const auto& open = MainShellPages::instance().sentimentMonitor;
            if (guard && open)
                open(guard->window(), {});
        });
        return bar;
    };
    p.sentimentMonitor = [](QWidget* context, std::function<void()> closed) {
        // The panel's close callback needs the dialog, but the dialog can only be opened once the
        // panel exists. The shared holder breaks this circle: the callback captures it empty, and
        // the result of ShellDialog::open() is put into it afterwards. The inner QPointer becomes
        // null when the dialog is destroyed, so a late close does nothing.
        auto dialog = std::make_shared<QPointer<ShellDialog>>();
        SentimentPanel::Options o;
        o.showsAsDialog = true;
        o.onClose = [dialog] {
            if (*dialog)
                (*dialog)->dismiss();
        };
        *dialog = ShellDialog::open(context, new SentimentPanel(std::move(o)), QSize(1000, 700), std::move(closed));
    };
    // The account centre cannot reach the support centre or the shell's legal documents itself.
    p.accountCentre = [](QWidget* context, std::optional<QString>) {
        AccountCentreLinks links;
        // The support centre is reached through the table and not called directly, so a replaced
        // supportCenter entry also serves the account centre.
        links.openSupportCenter = [](QWidget* from) {
            if (const auto& open = MainShellPages::instance().supportCenter)
                open(from, {});
        };
        links.openLegalDocument = [](QWidget* from, int document) { showLegalDocumentDialog(from, document); };
        showAccountCentreDialog(context, std::move(links));
    };
    p.reminderManagement = [](QWidget* context, std::function<void()> closed) {
        showReminderManagementPage(context, std::move(closed));
    };
    p.supportCenter = [](QWidget* context, std::function<void()> closed) {
        // The support dialog hands its callback an optional bool, while a DialogOpener promises a
        // callback without arguments. This wrapper drops the value and tolerates an empty closed.
        showSupportCenterDialog(context, [closed](std::optional<bool>) {
            if (closed)
                closed();
        });
    };
    p.settings = [](QWidget* context, std::function<void()> closed) { showSettingsDialog(context, std::move(closed)); };
    p.stockLookupPage = [](const QString& code, const QString& name, std::function<void()> close) -> QWidget* {
        // The close callback travels in the params, so the page can ask for the surrounding dialog
        // to be closed without knowing that dialog.
        StockLookupParams params;
        params.onClose = std::move(close);
        params.code = code;
        params.name = name;
        return new StockLookupDialog(std::move(params));
    };
    return p;
}

// Sets a hook only where none is set yet. A hook installed earlier, for instance by a test or at
// start-up, is therefore kept, and a second run changes nothing.
void MainShellPages::installStockScreenSeams()
{
    // The stock search views list the market's boards and open their constituents.
    if (!boardSource())
        setBoardSource(std::make_shared<SectorBoardSource>());
    // The watchlist dialogs they open.
    StockScreenHooks& hooks = StockScreenHooks::instance();
    if (!hooks.showMoveToGroupDialog)
        hooks.showMoveToGroupDialog = [](QWidget* context, const QStringList& codes, const QString& currentGroup,
                                         std::function<void()> done) {
            showMoveToGroupDialog(context, codes, currentGroup, std::move(done));
        };
    // The simulated-tracking dialog: the stock page's "模拟跟踪" and the stock menu's entry.
    if (!hooks.showTrackingEditDialog)
        hooks.showTrackingEditDialog = [](QWidget* context, const QString& code, const QString& name,
                                          const std::optional<QString>& source, double presetPrice,
                                          const std::optional<TrackedPosition>& existing,
                                          std::function<void(bool saved)> finished) {
            // The hook passes separate arguments while the dialog takes one struct. The position
            // is an optional: when it is empty, the params carry no existing position.
            TrackingEditParams params;
            params.code = code;
            params.name = name;
            params.presetPrice = presetPrice;
            params.strategySource = source;
            params.position = existing;
            showTrackingEditDialog(context, std::move(params), std::move(finished));
        };
    // The monitoring rules of one instrument (the stock menu's 提醒, the stock page's 设置提醒).
    if (!hooks.showReminderEditDialog)
        hooks.showReminderEditDialog = [](QWidget* context, const QString& code, const QString& name,
                                          std::function<void(bool)> finished) {
            showReminderEditDialog(context, code, name, std::nullopt, std::move(finished));
        };
    // The stock screens cannot reach the strategies: the stock menu's 策略回测 comes through here.
    if (!hooks.backtestStockWithStrategy)
        hooks.backtestStockWithStrategy = [](QWidget* context, const QString& code, const QString& name) {
            backtestStockWithStrategy(context, code, name);
        };
}

// Follows the same rule as the stock hooks: a view factory that is already set stays. Each factory
// returns a view without a parent, built from the config it is given, and the host has to adopt
// it.
void MainShellPages::installStrategyScreenSeams()
{
    // The strategy screens host the backtest views, which sit above them.
    StrategyScreenHooks& hooks = StrategyScreenHooks::instance();
    if (!hooks.workbenchBacktestView)
        hooks.workbenchBacktestView = [](const WorkbenchBacktestViewConfig& c) -> QWidget* { return new WorkbenchBacktestView(c); };
    if (!hooks.editorBacktestView)
        hooks.editorBacktestView = [](const EditorBacktestViewConfig& c) -> QWidget* { return new EditorBacktestView(c); };
}

MainShellPages& MainShellPages::instance()
{
    // The initialiser of a local static runs once, even when several threads make the first call
    // together. The hooks are installed before the table is returned, so whoever obtains a page
    // from it finds them in place. None of the functions called here may call instance()
    // themselves.
    static MainShellPages pages = [] {
        installStockScreenSeams();
        installStrategyScreenSeams();
        installStrategyEditorHooks();
        installStrategyScreeningPageHooks();
        installStrategyScreenPlaceholders();
        return placeholders();
    }();
    // The reference is mutable, so assigning to an entry changes it for the whole program. Pages
    // already made from the old entry are not affected.
    return pages;
}

} // namespace tavo
