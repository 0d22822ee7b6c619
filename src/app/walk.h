// A scripted walk for screenshots and demos: from `start` seconds of game time the
// scripted thumb holds `direction` for `duration` seconds, then lets go.
#pragma once

#include <memory>

#include "platform/input_script.h"
#include "platform/scene.h"

namespace hl {

class ScriptedWalk : public Behaviour {
 public:
  Vec2 direction{0, 1};
  float start = 1.5f;
  float duration = 2;

 protected:
  void Awake() override;
  void Update() override;

 private:
  std::unique_ptr<ScriptedInput> thumb_;
  bool holding_ = false, done_ = false;
};

}  // namespace hl
