// The game folder's components, and every folder's components and commands.
#include "game/components.h"

#include "building/components.h"
#include "core/components.h"
#include "core/data.h"
#include "core/debug_commands.h"
#include "core/wallet.h"
#include "farm/components.h"
#include "game/game.h"
#include "platform/reflect.h"
#include "player/camera_rig.h"
#include "player/components.h"
#include "rewards/components.h"
#include "rewards/reward_menu.h"
#include "services/components.h"
#include "services/config.h"
#include "shared/components.h"
#include "shared/feedback.h"
#include "town/components.h"
#include "ui/cheats.h"
#include "ui/components.h"

namespace hl {
namespace {

void Click() {
  if (Feedback* e = Feedback::active()) e->Click();
}

// What a new game starts from, once the old level is gone: an empty save with a test
// group drawn as at a first start, the counter at nothing, the camera at the default
// zoom, no reward buttons, the menu's labels anew.
void WipeProgress() {
  Data::Clear();
  if (Config* c = Config::active()) c->Initialize();
  Wallet::Add(0, MoneyChange::Lump, {MoneySource::Reset});
  if (CameraRig* view = CameraRig::active()) view->UpdateZoom(0.5f);
  if (RewardMenu* menu = RewardMenu::active()) menu->Clear();
  if (Cheats* c = Cheats::active()) c->ShowStored();
}

// The first request shows the menu's prompt; only a second one while it shows wipes.
void ResetProgress() {
  Game* g = Game::active();
  Cheats* c = Cheats::active();
  if (!g || !c) return;
  if (!c->isAsking()) {
    c->AskReset();
    return;
  }
  c->Hide();
  g->LoadAfter(WipeProgress);
}

}  // namespace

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
  RegisterUiCommands(commands);
  commands.Add({"reload", "loads the current level again", KeyCode::R,
                [] {
                  Click();
                  if (Game* g = Game::active()) g->Load();
                },
                true});
  commands.Add({"reset-progress",
                "asks, and run again while it asks, wipes the save and starts a new game",
                KeyCode::C, ResetProgress, true});
}

}  // namespace hl
