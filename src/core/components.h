// The game's component types under the names level files use. One explicit list, so
// nothing depends on static initialisers that a linker may drop.
#pragma once

namespace hl {

class ComponentRegistry;

void RegisterGameComponents(ComponentRegistry& registry);

}  // namespace hl
