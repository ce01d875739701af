#pragma once
// The width of the stock list pane of split pages (UserData::stockListWidth), changed by the
// divider between the list and the page's content. Each handler acts on UserData alone.
namespace tavo {

constexpr double kStockListMinWidth = 226;
constexpr double kStockListMaxWidth = 320;

// A drag step: applied (and displayRevision bumped) only when the result stays within
// 226..320; a step that would leave the range is dropped, so the width keeps its last value.
void adjustStockListWidth(double delta);
// End of a drag: clamps, stores global_stock_list_width and bumps displayRevision.
void commitStockListWidth();
// Double tap: back to 226, stored the same way.
void resetStockListWidth();

} // namespace tavo
