// The rewards folder's components.
#include "rewards/components.h"

#include "platform/reflect.h"
#include "rewards/bubble.h"
#include "rewards/player_upgrade.h"
#include "rewards/reward.h"
#include "rewards/reward_button.h"
#include "rewards/reward_menu.h"
#include "rewards/save_box.h"
#include "rewards/tip_box.h"

namespace hl {

// Level files find a component by its string, so a class can be renamed freely but a changed
// string cuts off the levels using it. A new rewards component needs its own line here.
void RegisterRewardsComponents(ComponentRegistry& registry) {
  registry.Add<Reward>("Reward");
  registry.Add<Bubble>("Bubble");
  registry.Add<RewardMenu>("RewardMenu");
  registry.Add<RewardButton>("RewardButton");
  registry.Add<TipBox>("TipBox");
  registry.Add<SaveBox>("SaveBox");
  registry.Add<PlayerUpgrade>("PlayerUpgrade");
}

}  // namespace hl
