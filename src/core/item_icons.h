// The item icons that orders and counters show: one picture for every item kind, drawn
// procedurally and registered with the interface under "Icon" and the kind's name
// ("IconEgg"), as item prefabs name them.
#pragma once

#include <string_view>

#include "core/types.h"
#include "platform/render/sprites.h"

namespace hl {

class UI;

// "IconMoney" ... "IconCheeseBrie"; empty for None.
std::string_view ItemIconName(ItemType kind);
// The icon of `kind`, `size` pixels square; a plain square for None.
SpriteBitmap DrawItemIcon(ItemType kind, int size);
// Registers every item kind's icon with `ui`, drawn when first shown.
void RegisterItemIcons(UI& ui);

}  // namespace hl
