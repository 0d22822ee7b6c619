// The menus' components (the settings panel, the rating prompt, the cheat menu), under
// the names level files use.
#pragma once

namespace hl {

class ComponentRegistry;

void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace hl
