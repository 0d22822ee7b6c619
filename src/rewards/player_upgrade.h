// The player upgrade station: a building whose purchase (and every later raise) makes
// the player's carry pile one layer higher for good, stored at once, while the player
// lifts the station's weights. Once built it offers a reward whose bonus doubles the
// pile's height for the zone's `duration`, which the player's energy gauge counts down.
// The doubled height is always twice the stored one, so a raise during a bonus gives
// the new single height until the next bonus.
#pragma once

#include "building/building.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "rewards/reward.h"

namespace hl {

class Player;

class PlayerUpgrade : public Building {
 public:
  Ref<Transform> weights;  // what the player lifts after a raise
  Ref<hl::Reward> reward;

  static void Reflect(Fields<PlayerUpgrade>& f);

  void Upgrade(float delay) override;
  void ForceUpgrade() override;

  void ReceiveReward();
  void ResumeReward(float share);
  void FinishReward();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Player* player() const;
  void SetHeight(int layers);

  bool listening_ = false;
};

}  // namespace hl
