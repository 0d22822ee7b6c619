// Paths walked by path tweens: straight segments or a Catmull-Rom curve from a start point
// through waypoints, sampled into an arc-length table so that At(fraction) moves at constant
// speed. Rebuilding keeps the storage, so a pooled path stops allocating once warmed up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace hl {

enum class PathType : uint8_t {
  Linear,      // straight lines between the points; exact, resolution is not used
  CatmullRom,  // a smooth curve through every point
};

class TweenPath {
 public:
  // The path from `start` through `points` in order. A first point on top of the start is
  // dropped. `resolution` is the number of samples per curved segment (at least 1).
  void Build(Vec3 start, const Vec3* points, size_t count, PathType type, int resolution);

  // The point `fraction` of the way along by length; the ends are exact.
  Vec3 At(float fraction) const;
  float length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
  void Clear();

 private:
  Vec3 CurvePoint(size_t segment, float u) const;

  std::vector<Vec3> points_;    // start, then the waypoints
  std::vector<float> lengths_;  // cumulative length at each sample
  PathType type_ = PathType::Linear;
  int resolution_ = 1;
};

}  // namespace hl
