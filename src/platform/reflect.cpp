// Reading authored values (with the faults they can have), the component registry and
// the asset name table. Every fault message here is what a level author sees, after the
// file, line and JSON pointer.
#include "platform/reflect.h"

#include <cxxabi.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/templates/text.h"

namespace hl {

using detail::Describe;
using detail::Quote;

// Turns authored JSON into typed values and keeps the tables those values are checked against. A
// ValueReader makes two passes with the same Read functions: validation collects faults and
// records one node per reference, then building takes the nodes back in the same order. The Read
// overloads call the reader's primitives, wrapping nested values in Enter and Leave so that a
// fault carries its pointer, and write their result only when the whole value is good. The
// registry owns the component types and answers, from a cached cast, which of them can satisfy a
// reference.
std::string_view AssetKindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::None:
      return "asset";
    case AssetKind::Mesh:
      return "mesh";
    case AssetKind::Sprite:
      return "sprite";
    case AssetKind::Sound:
      return "sound";
    case AssetKind::Font:
      return "font";
    case AssetKind::Prefab:
      return "prefab";
    case AssetKind::Level:
      return "level";
  }
  return "asset";
}

// ---- AssetNames ----

void AssetNames::Add(AssetKind kind, std::string_view name) {
  // The kind's numeric value is the array index, so kAssetKindCount must grow with the enum.
  auto& list = names_[static_cast<int>(kind)];
  auto it = std::lower_bound(list.begin(), list.end(), name);
  // Inserting at the lower bound keeps the list sorted, which the binary search in Knows depends
  // on; a name already present is dropped.
  if (it == list.end() || *it != name) list.insert(it, std::string(name));
}

bool AssetNames::Knows(AssetKind kind, std::string_view name) const {
  const auto& list = names_[static_cast<int>(kind)];
  return std::binary_search(list.begin(), list.end(), name);
}

// ---- Range ----

namespace {

// 46340 rather than 46340.000000; bounds are whole numbers or short decimals.
std::string Number(double v) {
  // The size limit keeps the cast within int64_t, where a larger double could overflow.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<int64_t>(v));
  // to_string writes six decimals, so 0.25 arrives as "0.250000" and loses its trailing zeros to
  // become "0.25".
  std::string s = std::to_string(v);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  return s;
}

}  // namespace

// Describes only the low and high bounds; the product bound and nonEmpty have messages of their
// own in Read for Int3 and in ReadList.
std::string Range::Wanted() const {
  std::string s = low == Low::Positive      ? "a positive number"
                  : low == Low::NonNegative ? "a number of 0 or more"
                  : low == Low::NonZero     ? "a number other than 0"
                                            : "a number";
  // The comma depends on the low bound: Positive with a high of 10 gives "a positive number, at
  // most 10", Any gives "a number at most 10".
  if (hasHigh) s += (low == Low::Any ? " at most " : ", at most ") + Number(high);
  return s;
}

// ---- ValueReader ----

ValueReader::ValueReader(std::string pointer, std::vector<Fault>& faults, const RefResolver& refs,
                         std::vector<int>& targets, const AssetCheck& assetKnown)
    : pointer_(std::move(pointer)),
      faults_(&faults),
      refs_(&refs),
      recorded_(&targets),
      assetKnown_(&assetKnown) {}

// Leaves faults_ null, which is how every other method knows it is building. Both constructors
// keep pointers to their arguments, so those must outlive the reader.
ValueReader::ValueReader(const std::vector<int>& targets, GameObject* const* made)
    : targets_(&targets), made_(made) {}

void ValueReader::Fail(std::string message) {
  if (faults_) faults_->push_back({pointer_, std::move(message)});
}

void ValueReader::Enter(size_t index) {
  if (!faults_) return;  // pointers only matter for messages
  // Remembers the length before the new part, so Leave can cut back to it: "/size" becomes
  // "/size/1" with mark 5, then "/size" again. Each Enter needs one matching Leave, or later
  // faults point at the wrong value.
  marks_.push_back(pointer_.size());
  pointer_ += '/';
  pointer_ += std::to_string(index);
}

void ValueReader::Enter(std::string_view key) {
  if (!faults_) return;
  marks_.push_back(pointer_.size());
  pointer_ += '/';
  pointer_ += detail::PointerToken(key);
}

void ValueReader::Leave() {
  if (!faults_) return;
  pointer_.resize(marks_.back());
  marks_.pop_back();
}

bool ValueReader::ReadBool(const Json& j, bool& out) {
  if (!j.is_boolean()) {
    Fail("expected true or false, got " + Describe(j));
    return false;
  }
  out = j.get<bool>();
  return true;
}

bool ValueReader::InRange(const Json& j, double v) {
  // Building skips the check, since the value already passed it during validation.
  if (!faults_ || range.Allows(v)) return true;
  Fail("expected " + range.Wanted() + ", got " + Describe(j));
  return false;
}

// Reads an integer between `lo` and `hi`, then applies the field's own range. The bounds come from
// the C++ type, so a value too big for the member is refused before the cast in Read could change
// it.
bool ValueReader::ReadInteger(const Json& j, int64_t lo, int64_t hi, int64_t& out) {
  // Must come before the signed test, because the JSON library counts unsigned numbers as integers
  // too, and one above the int64_t maximum would turn negative if read as signed.
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    // A negative `hi` would become a huge unsigned number in the cast, so it is ruled out first.
    if (hi >= 0 && u <= static_cast<uint64_t>(hi)) {
      out = static_cast<int64_t>(u);
      return InRange(j, static_cast<double>(u));
    }
  } else if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    if (v >= lo && v <= hi) {
      out = v;
      return InRange(j, static_cast<double>(v));
    }
  } else {
    Fail("expected an integer, got " + Describe(j));
    return false;
  }
  // Reached by integers of either sign that miss the type's limits; 300 for a uint8_t reports "300
  // is out of range 0..255".
  Fail(Describe(j) + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
  return false;
}

bool ValueReader::ReadNumber(const Json& j, float& out) {
  if (!j.is_number()) {
    Fail("expected a number, got " + Describe(j));
    return false;
  }
  double d = j.get<double>();
  // Written as a negated <= so that NaN, which fails every comparison, is refused along with
  // values too large for a float.
  if (!(std::fabs(d) <= static_cast<double>(FLT_MAX))) {
    Fail(Describe(j) + " is out of range for a float");
    return false;
  }
  out = static_cast<float>(d);
  // The value kept is the float: 1e-50 is positive written, but 0 once stored.
  if (d != 0 && out == 0) return InRange(j, 0.0);
  return InRange(j, d);
}

bool ValueReader::ReadText(const Json& j, std::string& out) {
  if (!j.is_string()) {
    Fail("expected a string, got " + Describe(j));
    return false;
  }
  const std::string& s = j.get_ref<const std::string&>();
  // An empty asset name means "none"; anything else must be known.
  if (faults_ && asset != AssetKind::None && !s.empty() && !(*assetKnown_)(asset, s)) {
    Fail("unknown " + std::string(AssetKindName(asset)) + " " + Quote(s));
    return false;
  }
  out = s;
  return true;
}

// The result is the position of the name in the table, which the caller casts to the enum, so the
// table must list names in the order of the enumerators' values, starting at 0.
bool ValueReader::ReadEnum(const Json& j, const EnumTable& table, int& out) {
  if (!j.is_string()) {
    Fail("expected a name of " + std::string(table.type) + ", got " + Describe(j));
    return false;
  }
  const std::string& s = j.get_ref<const std::string&>();
  for (size_t i = 0; i < table.names.size(); ++i)
    if (table.names[i] == s) {
      out = static_cast<int>(i);
      return true;
    }
  Fail("unknown " + std::string(table.type) + " " + Quote(s));
  return false;
}

// Validation appends exactly one entry to the recorded targets on every path, faults and null
// included, and building consumes exactly one per call. That keeps the two passes in step: a path
// resolved to node 4 records 4, and building later hands out made_[4].
bool ValueReader::ReadReference(const Json& j, const RefNeed& need, GameObject*& out) {
  out = nullptr;
  if (!faults_) {
    assert(next_ < targets_->size() && "building read more references than validation recorded");
    int node = (*targets_)[next_++];
    // -1 stands for an authored null, so the reference stays empty.
    out = node >= 0 ? made_[node] : nullptr;
    return true;
  }
  if (j.is_null()) {
    recorded_->push_back(-1);
    return true;
  }
  const std::string* s = j.is_string() ? &j.get_ref<const std::string&>() : nullptr;
  if (!s || s->empty() || (*s)[0] != '$') {
    Fail("expected a reference \"$path\" or null, got " + Describe(j));
    recorded_->push_back(-1);
    return false;
  }
  std::string fault;
  int node = refs_->Resolve(std::string_view(*s).substr(1), need, fault);
  // An empty fault means the path leads into a part already refused; the read still fails, but
  // without a second message.
  if (node < 0 && !fault.empty()) Fail(std::move(fault));
  recorded_->push_back(node);
  return node >= 0;
}

bool ValueReader::ReadList(const Json& j, size_t& count) {
  if (!j.is_array()) {
    Fail("expected a list, got " + Describe(j));
    return false;
  }
  // Set only once `j` is known to be an array; callers start it at 0, so a value of the wrong kind
  // gives their loops nothing to visit.
  count = j.size();
  if (faults_ && range.nonEmpty && count == 0) {
    Fail("expected at least one element, got an empty list");
    return false;
  }
  return true;
}

const Json& ValueReader::Element(const Json& j, size_t index) const { return j[index]; }

bool ValueReader::ReadObject(const Json& j, std::initializer_list<std::string_view> keys,
                             const char* what) {
  if (!j.is_object()) {
    Fail(std::string("expected ") + what + ", got " + Describe(j));
    return false;
  }
  bool ok = true;
  // Goes on after an unknown key so that all of them are reported, each at its own pointer, rather
  // than one per run.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::find(keys.begin(), keys.end(), it.key()) != keys.end()) continue;
    Enter(it.key());
    Fail("unknown key " + Quote(it.key()));
    Leave();
    ok = false;
  }
  return ok;
}

// Gives null for an absent key, which lets callers treat members as optional. The pointer refers
// into `j` and lasts no longer than it does.
const Json* ValueReader::Member(const Json& j, std::string_view key) const {
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

// ---- Read: values made of numbers ----

namespace {

// "expected 3 integers, got 2" for a list of the wrong length; for anything else the
// message says a list was wanted, so "got 3" never reads as a count.
std::string CountFault(const Json& j, size_t n, const char* what) {
  std::string wanted = std::to_string(n) + " " + what;
  if (j.is_array()) return "expected " + wanted + ", got " + std::to_string(j.size());
  return "expected a list of " + wanted + ", got " + Describe(j);
}

// Exactly `n` numbers (or integers) into `out`; every bad element is reported.
bool ReadNumbers(const Json& j, size_t n, float* out, ValueReader& r, const char* what) {
  if (!j.is_array() || j.size() != n) {
    r.Fail(CountFault(j, n, what));
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < n; ++i) {
    r.Enter(i);
    // The read stands left of && so it runs even after an earlier element failed; swapping the
    // operands would hide later faults.
    ok = r.ReadNumber(j[i], out[i]) && ok;
    r.Leave();
  }
  return ok;
}

}  // namespace

bool Read(const Json& j, bool& out, ValueReader& r) { return r.ReadBool(j, out); }
bool Read(const Json& j, float& out, ValueReader& r) { return r.ReadNumber(j, out); }
bool Read(const Json& j, std::string& out, ValueReader& r) { return r.ReadText(j, out); }

bool Read(const Json& j, Vec2& out, ValueReader& r) {
  // Reads into a local array first, so a list with one bad element leaves `out` untouched.
  float v[2];
  if (!ReadNumbers(j, 2, v, r, "numbers")) return false;
  out = {v[0], v[1]};
  return true;
}

bool Read(const Json& j, Vec3& out, ValueReader& r) {
  float v[3];
  if (!ReadNumbers(j, 3, v, r, "numbers")) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

bool Read(const Json& j, Rect& out, ValueReader& r) {
  float v[4];
  if (!ReadNumbers(j, 4, v, r, "numbers (x, y, width, height)")) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool Read(const Json& j, Int3& out, ValueReader& r) {
  if (!j.is_array() || j.size() != 3) {
    r.Fail(CountFault(j, 3, "integers"));
    return false;
  }
  int v[3] = {};
  bool ok = true;
  for (size_t i = 0; i < 3; ++i) {
    r.Enter(i);
    // Goes through the integer template, so each axis gets int's limits and the field's range
    // before the product is looked at.
    ok = Read(j[i], v[i], r) && ok;
    r.Leave();
  }
  if (ok && r.checking() && r.range.hasProductHigh) {
    // The slot count x * y * z is an int too: a grid whose product overflows is refused
    // here, not found later as a negative capacity.
    double product = static_cast<double>(v[0]) * v[1] * v[2];
    // The product is taken in double because it may not fit an int: 2000 x 2000 x 2000 is
    // 8000000000, well past 2147483647.
    if (product > r.range.productHigh) {
      r.Fail("expected at most " + Number(r.range.productHigh) + " in all, got " +
             std::to_string(v[0]) + " x " + std::to_string(v[1]) + " x " + std::to_string(v[2]) +
             " = " + Number(product));
      ok = false;
    }
  }
  if (ok) out = {v[0], v[1], v[2]};
  return ok;
}

bool Read(const Json& j, Color& out, ValueReader& r) {
  Color c;
  if (!j.is_string() || !Color::FromHex(j.get_ref<const std::string&>().c_str(), c)) {
    r.Fail("expected a colour \"#rrggbb\", got " + Describe(j));
    return false;
  }
  out = c;
  return true;
}

namespace {

// Expects `j` to be an array with at least one element; the Gradient reader checks for exactly two
// before calling. The 0..1 limit applies on top of the field's own range.
bool ReadKeyTime(const Json& j, float& time, ValueReader& r) {
  r.Enter(size_t{0});
  bool ok = r.ReadNumber(j[0], time);
  if (ok && (time < 0 || time > 1)) {
    r.Fail("key time " + Describe(j[0]) + " is outside 0..1");
    ok = false;
  }
  r.Leave();
  return ok;
}

}  // namespace

bool Read(const Json& j, Gradient& out, ValueReader& r) {
  if (!r.ReadObject(j, {"colorKeys", "alphaKeys"},
                    "a gradient {\"colorKeys\": [[time, \"#rrggbb\"], ...], \"alphaKeys\": "
                    "[[time, alpha], ...]}"))
    return false;
  // Filled aside and moved into `out` only if everything was good. A list left out of the JSON
  // keeps what a default Gradient has.
  Gradient g;
  bool ok = true;
  if (const Json* keys = r.Member(j, "colorKeys")) {
    r.Enter("colorKeys");
    size_t n = 0;
    ok = r.ReadList(*keys, n) && ok;
    for (size_t i = 0; i < n; ++i) {
      const Json& k = (*keys)[i];
      r.Enter(i);
      Gradient::ColorKey key;
      if (!k.is_array() || k.size() != 2) {
        r.Fail("expected [time, \"#rrggbb\"], got " + Describe(k));
        ok = false;
      } else {
        bool timeOk = ReadKeyTime(k, key.time, r);
        r.Enter(1);
        bool colorOk = Read(k[1], key.color, r);
        r.Leave();
        // Time and colour are both read before their results are combined, so one bad key can
        // report two faults.
        ok = timeOk && colorOk && ok;
      }
      // A bad key is added too, which does no harm because `ok` is false by then and `g` is thrown
      // away.
      g.colorKeys.push_back(key);
      r.Leave();
    }
    r.Leave();
  }
  if (const Json* keys = r.Member(j, "alphaKeys")) {
    r.Enter("alphaKeys");
    size_t n = 0;
    ok = r.ReadList(*keys, n) && ok;
    for (size_t i = 0; i < n; ++i) {
      const Json& k = (*keys)[i];
      r.Enter(i);
      Gradient::AlphaKey key;
      if (!k.is_array() || k.size() != 2) {
        r.Fail("expected [time, alpha], got " + Describe(k));
        ok = false;
      } else {
        bool timeOk = ReadKeyTime(k, key.time, r);
        r.Enter(1);
        bool alphaOk = r.ReadNumber(k[1], key.alpha);
        r.Leave();
        ok = timeOk && alphaOk && ok;
      }
      g.alphaKeys.push_back(key);
      r.Leave();
    }
    r.Leave();
  }
  if (ok) out = std::move(g);
  return ok;
}

// ---- ComponentType and ComponentRegistry ----

const FieldInfo* ComponentType::Field(std::string_view fieldName) const {
  // The pointer returned goes stale when another field is added to the vector, so it should not be
  // kept while Reflect is still running.
  for (const FieldInfo& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

ComponentRegistry::ComponentRegistry() = default;
ComponentRegistry::~ComponentRegistry() = default;

// Creates an empty type for ComponentRegistry::Add to fill in. Null means the name or type is
// already taken, and Add then stops, so a repeated registration does not declare its fields twice.
ComponentType* ComponentRegistry::NewType(std::string name, const std::type_info& type) {
  auto byName = byName_.find(name);
  auto byType = byType_.find(type);
  if (byName != byName_.end() || byType != byType_.end()) {
    assert(byName != byName_.end() && byType != byType_.end() && byName->second == byType->second &&
           "a component name or type is registered twice with different partners");
    return nullptr;
  }
  auto t = std::make_unique<ComponentType>(
      ComponentType{std::move(name), type, nullptr, nullptr, {}, {}});
  // The unique_ptr keeps the type at a fixed address while types_ grows; both lookup maps and the
  // IsA cache hold that raw address.
  ComponentType* raw = t.get();
  types_.push_back(std::move(t));
  // `name` has been moved from by now, so the key is taken from the stored type.
  byName_.emplace(raw->name, raw);
  byType_.emplace(type, raw);
  return raw;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(const std::type_info& type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// Answers at once for any-object needs and exact matches. Otherwise it builds a sample, tries the
// cast on it and caches the answer by type pair, so each pair costs one construction.
bool ComponentRegistry::IsA(const ComponentType& type, const RefNeed& need) const {
  if (need.anyObject || type.type == std::type_index(*need.type)) return true;
  auto key = std::make_pair(&type, std::type_index(*need.type));
  if (auto it = isA_.find(key); it != isA_.end()) return it->second;
  // Objects register in an object table; without an engine, a private one serves the
  // sample for the moment it lives.
  ObjectTable spare;
  ObjectTable* previous = detail::currentObjects;
  // The spare is used only when no table is current; an engine's own table is left in place.
  if (!previous) detail::currentObjects = &spare;
  bool result;
  {
    // The inner block destroys the sample while a table is still current, before the previous
    // pointer is put back.
    std::unique_ptr<Component> sample = type.sample();
    result = need.accepts(sample.get());
  }
  detail::currentObjects = previous;
  isA_.emplace(key, result);
  return result;
}

std::string ComponentRegistry::TypeName(const std::type_info& type) const {
  if (const ComponentType* t = Find(type)) return t->name;
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  // The demangler allocates its result with malloc, so it is freed here after being copied;
  // freeing null on failure is harmless.
  std::free(demangled);
  // Keeps what follows the last "::", so hl::Rigidbody is shown as Rigidbody.
  if (size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

}  // namespace hl
