// An animal of the farm. For now this holds what the catch ring keeps of it (its place in
// the ring), its home point and the walk back to it, and the parts of its model that its
// animation moves; grazing, following and the rest grow here with the animals themselves.
#pragma once

#include "core/types.h"
#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Animal : public Behaviour {
 public:
  AnimalType type = AnimalType::Chicken;
  // One of the player's looks: it goes with the player and is never caught.
  bool isSkin = false;
  // A young one that goes everywhere with its parent.
  bool isBaby = false;
  // Position in the ring that caught it (0 = follows the ring itself).
  int index = 0;
  float speed = 20;  // units per second, also on the way home
  Vec3 home;         // where it stood when it was created

  // The parts of the model that move: the head turns and nods, each leg pair swings as
  // one, the tail sways, and the fleece of a wool animal shrinks when it is sheared.
  // Without front legs there is no walking animation; without a tail no sway.
  Ref<Transform> head, forwardLegs, backLegs, tail, skin;

  static void Reflect(Fields<Animal>& f) {
    f("type", &Animal::type)("isSkin", &Animal::isSkin)("isBaby", &Animal::isBaby)(
        "speed", &Animal::speed, Range::Positive())("head", &Animal::head)(
        "forwardLegs", &Animal::forwardLegs)("backLegs", &Animal::backLegs)("tail", &Animal::tail)(
        "skin", &Animal::skin);
  }

  // Walks straight back to `home`. It does not leave a ring: callers free it first.
  virtual void GoHome();

 protected:
  void Awake() override;
};

}  // namespace hl
