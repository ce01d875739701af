#pragma once
// Puts the strategy editor into the strategy screens' table: the canvas editor of the workbench
// and the editor page the strategy actions open. Entries already set stay.
namespace tavo {

void installStrategyEditorHooks();

} // namespace tavo
