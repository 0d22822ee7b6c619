#include "game/debug_keys.h"

#include "game/game.h"
#include "platform/engine.h"
#include "town/city.h"

namespace hl {

void DebugKeys::Update() {
  if (!commands) return;
  commands->RunKeys(CurrentEngine().input);
  if (pending.empty()) return;
  // Commands act on the level: wait until it stands and the cover is gone.
  Game* g = Game::active();
  if (g && (g->isLoading() || !g->city)) return;
  for (const std::string& name : pending)
    if (!commands->Run(name)) CurrentLog().Warning("no debug command \"" + name + "\"");
  pending.clear();
}

}  // namespace hl
