// The town's components: the city and its gates, buildings and their pay zones, the tutorial,
// roads, shops and their customers, the supply and the market, fences and the idle life of
// furniture, under the names level files use; RegisterGameComponents (core/components.h) calls
// this.
#pragma once

namespace hl {

class ComponentRegistry;

void RegisterTownComponents(ComponentRegistry& registry);

}  // namespace hl
