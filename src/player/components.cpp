// The player folder's components.
#include "player/components.h"

#include "platform/reflect.h"
#include "player/control.h"
#include "player/effect.h"
#include "player/energy.h"
#include "player/hand_ik.h"
#include "player/mark.h"
#include "player/model.h"
#include "player/player.h"
#include "player/view.h"

namespace hl {

void RegisterPlayerComponents(ComponentRegistry& registry) {
  registry.Add<Player>("Player");
  registry.Add<HandIK>("HandIK");
  registry.Add<Control>("Control");
  registry.Add<View>("View");
  registry.Add<Viewpointone>("Viewpointone");
  registry.Add<Effect>("Effect");
  registry.Add<Energy>("Energy");
  registry.Add<Mark>("Mark");
  registry.Add<Model>("Model");
  registry.Add<ModelEye>("ModelEye");
}

}  // namespace hl
