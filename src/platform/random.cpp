/*
 * Produces repeatable random numbers from four 32-bit state words. Seed fills them by stretching
 * one 32-bit seed through SplitMix, and each Next scrambles a result out of the state before
 * advancing it. The ranged draws build on Next, so adding or dropping any draw shifts all later
 * results.
 */
#include "platform/random.h"

namespace hl {
namespace {
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
uint32_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}
}  // namespace

void Random::Seed(uint32_t seed) {
  uint64_t st = seed;
  for (uint32_t& v : s_) v = SplitMix(st);
}

uint32_t Random::Next() {
  uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Scales a 32-bit draw without division: for a = 10, b = 16 and a draw of 0x80000000, span is 6
  // and the result is 13.
  return static_cast<int>(a + static_cast<int64_t>((static_cast<uint64_t>(Next()) * span) >> 32));
}

Vec2 Random::InsideUnitCircle() {
  for (;;) {
    Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrLength() <= 1.0f) return p;
  }
}

}  // namespace hl
