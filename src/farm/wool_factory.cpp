/*
 * Shears one animal per step: it walks to the entrance, then to the exit while turning to face
 * back past the entrance, has its fleece shrunk to half size and is sent home.
 */
#include "farm/wool_factory.h"

namespace hl {

// The parts add up to d: a quarter for each walk and half for the shearing, so a 4 second step
// reaches the exit at 2.
Sequence WoolFactory::StartStep() {
  Animal* animal = TakeAnimal();
  Transform* body = animal ? animal->transform() : nullptr;
  Transform* look = Facing(animal);
  Transform* fleece = animal ? animal->skin.get() : nullptr;
  float d = duration;
  Vec3 here = transform()->position();
  Transform* in = enter.get();
  Vec3 entrance = in ? in->position() : here;
  Vec3 behind = in ? entrance - in->forward() : here;
  Vec3 out = exit ? exit->position() : here;

  Sequence s = NewSequence();
  s.Append(tween::Move(body, entrance, d / 4).SetEase(Ease::Linear))
      .Join(tween::LookAt(look, entrance, d / 8).SetEase(Ease::Linear));
  s.Append(tween::Move(body, out, d / 4).SetEase(Ease::Linear))
      .Join(tween::LookAt(look, behind, d / 8).SetEase(Ease::Linear));
  s.Append(tween::Scale(fleece, 0.5f, d / 2).SetEase(Ease::Linear));
  s.AppendCall([a = Ref<Animal>(animal)] { SendShornHome(a.get()); });
  return s;
}

void SendShornHome(Animal* animal) {
  if (!animal) return;
  animal->GoHome();
  // The fleece waits 2 seconds and grows back over 1, while the animal is already on its way.
  if (Transform* f = animal->skin.get())
    tween::Scale(f, 1.0f, 1.0f).SetDelay(2).SetEase(Ease::OutBack);
}

}  // namespace hl
