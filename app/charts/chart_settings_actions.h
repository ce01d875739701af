#pragma once
// The chart display settings' changes: each stores the preference, sets the UserData value and
// bumps the chart-settings revision exactly once, so every open chart follows at once.
#include "widgets/material_icon_name.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace tavo {

// One switch of a chart settings menu.
struct ChartToggleOption {
    QString title;
    QString subtitle; // empty: none
    MaterialIconName icon; // drawn by the menu row
    QString preferenceKey;
    std::function<bool()> read;
    std::function<void(bool)> write;
};

namespace ChartSettingsActions {

// The indicator pane switches and the main chart's marker switches.
ChartToggleOption rsiOption();
ChartToggleOption shortWashoutOption();
ChartToggleOption macdZxStyleOption();
ChartToggleOption brick4x4Option();
ChartToggleOption brickTurnOption();
const QList<ChartToggleOption>& markerOptions();

// A switch row: the new value (not the value shown) is written first; only when the store has
// written it is UserData set, the revision bumped and the light haptic played; then `done`.
void toggleOption(const ChartToggleOption& option, bool shownValue, std::function<void()> done = {});

// The short (true) or long trend line; applies at once, writes in the background.
void toggleTrendLine(bool shortLine);
void toggleMovingAverage(int bit);
// Nothing but the haptic while no average is on.
void clearMovingAverages();
void toggleTag(int bit);
// Shows every tag of the table when any of them is hidden, else hides them all; bits outside the
// table stay as they are. Nothing is written when nothing changes.
void showOrHideAllTags(const QList<int>& tableBits);
bool allTagsVisible(const QList<int>& tableBits);

// The volume opacity while the slider moves (applied, not stored), and when the drag ends.
void setVolumeOpacityLive(double value);
void storeVolumeOpacity(double value);

// The tag table the settings list: the table in force (the tag guides' names once loaded, else
// the built-in table), in its order.
QList<QPair<int, QString>> signalTagTable();

} // namespace ChartSettingsActions

} // namespace tavo
