// The open-air milk factory: the cow stops by the player, who milks it by hand while the
// camera looks on close up (closer still, from the cow's far side, with `zoom`). One step
// lasts 9/8 of `duration`. At its end the factory's centre drops out of sight and rises
// back, so the new milk comes up from below the yard as the output pile takes it.
#pragma once

#include "farm/hand_worked_factory.h"
#include "platform/render/render.h"

namespace hl {

class MilkFactoryNoRoof : public HandWorkedFactory {
 public:
  Ref<ParticleSystem> effect;  // played while milking
  bool zoom = false;           // the zoomed milking view instead of the normal one

  static void Reflect(Fields<MilkFactoryNoRoof>& f);

  Sequence StartStep() override;

 protected:
  void Awake() override;

 private:
  void StartMilking();
  void StopMilking(float d);

  Vec3 centreRest_;  // the centre's local position between steps
};

}  // namespace hl
