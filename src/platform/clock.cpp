#include "platform/clock.h"

#include <algorithm>

namespace hl {

void Clock::BeginFrame(float realSeconds) {
  realSeconds = std::max(0.0f, realSeconds);
  unscaledDeltaTime_ = realSeconds;
  unscaledTime_ += realSeconds;
  deltaTime_ = std::min(realSeconds, maximumDeltaTime) * std::max(0.0f, timeScale);
  time_ += deltaTime_;
  fixedAccumulator_ += deltaTime_;
}

bool Clock::NextFixedStep() {
  // A little slack so that 1/60 s frames give 5 steps per 6 frames without drift.
  if (fixedAccumulator_ + 1e-7 < fixedDeltaTime) {
    inFixedStep_ = false;
    return false;
  }
  fixedAccumulator_ -= fixedDeltaTime;
  fixedTime_ += fixedDeltaTime;
  inFixedStep_ = true;
  return true;
}

}  // namespace hl
