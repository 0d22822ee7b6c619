// The key-value settings store: one value per text key, kept as an integer, a float or a
// text. A key holds one kind at a time; reading it as another kind gives the default.
// The engine makes its store the active one; the game reaches it only through Data.
// MemoryPrefs is the store of tests; OpenSqlitePrefs the one that survives a restart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace hl {

// Lets a map keyed by std::string be searched with a string_view without building a
// string, so a lookup allocates nothing.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class T>
using StringMap = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

class Prefs {
 public:
  virtual ~Prefs() = default;

  virtual int GetInt(std::string_view key, int def) = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual float GetFloat(std::string_view key, float def) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual std::string GetString(std::string_view key, std::string_view def) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Makes every write so far durable now.
  virtual void Save() = 0;
  // Called once per frame with the real time it took; a store that batches its writes
  // decides here when to commit them.
  virtual void Tick(float unscaledSeconds) {}
};

// The store as a plain map, lost at exit.
class MemoryPrefs : public Prefs {
 public:
  int GetInt(std::string_view key, int def) override;
  void SetInt(std::string_view key, int value) override;
  float GetFloat(std::string_view key, float def) override;
  void SetFloat(std::string_view key, float value) override;
  std::string GetString(std::string_view key, std::string_view def) override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Save() override {}

 private:
  using Value = std::variant<int, float, std::string>;
  void Put(std::string_view key, Value value);
  StringMap<Value> values_;
};

// The process-wide store the game reads and writes. Null (the start) means a static
// MemoryPrefs, so code that runs without an engine still has somewhere to keep values.
Prefs& ActivePrefs();
void SetActivePrefs(Prefs* prefs);
// Counts SetActivePrefs calls: a cache of store values that remembers the generation it
// was filled in can tell with one compare that the store behind it has changed.
uint64_t ActivePrefsGeneration();

// The SQLite store at `path` (folders created as needed). Never fails: a save that is
// damaged, or is not this game's (another program's database is never written), is moved
// aside untouched and a fresh one started, at open or when a commit meets the damage; a
// read-only save opens with its values and keeps changes in memory; when no file can be
// used at all the result keeps values in memory. Each case is reported in one log line.
std::unique_ptr<Prefs> OpenSqlitePrefs(const std::string& path);

}  // namespace hl
