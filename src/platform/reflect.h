// Field reflection for components. Each component declares its authored fields once,
//   static void Reflect(Fields<Stack>& f) { f("model", &Stack::model)("size", &Stack::size); }
// and that one list drives loading from JSON, validation and cloning. A ComponentRegistry
// maps the names level files use to component types; explicit registration functions fill
// it, one per folder beside its components (RegisterRenderComponents, …), called from
// RegisterEngineComponents and from the game's RegisterGameComponents; never static
// initialisers that a linker may drop.
#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/enum_names.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace hl {

// Level files keep their keys in the order written: components are added in that order.
using Json = nlohmann::ordered_json;

// ---- named assets ----

enum class AssetKind : uint8_t { None, Mesh, Sprite, Sound, Font, Prefab, Level };
inline constexpr int kAssetKindCount = 7;
std::string_view AssetKindName(AssetKind kind);

// The asset names the renderer and audio know, by kind. A kind with no names yet accepts
// any name (templates may load before a backend has filled these, and tests have none);
// once a kind has names, a name it does not know is a fault. Prefab and level names are
// checked against the files under the asset root instead (see TemplateLibrary).
class AssetNames {
 public:
  void Add(AssetKind kind, std::string_view name);
  bool HasAny(AssetKind kind) const { return !names_[static_cast<int>(kind)].empty(); }
  bool Knows(AssetKind kind, std::string_view name) const;

 private:
  std::vector<std::string> names_[kAssetKindCount];  // each sorted
};

// ---- value ranges ----

// What a field means beyond what its type holds: a size, count, interval or duration that
// must be positive, an index or amount that may not be negative, an upper bound, a list
// that may not be empty. Every number of the field is checked (each element of a list,
// each axis of a vector or grid); a grid of three integers may also bound the product of
// its axes, which is what a slot count computed from it must fit. A level that breaks a
// range is refused whole, at load and by `hayloft --check` alike.
struct Range {
  // NonZero: either sign, never 0 (a scale, which may mirror but must not flatten).
  enum class Low : uint8_t { Any, NonNegative, Positive, NonZero };
  Low low = Low::Any;
  bool hasHigh = false;
  double high = 0;  // at most, when hasHigh
  bool hasProductHigh = false;
  double productHigh = 0;  // x * y * z at most, when hasProductHigh (grids of integers)
  bool nonEmpty = false;   // lists: at least one element

  static constexpr Range Positive() { return {Low::Positive}; }
  static constexpr Range NonNegative() { return {Low::NonNegative}; }
  static constexpr Range NonZero() { return {Low::NonZero}; }
  static constexpr Range Any() { return {}; }
  static constexpr Range NonEmpty() {
    Range r;
    r.nonEmpty = true;
    return r;
  }
  constexpr Range AtMost(double n) const {
    Range r = *this;
    r.hasHigh = true;
    r.high = n;
    return r;
  }
  constexpr Range ProductAtMost(double n) const {
    Range r = *this;
    r.hasProductHigh = true;
    r.productHigh = n;
    return r;
  }

  bool Allows(double v) const {
    if (low == Low::Positive && !(v > 0)) return false;
    if (low == Low::NonNegative && !(v >= 0)) return false;
    if (low == Low::NonZero && !(v != 0)) return false;
    return !hasHigh || v <= high;
  }
  // For fault messages: "a positive number", "a number of 0 or more, at most 10".
  std::string Wanted() const;
};

// ---- reading values ----

// What a reference field needs of the object it names: any object at all (GameObject,
// Transform and their bases), or one with a component that `accepts` (a dynamic_cast to
// the field's type, asked of a registered type's sample instance).
struct RefNeed {
  const std::type_info* type = nullptr;
  bool anyObject = false;
  bool (*accepts)(const Component*) = nullptr;

  template <class T>
  static RefNeed Of() {
    return {&typeid(T), std::is_base_of_v<T, GameObject> || std::is_base_of_v<T, Transform>,
            [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }};
  }
};

// Finds what a "$path" names while a template is validated; the template compiler has one.
class RefResolver {
 public:
  // The node `path` names, or -1 with `fault` set. -1 with `fault` empty means the path
  // runs into a part that was already refused: no second message for the same fault.
  virtual int Resolve(std::string_view path, const RefNeed& need, std::string& fault) const = 0;

 protected:
  ~RefResolver() = default;
};

// Reads authored values. The same Read code runs twice over a value: while validating,
// into scratch values, collecting faults and recording the node each reference names;
// while building, into the component, taking those recorded nodes in the same order.
// Building never faults: it only ever sees values that validated.
class ValueReader {
 public:
  struct Fault {
    std::string pointer;  // JSON pointer of the value
    std::string message;
  };
  using AssetCheck = std::function<bool(AssetKind, std::string_view)>;

  // Validation of the value at `pointer`.
  ValueReader(std::string pointer, std::vector<Fault>& faults, const RefResolver& refs,
              std::vector<int>& targets, const AssetCheck& assetKnown);
  // Building: `made[node]` is the object built for template node `node`.
  ValueReader(const std::vector<int>& targets, GameObject* const* made);

  bool checking() const { return faults_ != nullptr; }
  // Records a fault at the value being read (ignored while building).
  void Fail(std::string message);
  // Descends into an element of a list or a key of an object, for fault pointers.
  void Enter(size_t index);
  void Enter(std::string_view key);
  void Leave();

  bool ReadBool(const Json& j, bool& out);
  bool ReadInteger(const Json& j, int64_t lo, int64_t hi, int64_t& out);
  bool ReadNumber(const Json& j, float& out);
  bool ReadText(const Json& j, std::string& out);
  bool ReadEnum(const Json& j, const EnumTable& table, int& out);
  // "$path" or null; `out` is the named object while building, null while validating.
  bool ReadReference(const Json& j, const RefNeed& need, GameObject*& out);
  // A list: its length here, its elements through Element.
  bool ReadList(const Json& j, size_t& count);
  const Json& Element(const Json& j, size_t index) const;
  // An object whose keys must all be among `keys`.
  bool ReadObject(const Json& j, std::initializer_list<std::string_view> keys, const char* what);
  const Json* Member(const Json& j, std::string_view key) const;

  // The asset kind of the text being read (set by the field), checked while validating.
  AssetKind asset = AssetKind::None;
  // The range of the field being read, checked on every number while validating.
  Range range;

 private:
  // Whether a number just read lies in `range`; a fault when not (validating only).
  bool InRange(const Json& j, double v);

  std::string pointer_;
  std::vector<size_t> marks_;
  std::vector<Fault>* faults_ = nullptr;
  const RefResolver* refs_ = nullptr;
  std::vector<int>* recorded_ = nullptr;
  const AssetCheck* assetKnown_ = nullptr;
  const std::vector<int>* targets_ = nullptr;
  size_t next_ = 0;
  GameObject* const* made_ = nullptr;
};

// One Read per supported field type; lists and references compose them.
bool Read(const Json& j, bool& out, ValueReader& r);
bool Read(const Json& j, float& out, ValueReader& r);
bool Read(const Json& j, std::string& out, ValueReader& r);
bool Read(const Json& j, Vec2& out, ValueReader& r);
bool Read(const Json& j, Vec3& out, ValueReader& r);
bool Read(const Json& j, Int3& out, ValueReader& r);
bool Read(const Json& j, Color& out, ValueReader& r);  // "#rrggbb" or "#rrggbbaa"
// {"colorKeys": [[time, "#rrggbb"], …], "alphaKeys": [[time, alpha], …]}
bool Read(const Json& j, Gradient& out, ValueReader& r);
bool Read(const Json& j, Rect& out, ValueReader& r);  // [x, y, width, height]

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) bool Read(const Json& j, I& out,
                                                                      ValueReader& r) {
  static_assert(sizeof(I) <= sizeof(int64_t), "integers up to 64 bits");
  constexpr int64_t lo = static_cast<int64_t>(std::numeric_limits<I>::min());
  constexpr int64_t hi = std::numeric_limits<I>::max() > std::numeric_limits<int64_t>::max()
                             ? std::numeric_limits<int64_t>::max()
                             : static_cast<int64_t>(std::numeric_limits<I>::max());
  int64_t v = 0;
  if (!r.ReadInteger(j, lo, hi, v)) return false;
  out = static_cast<I>(v);
  return true;
}

template <class E>
requires std::is_enum_v<E>
bool Read(const Json& j, E& out, ValueReader& r) {
  int v = 0;
  if (!r.ReadEnum(j, EnumNames(E{}), v)) return false;
  out = static_cast<E>(v);
  return true;
}

template <class T>
bool Read(const Json& j, Ref<T>& out, ValueReader& r) {
  GameObject* g = nullptr;
  if (!r.ReadReference(j, RefNeed::Of<T>(), g)) return false;
  if constexpr (std::is_base_of_v<T, GameObject>)
    out = g;
  else
    out = g ? g->GetComponent<T>() : nullptr;
  return true;
}

template <class E>
bool Read(const Json& j, std::vector<E>& out, ValueReader& r) {
  size_t n = 0;
  if (!r.ReadList(j, n)) return false;
  std::vector<E> items;
  items.reserve(n);
  bool ok = true;
  for (size_t i = 0; i < n; ++i) {
    E item{};
    r.Enter(i);
    ok = Read(r.Element(j, i), item, r) && ok;  // keep going: report every bad element
    r.Leave();
    items.push_back(std::move(item));
  }
  if (ok) out = std::move(items);
  return ok;
}

// ---- cloning values ----

// Originals and their copies while a tree is cloned, by instance id.
class CloneMap {
 public:
  void Add(const Object* original, Object* copy) { copies_[original->instanceId()] = copy; }
  Object* Find(uint64_t originalId) const {
    auto it = copies_.find(originalId);
    return it == copies_.end() ? nullptr : it->second;
  }
  // A reference into the copied tree points at the copy; any other keeps its target.
  template <class T>
  Ref<T> Remap(const Ref<T>& r) const {
    Object* copy = r ? Find(r.id()) : nullptr;
    return copy ? Ref<T>(dynamic_cast<T*>(copy)) : r;
  }

 private:
  std::unordered_map<uint64_t, Object*> copies_;
};

template <class V>
void CopyValue(const V& from, V& to, const CloneMap&) {
  to = from;
}
template <class T>
void CopyValue(const Ref<T>& from, Ref<T>& to, const CloneMap& map) {
  to = map.Remap(from);
}
template <class E>
void CopyValue(const std::vector<E>& from, std::vector<E>& to, const CloneMap& map) {
  std::vector<E> copy;
  copy.reserve(from.size());
  for (const auto& item : from) {
    E e{};
    CopyValue(static_cast<const E&>(item), e, map);
    copy.push_back(std::move(e));
  }
  to = std::move(copy);
}

// ---- fields and component types ----

template <class M>
concept FieldValue = requires(const Json& j, M& m, ValueReader& r) {
  { Read(j, m, r) } -> std::same_as<bool>;
};

struct FieldInfo {
  std::string name;
  AssetKind asset = AssetKind::None;
  Range range;
  // Reads `value` into the component's member, or into a scratch value when `target` is
  // null (validation).
  std::function<bool(Component* target, const Json& value, ValueReader& r)> read;
  // Copies the member between two components of the same type, remapping references.
  std::function<void(const Component& from, Component& to, const CloneMap& map)> copy;
  // A single-number member's value on `c` (its default, on a sample); null for other types.
  std::function<double(const Component& c)> number;
};

// Two number fields of one type where the first must stay below the second, whichever
// file wrote them and whichever was left at its default: a camera's near and far planes.
struct FieldOrder {
  size_t low = 0;  // indices into ComponentType::fields
  size_t high = 0;
};

struct ComponentType {
  std::string name;
  std::type_index type;
  Component* (*add)(GameObject& g) = nullptr;
  // A free-standing instance (no object), for asking which base types it has; see
  // ComponentRegistry::IsA. Constructors must cope with having no GameObject yet.
  std::unique_ptr<Component> (*sample)() = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<FieldOrder> orders;

  const FieldInfo* Field(std::string_view fieldName) const;
};

// The authored fields of component type T, as its Reflect declares them.
template <class T>
class Fields {
 public:
  explicit Fields(ComponentType& type) : type_(type) {}

  // `member` may belong to a base of T. Text members (and lists of them) may name assets;
  // numbers (and lists, vectors and grids of them) may declare their range.
  template <class C, class M>
  Fields& operator()(const char* name, M C::*member, Range range) {
    return (*this)(name, member, AssetKind::None, range);
  }
  template <class C, class M>
  Fields& operator()(const char* name, M C::*member, AssetKind asset = AssetKind::None,
                     Range range = {}) {
    static_assert(std::is_base_of_v<C, T>, "the member must belong to T or one of its bases");
    static_assert(FieldValue<M>,
                  "this member's type cannot be read from a template (an enum needs EnumNames)");
    assert((asset == AssetKind::None || std::is_same_v<M, std::string> ||
            std::is_same_v<
                M, std::vector<std::string>>)&&"only text fields (or lists of text) name assets");
    M T::*m = member;
    FieldInfo f;
    f.name = name;
    f.asset = asset;
    f.range = range;
    f.read = [m](Component* target, const Json& value, ValueReader& r) {
      if (target) return Read(value, static_cast<T*>(target)->*m, r);
      M scratch{};
      return Read(value, scratch, r);
    };
    f.copy = [m](const Component& from, Component& to, const CloneMap& map) {
      CopyValue(static_cast<const T&>(from).*m, static_cast<T&>(to).*m, map);
    };
    if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>)
      f.number = [m](const Component& c) {
        return static_cast<double>(static_cast<const T&>(c).*m);
      };
    Add(std::move(f));
    return *this;
  }

  // Field `low` must be below field `high`; both are single numbers declared before.
  Fields& Below(const char* low, const char* high) {
    FieldOrder o{Index(low), Index(high)};
    assert(type_.fields[o.low].number && type_.fields[o.high].number &&
           "an order is between two number fields");
    type_.orders.push_back(o);
    return *this;
  }

  // Declares the fields of base class B (through B::Reflect) as T's own.
  template <class B>
  Fields& Inherit() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "B must be a base of T");
    Fields<B> base(type_);
    B::Reflect(base);
    return *this;
  }

 private:
  void Add(FieldInfo f) {
    assert(!type_.Field(f.name) && "a field name is declared twice in Reflect");
    type_.fields.push_back(std::move(f));
  }
  size_t Index(std::string_view name) const {
    const FieldInfo* f = type_.Field(name);
    assert(f && "an order names a field declared before it");
    return static_cast<size_t>(f - type_.fields.data());
  }
  ComponentType& type_;
};

class ComponentRegistry {
 public:
  ComponentRegistry();
  ~ComponentRegistry();
  ComponentRegistry(const ComponentRegistry&) = delete;
  ComponentRegistry& operator=(const ComponentRegistry&) = delete;

  // Registers T under `name`; T declares `static void Reflect(Fields<T>&)` (empty when it
  // has no authored fields). Registering the same type under the same name again is a no-op.
  template <class T>
  void Add(std::string name) {
    static_assert(std::is_base_of_v<Component, T> && !std::is_abstract_v<T>,
                  "register concrete component types");
    static_assert(!std::is_same_v<T, Transform>, "every object has its Transform already");
    ComponentType* t = NewType(std::move(name), typeid(T));
    if (!t) return;
    t->add = [](GameObject& g) -> Component* { return g.AddComponent<T>(); };
    t->sample = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    Fields<T> f(*t);
    T::Reflect(f);
  }

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(const std::type_info& type) const;
  size_t size() const { return types_.size(); }

  // Whether components of `type` satisfy `need` (a cast of a sample instance, remembered).
  bool IsA(const ComponentType& type, const RefNeed& need) const;
  // The registered name of a type, else its C++ name without namespaces.
  std::string TypeName(const std::type_info& type) const;

 private:
  ComponentType* NewType(std::string name, const std::type_info& type);

  std::vector<std::unique_ptr<ComponentType>> types_;
  std::map<std::string, ComponentType*, std::less<>> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
  mutable std::map<std::pair<const ComponentType*, std::type_index>, bool> isA_;
};

// The engine's own components (drawing, interface, sound, animation, physics), each
// service folder's from its own function. The game registers its own the same way.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace hl
