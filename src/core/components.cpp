#include "core/components.h"

#include "core/item.h"
#include "core/localization.h"
#include "core/pool.h"
#include "core/stack.h"
#include "platform/reflect.h"

namespace hl {

void RegisterGameComponents(ComponentRegistry& r) {
  r.Add<Item>("Item");
  r.Add<Pool>("Pool");
  r.Add<Stack>("Stack");
  r.Add<Localization>("Localization");
}

}  // namespace hl
