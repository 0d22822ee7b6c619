/*
 * Climbs from the trigger towards the root; a zone that declines does not end the search.
 */
#include "player/zone.h"

namespace hl {

Zone* Zone::Of(Collider* collider) {
  if (!collider || !collider->isTrigger) return nullptr;
  for (Transform* t = collider->transform(); t; t = t->parent())
    if (Zone* z = t->GetComponent<Zone>(); z && z->Claims(*collider)) return z;
  return nullptr;
}

}  // namespace hl
