/*
 * Forwards each tap to the registered haptics, or to a shared base object whose methods do
 * nothing, so callers need no check.
 */
#include "platform/haptics.h"

#include "platform/facilities.h"

namespace tavo {

Haptics& Haptics::current()
{
    if (auto* h = Facilities::get<Haptics>())
        return *h;
    static Haptics none;
    return none;
}

void hapticLightImpact()
{
    Haptics::current().lightImpact();
}

void hapticSelectionClick()
{
    Haptics::current().selectionClick();
}

void hapticMediumImpact()
{
    Haptics::current().mediumImpact();
}

void hapticHeavyImpact()
{
    Haptics::current().heavyImpact();
}

} // namespace tavo
