/*
 * Maps a tween's progress in time to its progress in value with one formula per curve, and keeps
 * no state between calls. EaseValue settles the ends first, with NaN counted as 0, so the formulas
 * and helpers below it only see t strictly between 0 and 1. Out forms mirror the in forms as 1 -
 * f(1 - t), and in-out forms join two half-size copies at 0.5. EaseName is separate and reads a
 * table kept in the enum's order.
 */
#include "platform/tween/ease.h"

#include <cmath>

namespace hl {
namespace {

constexpr float kPiF = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;

// Needs n of at least 1: r starts as t itself and the loop multiplies in the other n - 1 factors.
float Pow(float t, int n) {
  float r = t;
  for (int i = 1; i < n; ++i) r *= t;
  return r;
}
// The in, out and in-out forms of t^n.
float InPow(float t, int n) { return Pow(t, n); }
float OutPow(float t, int n) { return 1 - Pow(1 - t, n); }
float InOutPow(float t, int n) {
  // Each half runs at double speed and half height: for n = 2, t = 0.25 gives 0.5 * 0.25 = 0.125,
  // and t = 0.75 gives 1 - 0.125 = 0.875.
  return t < 0.5f ? 0.5f * Pow(2 * t, n) : 1 - 0.5f * Pow(2 - 2 * t, n);
}

float OutBounce(float t) {
  // Four parabolic arcs, each lower than the one before, landing on 1.
  constexpr float k = 7.5625f, w = 2.75f;
  // k is w squared, so the first arc reaches exactly 1 at t = 1 / w. Each later arc is shifted to
  // its own middle and raised so that it is 1 at both edges, as in 0.25 + 0.75 for the second;
  // changing one constant alone breaks the joins.
  if (t < 1 / w) return k * t * t;
  if (t < 2 / w) {
    t -= 1.5f / w;
    return k * t * t + 0.75f;
  }
  if (t < 2.5f / w) {
    t -= 2.25f / w;
    return k * t * t + 0.9375f;
  }
  t -= 2.625f / w;
  return k * t * t + 0.984375f;
}

}  // namespace

float EaseValue(Ease ease, float t, float overshoot) {
  // The ends are exact for every curve, whatever rounding the formulas do near them.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  const float s = overshoot > 0 ? overshoot : kBack;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPiF * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPiF * 0.5f);
    case Ease::InOutSine:
      return 0.5f * (1 - std::cos(kPiF * t));
    case Ease::InQuad:
      return InPow(t, 2);
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return InOutPow(t, 2);
    case Ease::InCubic:
      return InPow(t, 3);
    case Ease::OutCubic:
      return OutPow(t, 3);
    case Ease::InOutCubic:
      return InOutPow(t, 3);
    case Ease::InQuart:
      return InPow(t, 4);
    case Ease::OutQuart:
      return OutPow(t, 4);
    case Ease::InOutQuart:
      return InOutPow(t, 4);
    case Ease::InQuint:
      return InPow(t, 5);
    case Ease::OutQuint:
      return OutPow(t, 5);
    case Ease::InOutQuint:
      return InOutPow(t, 5);
    case Ease::InExpo:
      // Near 0 this gives about 2^-10, roughly 0.001, and not 0, so the exact start depends on the
      // early return above.
      return std::exp2(10 * t - 10);
    case Ease::OutExpo:
      return 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? 0.5f * std::exp2(20 * t - 10) : 1 - 0.5f * std::exp2(10 - 20 * t);
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
      return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? 0.5f * (1 - std::sqrt(1 - 4 * t * t))
                      : 0.5f * (1 + std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)));
    case Ease::InBack:
      return t * t * ((s + 1) * t - s);
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + u * u * ((s + 1) * u + s);
    }
    case Ease::InOutBack: {
      // Each half is drawn at half height, so the pull is enlarged to keep the swing near 10% at
      // the default overshoot.
      float k = s * 1.525f;
      if (t < 0.5f) {
        float u = 2 * t;
        return 0.5f * u * u * ((k + 1) * u - k);
      }
      float u = 2 * t - 2;
      return 0.5f * (u * u * ((k + 1) * u + k) + 2);
    }
    // Elastic: a sine of period 0.3 under an exponential envelope.
    case Ease::InElastic:
      return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * (2 * kPiF / 3));
    case Ease::OutElastic:
      return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * (2 * kPiF / 3)) + 1;
    case Ease::InOutElastic: {
      // The period is 4.5 / 20 = 0.225 of the whole tween. At t = 0.5 the sine is -1, so both
      // branches give 0.5 there.
      float w = 2 * kPiF / 4.5f;
      return t < 0.5f ? -0.5f * std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * w)
                      : 0.5f * std::exp2(10 - 20 * t) * std::sin((20 * t - 11.125f) * w) + 1;
    }
    case Ease::InBounce:
      return 1 - OutBounce(1 - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * t)) : 0.5f * (1 + OutBounce(2 * t - 1));
  }
  // Reached only by a value outside the enum, which is then treated as linear.
  return t;
}

const char* EaseName(Ease ease) {
  static constexpr const char* kNames[kEaseCount] = {
      "Linear",     "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
      "InOutQuad",  "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",  "OutQuart",
      "InOutQuart", "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",
      "InOutExpo",  "InCirc",    "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
      "InOutBack",  "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
      "InOutBounce"};
  int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kNames[i] : "?";
}

}  // namespace hl
