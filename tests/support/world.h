// The test world: a fresh engine with an in-memory store and a fixed seed, advanced in
// 1/60 s frames exactly as a headless run is.
#pragma once

#include <cassert>
#include <string>

#include "platform/analytics.h"
#include "platform/engine.h"
#include "platform/input/script.h"

namespace hl::test {

class World {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  // `developmentBuild` false: a player's build, where the cheat keys wait for the menu.
  explicit World(uint32_t seed = 1, bool developmentBuild = true);
  Engine engine;
  // The scripted thumb and keys; what they do reaches the game at the next frame.
  ScriptedInput script{engine.input};

  // A thumb pressed at the screen's centre and dragged by direction * 200 pixels, as the
  // floating joystick reads it: (0, 1) is full deflection up the screen.
  void Hold(Vec2 direction) { script.Hold(direction); }
  void Release() { script.Release(); }
  // A tap in screen pixels from the bottom-left.
  void Tap(float x, float y) { script.Tap({x, y}); }
  // A key pressed and released: a letter (either case), ' ' or '\x1b' for escape.
  void Key(char key) { script.Key(KeyFromChar(key)); }

  // The engine's own fakes of the analytics and social services (EngineOptions' default).
  FakeAnalytics& analytics() {
    auto* fake = dynamic_cast<FakeAnalytics*>(&engine.analytics());
    assert(fake && "this engine was given another analytics service");
    return *fake;
  }
  FakeSocial& social() {
    auto* fake = dynamic_cast<FakeSocial*>(&engine.social());
    assert(fake && "this engine was given another social service");
    return *fake;
  }

  void Frame() { engine.Frame(kFrame); }
  // Runs whole frames until `seconds` of game time have passed (rounded to a frame).
  void Advance(float seconds);

  GameObject* Make(std::string name, Transform* parent = nullptr) {
    return engine.scene.CreateObject(std::move(name), parent);
  }
  template <class T>
  T* Make(std::string name, Transform* parent = nullptr) {
    return Make(std::move(name), parent)->AddComponent<T>();
  }
};

}  // namespace hl::test
