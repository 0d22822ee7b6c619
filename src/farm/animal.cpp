#include "farm/animal.h"

#include "farm/shepherd.h"
#include "platform/tween/tween.h"

namespace hl {

void Animal::Awake() { home = transform()->position(); }

void Animal::GoHome() {
  Transform* t = transform();
  float distance = (home - t->position()).Length();
  tween::Kill(t);
  tween::Move(t, home, distance / speed).SetEase(Ease::Linear);
}

void Animal::LetOut() {
  if (Shepherd* s = shepherd.get()) s->Free(this);
  if (Collider* c = coll.get()) c->SetEnabled(false);
  if (Rigidbody* b = body.get()) b->isKinematic = true;
}

void Animal::Eat(bool force) {
  if (force) isEating = true;
}

void Animal::StopEat(bool force) {
  if (force) isEating = false;
  if (eating) eating.Kill(true);
  eating.Reset();
}

}  // namespace hl
