/*
 * Gives every caller the same hook table, built on first use.
 */
#include "stocks/ui/stock_screen_hooks.h"

namespace tavo {

StockScreenHooks& StockScreenHooks::instance()
{
    static StockScreenHooks hooks;
    return hooks;
}

} // namespace tavo
