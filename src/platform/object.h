// Engine objects and weak handles to them.
// Every Object registers in its engine's object table under a process-wide unique id;
// a Ref<T> keeps (slot, id) and reads as null once the object is gone, so game code
// never touches freed memory. Resolving a Ref is one bounds check and one compare.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace hl {

class Object;

// The table of live objects of one engine. Slots are reused; ids never are.
class ObjectTable {
 public:
  struct Slot {
    Object* object = nullptr;
    uint64_t id = 0;
  };

  Object* Resolve(uint32_t slot, uint64_t id) const {
    if (slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    return s.id == id ? s.object : nullptr;
  }
  size_t liveCount() const { return slots_.size() - free_.size(); }

 private:
  friend class Object;
  void Add(Object* o);
  void Remove(Object* o);

  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

namespace detail {
// The object table of the current engine (set by Engine); null when there is none.
extern ObjectTable* currentObjects;
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique across every engine of the process; never reused.
  uint64_t instanceId() const { return id_; }
  uint32_t slot() const { return slot_; }

 private:
  friend class ObjectTable;
  ObjectTable* table_ = nullptr;
  uint64_t id_ = 0;
  uint32_t slot_ = UINT32_MAX;
};

// Weak handle: null once the object has been destroyed (freed at the end of its frame).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT: implicit from a pointer reads naturally in game code
    if (object) {
      slot_ = static_cast<const Object*>(object)->slot();
      id_ = static_cast<const Object*>(object)->instanceId();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const {
    if (id_ == 0 || !detail::currentObjects) return nullptr;
    return static_cast<T*>(detail::currentObjects->Resolve(slot_, id_));
  }
  T* operator->() const {
    T* p = get();
    assert(p && "Dereferencing a null or destroyed Ref; check it first");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }  // NOLINT: lets Refs pass where pointers are asked

  // Identity, not liveness: two Refs to the same object compare equal even after it died.
  bool SameAs(const Ref& o) const { return id_ == o.id_; }
  uint64_t id() const { return id_; }
  void Reset() { *this = Ref(); }

 private:
  uint32_t slot_ = 0;
  uint64_t id_ = 0;
};

}  // namespace hl
