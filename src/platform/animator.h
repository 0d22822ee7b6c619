// Humanoid animation: parameters and hand goals. (Grown by the animation work; the engine
// runs its inverse-kinematics pass once per frame after LateUpdate.)
#pragma once

namespace hl {

class Scene;

class Animation {
 public:
  void Step(Scene& scene, float deltaTime) {}
};

}  // namespace hl
