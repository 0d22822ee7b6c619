// The services folder's components.
#include "services/components.h"

#include "platform/reflect.h"
#include "services/analytics.h"
#include "services/config.h"

namespace hl {

void RegisterServicesComponents(ComponentRegistry& registry) {
  registry.Add<Config>("Config");
  registry.Add<Analytics>("Analytics");
}

}  // namespace hl
