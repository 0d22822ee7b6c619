// Named delayed and repeating calls owned by behaviours, on game time.
// A call fires in the first frame whose game time has reached it; a repeating call keeps
// its phase (next = due + rate) and catches up when a frame is long. Timers keep running
// while their behaviour is disabled and end when cancelled or when it is destroyed.
// Slots, heap and names are pooled: a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hl {

class Behaviour;

class Timers {
 public:
  // rate < 0: once. A timer of the same owner and name already running keeps running too,
  // as several calls of one name may be pending at once.
  void Invoke(Behaviour* owner, std::string_view name, float delay, float rate,
              std::function<void()> call);
  void Cancel(Behaviour* owner, std::string_view name);
  void CancelAll(Behaviour* owner);
  bool IsInvoking(const Behaviour* owner, std::string_view name) const;

  // Fires every call due at or before `now`, in due order (ties: scheduling order).
  // Calls scheduled while firing wait for the next frame.
  void Fire(double now);
  void SetNow(double now) { now_ = now; }
  size_t pending() const { return live_; }

 private:
  struct Slot {
    Behaviour* owner = nullptr;
    std::string name;
    std::function<void()> call;
    double due = 0;
    float rate = -1;
    uint32_t generation = 0;
    uint64_t firstFrame = 0;  // the Fire pass from which it may fire
    int32_t prevOfOwner = -1, nextOfOwner = -1;
    int32_t nextFree = -1;
    bool live = false;
  };
  struct Entry {
    double due;
    uint64_t order;
    int32_t slot;
    uint32_t generation;
  };
  static bool Later(const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
  }
  void Push(int32_t slot);
  void Release(int32_t slot);

  std::vector<Slot> slots_;
  std::vector<Entry> heap_;
  std::vector<Entry> deferred_;
  int32_t freeHead_ = -1;
  uint64_t order_ = 0;
  uint64_t pass_ = 1;
  double now_ = 0;
  size_t live_ = 0;
};

}  // namespace hl
