#pragma once
// The menu model the main shell gives its sidebar: groups of entries, each with its label, icon,
// key, optional badge dot, tooltip and right-click menu.
#include "widgets/ui/material_icon.h"

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace tavo {

struct SidebarMenuAction {
    QString label; // shown through localizeText
    MaterialIconName icon = "auto_awesome";
    std::optional<QColor> color; // label and icon; the menu's ink when absent
    bool separatorBefore = false;
    std::function<void()> run;
};

struct SidebarMenuEntry {
    QString label; // shown through localizeText, or localizeName when labelIsName
    MaterialIconName icon = "auto_awesome";
    QString key;   // "b1", "bl", "yd", "wins", "custom_add", "fav", "portfolio", "pinned_<sid>"
    std::optional<QString> badge; // a dot is shown; the text itself is not drawn
    std::optional<QColor> badgeColor;
    std::optional<QString> hint;
    std::function<QList<SidebarMenuAction>()> contextMenu;
    bool labelIsName = false; // a user's strategy: interface wording never changes it
    std::optional<QString> hintName; // a name that the hint begins with (through localizeName)

    QString shownLabel() const;
    QString shownHint() const; // empty without a hint

    static constexpr QRgb kDefaultBadgeColor = 0xFF10B981;
    QColor effectiveBadgeColor() const { return badgeColor.value_or(QColor::fromRgba(kDefaultBadgeColor)); }
};

struct SidebarMenuGroup {
    QString title; // shown through localizeText
    QList<SidebarMenuEntry> entries;
    std::optional<QString> counter;
    std::optional<MaterialIconName> addIcon; // a plus sign when absent
    std::optional<QString> addHint;
    std::function<void()> addAction;   // the header's add button is shown only with an action
};

} // namespace tavo
