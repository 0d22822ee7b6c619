#include "platform/timers.h"

#include <algorithm>

#include "platform/scene.h"

namespace hl {
namespace {
// Game time advances in float-sized steps; a call due "at 0.5 s" must fire in the frame
// whose clock reads 0.49999999.
constexpr double kSlack = 1e-6;
}  // namespace

void Timers::Invoke(Behaviour* owner, std::string_view name, float delay, float rate,
                    std::function<void()> call) {
  int32_t s;
  if (freeHead_ >= 0) {
    s = freeHead_;
    freeHead_ = slots_[static_cast<size_t>(s)].nextFree;
  } else {
    s = static_cast<int32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[static_cast<size_t>(s)];
  slot.owner = owner;
  slot.name.assign(name);
  slot.call = std::move(call);
  slot.due = now_ + std::max(0.0f, delay);
  slot.rate = rate;
  slot.firstFrame = pass_;
  slot.live = true;
  slot.nextFree = -1;
  // Link at the head of the owner's list.
  slot.prevOfOwner = -1;
  slot.nextOfOwner = owner->timerHead_;
  if (owner->timerHead_ >= 0) slots_[static_cast<size_t>(owner->timerHead_)].prevOfOwner = s;
  owner->timerHead_ = s;
  ++live_;
  Push(s);
}

void Timers::Push(int32_t s) {
  const Slot& slot = slots_[static_cast<size_t>(s)];
  heap_.push_back({slot.due, order_++, s, slot.generation});
  std::push_heap(heap_.begin(), heap_.end(), Later);
}

void Timers::Release(int32_t s) {
  Slot& slot = slots_[static_cast<size_t>(s)];
  if (!slot.live) return;
  if (slot.prevOfOwner >= 0)
    slots_[static_cast<size_t>(slot.prevOfOwner)].nextOfOwner = slot.nextOfOwner;
  else
    slot.owner->timerHead_ = slot.nextOfOwner;
  if (slot.nextOfOwner >= 0)
    slots_[static_cast<size_t>(slot.nextOfOwner)].prevOfOwner = slot.prevOfOwner;
  slot.live = false;
  slot.owner = nullptr;
  slot.call = nullptr;
  ++slot.generation;  // heap entries of this slot are now stale
  slot.nextFree = freeHead_;
  freeHead_ = s;
  --live_;
}

void Timers::Cancel(Behaviour* owner, std::string_view name) {
  for (int32_t s = owner->timerHead_; s >= 0;) {
    int32_t next = slots_[static_cast<size_t>(s)].nextOfOwner;
    if (slots_[static_cast<size_t>(s)].name == name) Release(s);
    s = next;
  }
}

void Timers::CancelAll(Behaviour* owner) {
  while (owner->timerHead_ >= 0) Release(owner->timerHead_);
}

bool Timers::IsInvoking(const Behaviour* owner, std::string_view name) const {
  for (int32_t s = owner->timerHead_; s >= 0; s = slots_[static_cast<size_t>(s)].nextOfOwner)
    if (slots_[static_cast<size_t>(s)].name == name) return true;
  return false;
}

void Timers::Fire(double now) {
  now_ = now;
  uint64_t pass = pass_++;
  while (!heap_.empty()) {
    Entry top = heap_.front();
    Slot* slot = &slots_[static_cast<size_t>(top.slot)];
    if (slot->generation != top.generation || !slot->live) {
      std::pop_heap(heap_.begin(), heap_.end(), Later);
      heap_.pop_back();
      continue;
    }
    if (top.due > now + kSlack) break;
    std::pop_heap(heap_.begin(), heap_.end(), Later);
    heap_.pop_back();
    if (slot->firstFrame > pass) {
      deferred_.push_back(top);
      continue;
    }
    if (slot->rate < 0) {
      // Once: free the slot before calling, so the call may schedule its own name again.
      std::function<void()> call = std::move(slot->call);
      Release(top.slot);
      call();
    } else {
      uint32_t generation = slot->generation;
      slot->due += std::max(slot->rate, 1e-4f);
      // Moved out while it runs: the call may cancel this timer and the slot be reused.
      std::function<void()> call = std::move(slot->call);
      call();
      slot = &slots_[static_cast<size_t>(top.slot)];
      if (slot->live && slot->generation == generation) {
        slot->call = std::move(call);
        Push(top.slot);
      }
    }
  }
  for (const Entry& e : deferred_) {
    heap_.push_back(e);
    std::push_heap(heap_.begin(), heap_.end(), Later);
  }
  deferred_.clear();
}

}  // namespace hl
