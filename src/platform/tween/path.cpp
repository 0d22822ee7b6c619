#include "platform/tween/path.h"

#include <algorithm>

namespace hl {

void TweenPath::Clear() {
  points_.clear();
  lengths_.clear();
}

void TweenPath::Build(Vec3 start, const Vec3* points, size_t count, PathType type, int resolution) {
  Clear();
  type_ = type;
  resolution_ = type == PathType::Linear ? 1 : std::max(1, resolution);
  // Paths come and go with pooled tweens, each time in another node: room for a road's
  // usual length from the first, so that the pool stops allocating once its nodes are out.
  constexpr size_t kUsualPoints = 32;
  points_.reserve(std::max(count + 1, kUsualPoints));
  points_.push_back(start);
  for (size_t i = 0; i < count; ++i) {
    // A traveller already standing on the first waypoint would make a zero-length segment,
    // which bends a curve's tangent for nothing.
    if (i == 0 && (points[0] - start).SqrLength() < 1e-12f) continue;
    points_.push_back(points[i]);
  }
  size_t segments = points_.size() - 1;
  lengths_.reserve(std::max(segments * static_cast<size_t>(resolution_) + 1, kUsualPoints));
  lengths_.push_back(0);
  float total = 0;
  Vec3 prev = start;
  for (size_t s = 0; s < segments; ++s)
    for (int k = 1; k <= resolution_; ++k) {
      Vec3 p = CurvePoint(s, static_cast<float>(k) / static_cast<float>(resolution_));
      total += Vec3::Distance(prev, p);
      lengths_.push_back(total);
      prev = p;
    }
}

Vec3 TweenPath::CurvePoint(size_t segment, float u) const {
  const Vec3& p1 = points_[segment];
  const Vec3& p2 = points_[segment + 1];
  if (type_ == PathType::Linear) return Vec3::LerpUnclamped(p1, p2, u);
  // The ends get a mirrored neighbour so the curve leaves and arrives along its first and
  // last segments.
  size_t last = points_.size() - 1;
  Vec3 p0 = segment > 0 ? points_[segment - 1] : p1 * 2.0f - p2;
  Vec3 p3 = segment + 2 <= last ? points_[segment + 2] : p2 * 2.0f - p1;
  float u2 = u * u, u3 = u2 * u;
  return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
         0.5f;
}

Vec3 TweenPath::At(float fraction) const {
  if (points_.empty()) return {};
  if (!(fraction > 0) || points_.size() == 1) return points_.front();
  if (fraction >= 1) return points_.back();
  float d = fraction * lengths_.back();
  // The sample interval holding distance d, then the curve parameter inside it by length.
  size_t j =
      static_cast<size_t>(std::upper_bound(lengths_.begin(), lengths_.end(), d) - lengths_.begin());
  j = std::clamp<size_t>(j, 1, lengths_.size() - 1) - 1;
  float span = lengths_[j + 1] - lengths_[j];
  float local = span > 0 ? (d - lengths_[j]) / span : 0;
  size_t segment = j / static_cast<size_t>(resolution_);
  float u = (static_cast<float>(j % static_cast<size_t>(resolution_)) + local) /
            static_cast<float>(resolution_);
  return CurvePoint(segment, u);
}

}  // namespace hl
