// The base of the open-air factories where the player does the work by hand. Each step
// takes the player over (his controls off, moved and turned by the step, his hands at
// work, the camera in a close view) and gives him back at its end. One step at a time has
// him: a tick does not start a step while this factory's last one still runs or while
// anything else has his controls, so two scenes never pull him about at once. A factory
// that goes in the middle of a step (its tweens die with it) gives him back as it goes.
#pragma once

#include "farm/factory.h"
#include "player/player.h"
#include "shared/hand_ik.h"

namespace hl {

class HandWorkedFactory : public Factory {
 public:
  static void Reflect(Fields<HandWorkedFactory>& f) { f.Inherit<Factory>(); }

  bool canMake() const override;

 protected:
  void OnDestroy() override;

  // The level's player (null without one: the animal then goes through alone).
  static Player* player() { return Player::active(); }
  static Transform* PlayerBody();
  static Transform* PlayerModel();
  static HandIK* PlayerHands();
  // The player's movement animation while his controls are off.
  static void SetRun(float value);
  // A step of this factory begins: it has the player from now until it gives him back,
  // even before it switches his controls off.
  void BeginStep();
  // Switches the player's controls off for this step, and back on at its end.
  void TakeOver();
  void GiveBack();
  // A point at the height of `body` under `point`: the marker points stand where items
  // appear, the animal and the player keep to the ground they walk on.
  static Vec3 Ground(const Transform* body, Vec3 point);

 private:
  bool holding_ = false;  // his controls are off for our step
  // The factory whose step has the player, from its start to its end.
  static inline Ref<HandWorkedFactory> working_;
};

}  // namespace hl
