// The engine's clocks. Game time is scaled by timeScale and capped per frame by
// maximumDeltaTime; unscaled time is real elapsed time. Fixed steps are 0.02 s of game
// time. Inside a fixed step, deltaTime() reads the fixed step, as physics code expects.
#pragma once

#include <cstdint>

namespace hl {

class Clock {
 public:
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  double unscaledTime() const { return unscaledTime_; }
  double fixedTime() const { return fixedTime_; }
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  int64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

  float timeScale = 1.0f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int targetFrameRate = -1;  // -1: as fast as the display allows

  // Engine use: start a frame of `realSeconds`, and bracket fixed steps.
  void BeginFrame(float realSeconds);
  // True while there is a fixed step left to run this frame; advances fixed time.
  bool NextFixedStep();
  void EndFixedSteps() { inFixedStep_ = false; }
  void EndFrame() { ++frameCount_; }

 private:
  double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0;
  double fixedAccumulator_ = 0;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0;
  int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

// The device's wall clock, in whole seconds since 1970 (UTC). The game reads it once, to
// draw a test group; tests install a reader of their own (null restores the system's).
int64_t WallClockSeconds();
// Seconds field (0 to 59) of the device's local time.
int LocalSecond();
using WallClockReader = int64_t (*)();
void SetWallClockReader(WallClockReader reader);

}  // namespace hl
