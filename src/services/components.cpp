// The services folder's components.
#include "services/components.h"

#include "platform/reflect.h"
#include "services/ad.h"

namespace hl {

void RegisterServicesComponents(ComponentRegistry& registry) { registry.Add<Ad>("Ad"); }

}  // namespace hl
