/*
 * Boots the real game on an engine that shows house advertisements and steps it at a fixed
 * sixtieth of a second a frame.
 */
#include "support/house_game.h"

#include "services/ad_screen.h"

namespace hl::test {

HouseGame::HouseGame(EngineOptions options) : engine(std::move(options)) {
  engine.log.echo = false;
  auto ads = std::make_unique<HouseAds>(engine, HouseAdSettings{});
  house = ads.get();
  engine.SetAds(std::move(ads));
  game = BootGame(engine, HAYLOFT_ASSETS);
  thumb = std::make_unique<ScriptedInput>(engine.input);
}

HouseGame::~HouseGame() {
  // The reverse of construction; the engine, a member, is destroyed after both.
  thumb.reset();
  game.reset();
}

void HouseGame::Frames(int n) {
  for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
}

bool HouseGame::IsCovered() const {
  AdScreen* s = CurrentScene().FindObjectOfType<AdScreen>();
  return s && s->isOpen() && s->cover->gameObject()->activeInHierarchy();
}

}  // namespace hl::test
