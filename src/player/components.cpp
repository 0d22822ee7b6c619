// The player folder's components and debug commands.
#include "player/components.h"

#include <vector>

#include "core/debug_commands.h"
#include "platform/engine.h"
#include "platform/reflect.h"
#include "player/camera_rig.h"
#include "player/energy.h"
#include "player/joystick.h"
#include "player/player.h"
#include "player/trash.h"

namespace hl {

// The strings are what level files refer to, so renaming a class must leave its string alone.
void RegisterPlayerComponents(ComponentRegistry& registry) {
  registry.Add<Player>("Player");
  registry.Add<Joystick>("Joystick");
  registry.Add<CameraRig>("CameraRig");
  registry.Add<DebugViewpoint>("DebugViewpoint");
  registry.Add<Energy>("Energy");
  registry.Add<Trash>("Trash");
}

void RegisterPlayerCommands(DebugCommands& commands) {
  commands.Add(
      {"viewpoint", "the camera follows the level's debug viewpoint for 5 s", KeyCode::V, [] {
         // Looked up at each run, not captured, so the command acts on the current scene.
         std::vector<DebugViewpoint*> points;
         CurrentScene().FindObjectsOfType(points);
         // With several enabled viewpoints, each SetTarget overwrites the one before, so the
         // camera ends on the last found.
         for (DebugViewpoint* p : points)
           if (p->isActiveAndEnabled()) p->Jump();
       }});
}

}  // namespace hl
