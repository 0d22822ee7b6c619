#include "core/item.h"

#include "platform/tween/tween.h"

namespace hl {

void Item::Reflect(Fields<Item>& f) {
  f("type", &Item::type)("cost", &Item::cost, Range::NonNegative())("icon", &Item::icon,
                                                                    AssetKind::Sprite);
}

// Killed, not completed: a parked item must stop where it is, not land somewhere.
void Item::OnDisable() { tween::Kill(transform()); }
void Item::OnDestroy() { tween::Kill(transform()); }

}  // namespace hl
