/*
 * Declares a sidebar widget that holds the shared state of a two-level menu, and the small widgets
 * that stand for its parts. Group headers, entry tiles and the toggle each keep a pointer back to
 * the sidebar, which owns the selected index, the hovered index and the expansion value. The menu
 * comes in through setGroups(), and a choice goes out through the single callback given to
 * setOnSelect(). Collapse and expansion are driven by one value between 0 and 1, so labels, titles
 * and width can follow the same animation.
 */
#pragma once
// The navigation sidebar of the screening workspace: its groups of entries, the highlight of the
// page shown, and the collapse to an icon rail (68 px) and back (140 px), animated over 250 ms
// and remembered across runs.
#include "base/refresh_hub.h"
#include "shell/ui/sidebar_menu.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include <QMenu>
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace tavo {

class AppSidebar;
class DelayedToolTip;

class SidebarGroupHeader : public QWidget {
    Q_OBJECT
public:
    SidebarGroupHeader(AppSidebar* sidebar, SidebarMenuGroup group, QWidget* parent = nullptr);
    const SidebarMenuGroup& group() const { return m_group; }
    double titleOpacity() const;
    double separatorOpacity() const;
    // The add button (only for a group with an add action; shown once t > 0.85).
    QAbstractButton* addButton() const { return m_add; }
    bool isCounterShown() const;
    void sync();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A plain pointer, which does not become null by itself: the header must not be used after its
    // sidebar is gone. The same holds for the tiles and the toggle.
    AppSidebar* m_sidebar;
    SidebarMenuGroup m_group;
    // Null for a group without an add action, so callers of addButton() must check it. The 0.85
    // threshold corresponds to a width of 68 + 0.85 × 72 = 129.2 px.
    QAbstractButton* m_add = nullptr;
};

// A plain QWidget, unlike the toggle, so it has to handle mouse presses, releases and keys itself
// to act as a button.
class SidebarEntryTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kSelectionBarHeight = 18;

    SidebarEntryTile(AppSidebar* sidebar, SidebarMenuEntry entry, int flatIndex, QWidget* parent = nullptr);
    const SidebarMenuEntry& entry() const { return m_entry; }
    int flatIndex() const { return m_index; }
    // The tile has no field for selection or hover. The sidebar keeps one index for each, which
    // rules out two tiles disagreeing about them.
    bool isSelected() const;
    bool isHovered() const;
    double labelOpacity() const;
    bool isLabelShown() const;
    // The selection bar as drawn now (it grows and shrinks over 250 ms).
    double selectionBarHeight() const { return m_bar; }
    QString toolTipText() const;
    // The menu of the last right-click, while it is open.
    QMenu* openMenu() const { return m_menu; }
    void syncSelection(bool animate);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void openContextMenu(const QPoint& globalPos);

    AppSidebar* m_sidebar;
    // A copy of the entry: changing the sidebar's groups does not alter tiles that already exist.
    SidebarMenuEntry m_entry;
    int m_index;
    double m_bar = 0;
    bool m_keyboardFocus = false;
    bool m_pressed = false;
    QVariantAnimation* m_barAnim = nullptr;
    // QPointer turns null when the menu is destroyed, so openMenu() cannot return a dangling
    // pointer.
    QPointer<QMenu> m_menu;
};

class SidebarToggle : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;
    SidebarToggle(AppSidebar* sidebar, QWidget* parent = nullptr);
    QString toolTipText() const;
    double hoverLevel() const { return m_hover; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void fadeHover(double to);
    AppSidebar* m_sidebar;
    double m_hover = 0;
    bool m_keyboardFocus = false;
    QVariantAnimation* m_hoverAnim = nullptr;
};

// QWidget has to stay the first base class, because Qt's meta-object compiler requires the QObject
// base to come first.
class AppSidebar : public QWidget, public Refreshable {
    Q_OBJECT
public:
    // The two widths lie 72 px apart, which is the divisor of the progress formula: a width of 104
    // gives (104 − 68) / 72 = 0.5.
    static constexpr int kCollapsedWidth = 68;
    static constexpr int kExpandedWidth = 140;
    static constexpr int kDurationMs = 250;
    static constexpr int kEntryTooltipMs = 300;
    static constexpr int kToggleTooltipMs = 200;
    static inline const QString kExpandedKey = QStringLiteral("sidebar_is_expanded");

    explicit AppSidebar(QWidget* parent = nullptr);

    void setGroups(const QList<SidebarMenuGroup>& groups);
    const QList<SidebarMenuGroup>& groups() const { return m_groups; }
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    // Holds one callback; a second call replaces the first.
    void setOnSelect(std::function<void(int)> onSelect) { m_onSelect = std::move(onSelect); }

    bool isExpanded() const { return m_expanded; }
    // Flips the state, animates the width from where it is now and stores the choice.
    void toggle();
    bool isAnimating() const;
    // The controller's value: 0 collapsed .. 1 expanded.
    double controllerValue() const { return m_value; }
    double currentWidth() const;
    // Expansion progress t = clamp((width − 68) / 72, 0, 1).
    double progress() const;

    int hoverIndex() const { return m_hover; }
    void setHoverIndex(int index);
    void clearHoverIndex(int index);

    // Returned by value, so a list kept by the caller does not follow later changes to m_tiles.
    QList<SidebarEntryTile*> tiles() const { return m_tiles; }
    SidebarEntryTile* tile(int flatIndex) const;
    QList<SidebarGroupHeader*> headers() const { return m_headers; }
    SidebarToggle* toggleButton() const { return m_toggle; }

    void select(int flatIndex);
    void refresh() override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void widthChanged(double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildEntries();
    void applyValue(double value);

    QList<SidebarMenuGroup> m_groups;
    // Here and in m_hover, −1 stands for no entry.
    int m_selected = -1;
    std::function<void(int)> m_onSelect;
    // This flag and m_value start out in agreement: expanded, with the value at its upper end.
    // During an animation the flag already holds the target while the value is still on its way.
    bool m_expanded = true;
    double m_value = 1;
    int m_hover = -1;
    QVariantAnimation* m_anim = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_list = nullptr;
    SidebarToggle* m_toggle = nullptr;
    QList<SidebarEntryTile*> m_tiles;
    QList<SidebarGroupHeader*> m_headers;
};

} // namespace tavo
