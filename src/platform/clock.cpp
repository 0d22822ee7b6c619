#include "platform/clock.h"

#include <algorithm>
#include <ctime>

namespace hl {
namespace {
WallClockReader wallClockReader = nullptr;
}  // namespace

int64_t WallClockSeconds() {
  return wallClockReader ? wallClockReader() : static_cast<int64_t>(std::time(nullptr));
}

int LocalSecond() {
  std::time_t t = static_cast<std::time_t>(WallClockSeconds());
  std::tm local{};
  if (!localtime_r(&t, &local)) return static_cast<int>(((t % 60) + 60) % 60);
  // A leap second reads as 60; it is still an even second.
  return local.tm_sec % 60;
}

void SetWallClockReader(WallClockReader reader) { wallClockReader = reader; }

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
