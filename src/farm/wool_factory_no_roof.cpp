/*
 * Plays one shearing step as a single tween sequence whose callbacks switch the player between
 * walking and shearing. StartStep reads the markers and the animal once, then queues four moves
 * taking d/4, d/8, d/2 and d/8, which add up to the whole duration. Control is taken after the
 * first move and given back at the end, so TakeOver and GiveBack must stay paired, as must
 * StartShearing and StopShearing.
 */
#include "farm/wool_factory_no_roof.h"

#include "farm/wool_factory.h"
#include "player/camera_rig.h"

namespace hl {
namespace {
constexpr float kBladeTime = 0.25f;  // a blade's pop and each of its passes
}  // namespace

void WoolFactoryNoRoof::Reflect(Fields<WoolFactoryNoRoof>& f) {
  f.Inherit<HandWorkedFactory>();
  f("effect", &WoolFactoryNoRoof::effect)("scissor1", &WoolFactoryNoRoof::scissor1)(
      "scissor2", &WoolFactoryNoRoof::scissor2);
}

// At a duration of 5 this gives 10 passes, which at kBladeTime each last 2.5 seconds, the d / 2 of
// the fleece tween.
int WoolFactoryNoRoof::ShearCount(float duration) { return RoundToEvenInt(duration * 0.5f * 4); }

void WoolFactoryNoRoof::Awake() {
  HandWorkedFactory::Awake();
  if (Transform* b = scissor1.get()) b->SetLocalScale(Vec3::Zero());
  if (Transform* b = scissor2.get()) b->SetLocalScale(Vec3::Zero());
}

Sequence WoolFactoryNoRoof::StartStep() {
  BeginStep();
  Animal* animal = TakeAnimal();
  Transform* body = animal ? animal->transform() : nullptr;
  Transform* look = Facing(animal);
  Transform* fleece = animal ? animal->skin.get() : nullptr;
  Transform* player = PlayerBody();
  const float d = duration;
  const int passes = ShearCount(d);
  // A marker that is not set falls back to the factory's own position.
  Vec3 here = transform()->position();
  Vec3 entrance = enter ? enter->position() : here;
  Vec3 middle = center ? center->position() : here;
  Vec3 out = exit ? exit->position() : here;

  Sequence s = NewSequence();
  s.Append(tween::Move(body, Ground(body, entrance), d / 4).SetEase(Ease::Linear))
      .Join(tween::LookAt(look, entrance, d / 8).SetEase(Ease::Linear));
  s.AppendCall([this, d] {
    TakeOver();
    if (CameraRig* rig = CameraRig::active()) rig->MilkMode(d / 4);
    SetRun(2);
  });
  s.Append(tween::Move(body, Ground(body, middle), d / 8).SetEase(Ease::Linear))
      .Join(tween::LookAt(look, middle, d / 8).SetEase(Ease::Linear))
      .Join(tween::LookAt(PlayerModel(), middle, d / 8).SetEase(Ease::InOutSine))
      .Join(tween::Move(player, Ground(player, middle + Vec3{0, 0, -2}), d / 8)
                .SetEase(Ease::Linear));
  // The blade tweens run outside this sequence, so only the fleece tween below sets how long
  // shearing lasts.
  s.AppendCall([this, passes] { StartShearing(passes); });
  s.Append(tween::Scale(fleece, 0.5f, d / 2).SetEase(Ease::Linear));
  s.AppendCall([this, d] {
    StopShearing();
    if (CameraRig* rig = CameraRig::active()) rig->PlayMode(d / 4);
    SetRun(2);
  });
  s.Append(tween::Move(body, Ground(body, out), d / 8).SetEase(Ease::Linear))
      .Join(tween::LookAt(look, out, d / 8).SetEase(Ease::Linear))
      .Join(tween::Move(player, Ground(player, middle + Vec3{0, 0, -3}), d / 8)
                .SetEase(Ease::Linear));
  // Held as a Ref because the callback runs a whole step later, when the animal may be gone.
  s.AppendCall([this, a = Ref<Animal>(animal)] {
    SetRun(0);
    GiveBack();
    SendShornHome(a.get());
  });
  return s;
}

void WoolFactoryNoRoof::StartShearing(int passes) {
  SetRun(0);
  if (HandIK* h = PlayerHands()) h->Scissors(passes);
  if (ParticleSystem* e = effect.get()) e->Play();
  // The blades open and close like shears, one pass per gesture swing.
  struct Blade {
    Transform* t;
    Vec3 euler;
  } blades[] = {{scissor1.get(), {0, 210, 180}}, {scissor2.get(), {0, 150, 0}}};
  for (const Blade& b : blades) {
    if (!b.t) continue;
    tween::Scale(b.t, 1.0f, kBladeTime).SetEase(Ease::OutBack);
    // Yoyo turns the blade out on one pass and back on the next.
    tween::LocalRotate(b.t, b.euler, kBladeTime)
        .SetEase(Ease::InOutSine)
        .SetLoops(passes, LoopType::Yoyo);
  }
}

void WoolFactoryNoRoof::StopShearing() {
  if (HandIK* h = PlayerHands()) h->Toggle(false);
  if (ParticleSystem* e = effect.get()) e->Stop();
  for (Transform* b : {scissor1.get(), scissor2.get()})
    if (b) tween::Scale(b, 0.0f, kBladeTime).SetEase(Ease::InBack);
}

}  // namespace hl
