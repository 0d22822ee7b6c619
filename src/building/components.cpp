// The building folder's components.
#include "building/components.h"

#include "building/building.h"
#include "building/pay_pad.h"
#include "platform/reflect.h"

namespace hl {

void RegisterBuildingComponents(ComponentRegistry& registry) {
  registry.Add<Building>("Building");
  registry.Add<PayPad>("PayPad");
}

}  // namespace hl
