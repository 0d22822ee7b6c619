// A scripted walk for screenshots and demos: legs in turn, each holding the scripted
// thumb towards a direction from `start` seconds of game time for `duration` seconds.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/input/script.h"
#include "platform/scene.h"

namespace hl {

class ScriptedWalk : public Behaviour {
 public:
  struct Leg {
    Vec2 direction{0, 1};
    float start = 1.5f;
    float duration = 2;
  };
  std::vector<Leg> legs;
  // Starts over once the last leg ends, the times counted from there (a soak's wander).
  bool loop = false;

  // "X,Y,START,SECONDS;X,Y,START,SECONDS..."; empty when any leg is malformed.
  static std::vector<Leg> Parse(std::string_view text);

 protected:
  void Awake() override;
  void Update() override;

 private:
  std::unique_ptr<ScriptedInput> thumb_;
  size_t leg_ = 0;
  bool holding_ = false;
  double base_ = 0;  // game time the legs' times count from
};

}  // namespace hl
