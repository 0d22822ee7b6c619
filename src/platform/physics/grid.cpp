#include "platform/physics/grid.h"

#include <cmath>

namespace hl::physics {
namespace {

// Far enough for any level, small enough that cell ranges never overflow.
constexpr float kMaxCell = float(1 << 20);

int32_t ToCell(float v, float inverseCell) {
  float c = std::floor(v * inverseCell);
  if (!(c > -kMaxCell)) return static_cast<int32_t>(-kMaxCell);  // also catches NaN
  if (c > kMaxCell) return static_cast<int32_t>(kMaxCell);
  return static_cast<int32_t>(c);
}

}  // namespace

void BroadPhaseGrid::Clear(float cellSize) {
  inverseCell_ = 1.0f / cellSize;
  items_.clear();
  big_.clear();
  entries_.clear();
}

void BroadPhaseGrid::Insert(uint32_t id, const Aabb& box) {
  Item it{box,
          id,
          ToCell(box.min.x, inverseCell_),
          ToCell(box.min.z, inverseCell_),
          ToCell(box.max.x, inverseCell_),
          ToCell(box.max.z, inverseCell_),
          false};
  auto index = static_cast<uint32_t>(items_.size());
  int64_t cells = int64_t(it.x1 - it.x0 + 1) * int64_t(it.z1 - it.z0 + 1);
  it.big = cells > kMaxCellsPerBox;
  items_.push_back(it);
  if (it.big) {
    big_.push_back(index);
    return;
  }
  for (int32_t z = it.z0; z <= it.z1; ++z)
    for (int32_t x = it.x0; x <= it.x1; ++x) entries_.push_back({index, x, z, it.x0, it.z0});
}

uint32_t BroadPhaseGrid::Bucket(int32_t cx, int32_t cz) const {
  uint32_t h = static_cast<uint32_t>(cx) * 0x9E3779B1u ^ static_cast<uint32_t>(cz) * 0x85EBCA77u;
  h ^= h >> 15;
  return h & (bucketCount_ - 1);
}

void BroadPhaseGrid::Build() {
  // About two buckets per entry keeps collisions rare; the table only ever grows, so a
  // steady scene keeps the same hashing from step to step.
  uint32_t want = 64;
  while (want < entries_.size() * 2) want *= 2;
  if (want > bucketCount_) bucketCount_ = want;
  bucketStart_.assign(bucketCount_ + 1, 0);

  // Counting sort of the entries by bucket.
  for (const Entry& e : entries_) ++bucketStart_[Bucket(e.cx, e.cz) + 1];
  for (uint32_t b = 0; b < bucketCount_; ++b) bucketStart_[b + 1] += bucketStart_[b];
  sorted_.resize(entries_.size());
  // bucketStart_[b] walks forward while filling, ending where bucket b + 1 begins...
  for (const Entry& e : entries_) sorted_[bucketStart_[Bucket(e.cx, e.cz)]++] = e;
  // ...so shift the offsets back by one bucket to restore the starts.
  for (uint32_t b = bucketCount_; b > 0; --b) bucketStart_[b] = bucketStart_[b - 1];
  bucketStart_[0] = 0;
}

}  // namespace hl::physics
