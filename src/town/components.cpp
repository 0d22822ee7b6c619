// The town folder's components.
#include "town/components.h"

#include "platform/reflect.h"
#include "town/city.h"
#include "town/fence.h"
#include "town/idle.h"
#include "town/market.h"
#include "town/supply.h"

namespace hl {

void RegisterTownComponents(ComponentRegistry& registry) {
  registry.Add<City>("City");
  registry.Add<Supply>("Supply");
  registry.Add<Market>("Market");
  registry.Add<Fence>("Fence");
  registry.Add<Spin>("Spin");
  registry.Add<Sway>("Sway");
}

}  // namespace hl
