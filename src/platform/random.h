// The one seedable random generator (xoshiro128**): the same seed gives the same run on
// every machine, which headless tests and the autoplay bot rely on.
#pragma once

#include <cstdint>

#include "platform/math.h"

namespace hl {

class Random {
 public:
  explicit Random(uint32_t seed = 1) { Seed(seed); }
  void Seed(uint32_t seed);
  uint32_t Next();
  // [0, 1], both ends included.
  float Value() { return static_cast<float>(Next() >> 8) / static_cast<float>(0xFFFFFF); }
  // Inclusive of both ends.
  float Range(float a, float b) { return a + (b - a) * Value(); }
  // a included, b excluded; returns a when b <= a.
  int Range(int a, int b);
  Vec2 InsideUnitCircle();

 private:
  uint32_t s_[4];
};

}  // namespace hl
