#include "player/zone.h"

namespace hl {

Zone* Zone::Of(Collider* collider) {
  if (!collider || !collider->isTrigger) return nullptr;
  return collider->GetComponentInParent<Zone>();
}

}  // namespace hl
