// The tweening library. (Grown by the tween work; the engine calls Update once per frame
// after the timers.)
#pragma once

namespace hl {

class Tweens {
 public:
  void Update(float deltaTime, float unscaledDeltaTime) {}
};

}  // namespace hl
