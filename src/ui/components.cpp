// The game's interface components (named apart from the engine's RegisterUIComponents).
#include "ui/components.h"

#include "platform/reflect.h"
#include "ui/info.h"

namespace hl {

void RegisterInterfaceComponents(ComponentRegistry& registry) { registry.Add<Info>("Info"); }

}  // namespace hl
