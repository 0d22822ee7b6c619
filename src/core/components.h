// The core's components under the names level files use: items, the pool, stacks,
// localization, the wallet and the level's base.
#pragma once

namespace hl {

class ComponentRegistry;

void RegisterCoreComponents(ComponentRegistry& registry);

}  // namespace hl
