// The stack every item moves through: items stand on a small grid of columns, layers and
// rows; a receiving stack pulls one item per tick from its sources, each pulled item
// jumps to its slot, and every change is reported through notifications. A counting
// stack (isPool) keeps only a number: arrivals are parked in the pool after their jump,
// departures are taken from the pool.
#pragma once

#include <string>
#include <vector>

#include "core/item.h"
#include "core/types.h"
#include "platform/event.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Stack : public Behaviour {
 public:
  Ref<Transform> model;
  Int3 size{1, 1, 1};
  ItemType type = ItemType::None;
  bool isPool = false;
  float pushTime = 0.2f;
  float popTime = 0.1f;
  Mode mode = Mode::None;
  Vec3 shift;

  std::vector<Ref<Item>> items;
  std::vector<Ref<Stack>> sources;
  Event<> onPush, onPop, onFull, onEmpty, firstPush;
  std::string id;
  int poolCount = 0;

  static void Reflect(Fields<Stack>& f);

  int count() const { return isPool ? poolCount : static_cast<int>(items.size()); }
  int maxCount() const { return size.x * size.y * size.z; }
  bool isFull() const { return count() >= maxCount(); }
  bool isEmpty() const { return count() <= 0; }

  // Local position of slot `index` (columns along +x, rows from +z towards -z, then up).
  Vec3 Position(int index) const;

  void Load(std::string_view storageId);
  void AddSource(Stack* source);
  void RemoveSource(Stack* source);
  void ClearSources();
  // The topmost item of `kind` (any kind for None), or null; the items above it slide down.
  Item* Pop(ItemType kind);
  void Push(Item* item);
  // Sets the count; with max >= count also the layer count, to max / (columns x rows).
  void SetCount(int newCount, int max);
  int GetCost() const;
  void UpdatePositions();
  void Snap() { UpdatePositions(); }
  // The stack whose pull is taking the item being popped, while this stack's onPop runs;
  // null for a pop that nobody pulls (a factory taking, a pay zone's bulk removal). A
  // handler that acts for one receiver asks this instead of guessing.
  Stack* taker() const { return taker_; }
  // The stack the arriving item was pulled from, while onPush runs for it; null for an
  // item nobody pulled here (a factory's new one, one handed over by a script) and for
  // a jump cut short by a pop. The books of money ask this for a coin's origin.
  Stack* giver() const { return giver_; }

 protected:
  void Awake() override;

 private:
  // Room for a full grid, so pushes up to it allocate nothing.
  void ReserveGrid();
  void TryPop();
  void Save();
  int dataCount() const;
  // Drops `item` from the arrivals in flight; false when it was not among them.
  bool ForgetArrival(const Item* item);
  void Arrived(Item* item, int countAtPush, Stack* from);

  // Items whose jump onto this stack has not finished yet.
  std::vector<Ref<Item>> arriving_;
  // Stored items Load could not build (no pool to take them from): still counted in what
  // Save stores, so a level run without a pool does not lose them.
  int unbuilt_ = 0;
  Stack* taker_ = nullptr;      // while onPop runs
  Stack* nextTaker_ = nullptr;  // set by a pull for the one Pop it calls
  Stack* giver_ = nullptr;      // while onPush runs for a pulled arrival
  Stack* nextGiver_ = nullptr;  // set by a pull for the one Push it calls
};

}  // namespace hl
