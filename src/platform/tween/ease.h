// Easing curves: how a tween's progress in time (0 to 1) maps to its progress in value.
// Every curve gives exactly 0 at 0 and exactly 1 at 1; Back and Elastic overshoot in between.
// Tweens that name no ease use kDefaultEase (OutQuad).
#pragma once

#include <cstdint>

namespace hl {

enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased value of `t` (clamped to [0, 1]). `overshoot` shapes the Back curves: how far they
// swing past their ends; 0 means the usual 1.70158 (about 10% past).
float EaseValue(Ease ease, float t, float overshoot = 0);

// "OutBack" for Ease::OutBack; for logs and test names.
const char* EaseName(Ease ease);

}  // namespace hl
