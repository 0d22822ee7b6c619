// The test world: a fresh engine with an in-memory store and a fixed seed, advanced in
// 1/60 s frames exactly as a headless run is.
#pragma once

#include <string>

#include "platform/engine.h"

namespace hl::test {

class World {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit World(uint32_t seed = 1);
  Engine engine;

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
