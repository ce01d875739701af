#pragma once
// The group tab bar above the watchlist (38 high, a line under it): "全部" with the number of
// entries, then one tab per group, then "新建分组" and "刷新自选列表". Tabs that do not fit scroll
// behind a fade, the chosen tab always in view, and a button lists every group to pick from. A group of the user's own
// has a menu (right-click, or the arrow of the chosen tab) and a sheet (long press) to move
// stocks in, rename it or delete it. The bar shows what its owner gives it and reports what the
// user did through its callbacks; the owner updates its copy of the watchlist and sets the bar
// again.
#include "base/refresh_hub.h"
#include "watchlist/favorite_group.h"
#include "watchlist/watch_item.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QMenu;
class QTimer;
class QVariantAnimation;

namespace tavo {

class ArrowScrollStrip;
class GroupSheet;
class ProgressSpinner;

// One tab: its label, a count badge when the count is above 0, and on the chosen group tab an
// arrow that opens the group's menu.
class GroupTab : public QAbstractButton {
    Q_OBJECT
public:
    GroupTab(const QString& label, int count, bool groupTab, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    int count() const { return m_count; }
    // Neither "全部" nor "默认": has a menu and a sheet.
    bool isGroupTab() const { return m_groupTab; }
    bool isChosen() const { return m_chosen; }
    void setChosen(bool chosen, bool animate);
    bool showsArrow() const { return m_groupTab && m_chosen; }
    // Where the arrow is drawn (empty when it is not).
    QRect arrowRect() const;
    // 0 (plain) .. 1 (chosen), along the 180 ms change of look.
    qreal chosenProgress() const { return m_progress; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void menuRequested(const QPoint& globalPos);
    void sheetRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int badgeWidth() const;

    QString m_label;
    int m_count;
    bool m_groupTab;
    bool m_chosen = false;
    bool m_hovered = false;
    bool m_longPressed = false;
    qreal m_progress = 0;
    QVariantAnimation* m_animation;
    QTimer* m_longPress;
};

struct WatchlistGroupTabsCallbacks {
    std::function<void(const QString& name)> select;
    std::function<void(const QString& name, const QStringList& codes)> groupCreated;
    std::function<void(const QString& oldName, const QString& newName)> groupRenamed;
    std::function<void(const QString& name)> groupDeleted;
    std::function<void(const QString& group, const QStringList& codes)> stocksMovedIn;
    std::function<void()> reload;
};

class WatchlistGroupTabs : public QWidget, public Refreshable {
    Q_OBJECT
public:
    static constexpr int kHeight = 38;
    static constexpr int kAnimationMs = 180;
    static constexpr int kLongPressMs = 500;
    static constexpr int kMenuEntryHeight = 36;

    explicit WatchlistGroupTabs(WatchlistGroupTabsCallbacks callbacks, QWidget* parent = nullptr);

    // What the bar shows: the server's groups, the chosen group, the number of entries and the
    // entries themselves (the dialogs list them), and whether the watchlist is loading.
    void setGroups(const QList<FavoriteGroup>& groups);
    void setChosenGroup(const QString& name);
    void setEntries(int entryCount, const QList<WatchItem>& entries);
    void setLoading(bool loading);
    const QString& chosenGroup() const { return m_chosen; }
    bool isLoading() const { return m_loading; }

    // The group tabs after "全部": duplicates dropped (the first kept), "默认" 0 for an empty list,
    // and a chosen group missing from the list at the end with 0.
    static QList<FavoriteGroup> tabGroups(const QList<FavoriteGroup>& groups, const QString& chosen);

    QList<GroupTab*> tabs() const { return m_tabs; }
    GroupTab* tab(const QString& label) const;
    QAbstractButton* newGroupButton() const { return m_newGroup; }
    QAbstractButton* reloadButton() const { return m_reload; }
    ProgressSpinner* reloadSpinner() const { return m_spinner; }
    ArrowScrollStrip* strip() const { return m_strip; }
    // The button that lists every tab, shown while they do not all fit; its menu while open.
    QAbstractButton* allGroupsButton() const { return m_allGroups; }
    QMenu* allGroupsMenu() const { return m_allMenu; }
    void showAllGroupsMenu();

    // The group's pop-up menu at the pointer; its action runs once the menu has closed.
    void showGroupMenu(const QString& group, const QPoint& globalPos);
    // The group's sheet from the bottom of the window.
    void showGroupSheet(const QString& group);
    // Asks, then deletes the group; the deleted callback follows a successful delete.
    void confirmDeleteGroup(const QString& group);
    // The menu or sheet now open (none when closed).
    QMenu* groupMenu() const;
    GroupSheet* groupSheet() const;

    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildTabs();
    void runGroupAction(const QString& value, const QString& group);

    WatchlistGroupTabsCallbacks m_callbacks;
    QList<FavoriteGroup> m_groups;
    QString m_chosen = kAllFavoritesView;
    int m_entryCount = 0;
    QList<WatchItem> m_entries;
    bool m_loading = false;

    ArrowScrollStrip* m_strip = nullptr;
    QList<GroupTab*> m_tabs;
    QAbstractButton* m_allGroups = nullptr;
    QPointer<QMenu> m_allMenu;
    QAbstractButton* m_newGroup = nullptr;
    QAbstractButton* m_reload = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QPointer<QMenu> m_menu;
    QPointer<GroupSheet> m_sheet;
};

} // namespace tavo
