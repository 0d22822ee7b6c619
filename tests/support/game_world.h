// A test world with the game's templates: the engine and game components registered, the
// game's names (layers, icons, sounds), a template library over a test asset root that
// tests fill with AddFile, the pool, and the persistent objects a level plays under.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/pool.h"
#include "game/library.h"
#include "platform/reflect.h"
#include "platform/templates/templates.h"
#include "support/world.h"

namespace hl {
class AudioSource;
class Feedback;
class FakeHaptics;
class Game;
class Hud;
class Label;
}  // namespace hl

namespace hl::test {

// The persistent objects as main.json has them: the Game (with one empty level), its
// money display Hud (a counter label on a panel, a settings button, the four screen
// markers, each an arrow on its own canvas), the Feedback with its four sounds and the
// animals' call, the music loop, and fake haptics on the engine that record every tap.
struct Shell {
  Game* game = nullptr;
  Hud* hud = nullptr;
  Feedback* effect = nullptr;
  FakeHaptics* haptics = nullptr;
  AudioSource* music = nullptr;
  Label* counter() const;    // the money counter's label
  Transform* panel() const;  // the counter's panel, which the no-money feedback shakes
  int taps() const;          // haptics played so far
};

class GameWorld : public World {
 public:
  // `assetRoot` empty: only what tests add with AddFile exists.
  explicit GameWorld(std::string assetRoot = "", bool developmentBuild = true);
  ~GameWorld();

  std::unique_ptr<GameLibrary> library;  // as the game makes it: components, commands, names
  ComponentRegistry& registry;
  std::unique_ptr<TemplateLibrary>& templates;

  // Builds `json` (one template object) under `parent`.
  GameObject* Build(const std::string& json, Transform* parent = nullptr);
  // An inactive pool with the given item kinds as one-cube prefabs (cost = kind number).
  Pool* MakePool(std::initializer_list<ItemType> kinds);
  // Builds the persistent objects; build them before the level's objects, as the game does.
  Shell BuildShell();
  // Plays of the sound registered as `name` since the world began, by every source.
  int Plays(std::string_view name) const { return engine.audio.plays(name); }
};

}  // namespace hl::test
