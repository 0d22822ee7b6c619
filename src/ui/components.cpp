// The ui folder's components.
#include "ui/components.h"

#include "platform/reflect.h"
#include "ui/rate.h"
#include "ui/rate_dialog.h"
#include "ui/settings.h"

namespace hl {

void RegisterUiComponents(ComponentRegistry& registry) {
  // One line a menu, added below as each one comes.
  registry.Add<Settings>("Settings");
  registry.Add<Rate>("Rate");
  registry.Add<RateDialog>("RateDialog");
}

}  // namespace hl
