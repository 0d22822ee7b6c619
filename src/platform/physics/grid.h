// The broad phase: uniform grids over the ground plane (x, z), hashed into tables so the
// world needs no bounds. Each step the boxes of the live colliders go in, and every pair of
// overlapping boxes of which at least one can move comes out exactly once.
//
// The search runs on dense grids of cells of the grid's size (half that for a crowd, where a
// crowd in one cell costs a quarter of the pair tests), coarser when the boxes are spread too
// far for that: one for
// the boxes that cannot move (colliders without a body), kept from step to step while they
// stay where they are, and one for the moving ones, filled anew each step, both walked row
// by row so that neighbours in the world are neighbours in memory.
//
// Pairs come out with a key that puts them in one fixed order (the order of the cells of the
// grid's own size, hashed, and of the inserts), whatever order the search finds them in:
// the solver, which pushes pairs one after the other, sorts by it, so its results do not
// depend on how the pairs were found. A box spanning too many cells is kept aside and tested
// against everything. Once the tables have grown to fit the scene, nothing allocates.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/geometry.h"

namespace hl::physics {

class BroadPhaseGrid {
 public:
  // Boxes spanning more cells than this (of the grid's size) come last in the order...
  static constexpr int kMaxCellsPerBox = 16;
  // ...and boxes spanning more search cells than this are tested against every box.
  static constexpr int kMaxSearchCellsPerBox = 64;
  // Moving boxes to a cell of the grid's size, on average over their bounds, above which the
  // search cells are made half the grid's.
  static constexpr int kCrowd = 8;

  // Where a pair stands in the order: lower first.
  struct Key {
    uint64_t major, minor;
    bool operator<(const Key& o) const {
      return major != o.major ? major < o.major : minor < o.minor;
    }
  };

  // Starts a new step with cells of `cellSize` world units.
  void Clear(float cellSize);
  // `item` is the caller's index; the box is only read here. Two boxes that cannot move
  // are never paired.
  void Insert(uint32_t item, const Aabb& box, bool moving = true);
  // Sorts the inserted boxes into the search grids; call once after the inserts.
  void Build();

  // Calls visit(itemA, itemB, pair) once for every pair of overlapping boxes of which one
  // can move; which of the two comes first is part of the order too. KeyOf(pair) tells the
  // pair's place in the order.
  struct PairRef {
    uint32_t a, b;  // inserts, in order
  };
  template <class Visit>
  void ForEachPair(Visit&& visit) const;
  Key KeyOf(PairRef pair) const;
  // A pair and its key, packed for sorting: made while the pair is at hand (in visit), as
  // the boxes it reads are in cache then.
  struct OrderedPair {
    uint32_t bucket;  // the key's first part; past every bucket for a big box's pair
    PairRef pair;
    uint64_t minor;  // the key's second part
  };
  OrderedPair Ordered(PairRef pair) const;
  // Puts pairs in the order of their keys.
  void SortInOrder(std::vector<OrderedPair>& pairs) const;
  uint32_t IdOf(uint32_t insert) const { return items_[insert].id; }

  size_t itemCount() const { return items_.size(); }

 private:
  struct Item {
    Aabb box;
    uint32_t id;
    int32_t x0, z0;              // low cell of the grid's size
    int32_t sx0, sz0, sx1, sz1;  // search cell range, inclusive
    bool big;                    // over kMaxCellsPerBox cells of the grid's size
    bool wide;                   // over kMaxSearchCellsPerBox search cells
    bool moving;
  };
  // The item's low search cell and its box on the ground are copied here, so that most
  // pairs are settled without reading the item.
  struct Entry {
    uint32_t item;  // index into items_ (moving) or statics_ (not)
    int32_t x0, z0;
    float minX, minZ, maxX, maxZ;
    // Whether the boxes meet on the ground, and the pair's overlap starts in search cell
    // (cx, cz): all of it worked out without a branch, as the answer is a toss-up and a
    // mispredicted branch costs more than the few comparisons left.
    bool MeetsFirstIn(const Entry& o, int32_t cx, int32_t cz) const {
      return (minX <= o.maxX) & (o.minX <= maxX) & (minZ <= o.maxZ) & (o.minZ <= maxZ) &
             ((x0 > o.x0 ? x0 : o.x0) == cx) & ((z0 > o.z0 ? z0 : o.z0) == cz);
    }
  };
  // Search cells over a rectangle, row by row, each with the boxes that touch it.
  struct Dense {
    int32_t x0 = 0, z0 = 0, w = 0, h = 0;
    std::vector<uint32_t> start;  // w * h + 1 offsets into entries
    std::vector<Entry> entries;
    bool Has(int32_t cx, int32_t cz) const {
      return cx >= x0 && cz >= z0 && cx < x0 + w && cz < z0 + h;
    }
    uint32_t Cell(int32_t cx, int32_t cz) const {
      return static_cast<uint32_t>(cz - z0) * static_cast<uint32_t>(w) +
             static_cast<uint32_t>(cx - x0);
    }
  };
  // A box that cannot move, as last inserted.
  struct Static {
    Aabb box;
    uint32_t id;
  };

  template <class Visit>
  void Emit(uint32_t p, uint32_t q, Visit& visit) const;
  template <class Visit>
  void Test(uint32_t p, uint32_t q, Visit& visit) const {
    if (items_[p].box.Overlaps(items_[q].box)) Emit(p, q, visit);
  }
  void SearchCells(float inverse);
  // The search cells the boxes that are not wide cover, and how many boxes.
  struct Bounds {
    int32_t x0 = INT32_MAX, z0 = INT32_MAX, x1 = INT32_MIN, z1 = INT32_MIN;
    int64_t count = 0;
    // A grid over them would not have many more cells than boxes.
    bool Fits() const {
      return count == 0 || int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1) <= 8 * count + 4096;
    }
  };
  Bounds movingBounds_, staticBounds_;  // at the finest search cells, this step
  void Fill(Dense& d, bool moving);

  mutable std::vector<OrderedPair> spare_;
  mutable std::vector<uint32_t> bucketStart_;

  float inverseCell_ = 0.25f;
  std::vector<Item> items_;
  std::vector<uint32_t> moving_, statics_;  // items_ indices
  std::vector<uint32_t> wideMoving_, wideStatics_;
  Dense movingGrid_, staticGrid_;
  std::vector<Static> fixed_, lastFixed_;  // the non-moving boxes, this step and the last
  float staticInverse_ = 0;                // the search cells staticGrid_ was built with
  uint64_t orderEntries_ = 0;  // cells of the grid's size of the non-big items, this step
  uint32_t orderBuckets_ = 0;  // grows to fit, never shrinks: a steady scene keeps its order
};

inline BroadPhaseGrid::Key BroadPhaseGrid::KeyOf(PairRef pair) const {
  const uint32_t a = pair.a, b = pair.b;
  const Item& x = items_[a];
  const Item& y = items_[b];
  if (x.big || y.big) return {(uint64_t{1} << 63) | a, b};
  // The low corner of the cells the two share, hashed into the table of the grid's size.
  const int32_t cx = x.x0 > y.x0 ? x.x0 : y.x0;
  const int32_t cz = x.z0 > y.z0 ? x.z0 : y.z0;
  uint32_t h = static_cast<uint32_t>(cx) * 0x9E3779B1u ^ static_cast<uint32_t>(cz) * 0x85EBCA77u;
  h ^= h >> 15;
  const uint64_t bucket = h & (orderBuckets_ - 1);
  // Cells are within +-2^20, items below 2^21.
  const uint64_t z = static_cast<uint64_t>(static_cast<int64_t>(cz) + (1 << 20));
  const uint64_t xx = static_cast<uint64_t>(static_cast<int64_t>(cx) + (1 << 20));
  return {(bucket << 32) | a, (z << 42) | (xx << 21) | b};
}

// Puts the pair the way round the order wants it: a big box first, else the earlier insert.
template <class Visit>
void BroadPhaseGrid::Emit(uint32_t p, uint32_t q, Visit& visit) const {
  const bool pFirst = items_[p].big != items_[q].big ? items_[p].big : p < q;
  const uint32_t a = pFirst ? p : q, b = pFirst ? q : p;
  visit(items_[a].id, items_[b].id, PairRef{a, b});
}

template <class Visit>
void BroadPhaseGrid::ForEachPair(Visit&& visit) const {
  const Dense& m = movingGrid_;
  const Dense& s = staticGrid_;
  for (int32_t cz = m.z0; cz < m.z0 + m.h; ++cz) {
    for (int32_t cx = m.x0; cx < m.x0 + m.w; ++cx) {
      const uint32_t c = m.Cell(cx, cz);
      const uint32_t begin = m.start[c], end = m.start[c + 1];
      if (begin == end) continue;
      // Moving with moving in this cell; a pair counts only in the low corner of its overlap.
      for (uint32_t i = begin; i < end; ++i) {
        const Entry& e = m.entries[i];
        for (uint32_t j = i + 1; j < end; ++j) {
          const Entry& f = m.entries[j];
          if (e.MeetsFirstIn(f, cx, cz)) Test(e.item, f.item, visit);
        }
      }
      // Moving with fixed, the same way.
      if (!s.Has(cx, cz)) continue;
      const uint32_t sc = s.Cell(cx, cz);
      const uint32_t sBegin = s.start[sc], sEnd = s.start[sc + 1];
      for (uint32_t i = begin; i < end; ++i) {
        const Entry& e = m.entries[i];
        for (uint32_t j = sBegin; j < sEnd; ++j) {
          const Entry& f = s.entries[j];
          if (e.MeetsFirstIn(f, cx, cz)) Test(e.item, statics_[f.item], visit);
        }
      }
    }
  }
  // Wide fixed boxes with every moving one that is not wide (the wide ones come next).
  for (uint32_t w : wideStatics_)
    for (uint32_t k : moving_)
      if (!items_[k].wide) Test(k, w, visit);
  // Wide moving boxes with everything; two wide ones meet once, from the earlier.
  for (uint32_t w : wideMoving_) {
    for (uint32_t k = 0; k < items_.size(); ++k) {
      if (k == w) continue;
      const Item& c = items_[k];
      if (c.wide && c.moving && k < w) continue;
      Test(w, k, visit);
    }
  }
}

}  // namespace hl::physics
