/*
 * Gives every caller the same hook table, built on first use.
 */
#include "strategy/ui/strategy_screen_hooks.h"

namespace tavo {

StrategyScreenHooks& StrategyScreenHooks::instance()
{
    static StrategyScreenHooks hooks;
    return hooks;
}

} // namespace tavo
