// A pay zone: the player standing on it pays money into its stack until the building
// is bought. This is the face the player sees of it; paying itself arrives with the
// buildings.
#pragma once

#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Upgrade : public Behaviour {
 public:
  static void Reflect(Fields<Upgrade>&) {}

  virtual void PlayerEnter() {}
  virtual void PlayerExit() {}
};

}  // namespace hl
