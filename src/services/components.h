// The services' components (analytics, remote configuration), under the names level
// files use; RegisterGameComponents (core/components.h) calls this.
#pragma once

namespace hl {

class ComponentRegistry;

void RegisterServicesComponents(ComponentRegistry& registry);

}  // namespace hl
