#include "farm/milk_factory_no_roof.h"

#include "player/camera_rig.h"

namespace hl {
namespace {
constexpr int kMilkPulls = 7;     // swings of the milking gesture
constexpr float kCentreDrop = 2;  // how far the centre sinks before it rises back
}  // namespace

void MilkFactoryNoRoof::Reflect(Fields<MilkFactoryNoRoof>& f) {
  f.Inherit<HandWorkedFactory>();
  f("effect", &MilkFactoryNoRoof::effect)("zoom", &MilkFactoryNoRoof::zoom);
}

void MilkFactoryNoRoof::Awake() {
  HandWorkedFactory::Awake();
  if (Transform* c = center.get()) centreRest_ = c->localPosition();
}

Sequence MilkFactoryNoRoof::StartStep() {
  BeginStep();
  Animal* animal = TakeAnimal();
  Transform* body = animal ? animal->transform() : nullptr;
  Transform* look = Facing(animal);
  Transform* player = PlayerBody();
  const float d = duration;
  Vec3 here = transform()->position();
  Vec3 entrance = enter ? enter->position() : here;
  Vec3 middle = center ? center->position() : here;
  Vec3 out = exit ? exit->position() : here;
  Vec3 away = out + Vec3{0, -1, -2};

  Sequence s = NewSequence();
  s.Append(tween::Move(body, Ground(body, entrance), d / 4).SetEase(Ease::Linear))
      .Join(tween::LookAt(look, entrance, d / 8).SetEase(Ease::Linear));
  s.AppendCall([this, d] {
    TakeOver();
    if (CameraRig* rig = CameraRig::active()) {
      if (zoom)
        rig->ZoomMilkMode(d / 4);
      else
        rig->MilkMode(d / 4);
    }
  });
  s.Append(tween::Move(body, Ground(body, middle), d / 8).SetEase(Ease::Linear))
      .Join(tween::LookAt(look, middle, d / 8).SetEase(Ease::Linear));
  s.AppendCall([] { SetRun(2); });
  s.Append(tween::Move(body, Ground(body, out), d / 8).SetEase(Ease::Linear))
      .Join(tween::LookAt(look, out, d / 8).SetEase(Ease::Linear))
      .Join(tween::Move(player, Ground(player, middle + Vec3{-1, -1, 0}), d / 8)
                .SetEase(Ease::Linear))
      .Join(tween::Rotate(PlayerModel(), {0, 90, 0}, d / 8).SetEase(Ease::InOutSine));
  s.AppendCall([this] { StartMilking(); });
  s.AppendInterval(d / 2);
  s.AppendCall([this, d] {
    StopMilking(d);
    SetRun(2);
  });
  s.Append(tween::Move(body, Ground(body, away), d / 8).SetEase(Ease::Linear))
      .Join(tween::LookAt(look, away, d / 8).SetEase(Ease::Linear))
      .Join(tween::Move(player, Ground(player, middle + Vec3{-2, -1, 0}), d / 8)
                .SetEase(Ease::Linear));
  s.AppendCall([this, d, a = Ref<Animal>(animal)] {
    SetRun(0);
    GiveBack();
    if (Animal* leaving = a.get()) leaving->GoHome();
    // The item appears at the centre's local position as this call ends: 2 units down,
    // from where the output pile's jump lifts it.
    // It rises back to where it rests, not by 2 from where it is: a rise cut short must
    // not leave the next step's item lower still.
    if (Transform* c = center.get()) {
      tween::Kill(c);
      c->SetLocalPosition(centreRest_ + Vec3{0, -kCentreDrop, 0});
      tween::LocalMove(c, centreRest_, d / 8).SetEase(Ease::Linear);
    }
  });
  return s;
}

void MilkFactoryNoRoof::StartMilking() {
  SetRun(0);
  if (HandIK* h = PlayerHands()) h->Milk(kMilkPulls);
  if (ParticleSystem* e = effect.get()) e->Play();
}

void MilkFactoryNoRoof::StopMilking(float d) {
  if (HandIK* h = PlayerHands()) h->Toggle(false);
  // The milk stops with the hands, or it would spray on between the steps.
  if (ParticleSystem* e = effect.get()) e->Stop();
  if (CameraRig* rig = CameraRig::active()) rig->PlayMode(d / 4);
}

}  // namespace hl
