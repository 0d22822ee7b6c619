// The ui folder's components.
#include "ui/components.h"

#include "platform/reflect.h"

namespace hl {

void RegisterUiComponents(ComponentRegistry& registry) {
  // One line a menu, added below as each one comes.
  (void)registry;
}

}  // namespace hl
