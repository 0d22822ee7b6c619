#include "game/debug_keys.h"

#include "game/game.h"
#include "platform/engine.h"
#include "town/city.h"
#include "ui/cheats.h"

namespace hl {

void DebugKeys::Update() {
  if (!commands) return;
  // A player's keyboard reaches the cheats only through the menu they opened.
  Cheats* cheats = Cheats::active();
  commands->RunKeys(CurrentEngine().input,
                    CurrentEngine().developmentBuild() || (cheats && cheats->isOpen()));
  if (pending.empty()) return;
  // Commands act on the level: wait until it stands and the cover is gone.
  Game* g = Game::active();
  if (g && (g->isLoading() || !g->city)) return;
  for (const std::string& name : pending)
    if (!commands->Run(name)) CurrentLog().Warning("no debug command \"" + name + "\"");
  pending.clear();
}

}  // namespace hl
