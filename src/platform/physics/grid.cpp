#include "platform/physics/grid.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hl::physics {
namespace {

// Far enough for any level, small enough that cell ranges never overflow.
constexpr float kMaxCell = float(1 << 20);

// floor(v * inverseCell), clamped; the truncation and its correction are floor exactly in
// this range, without a call into the maths library.
int32_t ToCell(float v, float inverseCell) {
  const float c = v * inverseCell;
  if (!(c > -kMaxCell)) return static_cast<int32_t>(-kMaxCell);  // also catches NaN
  if (c > kMaxCell) return static_cast<int32_t>(kMaxCell);
  const auto i = static_cast<int32_t>(c);
  return static_cast<float>(i) > c ? i - 1 : i;
}

int64_t Cells(int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
  return int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1);
}

bool SameBox(const Aabb& a, const Aabb& b) {
  return a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z && a.max.x == b.max.x &&
         a.max.y == b.max.y && a.max.z == b.max.z;
}

}  // namespace

void BroadPhaseGrid::Clear(float cellSize) {
  inverseCell_ = 1.0f / cellSize;
  items_.clear();
  moving_.clear();
  statics_.clear();
  lastFixed_.swap(fixed_);
  fixed_.clear();
  orderEntries_ = 0;
  movingBounds_ = staticBounds_ = Bounds{};
}

void BroadPhaseGrid::Insert(uint32_t id, const Aabb& box, bool moving) {
  // Built in place: a copy of a half-written item would stall on its own stores.
  Item& it = items_.emplace_back();
  it.box = box;
  it.id = id;
  it.x0 = ToCell(box.min.x, inverseCell_);
  it.z0 = ToCell(box.min.z, inverseCell_);
  const int32_t x1 = ToCell(box.max.x, inverseCell_), z1 = ToCell(box.max.z, inverseCell_);
  const int64_t cells = Cells(it.x0, it.z0, x1, z1);
  it.big = cells > kMaxCellsPerBox;
  if (!it.big) orderEntries_ += static_cast<uint64_t>(cells);
  it.moving = moving;
  // Search cells of the grid's size; Build makes them finer for a crowd, coarser if they do
  // not fit.
  it.sx0 = it.x0;
  it.sz0 = it.z0;
  it.sx1 = x1;
  it.sz1 = z1;
  it.wide = Cells(it.sx0, it.sz0, it.sx1, it.sz1) > kMaxSearchCellsPerBox;
  if (!it.wide) {
    Bounds& b = moving ? movingBounds_ : staticBounds_;
    b.x0 = std::min(b.x0, it.sx0);
    b.z0 = std::min(b.z0, it.sz0);
    b.x1 = std::max(b.x1, it.sx1);
    b.z1 = std::max(b.z1, it.sz1);
    ++b.count;
  }
  const auto index = static_cast<uint32_t>(items_.size() - 1);
  (moving ? moving_ : statics_).push_back(index);
  if (!moving) fixed_.push_back({box, id});
}

// Every item's search cells at `inverse` cells per unit, and which are too wide for them.
void BroadPhaseGrid::SearchCells(float inverse) {
  for (Item& it : items_) {
    it.sx0 = ToCell(it.box.min.x, inverse);
    it.sz0 = ToCell(it.box.min.z, inverse);
    it.sx1 = ToCell(it.box.max.x, inverse);
    it.sz1 = ToCell(it.box.max.z, inverse);
    it.wide = Cells(it.sx0, it.sz0, it.sx1, it.sz1) > kMaxSearchCellsPerBox;
  }
}

void BroadPhaseGrid::Fill(Dense& d, bool moving) {
  const std::vector<uint32_t>& list = moving ? moving_ : statics_;
  int32_t x0 = INT32_MAX, z0 = INT32_MAX, x1 = INT32_MIN, z1 = INT32_MIN;
  for (uint32_t k : list) {
    const Item& it = items_[k];
    if (it.wide) continue;
    x0 = std::min(x0, it.sx0);
    z0 = std::min(z0, it.sz0);
    x1 = std::max(x1, it.sx1);
    z1 = std::max(z1, it.sz1);
  }
  d.x0 = x0;
  d.z0 = z0;
  d.w = x1 >= x0 ? x1 - x0 + 1 : 0;
  d.h = z1 >= z0 ? z1 - z0 + 1 : 0;
  d.start.assign(static_cast<size_t>(d.w) * static_cast<size_t>(d.h) + 1, 0);
  // Counting sort by cell: count, add up, then fill. A box over at most two cells each way
  // (most of them) goes into its four cells without a branch, the ones it does not cover
  // getting nothing: whether it covers one cell or two is a toss-up for the predictor.
  const auto small = [](const Item& it) { return it.sx1 - it.sx0 <= 1 && it.sz1 - it.sz0 <= 1; };
  const auto row = static_cast<uint32_t>(d.w);
  size_t total = 0;
  for (uint32_t k : list) {
    const Item& it = items_[k];
    if (it.wide) continue;
    if (small(it)) {
      const uint32_t c = d.Cell(it.sx0, it.sz0) + 1;
      const auto right = static_cast<uint32_t>(it.sx1 - it.sx0);
      const auto down = static_cast<uint32_t>(it.sz1 - it.sz0);
      ++d.start[c];
      d.start[c + right] += right;
      d.start[c + down * row] += down;
      d.start[c + right + down * row] += right & down;
    } else {
      for (int32_t z = it.sz0; z <= it.sz1; ++z)
        for (int32_t x = it.sx0; x <= it.sx1; ++x) ++d.start[d.Cell(x, z) + 1];
    }
    total += static_cast<size_t>(Cells(it.sx0, it.sz0, it.sx1, it.sz1));
  }
  for (size_t c = 1; c < d.start.size(); ++c) d.start[c] += d.start[c - 1];
  // One entry past the end takes the writes for the cells a small box does not cover.
  d.entries.resize(total + 1);
  const auto spare = static_cast<uint32_t>(total);
  for (uint32_t n = 0; n < list.size(); ++n) {
    const Item& it = items_[list[n]];
    if (it.wide) continue;
    const uint32_t ref = moving ? list[n] : n;
    const Entry e{ref, it.sx0, it.sz0, it.box.min.x, it.box.min.z, it.box.max.x, it.box.max.z};
    if (small(it)) {
      const uint32_t c = d.Cell(it.sx0, it.sz0);
      const auto right = static_cast<uint32_t>(it.sx1 - it.sx0);
      const auto down = static_cast<uint32_t>(it.sz1 - it.sz0);
      const auto put = [&](uint32_t cell, uint32_t on) {
        uint32_t& at = d.start[cell];
        d.entries[on ? at : spare] = e;
        at += on;
      };
      put(c, 1);
      put(c + right, right);
      put(c + down * row, down);
      put(c + right + down * row, right & down);
    } else {
      for (int32_t z = it.sz0; z <= it.sz1; ++z)
        for (int32_t x = it.sx0; x <= it.sx1; ++x) d.entries[d.start[d.Cell(x, z)]++] = e;
    }
  }
  // Each start walked to where the next cell begins: shift them back by one cell.
  for (size_t c = d.start.size() - 1; c > 0; --c) d.start[c] = d.start[c - 1];
  d.start[0] = 0;
}

void BroadPhaseGrid::Build() {
  uint32_t want = 64;
  while (want < orderEntries_ * 2) want *= 2;
  if (want > orderBuckets_) orderBuckets_ = want;

  // Search cells of the grid's size, or half that where the moving boxes crowd (more than
  // kCrowd to a cell on average: there a crowd in one cell costs a quarter of the pair tests,
  // elsewhere the extra cells and entries cost more than they save); coarser while a grid
  // would have many more cells than boxes (a scene spread far, or a stray body far away).
  float inverse = inverseCell_;
  const Bounds& m = movingBounds_;
  const bool crowded = m.count > 0 && m.count > kCrowd * Cells(m.x0, m.z0, m.x1, m.z1);
  if (crowded) {
    inverse *= 2;
    SearchCells(inverse);
  }
  auto fitsNow = [&] {
    bool fits = true;
    for (const std::vector<uint32_t>* list : {&moving_, &statics_}) {
      int32_t x0 = INT32_MAX, z0 = INT32_MAX, x1 = INT32_MIN, z1 = INT32_MIN;
      int64_t count = 0;
      for (uint32_t k : *list) {
        const Item& it = items_[k];
        if (it.wide) continue;
        x0 = std::min(x0, it.sx0);
        z0 = std::min(z0, it.sz0);
        x1 = std::max(x1, it.sx1);
        z1 = std::max(z1, it.sz1);
        ++count;
      }
      if (!Bounds{x0, z0, x1, z1, count}.Fits()) fits = false;
    }
    return fits;
  };
  bool fits = crowded ? fitsNow() : movingBounds_.Fits() && staticBounds_.Fits();
  for (int attempt = 0; !fits && attempt < 40; ++attempt) {
    inverse *= 0.5f;
    SearchCells(inverse);
    fits = fitsNow();
  }
  wideMoving_.clear();
  wideStatics_.clear();
  for (uint32_t k : moving_)
    if (items_[k].wide) wideMoving_.push_back(k);
  for (uint32_t k : statics_)
    if (items_[k].wide) wideStatics_.push_back(k);

  Fill(movingGrid_, true);
  bool same = staticInverse_ == inverse && fixed_.size() == lastFixed_.size();
  for (size_t k = 0; same && k < fixed_.size(); ++k)
    same = fixed_[k].id == lastFixed_[k].id && SameBox(fixed_[k].box, lastFixed_[k].box);
  if (same) return;
  staticInverse_ = inverse;
  Fill(staticGrid_, false);
}

BroadPhaseGrid::OrderedPair BroadPhaseGrid::Ordered(PairRef pair) const {
  const Key key = KeyOf(pair);
  if (key.major >> 63) return {orderBuckets_, pair, key.minor};
  return {static_cast<uint32_t>(key.major >> 32), pair, key.minor};
}

void BroadPhaseGrid::SortInOrder(std::vector<OrderedPair>& pairs) const {
  // By bucket, the first box, the cell and the second box: first counted into runs of
  // buckets, about as many runs as pairs (a table the size of the buckets costs more to
  // walk than a scene's pairs take to sort), then each run, a handful of pairs at most,
  // sorted in full.
  uint32_t shift = 0;
  while (shift < 31 && (orderBuckets_ >> (shift + 1)) >= pairs.size()) ++shift;
  // A big box's pair has the bucket past every other: it lands in the last run.
  const size_t runs = (static_cast<size_t>(orderBuckets_) >> shift) + 1;
  bucketStart_.assign(runs + 1, 0);
  for (const OrderedPair& p : pairs) ++bucketStart_[(p.bucket >> shift) + 1];
  for (size_t r = 1; r < bucketStart_.size(); ++r) bucketStart_[r] += bucketStart_[r - 1];
  spare_.resize(pairs.size());
  for (const OrderedPair& p : pairs) spare_[bucketStart_[p.bucket >> shift]++] = p;
  pairs.swap(spare_);
  auto before = [](const OrderedPair& p, const OrderedPair& q) {
    if (p.bucket != q.bucket) return p.bucket < q.bucket;
    return p.pair.a != q.pair.a ? p.pair.a < q.pair.a : p.minor < q.minor;
  };
  // bucketStart_[r] now holds where run r ends.
  size_t begin = 0;
  for (size_t r = 0; r + 1 < bucketStart_.size(); ++r) {
    const size_t end = bucketStart_[r];
    if (end - begin > 1)
      std::sort(pairs.begin() + static_cast<std::ptrdiff_t>(begin),
                pairs.begin() + static_cast<std::ptrdiff_t>(end), before);
    begin = end;
  }
}

}  // namespace hl::physics
