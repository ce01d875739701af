#pragma once
// The width of the strategy workbench's list column (UserData::strategyListWidth), changed by the
// divider between the list and the right pane. Each handler acts on UserData alone.
namespace tavo {

constexpr double kStrategyListMinWidth = 180;
constexpr double kStrategyListMaxWidth = 280;
// What a first start gets when nothing is stored.
constexpr double kStrategyListDefaultWidth = 226;

// A drag step: applied (and displayRevision bumped) only when the result stays within
// 180..280; a step that would leave the range is dropped, so the width keeps its last value.
void adjustStrategyListWidth(double delta);
// End of a drag: clamps, stores global_strategy_list_width and bumps displayRevision.
void commitStrategyListWidth();
// Double click: back to 180, stored the same way.
void resetStrategyListWidth();

} // namespace tavo
