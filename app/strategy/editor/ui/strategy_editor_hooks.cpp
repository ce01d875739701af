/*
 * Fills two entries of the strategy screens' hook table, one returning a new editor view and one
 * pushing the editor page; as filled entries are skipped, a repeated call changes nothing.
 */
#include "strategy/editor/ui/strategy_editor_hooks.h"

#include "strategy/editor/ui/strategy_editor_page.h"
#include "strategy/editor/ui/strategy_editor_view.h"
#include "strategy/ui/strategy_screen_hooks.h"
#include "widgets/ui/page_navigator.h"

namespace tavo {

void installStrategyEditorHooks()
{
    StrategyScreenHooks& hooks = StrategyScreenHooks::instance();
    if (!hooks.editorView)
        hooks.editorView = [](const StrategyEditorViewConfig& c) -> QWidget* { return new StrategyEditorView(c); };
    if (!hooks.openEditorPage)
        hooks.openEditorPage = [](const StrategyEditorPageConfig& c) { PageNavigator::push(new StrategyEditorPage(c)); };
}

} // namespace tavo
