#include "farm/egg_factory.h"

namespace hl {

Sequence EggFactory::StartStep() {
  Animal* animal = TakeAnimal();
  Transform* body = animal ? animal->transform() : nullptr;
  Transform* look = Facing(animal);
  float d = duration;
  Vec3 here = transform()->position();
  Transform* in = enter.get();
  Vec3 entrance = in ? in->position() : here;
  Vec3 side = in ? entrance + in->right() : here;
  Vec3 out = exit ? exit->position() : here;

  Sequence s = NewSequence();
  s.Append(tween::Move(body, entrance, d * 3 / 8).SetEase(Ease::Linear))
      .Join(tween::LookAt(look, entrance, d / 8).SetEase(Ease::Linear));
  s.Append(tween::Jump(body, out, 0.5f, 1, d / 8).SetEase(Ease::OutSine))
      .Join(tween::LookAt(look, side, d / 8).SetEase(Ease::Linear));
  s.AppendInterval(d / 2);
  s.AppendCall([this, a = Ref<Animal>(animal)] {
    Animal* leaving = a.get();
    if (!leaving) return;
    // However high the exit stands, the walk home starts on the ground; read it now, the
    // building may have moved.
    Vec3 e = exit ? exit->position() : leaving->transform()->position();
    leaving->transform()->SetPosition({e.x, 0, e.z});
    leaving->GoHome();
  });
  return s;
}

}  // namespace hl
