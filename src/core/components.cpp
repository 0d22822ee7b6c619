#include "core/components.h"

#include "core/item.h"
#include "core/localization.h"
#include "core/pool.h"
#include "core/stack.h"
#include "farm/components.h"
#include "game/game.h"
#include "platform/reflect.h"
#include "player/components.h"
#include "rewards/components.h"
#include "services/components.h"
#include "shared/components.h"
#include "town/components.h"

namespace hl {

void RegisterCoreComponents(ComponentRegistry& registry) {
  registry.Add<Item>("Item");
  registry.Add<Pool>("Pool");
  registry.Add<Stack>("Stack");
  registry.Add<Localization>("Localization");
  registry.Add<Game>("Game");
}

void RegisterGameComponents(ComponentRegistry& registry) {
  RegisterCoreComponents(registry);
  RegisterPlayerComponents(registry);
  RegisterFarmComponents(registry);
  RegisterTownComponents(registry);
  RegisterRewardsComponents(registry);
  RegisterServicesComponents(registry);
  RegisterInterfaceComponents(registry);
}

}  // namespace hl
