#pragma once
// Dialogs of the watchlist, tracking, alerts and strategy features that the stock screens open.
// Those features sit beside stocks and open the stock screens themselves, so the stock screens
// reach their dialogs through this table, which the shell fills at start-up. An empty entry does
// nothing.
#include "watchlist/tracked_position.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace tavo {

struct StockScreenHooks {
    // Moves the codes out of currentGroup; done runs when a move was made.
    std::function<void(QWidget* context, const QStringList& codes, const QString& currentGroup,
                       std::function<void()> done)>
        showMoveToGroupDialog;
    // The simulated-tracking add/edit dialog; presetPrice 0 means none. finished tells whether it saved.
    std::function<void(QWidget* context, const QString& code, const QString& name, const std::optional<QString>& source,
                       double presetPrice, const std::optional<TrackedPosition>& existing,
                       std::function<void(bool saved)> finished)>
        showTrackingEditDialog;
    // The monitoring-rule dialog of one instrument; finished tells whether a rule was saved.
    std::function<void(QWidget* context, const QString& code, const QString& name, std::function<void(bool saved)> finished)>
        showReminderEditDialog;
    // Backtests one stock with one of the user's strategies (asks which when there are several).
    std::function<void(QWidget* context, const QString& code, const QString& name)> backtestStockWithStrategy;

    static StockScreenHooks& instance();
};

} // namespace tavo
