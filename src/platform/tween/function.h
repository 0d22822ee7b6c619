// A callable kept inline in a fixed buffer, for tween callbacks, getters and setters: making a
// tween never allocates for its functions. A capture that does not fit is a compile error
// that says what to do instead; a pointer or a Ref plus a few numbers always fit.
// An empty std::function or null function pointer gives an empty InlineFunction.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace hl {

template <class Signature, size_t Capacity = 48>
class InlineFunction;

template <class R, class... A, size_t Capacity>
class InlineFunction<R(A...), Capacity> {
 public:
  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}  // NOLINT: `OnComplete(nullptr)` reads naturally

  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, InlineFunction> &&
                                     std::is_invocable_r_v<R, D&, A...>>>
  InlineFunction(F&& f) {  // NOLINT: lambdas convert implicitly, as they do to std::function
    static_assert(sizeof(D) <= Capacity,
                  "Capture too large for a tween function: capture a pointer or a Ref to the "
                  "object and read the other values from it");
    static_assert(alignof(D) <= kAlign, "Over-aligned capture");
    // A null function pointer or an empty std::function stays empty.
    if constexpr (std::is_constructible_v<bool, const D&>) {
      if (!static_cast<bool>(f)) return;
    }
    ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
    ops_ = &kOps<D>;
  }

  InlineFunction(const InlineFunction& o) { CopyFrom(o); }
  InlineFunction(InlineFunction&& o) noexcept { MoveFrom(o); }
  InlineFunction& operator=(const InlineFunction& o) {
    if (this != &o) {
      Clear();
      CopyFrom(o);
    }
    return *this;
  }
  InlineFunction& operator=(InlineFunction&& o) noexcept {
    if (this != &o) {
      Clear();
      MoveFrom(o);
    }
    return *this;
  }
  InlineFunction& operator=(std::nullptr_t) {
    Clear();
    return *this;
  }
  ~InlineFunction() { Clear(); }

  explicit operator bool() const { return ops_ != nullptr; }
  R operator()(A... args) const { return ops_->invoke(buffer_, std::forward<A>(args)...); }

 private:
  // One table per capture type, shared by every function holding one: each function keeps a
  // single pointer beside its capture. A capture that is plain bytes is copied at its own
  // size, not the buffer's: the copy reads just what was written, in the widths it was written.
  struct Ops {
    R (*invoke)(void*, A...);
    void (*copy)(void* self, const void* other);
    void (*move)(void* self, void* other);  // leaves `other` destroyed
    void (*destroy)(void* self);            // null: nothing to clean up
  };
  template <class D>
  static D* As(void* b) {
    return std::launder(reinterpret_cast<D*>(b));
  }
  template <class D>
  static R Invoke(void* b, A... args) {
    return (*As<D>(b))(std::forward<A>(args)...);
  }
  template <class D>
  static void CopyBytes(void* self, const void* other) {
    std::memcpy(self, other, sizeof(D));
  }
  template <class D>
  static void MoveBytes(void* self, void* other) {
    std::memcpy(self, other, sizeof(D));
  }
  template <class D>
  static void Copy(void* self, const void* other) {
    ::new (self) D(*std::launder(reinterpret_cast<const D*>(other)));
  }
  template <class D>
  static void Move(void* self, void* other) {
    ::new (self) D(std::move(*As<D>(other)));
    As<D>(other)->~D();
  }
  template <class D>
  static void Destroy(void* self) {
    As<D>(self)->~D();
  }
  template <class D>
  static constexpr Ops MakeOps() {
    if constexpr (std::is_trivially_copyable_v<D>)
      return {&Invoke<D>, &CopyBytes<D>, &MoveBytes<D>, nullptr};
    else
      return {&Invoke<D>, &Copy<D>, &Move<D>, &Destroy<D>};
  }
  template <class D>
  static constexpr Ops kOps = MakeOps<D>();

  void Clear() {
    if (ops_ && ops_->destroy) ops_->destroy(buffer_);
    ops_ = nullptr;
  }
  void CopyFrom(const InlineFunction& o) {
    if (!o.ops_) return;
    o.ops_->copy(buffer_, o.buffer_);
    ops_ = o.ops_;
  }
  void MoveFrom(InlineFunction& o) {
    if (!o.ops_) return;
    o.ops_->move(buffer_, o.buffer_);
    ops_ = o.ops_;
    o.ops_ = nullptr;
  }

  // The table pointer first and the capture right after it: a call reads one cache line of
  // the function's own.
  const Ops* ops_ = nullptr;
  // A pointer's or an eight-byte number's, whichever is wider (on wasm32 a pointer is 4).
  static constexpr size_t kAlign = alignof(void*) > alignof(double) ? alignof(void*) : alignof(double);
  alignas(kAlign) mutable unsigned char buffer_[Capacity];
};

}  // namespace hl
