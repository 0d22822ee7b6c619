// The rewards' components under the names level files use; RegisterGameComponents
// (core/components.h) calls this.
#pragma once

namespace hl {

class ComponentRegistry;
void RegisterRewardsComponents(ComponentRegistry& registry);

}  // namespace hl
