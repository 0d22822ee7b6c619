// Data: the game's only door to the settings store. Every value it has read or written is
// cached, so the many reads of play cost one map lookup and never reach the store. It
// owns the storage format: booleans, vectors and lists on top of store integers and
// floats. The caches empty themselves when a new store becomes active (a new engine).
// A damaged save cannot break the game: a stored value of the wrong kind reads as the
// default, and one outside what it describes as the nearest value that fits, each with
// one log line naming the key and the value.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/prefs.h"

namespace hl {

class Data {
 public:
  Data() = delete;

  // A read returns the cached value when there is one (the default passed now is then
  // ignored); otherwise it reads the store with the default and caches the result as if
  // it had been stored. A write replaces the cached value and writes the store.
  // A stored value of another kind (a text or float where an integer was written) reads
  // as the default, and a stored float that is not finite too.
  static int Get(std::string_view key, int def);
  static void Set(std::string_view key, int value);
  // A bounded read: a stored value outside lo..hi (a negative money, more items than a
  // stack holds) reads as the nearest bound. Only what comes from the store is bounded;
  // a value written this run is returned as written. Nothing is written back: the next
  // write of the key mends the save.
  static int Get(std::string_view key, int def, int lo, int hi);
  // Stored as the integer 1 or 0; only 1 reads as true, and a stored integer that is
  // neither reads as the default.
  static bool Get(std::string_view key, bool def);
  static void Set(std::string_view key, bool value);
  static float Get(std::string_view key, float def);
  static void Set(std::string_view key, float value);
  // Stored as three floats under key + ".x", ".y" and ".z"; cached as one vector.
  static Vec3 Get(std::string_view key, Vec3 def);
  static void Set(std::string_view key, Vec3 value);

  // Lists keep their length under key + "Count" and element i under key + i in plain
  // decimal (Foo0, Foo1, ..., Foo10). Writing a shorter list leaves the old tail in the
  // store; reads stop at the stored length, and a missing or non-positive length reads
  // as an empty list. A stored length above kMaxListLength reads as kMaxListLength.
  static constexpr int kMaxListLength = 1 << 16;
  static void SetInts(std::string_view key, const std::vector<int>& values);
  static std::vector<int> GetInts(std::string_view key);
  static void SetFloats(std::string_view key, const std::vector<float>& values);
  static std::vector<float> GetFloats(std::string_view key);
  static void SetVectors(std::string_view key, const std::vector<Vec3>& values);
  static std::vector<Vec3> GetVectors(std::string_view key);

  // Every value read or written since the store became active, in key order: what this
  // run has seen of the save. A vector is one entry (x, y, z); an integer has y = z = 0.
  struct Cached {
    std::string key;
    enum class Kind : uint8_t { Int, Float, Vector } kind;
    int i = 0;
    Vec3 v;
  };
  static std::vector<Cached> AllCached();
  // Erases every stored key, makes that durable, and empties the caches.
  static void Clear();

  // The typed properties, each a shorthand for Get and Set with its key and default.
  // Stored values below 0 (and a capacity below 1) read as the lowest that means anything.
  static int level() { return Get("Level", 0, 0, kMaxInt); }
  static void SetLevel(int value) { Set("Level", value); }
  // Seconds of play over all runs.
  static int time() { return Get("Time", 0, 0, kMaxInt); }
  static void SetTime(int value) { Set("Time", value); }
  static int money() { return Get("Money", 0, 0, kMaxInt); }
  static void SetMoney(int value) { Set("Money", value); }
  // Layers of the player's carry stack. The key's spelling is the one saves already use.
  // Upgrades add one at a time; far more layers than that are damage, not play.
  static constexpr int kMaxCapacity = 1000;
  static int capacity() { return Get("Capicity", 3, 1, kMaxCapacity); }
  static void SetCapacity(int value) { Set("Capicity", value); }
  static bool creative() { return Get("Creative", false); }
  static void SetCreative(bool value) { Set("Creative", value); }
  static bool ad() { return Get("Ad", true); }
  static void SetAd(bool value) { Set("Ad", value); }

 private:
  // Empties the caches when the active store is not the one they were filled from.
  static void Refresh();

  static constexpr int kMaxInt = std::numeric_limits<int>::max();

  static StringMap<int> ints;
  static StringMap<float> floats;
  static StringMap<Vec3> vectors;
  static uint64_t generation;
};

}  // namespace hl
