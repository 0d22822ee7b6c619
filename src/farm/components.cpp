// The farm folder's components.
#include "farm/components.h"

#include "farm/animal.h"
#include "farm/shepherd.h"
#include "platform/reflect.h"

namespace hl {

void RegisterFarmComponents(ComponentRegistry& registry) {
  registry.Add<Animal>("Animal");
  registry.Add<Shepherd>("Shepherd");
}

}  // namespace hl
