// The farm folder's components.
#include "farm/components.h"

#include "farm/animal.h"
#include "farm/paddock.h"
#include "farm/shepherd.h"
#include "platform/reflect.h"

namespace hl {

void RegisterFarmComponents(ComponentRegistry& registry) {
  registry.Add<Animal>("Animal");
  registry.Add<Barrier>("Barrier");
  registry.Add<Shepherd>("Shepherd");
  registry.Add<Paddock>("Paddock");
  registry.Add<BuffaloPaddock>("BuffaloPaddock");
  registry.Add<LifestockTruck>("LifestockTruck");
}

}  // namespace hl
