/*
 * Both ways of buying end alike, with the label hidden and the gate unlocked; Upgrade raises the
 * level and refreshes the cost itself, while ForceUpgrade lets the base do its part first.
 */
#include "town/unlock_level.h"

namespace hl {

void UnlockLevel::Reflect(Fields<UnlockLevel>& f) {
  f.Inherit<Building>();
  f("text", &UnlockLevel::text)("nextLevel", &UnlockLevel::nextLevel);
}

void UnlockLevel::Awake() {
  if (Transform* t = text.get()) t->gameObject()->SetActive(true);
  Building::Awake();
  // A level above 0 means it is already bought: the label switched on above goes off again,
  // together with the object.
  if (level() > 0) {
    gameObject()->SetActive(false);
    if (Transform* t = text.get()) t->gameObject()->SetActive(false);
  }
}

void UnlockLevel::Upgrade(float) {
  // Not the base: no model, no punch, and the city's lists and marker stay as they are.
  SetLevel(level() + 1);
  UpdateCost();
  if (Transform* t = text.get()) t->gameObject()->SetActive(false);
  if (NextLevel* gate = nextLevel.get()) gate->Unlock();
}

void UnlockLevel::ForceUpgrade() {
  Building::ForceUpgrade();
  if (Transform* t = text.get()) t->gameObject()->SetActive(false);
  if (NextLevel* gate = nextLevel.get()) gate->Unlock();
}

Vec3 UnlockLevel::PurchasePoint(Vec3 zonePoint) const {
  const NextLevel* gate = nextLevel.get();
  // With no gate set, the puff stays at the pay zone.
  return gate ? gate->transform()->position() : zonePoint;
}

}  // namespace hl
