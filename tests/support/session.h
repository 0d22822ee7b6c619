// The real game booted on the real assets and a save folder, as a player starts it, with
// a scripted thumb: for end-to-end walks over the levels as they ship.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/boot.h"
#include "platform/engine.h"
#include "platform/input/script.h"
#include "platform/math.h"
#include "town/city.h"

namespace hl {
class Building;
class Player;
class Stack;
}  // namespace hl

namespace hl::test {

class Session {
 public:
  // The save lives in `save` (save.db); a second session on it is a restart.
  explicit Session(const std::filesystem::path& save);
  // `configure` adds to the engine's options (a fake service) before the engine is made.
  Session(const std::filesystem::path& save, const std::function<void(EngineOptions&)>& configure);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool booted() const;
  void Frames(int n);
  // Runs frames until `done` or `seconds` of game time have passed; says whether it held.
  template <class Done>
  bool WaitFor(Done done, float seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  City* city() const;
  Player* player() const;
  // The stack of the object at `path` below the current city, or null.
  Stack* StackAt(const char* path) const;
  // The position of the object at `path` below the current city.
  Vec3 At(const char* path) const;
  // Steers straight at `target` until the player stands within `radius` of it, then
  // lets go and lets the player come to rest. Walking into another level ends the walk
  // too: the thumb lets go once the new level is there and the cover has lifted.
  bool WalkTo(Vec3 target, float radius = 1.0f, int maxFrames = 900);
  // WalkTo with a way round every solid building standing on the straight line: past
  // the corners of its nearer side, a step clear of its walls.
  bool WalkRound(Vec3 target, float radius = 1.0f, int maxFrames = 900);
  ScriptedInput& thumb() { return *thumb_; }
  Engine& engine() { return engine_; }
  // Called after every frame the session runs, for a look at a moment inside a walk.
  std::function<void()> afterFrame;

 private:
  Engine engine_;
  std::unique_ptr<GameContext> game_;
  std::unique_ptr<ScriptedInput> thumb_;
};

// The first component of type T (switched off or not) below the current city named `name`.
template <class T>
T* Named(Session& s, const std::string& name) {
  std::vector<T*> all;
  if (City* c = s.city()) c->GetComponentsInChildren(all, true);
  for (T* t : all)
    if (t->name() == name) return t;
  return nullptr;
}

// Stands on a building's pay pad, once it shows, until the building is bought.
bool Buy(Session& s, Building* b);

// Where the segment a-b on the ground (x, z) first enters the rectangle |x| < hx,
// |z| < hz, as a fraction of the way; above 1 when it misses.
float SegmentEntersRect(Vec3 a, Vec3 b, float hx, float hz);

}  // namespace hl::test
