// The farm's components: animals, the shepherd, paddocks and factories, under the names level files
// use; RegisterGameComponents (core/components.h) calls this.
#pragma once

namespace hl {

class ComponentRegistry;

void RegisterFarmComponents(ComponentRegistry& registry);

}  // namespace hl
