// The headless backend: no window, no GL, no sound device. Frames advance by a fixed
// 1/60 s so that a run with the same seed repeats bit for bit.
#pragma once

#include <functional>

namespace hl {

class Engine;

inline constexpr float kHeadlessFrame = 1.0f / 60.0f;

// Runs whole frames until `seconds` of real (unscaled) time have passed, calling
// `afterFrame` (when given) after each; stops early when it returns false.
void RunHeadless(Engine& engine, float seconds,
                 const std::function<bool(Engine&)>& afterFrame = nullptr);

}  // namespace hl
