// The in-memory store and the process-wide active store.
#include "platform/prefs.h"

namespace hl {

namespace {
// Only stored here and never deleted, so whoever installs a store keeps owning it and must clear
// this before destroying it.
Prefs* active = nullptr;
uint64_t generation = 0;

template <class T>
const T* Find(const StringMap<std::variant<int, float, std::string>>& values,
              std::string_view key) {
  // A missing key and a key holding another kind both come back as null, because get_if yields
  // null when the variant holds something else.
  auto it = values.find(key);
  return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}
}  // namespace

// The whole variant is replaced, so writing 2.5 to a key that held the integer 3 also changes its
// kind, and GetInt then returns its default.
void MemoryPrefs::Put(std::string_view key, Value value) {
  // Assigning over an existing entry keeps its key string: rewriting a known key, the
  // common case during play, allocates nothing.
  auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

int MemoryPrefs::GetInt(std::string_view key, int def) {
  const int* v = Find<int>(values_, key);
  return v ? *v : def;
}
void MemoryPrefs::SetInt(std::string_view key, int value) { Put(key, value); }

float MemoryPrefs::GetFloat(std::string_view key, float def) {
  const float* v = Find<float>(values_, key);
  return v ? *v : def;
}
void MemoryPrefs::SetFloat(std::string_view key, float value) { Put(key, value); }

std::string MemoryPrefs::GetString(std::string_view key, std::string_view def) {
  const std::string* v = Find<std::string>(values_, key);
  return v ? *v : std::string(def);
}
void MemoryPrefs::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}

bool MemoryPrefs::HasKey(std::string_view key) { return values_.find(key) != values_.end(); }

void MemoryPrefs::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemoryPrefs::DeleteAll() { values_.clear(); }

Prefs& ActivePrefs() {
  // Values written here stay here: installing a store copies none of them across, and they show
  // again once the active pointer returns to null.
  static MemoryPrefs fallback;
  return active ? *active : fallback;
}

void SetActivePrefs(Prefs* prefs) {
  active = prefs;
  // Counts even when the same pointer is set again.
  ++generation;
}

uint64_t ActivePrefsGeneration() { return generation; }

}  // namespace hl
