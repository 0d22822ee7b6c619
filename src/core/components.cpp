/*
 * Gives the registry a string name for each game component type; BootGame runs this after the
 * engine's components are registered and before main.json is loaded.
 */
#include "core/components.h"

#include "core/item.h"
#include "core/localization.h"
#include "core/pool.h"
#include "core/game.h"
#include "core/stack.h"
#include "farm/animal.h"
#include "farm/shepherd.h"
#include "player/hand_ik.h"
#include "player/player.h"
#include "town/city.h"
#include "town/market.h"
#include "town/supply.h"
#include "player/control.h"
#include "player/effect.h"
#include "player/energy.h"
#include "player/view.h"
#include "ui/info.h"
#include "platform/reflect.h"

namespace hl {

// The name is a separate literal, so renaming a class leaves its registered name unchanged. A new
// type needs a line here and its header above.
void RegisterGameComponents(ComponentRegistry& r) {
  r.Add<Item>("Item");
  r.Add<Pool>("Pool");
  r.Add<Stack>("Stack");
  r.Add<Localization>("Localization");
  r.Add<Game>("Game");
  r.Add<City>("City");
  r.Add<Player>("Player");
  r.Add<HandIK>("HandIK");
  r.Add<Animal>("Animal");
  r.Add<Shepherd>("Shepherd");
  r.Add<Info>("Info");
  r.Add<Control>("Control");
  r.Add<View>("View");
  r.Add<Viewpointone>("Viewpointone");
  r.Add<Effect>("Effect");
  r.Add<Energy>("Energy");
  r.Add<Supply>("Supply");
  r.Add<Market>("Market");
}

}  // namespace hl
