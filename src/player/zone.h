// A place that does its own work while the player stands in it: a pay pad, a level gate,
// and every later kind (reward zones, bins, kennels, stations). The player tells the zone
// of a trigger he enters or leaves and knows no zone kind; a new kind only derives from
// Zone. The zone of a trigger is the nearest Zone on the trigger's object or above it;
// solid colliders (a gate's posts and wings) are never zones.
#pragma once

#include "platform/physics/physics.h"
#include "platform/scene.h"

namespace hl {

class Zone : public Behaviour {
 public:
  virtual void PlayerEnter() {}
  virtual void PlayerExit() {}

  // The zone the player is in while he touches `collider`, or null.
  static Zone* Of(Collider* collider);
};

}  // namespace hl
