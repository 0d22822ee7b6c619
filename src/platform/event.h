// Multicast notifications. Handlers run synchronously in the order added. A run works on
// a snapshot of the handler list, so a handler added or removed during a run takes effect
// from the next run. Handlers are removed by identity: (owner, method) for member
// handlers, the returned token for free ones. A handler whose owner object has been
// destroyed is skipped.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/object.h"

namespace hl {

template <class... A>
class Event {
 public:
  using Fn = std::function<void(A...)>;
  using Token = uint64_t;

  template <class T>
  void Add(T* owner, void (T::*method)(A...)) {
    // Called through a plain function that reads the method back from the handler: a
    // std::function holding the owner and the method would not fit its inline storage,
    // and adding would allocate.
    Handler h = MemberHandler(owner, method);
    h.call = [](const Handler& self, A... args) {
      void (T::*m)(A...);
      std::memcpy(&m, self.method, sizeof m);
      (static_cast<T*>(const_cast<void*>(self.key))->*m)(args...);
    };
    Mutable().push_back(std::move(h));
  }
  template <class T>
  void Remove(T* owner, void (T::*method)(A...)) {
    Handler key = MemberHandler(owner, method);
    RemoveWhere([&](const Handler& h) {
      return h.key == key.key && h.methodSize == key.methodSize &&
             std::memcmp(h.method, key.method, key.methodSize) == 0;
    });
  }
  // A free handler; `owner`, when given, must be alive for the handler to run.
  Token Add(Fn fn, Object* owner = nullptr) {
    Handler h;
    h.fn = std::move(fn);
    h.token = nextToken_++;
    if (owner) {
      h.owner = owner;
      h.hasOwner = true;
    }
    Token t = h.token;
    Mutable().push_back(std::move(h));
    return t;
  }
  // Runs once, then removes itself.
  Token AddOnce(Fn fn, Object* owner = nullptr) {
    Token t = nextToken_;
    return Add(
        [this, t, fn = std::move(fn)](A... args) {
          Remove(t);
          fn(args...);
        },
        owner);
  }
  void Remove(Token token) {
    RemoveWhere([token](const Handler& h) { return h.token == token; });
  }
  void Clear() { list_.reset(); }
  size_t count() const { return list_ ? list_->size() : 0; }

  void Invoke(A... args) const {
    if (!list_ || list_->empty()) return;
    std::shared_ptr<const std::vector<Handler>> snapshot = list_;
    for (const Handler& h : *snapshot) {
      if (h.hasOwner && !h.owner.get()) continue;
      if (h.call)
        h.call(h, args...);
      else
        h.fn(args...);
    }
  }
  void operator()(A... args) const { Invoke(args...); }

 private:
  struct Handler {
    Fn fn;
    void (*call)(const Handler&, A...) = nullptr;  // for a member handler, instead of fn
    const void* key = nullptr;
    unsigned char method[sizeof(void(Object::*)()) * 2] = {};
    size_t methodSize = 0;
    Token token = 0;
    Ref<Object> owner;
    bool hasOwner = false;
  };

  template <class T, class M>
  static Handler MemberHandler(T* owner, M method) {
    static_assert(sizeof(M) <= sizeof(Handler::method), "member pointer too large");
    Handler h;
    h.key = owner;
    h.methodSize = sizeof(M);
    std::memcpy(h.method, &method, sizeof(M));
    if constexpr (std::is_base_of_v<Object, T>) {
      h.owner = static_cast<Object*>(owner);
      h.hasOwner = true;
    }
    return h;
  }

  // Copy-on-write: a running Invoke holds the old list.
  std::vector<Handler>& Mutable() {
    if (!list_)
      list_ = std::make_shared<std::vector<Handler>>();
    else if (list_.use_count() > 1)
      list_ = std::make_shared<std::vector<Handler>>(*list_);
    return *list_;
  }
  template <class P>
  void RemoveWhere(P pred) {
    if (!list_) return;
    auto& l = Mutable();
    for (auto it = l.begin(); it != l.end(); ++it)
      if (pred(*it)) {
        l.erase(it);  // one handler per call, as with delegate removal
        return;
      }
  }

  std::shared_ptr<std::vector<Handler>> list_;
  Token nextToken_ = 1;
};

}  // namespace hl
