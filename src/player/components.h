// The player folder's components (the player, joystick, camera rig and energy gauge,
// under the names level files use) and its debug commands.
#pragma once

namespace hl {

class ComponentRegistry;
class DebugCommands;

void RegisterPlayerComponents(ComponentRegistry& registry);
void RegisterPlayerCommands(DebugCommands& commands);

}  // namespace hl
