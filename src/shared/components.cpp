// The shared folder's components.
#include "shared/components.h"

#include "platform/reflect.h"
#include "shared/button_click.h"
#include "shared/feedback.h"
#include "shared/hand_ik.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "shared/music.h"
#include "shared/visibility_watcher.h"

namespace hl {

// Each string is the name a level file gives the component, separate from the C++ class name: a
// class can be renamed freely, but changing its string breaks the levels that use it.
void RegisterSharedComponents(ComponentRegistry& registry) {
  registry.Add<Hud>("Hud");
  registry.Add<Feedback>("Feedback");
  registry.Add<HandIK>("HandIK");
  registry.Add<Mark>("Mark");
  registry.Add<VisibilityWatcher>("VisibilityWatcher");
  registry.Add<VisibilityEye>("VisibilityEye");
  registry.Add<ButtonClick>("ButtonClick");
  registry.Add<Music>("Music");
}

}  // namespace hl
