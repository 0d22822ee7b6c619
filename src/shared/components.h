// The game's interface components: the money display, under the names level files use;
// RegisterGameComponents (core/components.h) calls this.
#pragma once

namespace hl {

class ComponentRegistry;

void RegisterInterfaceComponents(ComponentRegistry& registry);

}  // namespace hl
