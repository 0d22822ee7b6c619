// The building base and its pay pad, under the names level files use.
#pragma once

namespace hl {

class ComponentRegistry;

void RegisterBuildingComponents(ComponentRegistry& registry);

}  // namespace hl
