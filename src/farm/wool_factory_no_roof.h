// The open-air wool factory: the player shears the sheep by hand with two scissor blades
// while the camera looks on close up. One step lasts `duration`; the fleece is half size
// when the sheep leaves and grows back two seconds later.
#pragma once

#include "farm/hand_worked_factory.h"
#include "platform/render/render.h"

namespace hl {

class WoolFactoryNoRoof : public HandWorkedFactory {
 public:
  Ref<ParticleSystem> effect;         // played while shearing
  Ref<Transform> scissor1, scissor2;  // the blades; scale 0 between steps

  static void Reflect(Fields<WoolFactoryNoRoof>& f);

  // The shearing gesture's passes for a step of `duration`: the whole number nearest to
  // two a second (a half goes to the even neighbour), so they fill the half step it lasts.
  static int ShearCount(float duration);

  Sequence StartStep() override;

 protected:
  void Awake() override;

 private:
  void StartShearing(int passes);
  void StopShearing();
};

}  // namespace hl
