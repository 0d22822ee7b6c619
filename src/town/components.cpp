// The town folder's components.
#include "town/components.h"

#include "platform/reflect.h"
#include "town/carrier.h"
#include "town/city.h"
#include "town/customer.h"
#include "town/fence.h"
#include "town/gate.h"
#include "town/guide.h"
#include "town/idle.h"
#include "town/manager.h"
#include "town/next_level.h"
#include "town/road.h"
#include "town/scatter.h"
#include "town/store.h"
#include "town/truck.h"
#include "town/truck_store.h"
#include "town/tutorial.h"
#include "town/unlock_level.h"

namespace hl {

// Ties each of the town's component classes to the string it is registered under in the registry
// passed in. The string is written separately from the class, so renaming a class leaves its
// registered name as it was. A new component needs its own Add line here.
void RegisterTownComponents(ComponentRegistry& registry) {
  registry.Add<City>("City");
  registry.Add<Fence>("Fence");
  registry.Add<Scatter>("Scatter");
  registry.Add<Spin>("Spin");
  registry.Add<Sway>("Sway");
  registry.Add<UnlockLevel>("UnlockLevel");
  registry.Add<NextLevel>("NextLevel");
  registry.Add<Gate>("Gate");
  registry.Add<Tutorial>("Tutorial");
  registry.Add<Road>("Road");
  registry.Add<RoadPath>("RoadPath");
  registry.Add<Store>("Store");
  registry.Add<Customer>("Customer");
  registry.Add<Carrier>("Carrier");
  registry.Add<Truck>("Truck");
  registry.Add<TruckStore>("TruckStore");
  registry.Add<CloseGate>("CloseGate");
  // The one entry whose string differs from its class name: Motor is registered as Engine.
  registry.Add<Motor>("Engine");
  registry.Add<Manager>("Manager");
  registry.Add<Guide>("Guide");
}

}  // namespace hl
