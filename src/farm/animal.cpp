#include "farm/animal.h"

#include "platform/tween/tween.h"

namespace hl {

void Animal::Awake() { home = transform()->position(); }

void Animal::GoHome() {
  Transform* t = transform();
  float distance = (home - t->position()).Length();
  tween::Kill(t);
  tween::Move(t, home, distance / speed).SetEase(Ease::Linear);
}

}  // namespace hl
