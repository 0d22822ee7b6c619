// The level being played, as the folders below the town see it: its flags and the one
// request a level can make of whoever loads levels. The town's City is the level kind;
// farm, building and player code reach it through here, never through the game.
#pragma once

#include "platform/event.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Level : public Behaviour {
 public:
  // Caught animals follow in a line, each the one ahead of it, instead of as a crowd.
  bool isLine = false;
  // Entered through a level gate: the player starts at the level's arrival point.
  bool isPortal = false;
  // A gate changed the stored level: whoever loads levels loads it, through the gate.
  Event<> onLeave;

  static void Reflect(Fields<Level>& f);
  // The level in play, or null (a test's farm without one).
  static Level* active();

 private:
  static inline Ref<Level> active_;
};

}  // namespace hl
