/*
 * Builds a step as one sequence of walking in, walking out and standing: with a `duration` of 8
 * that is 2 + 2 + 4 seconds, each turn taking the first second of its walk.
 */
#include "farm/milk_factory.h"

namespace hl {

Sequence MilkFactory::StartStep() {
  Animal* animal = TakeAnimal();
  Transform* body = animal ? animal->transform() : nullptr;
  Transform* look = Facing(animal);
  float d = duration;
  Vec3 here = transform()->position();
  Vec3 entrance = enter ? enter->position() : here;
  Vec3 out = exit ? exit->position() : here;

  Sequence s = NewSequence();
  s.Append(tween::Move(body, entrance, d / 4).SetEase(Ease::Linear))
      .Join(tween::LookAt(look, entrance, d / 8).SetEase(Ease::Linear));
  s.Append(tween::Move(body, out, d / 4).SetEase(Ease::Linear))
      .Join(tween::LookAt(look, out, d / 8).SetEase(Ease::Linear));
  s.AppendInterval(d / 2);
  // Held by Ref and looked up again, as the animal may be gone by then.
  s.AppendCall([a = Ref<Animal>(animal)] {
    if (Animal* leaving = a.get()) leaving->GoHome();
  });
  return s;
}

}  // namespace hl
