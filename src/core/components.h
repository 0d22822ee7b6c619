// The game's component types under the names level files use. Each game folder registers
// its own (its components.h); RegisterGameComponents calls them all. Explicit calls, so
// nothing depends on static initialisers that a linker may drop.
#pragma once

namespace hl {

class ComponentRegistry;

// Every game folder's components; the one call the start-up, the checker and the tests make.
void RegisterGameComponents(ComponentRegistry& registry);

// The core's own: items, the pool, stacks, localization and the game.
void RegisterCoreComponents(ComponentRegistry& registry);

}  // namespace hl
