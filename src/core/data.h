// Data: the game's only door to the settings store. Every value it has read or written is
// cached, so the many reads of play cost one map lookup and never reach the store. It
// owns the storage format: booleans, vectors and lists on top of store integers and
// floats. The caches empty themselves when a new store becomes active (a new engine).
#pragma once

#include <cstdint>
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
  static int Get(std::string_view key, int def);
  static void Set(std::string_view key, int value);
  // Stored as the integer 1 or 0; only 1 reads as true.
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
  // as an empty list.
  static void SetInts(std::string_view key, const std::vector<int>& values);
  static std::vector<int> GetInts(std::string_view key);
  static void SetFloats(std::string_view key, const std::vector<float>& values);
  static std::vector<float> GetFloats(std::string_view key);
  static void SetVectors(std::string_view key, const std::vector<Vec3>& values);
  static std::vector<Vec3> GetVectors(std::string_view key);

  // Erases every stored key, makes that durable, and empties the caches.
  static void Clear();

  // The typed properties, each a shorthand for Get and Set with its key and default.
  static int level() { return Get("Level", 0); }
  static void SetLevel(int value) { Set("Level", value); }
  // Seconds of play over all runs.
  static int time() { return Get("Time", 0); }
  static void SetTime(int value) { Set("Time", value); }
  static int money() { return Get("Money", 0); }
  static void SetMoney(int value) { Set("Money", value); }
  // Layers of the player's carry stack. The key's spelling is the one saves already use.
  static int capacity() { return Get("Capicity", 3); }
  static void SetCapacity(int value) { Set("Capicity", value); }
  static bool creative() { return Get("Creative", false); }
  static void SetCreative(bool value) { Set("Creative", value); }
  static bool ad() { return Get("Ad", true); }
  static void SetAd(bool value) { Set("Ad", value); }

 private:
  // Empties the caches when the active store is not the one they were filled from.
  static void Refresh();

  static StringMap<int> ints;
  static StringMap<float> floats;
  static StringMap<Vec3> vectors;
  static uint64_t generation;
};

}  // namespace hl
