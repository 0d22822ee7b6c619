// The real game on the real assets with the game's own house advertisements, run frame
// by frame headless with a scripted thumb: for end-to-end runs through advertisements.
#pragma once

#include <memory>

#include "backend/house_ads.h"
#include "game/boot.h"
#include "platform/engine.h"
#include "platform/input/script.h"

namespace hl::test {

class HouseGame {
 public:
  explicit HouseGame(EngineOptions options = {});
  ~HouseGame();
  HouseGame(const HouseGame&) = delete;
  HouseGame& operator=(const HouseGame&) = delete;

  void Frames(int n);
  // Real seconds until `done` holds, in frames; -1 when it does not within `limit`.
  template <class F>
  double Until(F done, double limit) {
    double start = engine.clock.unscaledTime();
    while (engine.clock.unscaledTime() - start < limit) {
      Frames(1);
      if (done()) return engine.clock.unscaledTime() - start;
    }
    return -1;
  }
  // An advertisement covers the game.
  bool IsCovered() const;

  Engine engine;
  HouseAds* house = nullptr;
  std::unique_ptr<GameContext> game;
  std::unique_ptr<ScriptedInput> thumb;
};

}  // namespace hl::test
