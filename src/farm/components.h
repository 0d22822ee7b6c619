// The farm's components (animals, the shepherd ring, paddocks and factories, under the
// names level files use) and its debug commands.
#pragma once

namespace hl {

class ComponentRegistry;
class DebugCommands;

void RegisterFarmComponents(ComponentRegistry& registry);
void RegisterFarmCommands(DebugCommands& commands);

}  // namespace hl
