// The farm folder's components.
#include "farm/components.h"

#include <vector>

#include "core/debug_commands.h"
#include "farm/animal.h"
#include "farm/dog.h"
#include "farm/egg_factory.h"
#include "farm/factory.h"
#include "farm/kennel.h"
#include "farm/milk_factory.h"
#include "farm/milk_factory_bucket.h"
#include "farm/milk_factory_no_roof.h"
#include "farm/paddock.h"
#include "farm/shepherd.h"
#include "farm/table_factory.h"
#include "farm/wool_factory.h"
#include "farm/wool_factory_no_roof.h"
#include "platform/engine.h"
#include "platform/reflect.h"

namespace hl {

// Ties the farm's classes to the engine: one function enters component types in the registry under
// string names, the other adds a debug command bound to a key. Both only write to the object
// passed in.
void RegisterFarmComponents(ComponentRegistry& registry) {
  registry.Add<Animal>("Animal");
  // Barrier's Reflect is empty, so it has no fields to set.
  registry.Add<Barrier>("Barrier");
  registry.Add<Shepherd>("Shepherd");
  registry.Add<Paddock>("Paddock");
  registry.Add<BuffaloPaddock>("BuffaloPaddock");
  registry.Add<LivestockTruck>("LivestockTruck");
  // EggFactory reflects only what it inherits from Factory, such as paddock and duration.
  registry.Add<EggFactory>("EggFactory");
  registry.Add<WoolFactory>("WoolFactory");
  registry.Add<MilkFactory>("MilkFactory");
  registry.Add<YarnFactory>("YarnFactory");
  registry.Add<CheeseFactory>("CheeseFactory");
  registry.Add<WoolFactoryNoRoof>("WoolFactoryNoRoof");
  registry.Add<MilkFactoryNoRoof>("MilkFactoryNoRoof");
  registry.Add<MilkFactoryBucket>("MilkFactoryBucket");
  registry.Add<Pasture>("Pasture");
  registry.Add<Dog>("Dog");
  registry.Add<Kennel>("Kennel");
  registry.Add<Patio>("Patio");
}

void RegisterFarmCommands(DebugCommands& commands) {
  commands.Add({"release-truck",
                "the livestock truck shows its first animal, drives off and lets them all out",
                KeyCode::Space, [] {
                  // The lambda captures nothing and looks the trucks up at each run, so no pointer
                  // is kept across a scene change.
                  std::vector<LivestockTruck*> trucks;
                  CurrentScene().FindObjectsOfType(trucks);
                  // With no truck found the loop does nothing; inactive or disabled ones are
                  // skipped.
                  for (LivestockTruck* t : trucks)
                    if (t->isActiveAndEnabled()) t->Release();
                }});
}

}  // namespace hl
