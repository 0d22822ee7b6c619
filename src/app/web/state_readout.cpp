// The state readout: the game side fills one line of JSON, the page side adds what only
// the page knows and hands out a copy, so the readout itself cannot change the game.
#include "app/web/state_readout.h"

#include <emscripten.h>

#include <cstdio>

#include "core/data.h"
#include "core/game.h"
#include "platform/engine.h"
#include "player/player.h"
#include "ui/info.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* hayloft_state() {
  static char text[320];
  char player[96] = "null";
  hl::Game* game = hl::Game::active();
  if (hl::Player* p = game ? game->player() : nullptr) {
    hl::Vec3 at = p->transform()->position();
    std::snprintf(player, sizeof player, "[%.4f,%.4f,%.4f]", static_cast<double>(at.x),
                  static_cast<double>(at.y), static_cast<double>(at.z));
  }
  const hl::Clock& clock = hl::CurrentEngine().clock;
  std::snprintf(text, sizeof text,
                "{\"player\":%s,\"money\":%d,\"level\":%d,\"frames\":%lld,\"time\":%.3f}", player,
                hl::Data::money(), hl::Data::level(), static_cast<long long>(clock.frameCount()),
                clock.unscaledTime());
  return text;
}

extern "C" EMSCRIPTEN_KEEPALIVE void hayloft_test_add_money(int count) {
  hl::Game* game = hl::Game::active();
  if (hl::Info* info = game ? game->info.get() : nullptr) info->AddMoney(count);
}

namespace hl {

// clang-format off
EM_JS(void, DefineReadout, (), {
  window['hayloft'] = Object.freeze({
    state: function () {
      var state = JSON.parse(UTF8ToString(Module['_hayloft_state']()));
      var storage = Module['hayloftStorage'];
      state.saves = storage ? storage.stored : 0;
      var shown = Module['hayloftFirstFrameMs'];
      state.firstFrameMs = shown === undefined ? null : shown;
      return state;
    }
  });
  if (new URLSearchParams(location.search).has('test')) {
    window['hayloftTest'] = Object.freeze({
      addMoney: function (count) { Module['_hayloft_test_add_money'](count | 0); }
    });
  }
});
// clang-format on

void InstallStateReadout() { DefineReadout(); }

}  // namespace hl
