#include "player/player.h"

#include <algorithm>
#include <cstdint>

#include "core/data.h"
#include "platform/engine.h"
#include "platform/tween/tween.h"
#include "player/joystick.h"
#include "player/zone.h"
#include "shared/feedback.h"
#include "shared/hud.h"

namespace hl {
namespace {

// With the thumb lifted he glides to a stop instead of halting dead: drag 10 keeps 80 %
// of his speed each 0.02 s step, so a run comes to rest in about a quarter of a second.
constexpr float kStopDrag = 10;

// The built humanoid stands about this tall in its own units (the model is scaled); labels
// keep this far, in world units, either side of the middle of him and his pile.
constexpr float kBodyHeight = 3.3f;
constexpr float kHalfWidth = 0.6f;

// Steps he keeps sliding along a face after the last push from it: rounding a tree, the
// straight line leaves its curve for a step or two before the next push, and turning back
// into it each time would halve his speed along it.
constexpr int kSlideMemory = 3;
// Less than this share of his speed left along the face is head-on: too little to say
// which way round, so he goes the way he last went.
constexpr float kHeadOn = 0.2f;

// The top of a pile of `count` items: the upper face of the highest slot's layer.
Vec3 PileTop(const Stack& s, int count) {
  return s.transform()->TransformPoint(s.Position(count - 1) + Vec3{0, 0.5f, 0});
}

}  // namespace

void Player::Reflect(Fields<Player>& f) {
  f("animator", &Player::animator)("model", &Player::model)("body", &Player::body)(
      "stack", &Player::stack)("money", &Player::money)("maxText", &Player::maxText)(
      "dust", &Player::dust)("ik", &Player::ik)("energy", &Player::energy)("skin", &Player::skin)(
      "color", &Player::color)("skins", &Player::skins)("speed", &Player::speed,
                                                        Range::NonNegative());
}

Player* Player::active() { return FindInstance(active_); }

void Player::Awake() {
  skinIndex = -1;
  if (Renderer* r = skin.get()) r->SetColor(color);
  if (Stack* m = money.get()) m->SetCount(Wallet::money(), -1);
  if (Stack* s = stack.get()) s->size.y = Data::capacity();
  if (Stack* m = money.get()) {
    m->onPush.Add(this, &Player::MoneyArrived);
    m->onPop.Add(this, &Player::MoneyLeft);
    m->onEmpty.Add(this, &Player::MoneyEmpty);
  }
  if (Stack* s = stack.get()) {
    s->onPush.Add(this, &Player::CarryChanged);
    s->onPop.Add(this, &Player::CarryChanged);
  }
  if (TextLabel* t = maxText.get()) t->SetEnabled(false);
  if (Wallet* w = Wallet::active()) w->onChange.Add(this, &Player::MoneyChanged);
}

void Player::OnDestroy() {
  // The wallet outlives every level.
  if (Wallet* w = Wallet::active()) w->onChange.Remove(this, &Player::MoneyChanged);
}

void Player::Update() {
  setDirection = Joystick::stay;
  direction.x = Joystick::direction.x;
  direction.z = Joystick::direction.y;
  onSteer.Invoke(Joystick::stay);
  Rigidbody* b = body.get();
  if (Joystick::stay) {
    if (direction.SqrLength() > 0.01f)
      if (Transform* m = model.get()) m->SetRotation(Quat::LookRotation(direction));
    if (b) b->drag = 0;
  } else if (b) {
    b->drag = kStopDrag;
  }
  if (ParticleSystem* d = dust.get()) {
    bool running = direction.SqrLength() > 0.25f;
    if (running && !d->isPlaying())
      d->Play();
    else if (!running && d->isPlaying())
      d->Stop();
  }
  if (Animator* a = animator.get()) a->SetFloat(Animator::kRun, b ? b->velocity.Length() : 0);
  // MAX stands on the full pile's top; the label spacer lifts it clear of the pile.
  TextLabel* t = maxText.get();
  Stack* s = stack.get();
  if (t && s && t->enabled() && s->maxCount() > 0)
    t->transform()->SetPosition(PileTop(*s, s->maxCount()));
}

// Late, once the pile has its items and MAX its place for this frame.
void Player::LateUpdate() {
  Camera* cam = CurrentEngine().render.mainCamera();
  if (!cam) return;
  // The figure the labels keep clear of: from the feet to the top of the hat, and the
  // pile on the back from its foot to its top item.
  Vec3 feet = transform()->position();
  Transform* m = model.get();
  figure_.clear();
  figure_.push_back(feet);
  figure_.push_back(m ? m->TransformPoint({0, kBodyHeight, 0}) : feet + Vec3{0, kBodyHeight, 0});
  if (Stack* s = stack.get(); s && s->count() > 0 && s->gameObject()->activeInHierarchy()) {
    figure_.push_back(s->transform()->position());
    figure_.push_back(PileTop(*s, s->count()));
  }
  float dt = CurrentEngine().clock.deltaTime();
  labels_.Place(*cam, figure_, kHalfWidth, maxText.get(), dt);
  // Seen from his middle up: what hides only his feet (a fence rail) may stay.
  seenAt_.clear();
  seenAt_.push_back(Vec3::Lerp(figure_[0], figure_[1], 0.45f));
  for (size_t i = 1; i < figure_.size(); ++i) seenAt_.push_back(figure_[i]);
  occluders_.Update(*cam, seenAt_, transform(), dt);
}

void Player::FixedUpdate() {
  if (!setDirection) return;
  if (Rigidbody* b = body.get()) b->velocity = Slide(direction * speed, b->contactNormal());
}

// Steered into a tree, a wall or a corner he runs on along its face at full speed instead
// of pressing on the spot: the part of the steering that points into the face goes, the
// rest is scaled back up. Straight at it, he turns the way he last slid.
Vec3 Player::Slide(Vec3 velocity, Vec3 contactNormal) {
  if (contactNormal.SqrLength() > 0) {
    slideNormal_ = contactNormal;
    slideSteps_ = kSlideMemory;
  } else if (slideSteps_ > 0) {
    --slideSteps_;
  }
  if (slideSteps_ == 0) return velocity;
  const Vec3 n = slideNormal_;
  float into = Vec3::Dot(velocity, n);
  if (into >= 0) return velocity;  // steering away from it: nothing to slide along
  float speedNow = velocity.Length();
  Vec3 left{-n.z, 0, n.x};
  Vec3 along = velocity - n * into;
  if (along.SqrLength() < kHeadOn * kHeadOn * speedNow * speedNow)
    along = left * slideSide_;
  else
    slideSide_ = Vec3::Dot(along, left) >= 0 ? 1.0f : -1.0f;
  return along.Normalized() * speedNow;
}

void Player::OnTriggerEnter(Collider* other) {
  Stack* s = other->GetComponentInParent<Stack>();
  if (s) Punch(s, true);
  // A zone's stack (a pay pad's) is the zone's business: the player only tells it.
  if (Zone* zone = Zone::Of(other)) {
    zone->PlayerEnter();
    return;
  }
  if (s) StackEnter(s);
}

void Player::OnTriggerExit(Collider* other) {
  Stack* s = other->GetComponentInParent<Stack>();
  if (s) Punch(s, false);
  if (Zone* zone = Zone::Of(other)) {
    zone->PlayerExit();
    return;
  }
  if (s) StackExit(s);
}

Stack* Player::SideFor(const Stack* other) const {
  return other->type == ItemType::Money ? money.get() : stack.get();
}

// The stack's model swells as he steps on and settles as he steps off. Targeted at the
// model, so that the next contact's Kill ends the last one.
void Player::Punch(Stack* other, bool entering) {
  Transform* m = other->model.get();
  if (!m) return;
  tween::Kill(m);
  tween::NewSequence()
      .Append(tween::Scale(m, entering ? 1.1f : 1.0f, 0.05f).SetEase(Ease::Linear))
      .Append(tween::PunchScale(m, Vec3::One() * (entering ? 0.1f : -0.1f), 0.2f, 1, 1))
      .SetTarget(m);
}

void Player::StackEnter(Stack* other) {
  Stack* side = SideFor(other);
  if (!side) return;
  if (other->mode == Mode::In)
    other->AddSource(side);
  else if (other->mode == Mode::Out)
    side->AddSource(other);
}

void Player::StackExit(Stack* other) {
  Stack* side = SideFor(other);
  if (!side) return;
  if (other->mode == Mode::In)
    other->RemoveSource(side);
  else if (other->mode == Mode::Out)
    side->RemoveSource(other);
}

// The pile is the money: a coin landing on it or leaving it is a coin of the wallet.
void Player::MoneyArrived() {
  Stack* m = money.get();
  Wallet::Add(1, MoneyChange::Coin, {MoneySource::Collected, m ? m->giver() : nullptr});
}
void Player::MoneyLeft() {
  Stack* m = money.get();
  Wallet::Add(-1, MoneyChange::Coin, {MoneySource::Given, m ? m->taker() : nullptr});
}

void Player::MoneyEmpty() {
  if (Hud* h = Hud::active()) h->CheckMoney();
}

void Player::MoneyChanged(int, int delta, MoneyChange kind) {
  // A coin has already moved the pile; a lump moves it here, without flying coins.
  if (kind != MoneyChange::Lump) return;
  if (Stack* m = money.get()) m->SetCount(m->count() + delta, -1);
}

void Player::NextSkin(int delta) {
  ShowLook(skinIndex, false);
  int64_t next = int64_t{skinIndex} + delta;  // a delta of any size lands on an end
  skinIndex = static_cast<int>(std::clamp<int64_t>(next, -1, std::ssize(skins) - 1));
  ShowLook(skinIndex, true);
}

void Player::ShowLook(int index, bool visible) {
  if (index >= 0) {
    if (index < std::ssize(skins))
      if (Transform* look = skins[static_cast<size_t>(index)].get())
        look->gameObject()->SetActive(visible);
    return;
  }
  if (Renderer* r = skin.get()) {
    r->SetEnabled(visible);
    return;
  }
  // A body built of parts has no one renderer: its parts all hang under the hips.
  Animator* a = animator.get();
  Transform* hips = a ? a->bones.hips.get() : nullptr;
  if (!hips) return;
  std::vector<Renderer*> parts;
  hips->GetComponentsInChildren(parts, true);
  for (Renderer* part : parts) part->SetEnabled(visible);
}

void Player::CarryChanged() {
  if (Feedback* e = Feedback::active()) e->Item();
  Stack* s = stack.get();
  if (!s) return;
  if (TextLabel* t = maxText.get()) t->SetEnabled(s->isFull());
  if (HandIK* h = ik.get()) h->Toggle(!s->isEmpty());
}

void Player::Toggle(bool active) {
  Rigidbody* b = body.get();
  Stack* s = stack.get();
  TextLabel* t = maxText.get();
  if (active) {
    SetEnabled(true);
    direction = Vec3::Zero();
    if (b) {
      b->isKinematic = false;
      b->interpolate = true;
    }
    if (Joystick* c = Joystick::active()) c->ShowStick(0.5f);
    if (s) s->gameObject()->SetActive(true);
    if (t) t->gameObject()->SetActive(true);
    CarryChanged();
  } else {
    SetEnabled(false);
    if (b) {
      b->isKinematic = true;
      b->interpolate = false;
      b->velocity = Vec3::Zero();
    }
    if (Joystick* c = Joystick::active()) c->HideStick(0.5f);
    if (s) s->gameObject()->SetActive(false);
    if (t) t->gameObject()->SetActive(false);
    if (HandIK* h = ik.get()) h->Toggle(false);
    if (Animator* a = animator.get()) a->SetFloat(Animator::kRun, 0);
    if (ParticleSystem* d = dust.get()) d->Stop();
  }
}

void Player::TakeControl() {
  if (takers_++ == 0) Toggle(false);
}

void Player::GiveControl() {
  if (takers_ <= 0) return;
  if (--takers_ == 0) Toggle(true);
}

void Player::LiftShow(Transform* item, float xSize, std::function<void()> onComplete) {
  TakeControl();
  liftItem_ = item;
  liftParent_ = item->parent();
  liftLocal_ = item->localPosition();
  liftSize_ = xSize;
  liftDone_ = std::move(onComplete);
  Vec3 front = item->position() + item->forward();
  // Owned: its calls reach this player, so the show ends if the player goes.
  Sequence seq = NewSequence();
  seq.Append(tween::Move(transform(), {front.x, 0, front.z}, 0.5f));
  // Facing the item: along its backward direction.
  if (Transform* m = model.get())
    seq.Join(tween::Rotate(m, Quat::LookRotation(-item->forward()).EulerAngles(), 0.5f));
  seq.AppendCall([this] { LiftUp(); });
  seq.AppendInterval(2.5f);
  seq.AppendCall([this] { LiftDown(); });
  seq.AppendInterval(1.5f);
  seq.AppendCall([this] {
    GiveControl();
    std::function<void()> done = std::move(liftDone_);
    if (done) done();
  });
}

void Player::LiftUp() {
  Transform* it = liftItem_.get();
  HandIK* h = ik.get();
  if (!it || !h) return;
  if (Transform* r = h->right.get()) it->SetParent(r, true);
  tween::LocalJump(it, {0, 0, -liftSize_}, 0.25f, 1, 0.3f);
  h->Push(5, liftSize_);
}

void Player::LiftDown() {
  if (HandIK* h = ik.get()) h->Toggle(false);
  if (Animator* a = animator.get()) a->SetTrigger(Animator::kVictory);
  if (Transform* it = liftItem_.get()) {
    it->SetParent(liftParent_.get(), true);
    tween::LocalJump(it, liftLocal_, 0.25f, 1, 0.3f);
  }
}

}  // namespace hl
