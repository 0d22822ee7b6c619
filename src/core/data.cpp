// The stored-data facade: caches in front of the active settings store, and the encodings
// of booleans, vectors and lists.
#include "core/data.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/log.h"

namespace hl {

StringMap<int> Data::ints;
StringMap<float> Data::floats;
StringMap<Vec3> Data::vectors;
// The caches are static, shared by the whole process rather than owned by an engine; this number
// records which store their contents belong to.
uint64_t Data::generation = 0;

namespace {

template <class T>
void Remember(StringMap<T>& cache, std::string_view key, T value) {
  // Overwriting a cached key, the usual case, allocates nothing.
  auto it = cache.find(key);
  if (it != cache.end()) {
    it->second = value;
  } else {
    cache.emplace(std::string(key), value);
  }
}

// Element keys share one namespace with plain keys, so a list's key must not be another list's key
// plus digits: element 10 of "Foo" and element 0 of "Foo1" are both "Foo10".
std::string ElementKey(std::string_view key, size_t index) {
  std::string element(key);
  element += std::to_string(index);
  return element;
}

std::string CountKey(std::string_view key) {
  std::string count(key);
  count += "Count";
  return count;
}

// Calls `visit(axis, componentKey)` for ".x", ".y", ".z" in that order.
template <class F>
void ForComponents(std::string_view key, F visit) {
  std::string component(key);
  component += ".x";
  for (int axis = 0; axis < 3; ++axis) {
    // Only the last letter changes from pass to pass: 'x' + 1 is 'y' and 'x' + 2 is 'z'. The one
    // string is reused, so a visitor that wants to keep the key must copy it.
    component.back() = static_cast<char>('x' + axis);
    visit(axis, component);
  }
}

// What the store holds under `key` when it is not what was asked for, for the log line.
std::string StoredKind(Prefs& prefs, std::string_view key) {
  // Each kind is tried by reading with a default that is very unlikely to be stored; getting that
  // default back means the value is not of that kind. The control character makes this one unlike
  // ordinary text.
  const std::string probe = "\x01?";
  std::string text = prefs.GetString(key, probe);
  if (text != probe) {
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    return "the text \"" + text + "\"";
  }
  float f = prefs.GetFloat(key, NAN);
  if (!std::isnan(f)) return "the float " + std::to_string(f);
  constexpr int kProbe = std::numeric_limits<int>::min();
  int i = prefs.GetInt(key, kProbe);
  // The probe coming back is ambiguous, since it may be the stored value itself. A second read
  // with default 0 settles it: only a stored minimum still returns the minimum.
  if (i != kProbe || prefs.GetInt(key, 0) == kProbe) return "the integer " + std::to_string(i);
  return "a value of another kind";
}

void Report(std::string_view key, const std::string& what) {
  std::string line = "save: \"";
  line += key;
  line += "\" ";
  line += what;
  CurrentLog().Warning(line);
}

// The integer stored under `key`; nothing when there is none or it is of another kind
// (reported). Probing with the rarest value costs a second look only for missing keys.
std::optional<int> StoredInt(Prefs& prefs, std::string_view key) {
  constexpr int kProbe = std::numeric_limits<int>::min();
  int value = prefs.GetInt(key, kProbe);
  if (value != kProbe) return value;
  // The probe came back, so the key is missing, holds the minimum integer, or holds another kind.
  // The tests go in that order, and a missing key, normal in a new save, gives no warning.
  if (!prefs.HasKey(key)) return std::nullopt;
  if (prefs.GetInt(key, 0) == kProbe) return value;  // the probe value really is stored
  Report(key, "holds " + StoredKind(prefs, key) + ", not an integer; reading the default");
  return std::nullopt;
}

// The finite float stored under `key`; nothing when there is none, it is of another
// kind, or it is not a number (each reported).
std::optional<float> StoredFloat(Prefs& prefs, std::string_view key) {
  float value = prefs.GetFloat(key, NAN);
  if (std::isfinite(value)) return value;
  if (!prefs.HasKey(key)) return std::nullopt;
  // A NaN is either the default coming back or a stored NaN. Read again with default 0, another
  // kind gives 0 and a stored NaN gives NaN. An infinity fails the first test and is reported as
  // not finite.
  bool otherKind = std::isnan(value) && !std::isnan(prefs.GetFloat(key, 0.0f));
  if (otherKind) {
    Report(key, "holds " + StoredKind(prefs, key) + ", not a float; reading the default");
  } else {
    Report(key, "holds " + std::to_string(value) + ", not a finite number; reading the default");
  }
  return std::nullopt;
}

}  // namespace

// Refreshing first keeps entries of an earlier store out of the list. Booleans appear as integers
// 0 or 1, and a float sits in v.x.
std::vector<Data::Cached> Data::AllCached() {
  Refresh();
  std::vector<Cached> all;
  all.reserve(ints.size() + floats.size() + vectors.size());
  for (const auto& [k, i] : ints) all.push_back({k, Cached::Kind::Int, i, {}});
  for (const auto& [k, f] : floats) all.push_back({k, Cached::Kind::Float, 0, {f, 0, 0}});
  for (const auto& [k, v] : vectors) all.push_back({k, Cached::Kind::Vector, 0, v});
  // The kind breaks ties because one key can be in more than one cache, for instance when it was
  // read both as an integer and as a float.
  std::sort(all.begin(), all.end(), [](const Cached& a, const Cached& b) {
    return a.key != b.key ? a.key < b.key : a.kind < b.kind;
  });
  return all;
}

// Every read and write comes through here before it touches a cache, directly or through another
// Get or Set; a new accessor has to do the same.
void Data::Refresh() {
  // Each test (and each run) builds its own engine with its own store; values cached from
  // the previous store would leak one world into the next.
  uint64_t current = ActivePrefsGeneration();
  if (current == generation) return;
  generation = current;
  ints.clear();
  floats.clear();
  vectors.clear();
}

int Data::Get(std::string_view key, int def) {
  Refresh();
  auto it = ints.find(key);
  if (it != ints.end()) return it->second;
  int value = StoredInt(ActivePrefs(), key).value_or(def);
  ints.emplace(std::string(key), value);
  return value;
}

int Data::Get(std::string_view key, int def, int lo, int hi) {
  Refresh();
  auto it = ints.find(key);
  // A cache hit skips the bounds. If the unbounded Get read this key first, its value is returned
  // as it is, so read one key through one overload only.
  if (it != ints.end()) return it->second;
  int value = def;
  if (std::optional<int> stored = StoredInt(ActivePrefs(), key)) {
    // With bounds 0 and 1000, a stored -5 becomes 0 and a stored 4000 becomes 1000. The result is
    // cached below, so the warning comes once and not at every read. The default is not clamped;
    // callers pass one within the bounds.
    value = std::clamp(*stored, lo, hi);
    if (value != *stored)
      Report(key, "is " + std::to_string(*stored) + "; reading " + std::to_string(value) +
                      (*stored < lo ? ", the least it can be" : ", the most it can be"));
  }
  ints.emplace(std::string(key), value);
  return value;
}

void Data::Set(std::string_view key, int value) {
  Refresh();
  Remember(ints, key, value);
  ActivePrefs().SetInt(key, value);
}

// Booleans live in the integer cache, so a key must not be read as both. A stored 2 with default
// true reads as true here, but if the integer Get had cached the 2 first, the last line would
// return false.
bool Data::Get(std::string_view key, bool def) {
  Refresh();
  auto it = ints.find(key);
  if (it == ints.end()) {
    int value = def ? 1 : 0;
    if (std::optional<int> stored = StoredInt(ActivePrefs(), key)) {
      if (*stored == 0 || *stored == 1)
        value = *stored;
      else
        Report(key, "is " + std::to_string(*stored) + ", not 0 or 1; reading the default");
    }
    it = ints.emplace(std::string(key), value).first;
  }
  return it->second == 1;
}

// The conditional yields an int, which selects the integer overload; passing the bool on as it is
// would call this function again without end.
void Data::Set(std::string_view key, bool value) { Set(key, value ? 1 : 0); }

float Data::Get(std::string_view key, float def) {
  Refresh();
  auto it = floats.find(key);
  if (it != floats.end()) return it->second;
  float value = StoredFloat(ActivePrefs(), key).value_or(def);
  floats.emplace(std::string(key), value);
  return value;
}

void Data::Set(std::string_view key, float value) {
  Refresh();
  Remember(floats, key, value);
  ActivePrefs().SetFloat(key, value);
}

Vec3 Data::Get(std::string_view key, Vec3 def) {
  Refresh();
  auto it = vectors.find(key);
  if (it != vectors.end()) return it->second;
  Prefs& prefs = ActivePrefs();
  Vec3 value;
  ForComponents(key, [&](int axis, const std::string& component) {
    // Each axis falls back by itself: with x stored as 2, y and z missing and a default of (0, 1,
    // 0), the result is (2, 1, 0). The components bypass the float cache, so a float written under
    // "Foo.x" does not change an already cached vector "Foo".
    value[axis] = StoredFloat(prefs, component).value_or(def[axis]);
  });
  vectors.emplace(std::string(key), value);
  return value;
}

void Data::Set(std::string_view key, Vec3 value) {
  Refresh();
  Remember(vectors, key, value);
  Prefs& prefs = ActivePrefs();
  ForComponents(
      key, [&](int axis, const std::string& component) { prefs.SetFloat(component, value[axis]); });
}

// The values 4 and 7 under "Foo" become FooCount = 2, Foo0 = 4 and Foo1 = 7. Each goes through
// Set, so each has its own cache entry.
void Data::SetInts(std::string_view key, const std::vector<int>& values) {
  Set(CountKey(key), static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) Set(ElementKey(key, i), values[i]);
}

std::vector<int> Data::GetInts(std::string_view key) {
  // The bounds keep a damaged length from driving a huge loop. They apply only to a length read
  // from the store: a longer list written in this run reads back whole now, but is cut to the
  // maximum in the next run.
  int count = Get(CountKey(key), 0, 0, kMaxListLength);
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(Get(ElementKey(key, static_cast<size_t>(i)), 0));
  return values;
}

void Data::SetFloats(std::string_view key, const std::vector<float>& values) {
  Set(CountKey(key), static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) Set(ElementKey(key, i), values[i]);
}

std::vector<float> Data::GetFloats(std::string_view key) {
  int count = Get(CountKey(key), 0, 0, kMaxListLength);
  std::vector<float> values;
  for (int i = 0; i < count; ++i) {
    // The literal's type picks the overload: a plain 0 would read the elements as integers and
    // miss the stored floats.
    values.push_back(Get(ElementKey(key, static_cast<size_t>(i)), 0.0f));
  }
  return values;
}

void Data::SetVectors(std::string_view key, const std::vector<Vec3>& values) {
  Set(CountKey(key), static_cast<int>(values.size()));
  // Each element is itself a vector, so it takes three stored floats: Foo0.x, Foo0.y, Foo0.z, then
  // Foo1.x and so on.
  for (size_t i = 0; i < values.size(); ++i) Set(ElementKey(key, i), values[i]);
}

std::vector<Vec3> Data::GetVectors(std::string_view key) {
  int count = Get(CountKey(key), 0, 0, kMaxListLength);
  std::vector<Vec3> values;
  for (int i = 0; i < count; ++i) {
    values.push_back(Get(ElementKey(key, static_cast<size_t>(i)), Vec3::Zero()));
  }
  return values;
}

void Data::Clear() {
  Prefs& prefs = ActivePrefs();
  prefs.DeleteAll();
  prefs.Save();
  // Refresh empties the caches only when the store has changed, so the explicit clears below are
  // needed for the usual case of the same store.
  Refresh();
  ints.clear();
  floats.clear();
  vectors.clear();
}

}  // namespace hl
