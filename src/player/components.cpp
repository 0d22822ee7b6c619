// The player folder's components.
#include "player/components.h"

#include "platform/reflect.h"
#include "player/camera_rig.h"
#include "player/energy.h"
#include "player/joystick.h"
#include "player/player.h"
#include "shared/feedback.h"
#include "shared/hand_ik.h"
#include "shared/mark.h"
#include "shared/visibility_watcher.h"

namespace hl {

void RegisterPlayerComponents(ComponentRegistry& registry) {
  registry.Add<Player>("Player");
  registry.Add<HandIK>("HandIK");
  registry.Add<Joystick>("Joystick");
  registry.Add<CameraRig>("CameraRig");
  registry.Add<DebugViewpoint>("DebugViewpoint");
  registry.Add<Feedback>("Feedback");
  registry.Add<Energy>("Energy");
  registry.Add<Mark>("Mark");
  registry.Add<VisibilityWatcher>("VisibilityWatcher");
  registry.Add<VisibilityEye>("VisibilityEye");
}

}  // namespace hl
