// What every game folder above shares, under the names level files use: the money
// display with its markers, feedback, the visibility watcher, hand poses and world labels.
#pragma once

namespace hl {

class ComponentRegistry;

void RegisterSharedComponents(ComponentRegistry& registry);

}  // namespace hl
