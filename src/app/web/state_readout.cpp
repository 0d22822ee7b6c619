// The state readout's game side: one line of JSON read from the game, and the test
// action; the page side (backend/web) hands out a copy, so the readout cannot change the
// game.
#include "app/web/state_readout.h"

#include <cstdio>
#include <string>

#include "backend/web/page_readout.h"
#include "core/data.h"
#include "core/wallet.h"
#include "game/game.h"
#include "platform/engine.h"
#include "player/player.h"

namespace hl {

namespace {

std::string StateLine() {
  char text[320];
  char player[96] = "null";
  Game* game = Game::active();
  if (Player* p = game ? game->player() : nullptr) {
    Vec3 at = p->transform()->position();
    std::snprintf(player, sizeof player, "[%.4f,%.4f,%.4f]", static_cast<double>(at.x),
                  static_cast<double>(at.y), static_cast<double>(at.z));
  }
  const Clock& clock = CurrentEngine().clock;
  std::snprintf(text, sizeof text,
                "{\"player\":%s,\"money\":%d,\"level\":%d,\"frames\":%lld,\"time\":%.3f,"
                "\"playTime\":%d,\"paused\":%s}",
                player, Wallet::money(), Data::level(), static_cast<long long>(clock.frameCount()),
                clock.unscaledTime(), Data::time(), CurrentEngine().isPaused() ? "true" : "false");
  return text;
}

// The page's test money arrives as a lump, as a cheat's would: the pile takes it too.
void AddMoney(int count) { Wallet::Add(count, MoneyChange::Lump, {MoneySource::Cheat}); }

}  // namespace

void InstallStateReadout() { InstallPageReadout(StateLine, {{"addMoney", AddMoney}}); }

}  // namespace hl
