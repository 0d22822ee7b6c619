// An animal of the farm. For now this holds what the catch ring keeps of it (its place in
// the ring), the parts of its model that its animation moves, its home point and the walk
// back to it, and what a paddock and a factory do to it (let out of its ring, grazing
// switched on and off); the grazing cycle, following and the rest grow here with the
// animals themselves.
#pragma once

#include "core/types.h"
#include "platform/physics/physics.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"
#include "player/model.h"

namespace hl {

class Shepherd;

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
  // The visible part: the transform that turns to face where the animal goes.
  Ref<hl::Model> model;
  Ref<Rigidbody> body;
  Ref<Collider> coll;

  Ref<Shepherd> shepherd;  // the ring that caught it last
  bool isEating = false;   // grazing is wanted
  Sequence eating;         // the grazing cycle that runs, if any

  static void Reflect(Fields<Animal>& f) {
    f("type", &Animal::type)("isSkin", &Animal::isSkin)("isBaby", &Animal::isBaby)(
        "speed", &Animal::speed, Range::Positive())("head", &Animal::head)(
        "forwardLegs", &Animal::forwardLegs)("backLegs", &Animal::backLegs)("tail", &Animal::tail)(
        "skin", &Animal::skin)("model", &Animal::model)("body", &Animal::body)("coll",
                                                                               &Animal::coll);
  }

  // Walks straight back to `home`. It does not leave a ring: callers free it first.
  virtual void GoHome();
  // Leaves its ring for a paddock's slot: no longer pushed about, no more contacts.
  void LetOut();
  // Grazing on (force also wants it from now on) and off (force: no longer wanted).
  virtual void Eat(bool force);
  void StopEat(bool force);

 protected:
  void Awake() override;
};

}  // namespace hl
