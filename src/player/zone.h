// A place that does its own work while the player stands in it: a pay pad, a level gate,
// a reward zone, a bin, and every later kind. The player tells the zone of a trigger he
// enters or leaves and knows no zone kind; a new kind only derives from Zone. A zone
// claims the triggers on its own object (and a kind may claim more: a pay pad claims its
// coin stack's); the player asks the zones on the trigger's object and above it, nearest
// first. Solid colliders (a gate's posts and wings) are never zones, and a stack that a
// zone does not claim (a money pile under a reward's object) trades as any stack does.
#pragma once

#include "platform/physics/physics.h"
#include "platform/scene.h"

namespace hl {

class Zone : public Behaviour {
 public:
  virtual void PlayerEnter() {}
  virtual void PlayerExit() {}
  // Whether touching `trigger` puts the player in this zone.
  virtual bool Claims(const Collider& trigger) const {
    return trigger.gameObject() == gameObject();
  }

  // The zone the player is in while he touches `collider`, or null.
  static Zone* Of(Collider* collider);
};

}  // namespace hl
