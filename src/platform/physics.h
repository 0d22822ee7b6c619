// Rigid bodies, colliders and trigger contacts on named layers.
// (Grown by the physics work; the engine calls Step once per fixed step.)
#pragma once

#include "platform/scene.h"

namespace hl {

class Collider : public Component {};

class Physics {
 public:
  void Step(float dt) {}
  void AfterFixedSteps() {}
};

}  // namespace hl
