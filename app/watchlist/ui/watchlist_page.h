#pragma once
// The page of the sidebar's "自选": the watchlist by group on the left (the group tab bar, then
// the stocks of the chosen group, or the empty-group view), a divider, and the chart of the chosen
// stock on the right. It reloads when the watchlist changes anywhere in the app and shows the
// stock of every navigation request, whatever the request's target.
#include "stocks/kline_loader.h"
#include "watchlist/ui/empty_group_view.h"
#include "watchlist/favorite_group.h"
#include "watchlist/watch_item.h"
#include "widgets/selectable_list_controller.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QMenu;
class QStackedLayout;

namespace tavo {

class EmptyGroupView;
class KlineChartArea;
class ProgressSpinner;
class SelectableList;
class SplitPaneDivider;
class StockInfoHeader;
class WatchItemListModel;
class WatchlistGroupTabs;
struct NavigationRequest;

class WatchlistPage : public QWidget, public KlineLoaderHost {
    Q_OBJECT
public:
    explicit WatchlistPage(QWidget* parent = nullptr);
    ~WatchlistPage() override;

    // --- State ------------------------------------------------------------------------------------
    const QList<WatchItem>& entries() const { return m_entries; }
    const QList<FavoriteGroup>& groups() const { return m_groups; }
    const QString& selectedGroup() const { return m_selectedGroup; }
    bool isLoading() const { return m_loading; }
    bool refreshPending() const { return m_refreshPending; }
    const QDateTime& baseDate() const { return m_baseDate; }
    SelectableListController& listController() { return m_listController; }
    KlineLoader& loader() { return *m_loader; }
    // The rows of the chosen group tab (before the list's keyword filter).
    QList<WatchItem> visibleItems() const;
    // The row at the controller's index among the rows the list shows; none for -1 or outside.
    std::optional<WatchItem> chosenItem() const;
    // What the chart pane is given now.
    QStringList markedDates() const;
    bool headerShown() const;

    // --- Operations -------------------------------------------------------------------------------
    // Reloads the watchlist (and, beside it, the groups); during a load it asks for one more.
    void refresh();
    void loadGroups();
    void selectGroup(const QString& name);
    void onGroupCreated(const QString& name, const QStringList& codes);
    void onGroupRenamed(const QString& oldName, const QString& newName);
    void onGroupDeleted(const QString& name);
    void onStocksMovedIn(const QString& group, const QStringList& codes);
    void onFavoriteCodesChanged();
    void onNavigationRequest(const NavigationRequest& request);
    // "profile", "market", "backtest", "portfolio" and "custom_strategy": pages of the shell's own.
    static bool isShellPageTarget(const std::optional<QString>& target);
    // A click or an arrow key on a shown row of the list.
    void onRowTapped(int row);
    // The row's menu entries, in the order of the page.
    void buildRowMenu(QMenu& menu, const WatchItem& item);

    // --- What is on screen ------------------------------------------------------------------------
    WatchlistGroupTabs* groupTabs() const { return m_tabs; }
    SelectableList* list() const { return m_list; }
    ProgressSpinner* spinner() const { return m_spinner; }
    // Shown while a group without stocks is chosen; none otherwise.
    EmptyGroupView* emptyGroupView() const { return m_emptyGroup; }
    SplitPaneDivider* divider() const { return m_divider; }
    KlineChartArea* chartArea() const { return m_chart; }
    StockInfoHeader* chartHeader() const { return m_header; }
    QWidget* listColumn() const { return m_column; }

    void klineStateChanged() override;

private:
    void rebuild();
    void syncRows();
    void updateChartPane();
    void applyLoadedEntries(const QList<WatchItem>& items, const std::optional<QString>& previousCode);
    void finishLoad();
    std::optional<QString> previousCode() const;
    // The shown row of a code (-1 when not shown).
    int shownRowOf(const QString& code) const;
    int shownRowCount() const;
    std::optional<WatchItem> shownItem(int row) const;
    void loadItem(const WatchItem& item);
    void loadFirstShownRow();
    void bumpReselect();
    void removedLocally(const QString& code, int removedRow);
    // The entry of the stock the chart shows (the chosen row when it is that stock).
    std::optional<WatchItem> chartEntry() const;
    QSet<QString> entryCodes() const;

    KlineLoader* m_loader = nullptr;
    QList<WatchItem> m_entries;
    QList<FavoriteGroup> m_groups;
    QString m_selectedGroup = kAllFavoritesView;
    bool m_loading = false;
    bool m_refreshPending = false;
    // Codes removed from the row menu while a load ran: its answer may predate the removal.
    QSet<QString> m_removedDuringLoad;
    SelectableListController m_listController;
    int m_reselectSeen = 0;
    std::optional<QString> m_requestedCode; // the last requested stock, until a list load has placed it
    QDateTime m_baseDate;
    QMetaObject::Connection m_codesListener;
    QMetaObject::Connection m_navigationSubscription;
    QMetaObject::Connection m_displayListener;

    QHBoxLayout* m_row = nullptr;
    QWidget* m_column = nullptr;
    WatchlistGroupTabs* m_tabs = nullptr;
    QWidget* m_body = nullptr;
    QStackedLayout* m_bodyStack = nullptr;
    QWidget* m_spinnerBox = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    WatchItemListModel* m_model = nullptr;
    SelectableList* m_list = nullptr;
    QPointer<EmptyGroupView> m_emptyGroup;
    QList<WatchItem> m_emptyGroupEntries;
    SplitPaneDivider* m_divider = nullptr;
    KlineChartArea* m_chart = nullptr;
    StockInfoHeader* m_header = nullptr;
};

} // namespace tavo
