// The game folder's components, and every folder's components and commands.
#include "game/components.h"

#include "building/components.h"
#include "core/components.h"
#include "farm/components.h"
#include "game/game.h"
#include "platform/reflect.h"
#include "player/components.h"
#include "rewards/components.h"
#include "services/components.h"
#include "shared/components.h"
#include "town/components.h"
#include "ui/components.h"

namespace hl {

void RegisterGameComponents(ComponentRegistry& registry) {
  RegisterCoreComponents(registry);
  RegisterServicesComponents(registry);
  RegisterSharedComponents(registry);
  RegisterPlayerComponents(registry);
  RegisterBuildingComponents(registry);
  RegisterRewardsComponents(registry);
  RegisterFarmComponents(registry);
  RegisterTownComponents(registry);
  RegisterUiComponents(registry);
  registry.Add<Game>("Game");
}

void RegisterGameCommands(DebugCommands& commands) {
  RegisterPlayerCommands(commands);
  RegisterFarmCommands(commands);
}

}  // namespace hl
