/*
 * Builds the watchlist page: group tabs and a stock list on the left, a candle chart with its
 * header strip on the right. One copy of the entries and the chosen group drive everything:
 * syncRows puts the matching entries into the list model, and rebuild pushes that state to the
 * tabs, the body and the chart pane. User actions and finished group calls edit that copy first,
 * then ask the server for the groups or the whole list again. Code that changes the entries or the
 * chosen group must call syncRows before it reads rows or sets a selection, and rebuild last.
 */
#include "watchlist/ui/watchlist_page.h"

#include "base/navigation_request_bus.h"
#include "platform/clock.h"
#include "stocks/ui/kline_chart_area.h"
#include "stocks/ui/stock_context_menu.h"
#include "stocks/ui/stock_info_header.h"
#include "store/user_data.h"
#include "watchlist/favorites_service.h"
#include "watchlist/watchlist_view.h"
#include "watchlist/ui/empty_group_view.h"
#include "watchlist/ui/item_list_options.h"
#include "watchlist/ui/watchlist_group_tabs.h"
#include "watchlist/ui/watchlist_rows.h"
#include "widgets/ui/progress_spinner.h"
#include "widgets/ui/selectable_list.h"
#include "widgets/ui/split_pane_divider.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

constexpr double kYuanPerYi = 1e8;

} // namespace

// Builds the widgets first and attaches the listeners after them, because the first refresh
// already runs rebuild, which touches the tabs, list, body stack, chart and header. The base date
// is handed to the loader before that refresh, since the loads it leads to are made around a date.
WatchlistPage::WatchlistPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WatchlistPage"));
    KlineLoaderOptions options;
    options.reload = KlineLoaderOptions::Reload::AroundDate;
    m_loader = new KlineLoader(this, options, this);

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 8, 8);
    m_row->setSpacing(0);

    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("WatchlistColumn"));
    auto* col = new QVBoxLayout(m_column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The tab bar keeps no watchlist of its own: each callback changes this page's copy, and
    // rebuild then hands the new state back to the bar.
    WatchlistGroupTabsCallbacks callbacks;
    callbacks.select = [this](const QString& name) { selectGroup(name); };
    callbacks.groupCreated = [this](const QString& name, const QStringList& codes) { onGroupCreated(name, codes); };
    callbacks.groupRenamed = [this](const QString& from, const QString& to) { onGroupRenamed(from, to); };
    callbacks.groupDeleted = [this](const QString& name) { onGroupDeleted(name); };
    callbacks.stocksMovedIn = [this](const QString& group, const QStringList& codes) { onStocksMovedIn(group, codes); };
    callbacks.reload = [this] { refresh(); };
    m_tabs = new WatchlistGroupTabs(std::move(callbacks), m_column);
    col->addWidget(m_tabs);

    m_body = new QWidget(m_column);
    m_bodyStack = new QStackedLayout(m_body);
    m_bodyStack->setContentsMargins(0, 0, 0, 0);
    m_spinnerBox = centredSpinnerBox(m_body, QStringLiteral("WatchlistSpinner"), &m_spinner);
    m_bodyStack->addWidget(m_spinnerBox);

    m_model = new WatchItemListModel(this);
    SelectableList::Options lo = itemListOptions<WatchlistRowFilter>(
        m_model, &paintWatchRow, [this](QMenu& menu, const WatchItem& item) { buildRowMenu(menu, item); });
    m_list = new SelectableList(m_model, &m_listController, std::move(lo), m_body);
    m_list->setObjectName(QStringLiteral("WatchlistList"));
    connect(m_list, &SelectableList::rowSelected, this, [this](const QModelIndex&, int row) { onRowTapped(row); });
    m_bodyStack->addWidget(m_list);
    col->addWidget(m_body, 1);
    m_row->addWidget(m_column);

    m_divider = new SplitPaneDivider(this);
    bindStockListWidth(m_divider);
    m_row->addWidget(m_divider);

    m_chart = new KlineChartArea(*m_loader, &m_listController, this);
    m_header = new StockInfoHeader(this); // the chart panel takes it over once it exists
    m_header->setObjectName(QStringLiteral("WatchlistChartHeader"));
    m_header->setFixedHeight(30);
    m_chart->setHeader(m_header);
    m_row->addWidget(m_chart, 1);
    connect(&m_loader->selectedBar(), &ChangeNotifier::changed, this, [this] { updateChartPane(); });

    // Setting up, in this order.
    m_loader->listenToDisplaySettings();
    m_displayListener = connect(&UserData::displayRevision(), &ChangeNotifier::changed, this, [this] { rebuild(); });
    m_baseDate = Clock::instance().now();
    m_loader->setBaseDate(m_baseDate.date());
    // Listening starts before the first refresh. A change of the codes while that load runs is not
    // lost: it marks another load as pending.
    m_codesListener = connect(&FavoritesService::instance().favoriteCodes(), &ChangeNotifier::changed, this,
                              [this] { onFavoriteCodesChanged(); });
    refresh();
    m_navigationSubscription = connect(&NavigationRequestBus::instance(), &NavigationRequestBus::requested, this,
                                       [this](const NavigationRequest& request) { onNavigationRequest(request); });
    // The shell makes this page for the request that switched to it, which went out before the
    // page listened: a fresh request for a stock (none of the shell's own pages) is shown here.
    if (const auto& pending = NavigationRequestBus::instance().pending(); pending && !pending->code.isEmpty()
        && Clock::instance().nowMs() - pending->createdAtMs <= NavigationRequestBus::kMaxAgeMs
        && !isShellPageTarget(pending->target))
        onNavigationRequest(*pending);
}

// These senders outlive the page. QObject drops connections only in its own destructor, after this
// class's members are gone, so they are cut here before a signal could run a lambda on a
// half-destroyed page.
WatchlistPage::~WatchlistPage()
{
    disconnect(m_codesListener);
    disconnect(m_navigationSubscription);
    disconnect(m_displayListener);
    m_loader->dispose();
}

// --- Rows -----------------------------------------------------------------------------------------

QList<WatchItem> WatchlistPage::visibleItems() const
{
    return visibleWatchItems(m_entries, m_selectedGroup);
}

// Replaces the model's items only when they differ, so a refresh that brings the same rows leaves
// the list undisturbed.
void WatchlistPage::syncRows()
{
    QList<WatchItem> rows = visibleItems();
    if (rows != m_model->items())
        m_model->setItems(std::move(rows));
}

int WatchlistPage::shownRowCount() const
{
    return m_list->rowCount();
}

// The row counts what the list shows, not the model's order. Callers may pass -1 for no selection,
// or 0 on an empty list, and test the result instead of checking the range first.
std::optional<WatchItem> WatchlistPage::shownItem(int row) const
{
    return shownListItem(m_list, m_model, row);
}

std::optional<WatchItem> WatchlistPage::chosenItem() const
{
    return shownItem(m_listController.selectedIndex());
}

// Finds the code in the model, then lets the list translate that source index into a shown row.
// The code must match exactly; applyLoadedEntries does a second search for codes in normal form.
// Gives -1 when the model has no such code.
int WatchlistPage::shownRowOf(const QString& code) const
{
    const QList<WatchItem>& items = m_model->items();
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items.at(i).code == code)
            return m_list->rowOfSource(int(i));
    return -1;
}

// Covers every entry, not just the chosen group, so that it can be compared with the service's
// full set of codes.
QSet<QString> WatchlistPage::entryCodes() const
{
    QSet<QString> codes;
    for (const WatchItem& e : m_entries)
        codes.insert(e.code);
    return codes;
}

void WatchlistPage::loadItem(const WatchItem& item)
{
    m_loader->loadAroundDate(item.code, item.name);
}

void WatchlistPage::loadFirstShownRow()
{
    if (const auto first = shownItem(0))
        loadItem(*first);
}

// Reselects from code and takes the new count as already seen, so that countRowTap starts from it
// at the next tap.
void WatchlistPage::bumpReselect()
{
    m_listController.reselect();
    m_reselectSeen = m_listController.reselectCount();
}

// --- Loading the watchlist ------------------------------------------------------------------------

void WatchlistPage::refresh()
{
    // One load runs at a time. Calls made meanwhile only raise a flag, so three calls during a
    // load lead to one further load, started by finishLoad.
    if (m_loading) {
        m_refreshPending = true;
        return;
    }
    m_refreshPending = false;
    m_loading = true;
    // The set holds only removals made while the load now starting is under way; older ones must
    // not filter its reply.
    m_removedDuringLoad.clear();
    // Shows the loading state before the request goes out: the spinner if there are no entries
    // yet, otherwise the old rows stay.
    rebuild();
    loadGroups();
    // The reply can arrive after the page is gone; the guarded pointer is then null and the reply
    // is dropped.
    QPointer<WatchlistPage> self(this);
    FavoritesService::instance().loadFavorites(
        [self](const ApiError&) {
            if (!self)
                return;
            self->m_loading = false; // the old entries stay
            self->rebuild();
            self->finishLoad();
        },
        [self](const QList<WatchItem>& items) {
            if (!self)
                return;
            // The selection as it stands now: a row the user chose while the list was on its
            // way is the one to keep, not the one chosen when the reload started.
            self->applyLoadedEntries(items, self->previousCode());
            // Cleared only after previousCode has had its chance to use it. A failed load leaves
            // it set, so the next reply can still keep the requested stock.
            self->m_requestedCode.reset();
            self->finishLoad();
        });
}

// Decides which stock a reload should keep: the chosen row first, then the stock whose candles are
// on the chart, then a requested one. Empty means nothing is worth keeping and the first row may
// be taken.
std::optional<QString> WatchlistPage::previousCode() const
{
    if (const auto chosen = chosenItem())
        return chosen->code;
    if (m_loader->hasCandles() && m_loader->shownCode())
        return *m_loader->shownCode();
    // A requested stock whose chart is still on its way stays the choice.
    if (m_requestedCode)
        return m_requestedCode;
    return std::nullopt;
}

void WatchlistPage::applyLoadedEntries(const QList<WatchItem>& items, const std::optional<QString>& previous)
{
    m_loading = false;
    m_entries = items;
    // A list served before a removal here finished would bring the stock back (and, with the
    // group left empty, its chart); the reload that removal asked for brings the server's list.
    if (!m_removedDuringLoad.isEmpty()) {
        // For example, A is removed while a load is under way and the reply still lists A and B:
        // only B is kept.
        m_entries.removeIf([this](const WatchItem& e) { return m_removedDuringLoad.contains(e.code); });
        m_removedDuringLoad.clear();
    }
    syncRows();
    // With no rows and nothing to keep, a chart load still on its way is cancelled. With a
    // previous stock it is left to finish, so a requested stock outside the list still gets its
    // chart.
    if (shownRowCount() == 0) {
        if (!previous)
            m_loader->cancelPendingLoads();
    } else if (!previous) {
        m_listController.setSelectedIndex(0);
        loadFirstShownRow();
    } else {
        // The chart names codes in their normal form; the rows as the server keeps them.
        int found = shownRowOf(*previous);
        // Runs only when the exact match failed. Every r is below the row count, so the item can
        // be dereferenced.
        if (found < 0)
            for (int r = 0; r < shownRowCount() && found < 0; ++r)
                if (KlineLoader::normalizeCode(shownItem(r)->code, shownItem(r)->name) == *previous)
                    found = r;
        if (found >= 0) {
            m_listController.setSelectedIndex(found); // notifies only when it changes
            // Loaded even if the row number did not change, because setSelectedIndex stays silent
            // then and the reload should renew the chart too.
            loadItem(*shownItem(found));
        } else {
            m_listController.setSelectedIndex(-1); // the chart keeps the previous stock
        }
    }
    rebuild();
}

// Ends a load, successful or not, and must run last in the reply: refresh would only raise the
// pending flag again if m_loading were still set.
void WatchlistPage::finishLoad()
{
    if (m_loading) {
        m_loading = false;
        rebuild();
    }
    if (m_refreshPending) {
        m_refreshPending = false;
        refresh();
    }
}

// The reply replaces the whole group list, including a group that onGroupCreated added locally.
// The rows depend on the entries and the chosen group, not on this list, so rebuild is enough
// without syncRows.
void WatchlistPage::loadGroups()
{
    QPointer<WatchlistPage> self(this);
    FavoritesService::instance().fetchGroups(
        [self](const QList<FavoriteGroup>& groups) {
            if (!self)
                return;
            self->m_groups = groups;
            self->rebuild();
        },
        this);
}

void WatchlistPage::onFavoriteCodesChanged()
{
    // The entries are about to be replaced, so comparing against them now would tell nothing;
    // another load follows instead.
    if (m_loading) {
        m_refreshPending = true;
        return;
    }
    // Equal sets mean the page already shows the change, as after a removal it has applied itself.
    // With A and B on both sides nothing happens; if the service also has C, the list is loaded.
    // Sets ignore order and groups, so a move between groups does not trigger a load here.
    if (FavoritesService::instance().favoriteCodes().value() == entryCodes())
        return;
    refresh();
}

// --- Choosing -------------------------------------------------------------------------------------

void WatchlistPage::onRowTapped(int row)
{
    const auto item = shownItem(row);
    if (!item)
        return;
    countRowTap(m_listController, m_reselectSeen);
    loadItem(*item);
    m_listController.setSelectedIndex(row);
    rebuild();
}

// The rows are synced first so that index 0 means the first stock of the new group. In an empty
// group no stock is loaded, the chart keeps what it had, and rebuild shows the empty group view.
void WatchlistPage::selectGroup(const QString& name)
{
    m_selectedGroup = name;
    syncRows();
    m_listController.setSelectedIndex(0);
    loadFirstShownRow();
    rebuild();
}

// A request without a target counts as one for a stock, so the result is false for it.
bool WatchlistPage::isShellPageTarget(const std::optional<QString>& target)
{
    static const QStringList shellPages = {QStringLiteral("profile"), QStringLiteral("market"), QStringLiteral("backtest"),
                                           QStringLiteral("portfolio"), QStringLiteral("custom_strategy")};
    return target && shellPages.contains(*target);
}

void WatchlistPage::onNavigationRequest(const NavigationRequest& request)
{
    // Remembered so that a watchlist reply arriving before the candles does not put the first
    // row's stock on the chart instead.
    m_requestedCode = request.code.isEmpty() ? std::nullopt : std::optional<QString>(request.code);
    const int row = shownRowOf(request.code);
    if (row >= 0) {
        m_listController.select(row); // as the user's choice: the list brings it into view
        bumpReselect();
        loadItem(*shownItem(row));
    } else {
        // The stock is not among the shown rows: it may be unwatched, or belong to a group other
        // than the chosen one. The chart loads it straight from the request and the chosen group
        // stays as it is.
        bumpReselect();
        m_loader->loadAroundDate(request.code, request.name);
    }
    rebuild();
}

// --- Local updates after group calls --------------------------------------------------------------

void WatchlistPage::onStocksMovedIn(const QString& group, const QStringList& codes)
{
    // Also serves the empty group view, which reports the stocks picked there through this method.
    for (WatchItem& e : m_entries)
        if (codes.contains(e.code))
            e = e.withGroup(group);
    syncRows();
    if (shownRowCount() > 0) {
        // Rows may have left the shown group, so the index is checked against the new count. With
        // A, B and C shown and index 2 chosen, moving C away leaves two rows; index 2 is out of
        // range, so row 0 is chosen and A is loaded.
        const int index = m_listController.selectedIndex();
        if (index < 0 || index >= shownRowCount())
            m_listController.setSelectedIndex(0);
        if (const auto chosen = chosenItem())
            loadItem(*chosen);
    }
    rebuild();
    loadGroups();
}

void WatchlistPage::onGroupCreated(const QString& name, const QStringList& codes)
{
    for (WatchItem& e : m_entries)
        if (codes.contains(e.code))
            e = e.withGroup(name);
    // Adds the group locally so that its tab has a count before the server answers: three codes
    // give 3. A name already in the list is not added twice.
    const bool listed = std::any_of(m_groups.begin(), m_groups.end(), [&](const FavoriteGroup& g) { return g.name == name; });
    if (!listed)
        m_groups.append(FavoriteGroup{name, int(codes.size())});
    m_selectedGroup = name;
    syncRows();
    m_listController.setSelectedIndex(0);
    loadFirstShownRow();
    rebuild();
    loadGroups();
}

// The selection and the chart stay, since the same stocks remain under a new name. The group list
// itself is not edited; until loadGroups answers, the bar adds a tab for a chosen name the list
// lacks.
void WatchlistPage::onGroupRenamed(const QString& oldName, const QString& newName)
{
    for (WatchItem& e : m_entries)
        if (e.effectiveGroup() == oldName)
            e = e.withGroup(newName);
    if (m_selectedGroup == oldName)
        m_selectedGroup = newName;
    syncRows();
    rebuild();
    loadGroups();
}

// The stocks stay in the watchlist and fall back to the default group. Only when the deleted group
// was the chosen one does the page return to the view of all entries and load its first stock.
void WatchlistPage::onGroupDeleted(const QString& name)
{
    for (WatchItem& e : m_entries)
        if (e.effectiveGroup() == name)
            e = e.withGroup(kDefaultFavoriteGroup);
    if (m_selectedGroup == name) {
        m_selectedGroup = kAllFavoritesView;
        syncRows();
        m_listController.setSelectedIndex(0);
        loadFirstShownRow();
    } else {
        syncRows();
    }
    rebuild();
    loadGroups();
}

// Takes a removed stock off the page without waiting for a new list. removedRow is the row it had
// before the removal, so the same index afterwards names the stock that followed it.
void WatchlistPage::removedLocally(const QString& code, int removedRow)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [&](const WatchItem& e) { return e.code == code; }),
                    m_entries.end());
    // A reply already on its way may still contain this stock; applyLoadedEntries filters it out
    // by this set.
    if (m_loading)
        m_removedDuringLoad.insert(code);
    loadGroups();
    syncRows();
    const int n = shownRowCount();
    if (n == 0) {
        m_listController.setSelectedIndex(0);
        m_loader->cancelPendingLoads();
    } else {
        // With A, B and C shown, removing B at row 1 selects C, now at row 1; removing C at row 2
        // clamps to 1 and selects B. A row of -1 clamps to 0. The empty case has to be handled
        // before this, because std::clamp is undefined when the upper bound is below the lower.
        const int index = std::clamp(removedRow, 0, n - 1);
        m_listController.setSelectedIndex(index);
        loadItem(*shownItem(index));
    }
    rebuild();
}

// --- Row menu -------------------------------------------------------------------------------------

void WatchlistPage::buildRowMenu(QMenu& menu, const WatchItem& item)
{
    buildCopyCodeMenuItems(this, menu, item.code);
    buildBacktestMenuItem(this, menu, item.code, item.name);
    buildAddToTrackingMenuItem(this, menu, item.code, item.name, 0,
                               item.shape.isEmpty() ? std::nullopt : std::optional<QString>(item.shape));
    buildSetAlertMenuItem(this, menu, item.code, item.name);
    // The actions below can finish after the page is destroyed, hence the guarded pointer instead
    // of this.
    QPointer<WatchlistPage> self(this);
    buildMoveToGroupMenuItem(this, menu, item.code, item.effectiveGroup(), [self] {
        if (!self)
            return;
        self->loadGroups();
        self->refresh();
    });
    // The image shows the stock the chart shows: its file is named after that stock.
    const std::optional<WatchItem> shown = chartEntry();
    const QString exportCode = m_loader->shownCode() ? *m_loader->shownCode() : item.code;
    const QString exportName = shown ? shown->name : m_loader->name().value_or(item.name);
    // Whether there are candles is captured when the menu is built, not when the entry is clicked.
    buildExportImageMenuItem(this, menu, m_chart->exportBoundary(), m_baseDate.date(),
                             [hasData = m_loader->hasCandles()] { return hasData; }, exportCode, exportName);
    const QString code = item.code;
    buildRemoveFromWatchlistMenuItem(this, menu, code, [self, code] {
        if (!self)
            return;
        // Looked up when the removal is done, because rows may have shifted since the menu opened,
        // and before removedLocally drops the entry, after which the code could no longer be
        // found.
        const int row = self->shownRowOf(code);
        self->removedLocally(code, row);
    });
}

// --- Drawing --------------------------------------------------------------------------------------

std::optional<WatchItem> WatchlistPage::chartEntry() const
{
    // Finds the watchlist entry of the stock on the chart, or nothing when that stock is not
    // watched.
    const std::optional<QString>& shown = m_loader->shownCode();
    if (!shown)
        return std::nullopt;
    const auto sameStock = [&](const WatchItem& e) {
        return e.code == *shown || KlineLoader::normalizeCode(e.code, e.name) == *shown;
    };
    // The chosen row goes first, so it wins if several entries match. The search after it runs
    // over all entries, so a stock outside the chosen group is found as well.
    if (const auto chosen = chosenItem(); chosen && sameStock(*chosen))
        return chosen;
    for (const WatchItem& e : m_entries)
        if (sameStock(e))
            return e;
    return std::nullopt;
}

QStringList WatchlistPage::markedDates() const
{
    // Without rows there is no entry date to mark, so the page's base date is used.
    if (m_model->items().isEmpty())
        return {m_baseDate.toString(QStringLiteral("yyyy-MM-dd"))};
    // The date of the stock on the chart: the chosen row's, or, while the chart shows another
    // stock (none chosen, or a request for a stock outside the rows), that stock's entry.
    std::optional<WatchItem> entry = chartEntry();
    if (!m_loader->shownCode())
        entry = chosenItem();
    if (!entry || entry->created.isEmpty())
        return {};
    return {entry->created};
}

// A selected bar alone is not enough: with no rows in the model the header stays hidden, even if
// the chart shows a requested stock.
bool WatchlistPage::headerShown() const
{
    return !m_model->items().isEmpty() && m_loader->selectedBar().value().has_value();
}

// Runs when the selected bar changes, when the chart's state changes and at the end of each
// rebuild, so it reads everything afresh and keeps nothing between calls.
void WatchlistPage::updateChartPane()
{
    m_chart->setMarkedDates(markedDates());
    m_chart->sync();
    const std::optional<KlineBar>& bar = m_loader->selectedBar().value();
    const bool shown = headerShown();
    // Until the chart panel has taken it over, the header waits hidden on the page.
    m_header->setVisible(shown && m_header->parentWidget() != this);
    if (!shown)
        return;
    // Name and code come from the watchlist entry if there is one, otherwise from the loader, as
    // for a requested stock that is not watched.
    std::optional<WatchItem> entry = m_loader->shownCode() ? chartEntry() : chosenItem();
    QString name = entry ? entry->name : m_loader->name().value_or(QString());
    QString code = entry ? entry->code : m_loader->shownCode().value_or(QString());
    std::optional<double> cap;
    // The entry's own figure goes first; 0 or less counts as missing. A bar with 25,000,000,000
    // yuan gives 250. If neither has a figure, the header gets no market value.
    if (entry && entry->mcap > 0)
        cap = entry->mcap;
    else if (bar && bar->marketCap > 0)
        cap = bar->marketCap / kYuanPerYi; // bars carry yuan, the strip shows 亿
    m_header->setStock(name, code, bar, cap);
}

// Pushes the page's state to the widgets and can be called at any time. It does not refresh the
// model, so after a change of entries or group syncRows has to come first, or the choice of body
// below rests on old rows.
void WatchlistPage::rebuild()
{
    const int width = int(std::lround(UserData::stockListWidth));
    // The width is rounded to whole pixels, 279.6 to 280, and set only when it differs, which
    // spares a new layout on each call.
    if (m_column->minimumWidth() != width || m_column->maximumWidth() != width)
        m_column->setFixedWidth(width);
    m_list->setBaseRowHeight(SelectableList::defaultBaseRowHeight());
    m_tabs->setGroups(m_groups);
    m_tabs->setChosenGroup(m_selectedGroup);
    m_tabs->setEntries(int(m_entries.size()), m_entries);
    m_tabs->setLoading(m_loading);

    const bool groupEmpty = m_selectedGroup != kAllFavoritesView && m_model->items().isEmpty();
    // The spinner appears only while there is nothing to show; a reload with entries present keeps
    // the list or the empty group view visible.
    if (m_loading && m_entries.isEmpty()) {
        m_bodyStack->setCurrentWidget(m_spinnerBox);
    } else if (groupEmpty) {
        // The view receives its group and entries when it is made, so a change in either needs a
        // new one. Otherwise the same view lives on through repeated rebuilds, such as those for a
        // changed loading state.
        if (!m_emptyGroup || m_emptyGroup->group() != m_selectedGroup || m_emptyGroupEntries != m_entries) {
            delete m_emptyGroup.data();
            const QString group = m_selectedGroup;
            m_emptyGroup = new EmptyGroupView(
                group, m_entries, [this, group](const QStringList& codes) { onStocksMovedIn(group, codes); },
                [this] { selectGroup(kAllFavoritesView); }, m_body);
            m_emptyGroupEntries = m_entries;
            m_bodyStack->addWidget(m_emptyGroup);
        }
        m_bodyStack->setCurrentWidget(m_emptyGroup);
    } else {
        m_bodyStack->setCurrentWidget(m_list);
    }
    // This call may come from one of the view's own callbacks, such as the one that returns to all
    // entries, so its deletion waits for the event loop. Clearing the pointer and the remembered
    // entries makes the next empty group start with a new view.
    if (m_emptyGroup && m_bodyStack->currentWidget() != m_emptyGroup) {
        m_emptyGroup->deleteLater();
        m_emptyGroup = nullptr;
        m_emptyGroupEntries.clear();
    }
    updateChartPane();
}

// A change in the chart's state affects neither the rows nor the tabs, so the chart pane alone is
// brought up to date.
void WatchlistPage::klineStateChanged()
{
    updateChartPane();
}

} // namespace tavo
