#include "town/city.h"

#include "core/game.h"
#include "core/pool.h"
#include "platform/engine.h"
#include "player/player.h"
#include "player/view.h"

namespace hl {

void City::Reflect(Fields<City>& f) { f("player", &City::player)("portal", &City::portal); }

void City::Awake() {
  Player* p = player.get();
  if (Game* g = Game::active(); g && g->isPortal) {
    if (Transform* arrival = portal.get(); arrival && p)
      p->transform()->SetPosition(arrival->position());
    g->isPortal = false;
  }
  if (View* v = View::active(); v && p) v->SetTarget(p->transform());
}

void City::Destroy() {
  CurrentEngine().tweens.KillAll(true);
  CurrentScene().Destroy(gameObject());
  if (Pool* pool = Pool::active()) pool->Clear();
}

}  // namespace hl
