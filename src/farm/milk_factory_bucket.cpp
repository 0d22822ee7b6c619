/*
 * Builds the milking step in which player and cow walk side by side, and moves the bucket between
 * the yard and his hand. StartStep claims the player and switches his controls off at once, then
 * lays out the sequence; TakeBucket runs in it when the cow reaches the entrance, PutBucketBack
 * when the bucket has been emptied. With a `duration` of 8 the parts last 2 + 1 + 4 + 2 + 1 = 10
 * seconds.
 */
#include "farm/milk_factory_bucket.h"

#include "player/camera_rig.h"

namespace hl {
namespace {
constexpr float kMilkingPause = 2;     // seconds the milk runs into the bucket
const Vec3 kBeside{-6.5f, 0, -1.25f};  // where the player walks, from the cow's point
}  // namespace

void MilkFactoryBucket::Reflect(Fields<MilkFactoryBucket>& f) {
  f.Inherit<HandWorkedFactory>();
  f("bucket", &MilkFactoryBucket::bucket)("effect", &MilkFactoryBucket::effect);
}

void MilkFactoryBucket::Awake() {
  HandWorkedFactory::Awake();
  if (Transform* b = bucket.get()) b->gameObject()->SetActive(false);
}

Sequence MilkFactoryBucket::StartStep() {
  BeginStep();
  Animal* animal = TakeAnimal();
  Transform* body = animal ? animal->transform() : nullptr;
  Transform* look = Facing(animal);
  Transform* player = PlayerBody();
  Transform* pail = bucket.get();
  const float d = duration;
  Vec3 here = transform()->position();
  Vec3 entrance = enter ? enter->position() : here;
  Vec3 middle = center ? center->position() : here;
  Vec3 out = exit ? exit->position() : here;
  TakeOver();
  SetRun(5);

  Sequence s = NewSequence();
  s.Append(tween::Move(body, Ground(body, entrance), d / 4).SetEase(Ease::Linear))
      .Join(tween::LookAt(look, entrance, d / 8).SetEase(Ease::Linear))
      .Join(tween::Move(player, Ground(player, entrance + kBeside), d / 8)
                .SetEase(Ease::Linear)
                .OnComplete([] { SetRun(0); }))
      .Join(tween::LookAt(PlayerModel(), entrance, d / 8).SetEase(Ease::Linear));
  // Must precede the hop below, whose local target is meant relative to the hand the bucket is put
  // into here.
  s.AppendCall([this, d] { TakeBucket(d); });
  s.Append(tween::LocalJump(pail, {0, 0.25f, -0.25f}, 1, 1, d / 8))
      .Join(tween::LocalRotate(pail, {0, 0, 50}, d / 8));
  s.Append(tween::Move(body, Ground(body, out), d / 2).SetEase(Ease::Linear).OnComplete([this] {
     if (ParticleSystem* e = effect.get()) e->Stop();
   }))
      .Join(tween::LookAt(look, out, d / 8)
                .SetEase(Ease::Linear)
                .OnStart([this, a = Ref<Animal>(animal)] {
                  ParticleSystem* e = effect.get();
                  Animal* cow = a.get();
                  // Without the cow the effect still plays, from wherever it was left.
                  if (e && cow) {
                    e->transform()->SetParent(cow->transform(), false);
                    e->transform()->SetLocalPosition({0, 0.3f, -1});
                  }
                  if (e) e->Play();
                  SetRun(5);
                }))
      .Join(tween::Move(player, Ground(player, out + kBeside), d / 2)
                .SetEase(Ease::Linear)
                .OnComplete([] { SetRun(0); }));
  s.AppendInterval(kMilkingPause);
  // Aims at the centre as it stood when the step was built.
  s.Append(tween::Jump(pail, middle, 2, 1, d / 8));
  s.AppendCall([this, d, a = Ref<Animal>(animal)] {
    PutBucketBack();
    if (HandIK* h = PlayerHands()) h->Toggle(false);
    if (CameraRig* rig = CameraRig::active()) rig->PlayMode(d / 4);
    GiveBack();
    if (Animal* leaving = a.get()) leaving->GoHome();
  });
  return s;
}

void MilkFactoryBucket::TakeBucket(float d) {
  HandIK* h = PlayerHands();
  if (h) h->Toggle(true);
  if (CameraRig* rig = CameraRig::active()) rig->BucketMode(d / 4);
  Transform* pail = bucket.get();
  Transform* hand = h ? h->right.get() : nullptr;
  // Comes after the hands and the camera, so these change even with no bucket set.
  if (!pail) return;
  if (hand) pail->SetParent(hand, true);
  // Set after the change of parent, so it lines up with the hand; the tween that follows tilts it
  // from there.
  pail->SetLocalRotation(Quat::Identity());
  pail->gameObject()->SetActive(true);
}

void MilkFactoryBucket::PutBucketBack() {
  Transform* pail = bucket.get();
  if (!pail) return;
  // Beside the centre in the hierarchy, or under the factory itself if no centre is set.
  Transform* home = center ? center->parent() : transform();
  pail->SetParent(home, true);
  pail->SetLocalRotation(Quat::Identity());
  pail->gameObject()->SetActive(false);
}

}  // namespace hl
