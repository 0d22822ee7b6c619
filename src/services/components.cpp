// The services folder's components.
#include "services/components.h"

#include "platform/reflect.h"
#include "services/ad.h"
#include "services/ad_screen.h"
#include "services/analytics.h"
#include "services/config.h"

namespace hl {

void RegisterServicesComponents(ComponentRegistry& registry) {
  registry.Add<Ad>("Ad");
  registry.Add<AdScreen>("AdScreen");
  registry.Add<Config>("Config");
  registry.Add<Analytics>("Analytics");
}

}  // namespace hl
