#pragma once
// What the strategy editor lends the strategy model at start-up: the sentences a stored buy tree
// is summarised with, and the local exit-rule check behind the server's. Safe to call again.
namespace tavo {

void installStrategyEditorSeams();

} // namespace tavo
