// The stored-data facade: caches in front of the active settings store, and the encodings
// of booleans, vectors and lists.
#include "core/data.h"

#include <string>

namespace hl {

// The caches are separate by type, so a key kept as a float is unknown to the integer cache;
// booleans live among the integers.
StringMap<int> Data::ints;
StringMap<float> Data::floats;
StringMap<Vec3> Data::vectors;
// Number of the store the caches were filled from. Starting at 0 is harmless even if the first
// store has that number, because the caches start empty too.
uint64_t Data::generation = 0;

namespace {

template <class T>
void Remember(StringMap<T>& cache, std::string_view key, T value) {
  // Overwriting a cached key, the usual case, allocates nothing.
  auto it = cache.find(key);
  if (it != cache.end()) {
    it->second = value;
  } else {
    // The cache owns its keys, so the view is copied and the caller's buffer may go away
    // afterwards.
    cache.emplace(std::string(key), value);
  }
}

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
    // Only the last character changes, so one string serves all three calls: "Pos.x" becomes
    // "Pos.y" and then "Pos.z". A visitor must not keep the reference it is given.
    component.back() = static_cast<char>('x' + axis);
    visit(axis, component);
  }
}

}  // namespace

// Has to run before a cache is touched. The scalar and vector accessors call it themselves; the
// list functions get it through them.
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
  int value = ActivePrefs().GetInt(key, def);
  // A default that comes back is cached but not written by this function, so it lasts only as long
  // as the cache does.
  ints.emplace(std::string(key), value);
  return value;
}

void Data::Set(std::string_view key, int value) {
  Refresh();
  Remember(ints, key, value);
  ActivePrefs().SetInt(key, value);
}

// The int argument selects the integer overload, which shares its cache. A stored 2 reads as
// false, even when the default is true.
bool Data::Get(std::string_view key, bool def) { return Get(key, def ? 1 : 0) == 1; }

void Data::Set(std::string_view key, bool value) { Set(key, value ? 1 : 0); }

float Data::Get(std::string_view key, float def) {
  Refresh();
  auto it = floats.find(key);
  if (it != floats.end()) return it->second;
  float value = ActivePrefs().GetFloat(key, def);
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
  // Each axis falls back on its own part of the default, so a store holding only ".x" yields that
  // x with the default's y and z. The components bypass the float cache.
  ForComponents(key, [&](int axis, const std::string& component) {
    value[axis] = prefs.GetFloat(component, def[axis]);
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

void Data::SetInts(std::string_view key, const std::vector<int>& values) {
  // The values 4 and 7 under "Foo" become FooCount = 2, Foo0 = 4 and Foo1 = 7. The three kinds of
  // list share this layout, so a key can hold just one list.
  Set(CountKey(key), static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) Set(ElementKey(key, i), values[i]);
}

std::vector<int> Data::GetInts(std::string_view key) {
  int count = Get(CountKey(key), 0);
  std::vector<int> values;
  // A missing element reads as 0 and keeps its place, so the result has the stored length.
  for (int i = 0; i < count; ++i) values.push_back(Get(ElementKey(key, static_cast<size_t>(i)), 0));
  return values;
}

void Data::SetFloats(std::string_view key, const std::vector<float>& values) {
  Set(CountKey(key), static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) Set(ElementKey(key, i), values[i]);
}

std::vector<float> Data::GetFloats(std::string_view key) {
  int count = Get(CountKey(key), 0);
  std::vector<float> values;
  for (int i = 0; i < count; ++i) {
    values.push_back(Get(ElementKey(key, static_cast<size_t>(i)), 0.0f));
  }
  return values;
}

void Data::SetVectors(std::string_view key, const std::vector<Vec3>& values) {
  Set(CountKey(key), static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) Set(ElementKey(key, i), values[i]);
}

std::vector<Vec3> Data::GetVectors(std::string_view key) {
  int count = Get(CountKey(key), 0);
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
  // This only brings the store number up to date when the store has changed; for the same store it
  // returns early, which is why the caches are also cleared by hand below.
  Refresh();
  ints.clear();
  floats.clear();
  vectors.clear();
}

}  // namespace hl
