// The player's components: the player, its hands, joystick, camera, feedback
// and energy, under the names level files use; RegisterGameComponents
// (core/components.h) calls this.
#pragma once

namespace hl {

class ComponentRegistry;

void RegisterPlayerComponents(ComponentRegistry& registry);

}  // namespace hl
