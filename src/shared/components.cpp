// The game's interface components (named apart from the engine's RegisterUIComponents).
#include "shared/components.h"

#include "platform/reflect.h"
#include "shared/hud.h"

namespace hl {

void RegisterInterfaceComponents(ComponentRegistry& registry) { registry.Add<Hud>("Hud"); }

}  // namespace hl
