/*
 * Registers each Object under a recycled slot and a fresh id, so old handles fail the id compare.
 */
#include "platform/object.h"

#include <atomic>

namespace hl {
namespace detail {
ObjectTable* currentObjects = nullptr;
}

namespace {
// Starts at 1 because id 0 marks an empty slot or a null Ref.
std::atomic<uint64_t> nextId{1};
}

void ObjectTable::Add(Object* o) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  o->table_ = this;
  o->slot_ = slot;
  o->id_ = nextId.fetch_add(1, std::memory_order_relaxed);
  slots_[slot] = {o, o->id_};
}

void ObjectTable::Remove(Object* o) {
  if (o->slot_ >= slots_.size() || slots_[o->slot_].object != o) return;
  slots_[o->slot_] = {};
  free_.push_back(o->slot_);
}

Object::Object() {
  assert(detail::currentObjects && "Objects are made inside an Engine; create one first");
  // Without a table the id stays 0, so Refs to the object read null.
  if (detail::currentObjects) detail::currentObjects->Add(this);
}

Object::~Object() {
  // The table must outlive its objects.
  if (table_) table_->Remove(this);
}

}  // namespace hl
