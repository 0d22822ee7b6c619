// The state readout: the game side fills one line of JSON, the page side adds what only
// the page knows and hands out a copy, so a test can never reach into the game through it.
#include "app/web/state_readout.h"

#include <emscripten.h>

#include <cstdio>

#include "core/data.h"
#include "core/game.h"
#include "platform/engine.h"
#include "player/player.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* hayloft_state() {
  static char text[256];
  char player[96] = "null";
  hl::Game* game = hl::Game::active();
  if (hl::Player* p = game ? game->player() : nullptr) {
    hl::Vec3 at = p->transform()->position();
    std::snprintf(player, sizeof player, "[%.4f,%.4f,%.4f]", static_cast<double>(at.x),
                  static_cast<double>(at.y), static_cast<double>(at.z));
  }
  std::snprintf(text, sizeof text, "{\"player\":%s,\"money\":%d,\"level\":%d,\"frames\":%lld}",
                player, hl::Data::money(), hl::Data::level(),
                static_cast<long long>(hl::CurrentEngine().clock.frameCount()));
  return text;
}

namespace hl {

EM_JS(void, DefineReadout, (), {
  var readout = {
    state : function() {
      var state = JSON.parse(UTF8ToString(Module['_hayloft_state']()));
      var storage = Module['hayloftStorage'];
      state.saves = storage ? storage.stored : 0;
      state.firstFrameMs = Module['hayloftFirstFrameMs'] === undefined ? null : Module['hayloftFirstFrameMs'];
      return state;
    }
  };
  window['hayloft'] = Object.freeze(readout);
});

void InstallStateReadout() { DefineReadout(); }

}  // namespace hl
