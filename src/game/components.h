// The game's component types under the names level files use, and its debug commands.
// Each game folder registers its own (its components.h); these call them all, in the
// folders' order. Explicit calls, so nothing depends on static initialisers that a
// linker may drop. MakeGameLibrary (game/library.h) is the one caller.
#pragma once

namespace hl {

class ComponentRegistry;
class DebugCommands;

void RegisterGameComponents(ComponentRegistry& registry);
void RegisterGameCommands(DebugCommands& commands);

}  // namespace hl
