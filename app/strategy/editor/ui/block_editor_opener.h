#pragma once
// Opens the editors of a canvas row's blocks when a block part is tapped: the indicator, operator
// and constant dialogs from the block, the tag dialog from its tag chip, the day offset from the
// day label of a tag or volume-multiple block, and the window, comparator and count editors of a
// volume-multiple block. Installed once for the app.
namespace tavo {

void installBlockEditorOpener();

} // namespace tavo
