/*
 * Gives the non-constexpr marker function an empty body.
 */
#include "widgets/material_icon_name.h"

namespace tavo::material_icons {

void unknownMaterialIconName() {}

} // namespace tavo::material_icons
