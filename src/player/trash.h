// A bin: a moment after the player steps up to it, the items of his pile jump into it one
// per `popTime` of the bin's stack, the top one first (only its `type` when that is set).
// The bin keeps nothing: every item that lands goes back to the pool, so it never fills
// and takes for as long as he stands there. The trigger sits on this object and the
// stack on a child, so the player treats the bin as a zone and not as a stack to trade with.
#pragma once

#include "core/stack.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "player/zone.h"

namespace hl {

class Trash : public Zone {
 public:
  Ref<Stack> stack;    // the bin's stack; its model is the bin's body
  float delay = 0.5f;  // seconds at the bin before it starts taking

  static void Reflect(Fields<Trash>& f);

  void PlayerEnter() override;
  void PlayerExit() override;

 protected:
  void Awake() override;

 private:
  void StartTaking();
  void Discard();
};

}  // namespace hl
