// The engine's components that level files may name: each service folder registers its
// own beside their fields. The game registers its components the same way, folder by
// folder (RegisterGameComponents).
#include "platform/engine.h"
#include "platform/reflect.h"

namespace hl {

void RegisterEngineComponents(ComponentRegistry& registry) {
  RegisterRenderComponents(registry);
  RegisterUIComponents(registry);
  RegisterAudioComponents(registry);
  RegisterAnimComponents(registry);
  RegisterPhysicsComponents(registry);
}

}  // namespace hl
