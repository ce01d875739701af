#pragma once
// The one place where the pages and dialogs of the main shell are made. Every entry starts as a
// named placeholder; the issue that builds a page replaces its entry here (at start-up, before
// the shell is created), e.g. MainShellPages::instance().slotPages[5] = [] { return new WatchlistPage; }.
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

namespace tavo {

struct MainShellPages {
    using PageFactory = std::function<QWidget*()>;
    // Opens a dialog over context; closed runs once when it has gone (however it closed).
    using DialogOpener = std::function<void(QWidget* context, std::function<void()> closed)>;

    // Page slots 0..6 of the screening workspace: B1, volume multiple, signal tags, wins,
    // custom strategy, watchlist, simulated portfolio.
    std::array<PageFactory, 7> slotPages;
    PageFactory marketPage;    // second workspace
    PageFactory workbenchPage; // third workspace
    PageFactory statusBar;     // the bar under the working area

    // The account centre, opened on the named section (none: its first).
    std::function<void(QWidget* context, std::optional<QString> section)> accountCentre;
    DialogOpener reminderManagement;
    DialogOpener supportCenter;
    DialogOpener settings;
    // The large market sentiment dialog the status bar's chip opens (1000 × 700, the sentiment
    // panel in its dialog form).
    DialogOpener sentimentMonitor;
    // The stock lookup dialog's page, shown by the top search box inside its "KlineDetail"
    // dialog (90 % of the window); close closes that dialog.
    std::function<QWidget*(const QString& code, const QString& name, std::function<void()> close)> stockLookupPage;

    static MainShellPages& instance();
    // What the stock screens reach of higher features through seams (the board catalogue, the
    // watchlist's move-to-group dialog); instance() runs it once.
    static void installStockScreenSeams();
    // The backtest views the strategy screens show; instance() runs it once, before the stand-ins.
    static void installStrategyScreenSeams();
    // Every entry as its placeholder.
    static MainShellPages placeholders();
};

} // namespace tavo
