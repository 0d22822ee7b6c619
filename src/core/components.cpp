#include "core/components.h"

#include "core/item.h"
#include "core/localization.h"
#include "core/pool.h"
#include "core/stack.h"
#include "farm/animal.h"
#include "player/hand_ik.h"
#include "town/market.h"
#include "town/supply.h"
#include "platform/reflect.h"

namespace hl {

void RegisterGameComponents(ComponentRegistry& r) {
  r.Add<Item>("Item");
  r.Add<Pool>("Pool");
  r.Add<Stack>("Stack");
  r.Add<Localization>("Localization");
  r.Add<HandIK>("HandIK");
  r.Add<Animal>("Animal");
  r.Add<Supply>("Supply");
  r.Add<Market>("Market");
}

}  // namespace hl
