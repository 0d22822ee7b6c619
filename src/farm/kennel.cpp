/*
 * Runs the two scenes that fill the dog's gauge, petting and the thrown bone, and keeps the patio
 * and the bone offer in step with them. Caress is started by the patio, ReceiveReward by the
 * reward's event; each goes through BeginScene, builds its own sequence and passes it to EndScene,
 * which stores it in scene_. While scene_ is alive, isBusy refuses a second scene and keeps the
 * patio shut.
 */
#include "farm/kennel.h"

#include "farm/dog.h"
#include "platform/engine.h"
#include "player/energy.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "shared/feedback.h"
#include "shared/hand_ik.h"
#include "shared/visibility_watcher.h"

namespace hl {
namespace {

constexpr float kTurnTime = 0.25f;
constexpr float kPetDistance = 2;  // the player stops this far from the dog
constexpr int kPetStrokes = 3;
constexpr float kStrokeTime = 0.5f;  // one stroke of the petting gesture
constexpr float kFillTime = 1;
const Vec3 kHeartsAbove{0, 2.5f, 0};
const Vec3 kBoneInHand{0.75f, -0.5f, 0.25f};

Transform* ModelOf(Player* p) { return p->model ? p->model.get() : p->transform(); }

// Turns about the vertical only, by aiming at the point at the height of `t`. A point straight
// above or below leaves no direction to face, so the turn is skipped.
void LookAtFlat(Transform* t, Vec3 point) {
  Vec3 at{point.x, t->position().y, point.z};
  if ((at - t->position()).SqrLength() > 1e-10f) t->LookAt(at);
}

}  // namespace

void Kennel::Reflect(Fields<Kennel>& f) {
  f.Inherit<Pasture>();
  f("patio", &Kennel::patio)("dog", &Kennel::dog)("reward", &Kennel::reward)("bone", &Kennel::bone)(
      "petEnergy", &Kennel::petEnergy, Range::Positive());
}

void Kennel::Awake() {
  Pasture::Awake();
  if (Reward* r = reward.get()) {
    r->onReceive.Add(this, &Kennel::ReceiveReward);
    r->onFinish.Add(this, &Kennel::FinishReward);
    r->onResume.Add(this, &Kennel::ResumeReward);
    r->active = level() > 0;
    hooked_ = true;
  }
}

void Kennel::OnDestroy() {
  Pasture::OnDestroy();
  scene_.Kill();
  if (!hooked_) return;
  if (Reward* r = reward.get()) {
    r->onReceive.Remove(this, &Kennel::ReceiveReward);
    r->onFinish.Remove(this, &Kennel::FinishReward);
    r->onResume.Remove(this, &Kennel::ResumeReward);
  }
}

void Kennel::Start() { UpdatePatio(); }

// Touches the collider only when its state has to change, so it can be called after every event.
void Kennel::UpdatePatio() {
  Collider* p = patio.get();
  if (!p) return;
  Dog* d = dog.get();
  bool open = level() > 0 && d && d->isWaiting() && d->isEmpty() && !isBusy();
  if (p->enabled() != open) p->SetEnabled(open);
}

void Kennel::OfferBone() {
  if (Reward* r = reward.get()) r->active = !dog || dog->isEmpty();
}

// Paid for: the dog appears with it, tired, so the bone is on offer at once, as after
// the cheat's build.
void Kennel::Upgrade(float delay) {
  Pasture::Upgrade(delay);
  // Only the step to level 1 brings the offer; later upgrades leave it as it stands.
  if (level() == 1) OfferBone();
  UpdatePatio();
}

void Kennel::ForceUpgrade() {
  Pasture::ForceUpgrade();
  OfferBone();
  UpdatePatio();
}

void Kennel::DogCameHome() {
  if (Reward* r = reward.get()) r->active = level() > 0;
}

// Every test comes before the first change, so on false the dog and the player are as they were.
bool Kennel::BeginScene() {
  Dog* d = dog.get();
  Player* p = Player::active();
  if (!d || !p || isBusy()) return false;
  d->StopWaiting();
  if (VisibilityWatcher* m = d->model.get()) LookAtFlat(m->transform(), p->transform()->position());
  p->TakeControl();
  LookAtFlat(ModelOf(p), d->transform()->position());
  return true;
}

void Kennel::Caress() {
  Dog* d = dog.get();
  // Has to come before BeginScene, which ends the dog's waiting.
  if (!d || !d->isEmpty() || !d->isWaiting()) return;
  if (!BeginScene()) return;
  if (Reward* r = reward.get()) r->active = false;
  Player* p = Player::active();
  Transform* body = p->transform();
  Vec3 to = d->transform()->position() - body->position();
  to.y = 0;
  float distance = to.Length();
  // Stops kPetDistance short of the dog: from 5 units away he walks 3 towards it, from 1 unit away
  // he steps 1 back. At no distance there is no direction, and he stays put.
  Vec3 step = distance > 1e-5f ? to / distance * (distance - kPetDistance) : Vec3{};
  Sequence s = NewSequence();
  s.Append(tween::LookAt(ModelOf(p), d->transform()->position(), kTurnTime));
  s.Join(tween::MoveBy(body, step, kTurnTime));
  s.AppendCall([] {
    if (Player* pl = Player::active())
      if (HandIK* h = pl->ik.get()) h->Pet(kPetStrokes);
  });
  // Pet only starts the gesture; the sequence itself waits 3 * 0.5 = 1.5 seconds for the strokes.
  s.AppendInterval(kPetStrokes * kStrokeTime);
  EndScene(s, petEnergy);
}

// The end both scenes share: hearts over the dog, its gauge filling, the player's
// controls back, and the dog at work for `seconds`.
void Kennel::EndScene(Sequence& s, float seconds) {
  s.AppendInterval(0.5f);
  s.AppendCall([this] {
    if (Feedback* e = Feedback::active())
      if (Dog* dd = dog.get()) e->Love(dd->transform()->position() + kHeartsAbove);
  });
  // A dog without a gauge gets no filling tween, and the closing call then follows the hearts
  // directly.
  if (Dog* d = dog.get())
    if (Energy* e = d->energy.get()) s.Append(e->Max(kFillTime));
  s.AppendCall([this, seconds] {
    // Let go first, so that isBusy is already false if the calls below lead to UpdatePatio.
    scene_.Reset();
    if (Player* pl = Player::active()) pl->GiveControl();
    if (Dog* dd = dog.get()) dd->AddEnergy(1, seconds);
  });
  // Stored before UpdatePatio, which reads it through isBusy and closes the patio.
  scene_ = s;
  UpdatePatio();
}

void Kennel::ReceiveReward() {
  Dog* d = dog.get();
  Player* p = Player::active();
  Transform* b = bone.get();
  if (!d || !p) return;
  HandIK* hands = p->ik.get();
  Transform* hand = hands ? hands->right.get() : nullptr;
  if (!BeginScene()) return;
  // Comes after BeginScene, so a bone refused because a scene is running is not used up.
  if (Reward* r = reward.get()) r->Use();  // counted, and not offered again while it runs
  Sequence s = NewSequence();
  s.Append(tween::LookAt(ModelOf(p), d->transform()->position(), kTurnTime));
  if (b && hand) {
    // Where the bone lies between scenes, noted before it moves to the hand; the end of the throw
    // puts it back there.
    bonePosition_ = b->position();
    b->SetLocalScale(Vec3::One());
    b->SetParent(hand, true);
    b->SetLocalRotation(Quat::Identity());
    Transform* zone = reward ? reward->transform() : transform();
    Transform* head = d->head ? d->head.get() : d->transform();
    s.Append(tween::LocalMove(b, kBoneInHand, kTurnTime));
    // Out of the hand before the throw, or the arm's movement would carry the bone along in
    // flight.
    s.AppendCall([b, zone] { b->SetParent(zone, true); });
    s.AppendInterval(0.25f);
    s.Append(tween::Jump(b, head->position(), 2, 1, 0.5f).OnComplete([this, b] {
      b->SetPosition(bonePosition_);
    }));
    s.Join(tween::LocalRotate(b, {0, 90, 0}, 0.5f).OnComplete([b] {
      b->SetLocalRotation(Quat::Identity());
    }));
    // Runs alongside the jump; the zero scale at its end hides the bone until the next scene sets
    // it to one.
    s.Join(tween::Scale(b, 0.66f, 0.5f).OnComplete([b] { b->SetLocalScale(Vec3::Zero()); }));
  }
  EndScene(s, reward ? static_cast<float>(reward->duration) : petEnergy);
}

// Plays no scene and leaves the player alone: the energy goes straight to the dog.
void Kennel::ResumeReward(float value) {
  if (Dog* d = dog.get()) d->AddEnergy(value, reward ? static_cast<float>(reward->duration) : 0);
}

void Patio::PlayerEnter() {
  if (Kennel* k = GetComponentInParent<Kennel>()) k->Caress();
}

}  // namespace hl
