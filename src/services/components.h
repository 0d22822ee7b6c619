// The services folder's components: the advertising facade and its screen.
#pragma once

namespace hl {

class ComponentRegistry;

void RegisterServicesComponents(ComponentRegistry& registry);

}  // namespace hl
