// The core folder's components.
#include "core/components.h"

#include "core/item.h"
#include "core/level.h"
#include "core/localization.h"
#include "core/pool.h"
#include "core/stack.h"
#include "core/wallet.h"
#include "platform/reflect.h"

namespace hl {

// Level files find a component by the string, not by the class, so a class can be renamed freely
// while its string has to stay as it is.
void RegisterCoreComponents(ComponentRegistry& registry) {
  registry.Add<Item>("Item");
  registry.Add<Pool>("Pool");
  registry.Add<Stack>("Stack");
  registry.Add<Localization>("Localization");
  registry.Add<Wallet>("Wallet");
  registry.Add<Level>("Level");
}

}  // namespace hl
