#include "farm/paddock.h"

#include <cassert>

#include "farm/factory.h"
#include "platform/tween/tween.h"

namespace hl {

void Paddock::Reflect(Fields<Paddock>& f) {
  f("factory", &Paddock::factory)("size", &Paddock::size, Range::Positive())(
      "maxCount", &Paddock::maxCount, Range::NonNegative())("shift", &Paddock::shift);
}

void Paddock::LetOut(Animal* animal) {
  // Before the capacity test: an offer to an empty pen wakes the factory even when the
  // animal then stays in its ring.
  if (animals.empty())
    if (Factory* f = factory.get()) f->RestartInvokes(1);
  if (static_cast<int>(animals.size()) >= maxCount) return;
  animals.emplace_back(animal);
  animal->LetOut();
  Vec3 slot = Position(static_cast<int>(animals.size()) - 1);
  Own(tween::Move(animal->transform(), slot, 0.25f)).OnComplete([a = Ref<Animal>(animal)] {
    if (Animal* arrived = a.get()) arrived->Eat(true);  // grazes in place
  });
}

Animal* Paddock::Pop() {
  assert(!animals.empty() && "Pop asks a pen with animals; test animals.empty() first");
  Animal* last = animals.back().get();
  animals.pop_back();
  return last;
}

Vec3 Paddock::Position(int i) const {
  int c = i % size.x;
  int r = (i / size.x) % size.z;
  Vec3 p = transform()->position();
  return {p.x + shift * static_cast<float>(c) + (1.0f - static_cast<float>(size.x)) * 0.5f * shift,
          p.y,
          p.z + shift * static_cast<float>(r) + (1.0f - static_cast<float>(size.z)) * 0.5f * shift};
}

}  // namespace hl
