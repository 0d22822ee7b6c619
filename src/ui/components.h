// The menus' components (the settings panel, the rating prompt, the cheat menu), under
// the names level files use, and the cheat menu's debug commands.
#pragma once

namespace hl {

class ComponentRegistry;
class DebugCommands;

void RegisterUiComponents(ComponentRegistry& registry);
void RegisterUiCommands(DebugCommands& commands);

}  // namespace hl
