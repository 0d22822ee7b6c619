// The broad phase: a uniform grid over the ground plane (x, z), hashed into a table so
// the world needs no bounds. Each step the boxes of the live colliders go in, and every
// pair of overlapping boxes comes out exactly once (from the cell holding the low corner
// of the cells they share). A box spanning too many cells is kept aside and tested
// against everything. Once the table has grown to fit the scene, nothing allocates.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/geometry.h"

namespace hl::physics {

class BroadPhaseGrid {
 public:
  static constexpr int kMaxCellsPerBox = 16;

  // Starts a new step with cells of `cellSize` world units.
  void Clear(float cellSize);
  // `item` is the caller's index; the box is only read here.
  void Insert(uint32_t item, const Aabb& box);
  // Sorts the inserted cells into the table; call once after the inserts.
  void Build();

  // Calls visit(itemA, itemB) once for every pair of overlapping boxes. The order is
  // fixed by the inserts.
  template <class Visit>
  void ForEachPair(Visit&& visit) const;

  size_t itemCount() const { return items_.size(); }

 private:
  struct Item {
    Aabb box;
    uint32_t id;
    int32_t x0, z0, x1, z1;  // cell range, inclusive
    bool big;
  };
  struct Entry {
    uint32_t item;  // index into items_
    int32_t cx, cz;
    int32_t x0, z0;  // the item's low cell, copied here so most pairs are settled without it
  };
  uint32_t Bucket(int32_t cx, int32_t cz) const;

  float inverseCell_ = 0.25f;
  std::vector<Item> items_;
  std::vector<uint32_t> big_;  // indices into items_
  std::vector<Entry> entries_;
  std::vector<Entry> sorted_;
  std::vector<uint32_t> bucketStart_;  // bucketCount_ + 1 offsets into sorted_
  uint32_t bucketCount_ = 0;
};

template <class Visit>
void BroadPhaseGrid::ForEachPair(Visit&& visit) const {
  for (uint32_t b = 0; b < bucketCount_; ++b) {
    uint32_t begin = bucketStart_[b], end = bucketStart_[b + 1];
    for (uint32_t i = begin; i < end; ++i) {
      const Entry& e = sorted_[i];
      for (uint32_t j = i + 1; j < end; ++j) {
        const Entry& f = sorted_[j];
        if (f.cx != e.cx || f.cz != e.cz) continue;  // another cell in the same bucket
        // A pair shares every cell of the overlap of its ranges; only its low corner counts.
        if ((e.x0 > f.x0 ? e.x0 : f.x0) != e.cx || (e.z0 > f.z0 ? e.z0 : f.z0) != e.cz) continue;
        const Item& a = items_[e.item];
        const Item& c = items_[f.item];
        if (a.box.Overlaps(c.box)) visit(a.id, c.id);
      }
    }
  }
  for (size_t k = 0; k < big_.size(); ++k) {
    const Item& a = items_[big_[k]];
    for (uint32_t m = 0; m < items_.size(); ++m) {
      if (m == big_[k]) continue;
      const Item& c = items_[m];
      if (c.big && m < big_[k]) continue;  // two big boxes meet once, from the earlier
      if (a.box.Overlaps(c.box)) visit(a.id, c.id);
    }
  }
}

}  // namespace hl::physics
