#include "farm/animal.h"

#include <cmath>
#include <cstring>

#include "core/level.h"
#include "farm/paddock.h"
#include "farm/shepherd.h"
#include "platform/engine.h"
#include "player/player.h"
#include "shared/feedback.h"
#include "shared/visibility_watcher.h"

namespace hl {

namespace {
// The walk cycle: legs swing four times a second (8 pi radians), which reads as a busy
// trot at the game's camera for every kind from a chicken to a cow; each animal starts at
// its own point of two cycles, so a herd never steps in unison.
constexpr float kStrideBeat = 25.132742f;
constexpr float kStartSpread = 12.566371f;
// Facing in the ring turns one part in kTurnParts of the way to the new heading each frame: at 60
// frames a second a turn settles in about a third of a second, so a caught animal swings
// round smoothly instead of snapping to every jolt of the physics.
constexpr float kTurnParts = 8;
}  // namespace

void Animal::Reflect(Fields<Animal>& f) {
  f("body", &Animal::body)("coll", &Animal::coll)("model", &Animal::model)("head", &Animal::head)(
      "forwardLegs", &Animal::forwardLegs)("backLegs", &Animal::backLegs)("tail", &Animal::tail)(
      "skin", &Animal::skin)("baby", &Animal::baby)("type", &Animal::type)(
      "speed", &Animal::speed, Range::Positive())("idleScale", &Animal::idleScale)(
      "idleTime", &Animal::idleTime, Range::Positive())("headAngle", &Animal::headAngle)(
      "legAngle", &Animal::legAngle)("tailAngle", &Animal::tailAngle)(
      "roamRadius", &Animal::roamRadius, Range::NonNegative())("isSkin", &Animal::isSkin)(
      "isBaby", &Animal::isBaby);
}

void Animal::Awake() {
  if (!body) body = GetComponent<Rigidbody>();
  if (!coll) coll = GetComponent<Collider>();
  if (!model) model = GetComponentInChildren<VisibilityWatcher>(true);
  baseScale_ = transform()->localScale();
  const LayerNames& layers = gameObject()->scene().layers;
  animalLayer_ = layers.NameToLayer("Animal");
  defaultLayer_ = layers.NameToLayer("Default");
  if (animalLayer_ < 0) animalLayer_ = gameObject()->layer;
}

// The creation steps, in the order the rest relies on: the trigger flag before any
// contact, home before the first grazing step moves it.
void Animal::Start() {
  // The level's following mode, read once: it does not change while a level runs.
  Level* level = Level::active();
  isLine_ = level && level->isLine;
  if (Collider* c = coll.get()) c->isTrigger = isLine_;
  distance_ = {100, 100, 100};
  if (!homeGiven_) home = transform()->position();
  lastPosition_ = transform()->position();
  Idle();
  if (isSkin) {
    if (Rigidbody* b = body.get()) {
      b->isKinematic = true;
      b->interpolate = false;
    }
  } else {
    isEating = true;
    caught = false;
    inZone = true;
    if (!homeGiven_) Eat(true);
  }
  Random& random = CurrentEngine().random;
  if (Transform* front = forwardLegs.get()) {
    forwardAngles_ = front->localEulerAngles();
    if (Transform* back = backLegs.get()) backAngles_ = back->localEulerAngles();
    if (Transform* h = head.get()) headAngles_ = h->localEulerAngles();
    stepOffset_ = random.Range(0.0f, kStartSpread);
  }
  if (VisibilityWatcher* m = model.get()) {
    m->transform()->SetLocalEulerAngles({0, random.Range(-180.0f, 180.0f), 0});
    m->onHide.Add(this, &Animal::OnHide);
    m->onShow.Add(this, &Animal::OnShow);
    hooked_ = true;
  }
  // A copy starts where it was made, on the caught layer of its original: the walk home
  // ends on the grazing layer, and grazing there.
  if (homeGiven_ && !isSkin) GoHome();
}

void Animal::GiveHome(Vec3 at) {
  home = at;
  homeGiven_ = true;
}

void Animal::OnDestroy() {
  if (!hooked_) return;
  if (VisibilityWatcher* m = model.get()) {
    m->onHide.Remove(this, &Animal::OnHide);
    m->onShow.Remove(this, &Animal::OnShow);
  }
}

void Animal::Idle() {
  VisibilityWatcher* m = model.get();
  if (!m) return;
  Random& random = CurrentEngine().random;
  tween::ScaleY(m->transform(), idleScale, random.Range(idleTime - 0.05f, idleTime + 0.05f))
      .SetLoops(-1, LoopType::Yoyo);
  if (Transform* t = tail.get()) {
    Vec3 e = t->localEulerAngles();
    t->SetLocalEulerAngles({e.x, e.y - tailAngle, e.z});
    tween::LocalRotate(t, {e.x, e.y + tailAngle, e.z},
                       random.Range(idleTime + 0.05f, idleTime + 0.15f))
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
  }
}

bool Animal::isVisible() const {
  const VisibilityWatcher* m = model.get();
  return !m || m->isVisible;
}

float Animal::Radius() const {
  const auto* sphere = dynamic_cast<const SphereCollider*>(coll.get());
  return sphere ? sphere->radius * transform()->lossyScale().x : 0.5f;
}

Vec3 Animal::BodyPosition() const {
  const Rigidbody* b = body.get();
  return b && !b->isKinematic ? b->position() : transform()->position();
}

// ---- each frame ----

void Animal::Update() {
  if (!isVisible()) return;
  if (isSkin) {
    if (Player* p = Player::active()) {
      transform()->SetPosition(p->transform()->position());
      if (VisibilityWatcher* m = model.get(); m && p->model)
        m->transform()->SetForward(p->model->forward());
    }
  }
  Vec3 position = transform()->position();
  float dt = CurrentEngine().clock.deltaTime();
  velocity_ = dt > 0 ? (position - lastPosition_) / dt : Vec3{};
  lastPosition_ = position;
  Walk();
  Face();
}

// Legs swing at a fixed beat with an amplitude that follows the speed, so a slow walk
// shuffles and a run strides; the head nods with the front legs.
void Animal::Walk() {
  Transform* front = forwardLegs.get();
  if (!front) return;
  Transform* h = head.get();
  if (velocity_.SqrLength() > 0.25f) {
    float time = static_cast<float>(CurrentEngine().clock.time());
    float phase = std::sin(stepOffset_ + time * kStrideBeat);
    float k = phase * velocity_.Length() / speed;
    forwardAngles_.x = legAngle * k;
    backAngles_.x = -legAngle * k;
    if (phase > 0.99f)
      if (Feedback* e = Feedback::active()) e->Step(lastPosition_);
    headAngles_.x = headAngle * k;
    if (!isEating && h) SetPose(h, headAngles_, headPose_);
  } else {
    forwardAngles_.x = 0;
    backAngles_.x = 0;
    if (!isEating && h) SetPose(h, {0, 0, 0}, headPose_);
  }
  SetPose(front, forwardAngles_, frontPose_);
  if (Transform* back = backLegs.get()) SetPose(back, backAngles_, backPose_);
}

// The same angles onto the rotation they made last time would make it again: nothing to do.
void Animal::SetPose(Transform* part, Vec3 angles, Pose& last) {
  Quat now = part->localRotation();
  if (last.set && std::memcmp(&angles, &last.angles, sizeof angles) == 0 &&
      std::memcmp(&now, &last.rotation, sizeof now) == 0)
    return;
  part->SetLocalEulerAngles(angles);
  last = {angles, part->localRotation(), true};
}

Transform* Animal::Target() const {
  Shepherd* ring = shepherd.get();
  if (!ring) return nullptr;
  if (isLine_ && index > 0 && index <= static_cast<int>(ring->animals.size()))
    if (Animal* ahead = ring->animals[static_cast<size_t>(index - 1)].get())
      return ahead->transform();
  return ring->transform();
}

void Animal::Face() {
  Shepherd* ring = shepherd.get();
  VisibilityWatcher* m = model.get();
  if (!caught || !ring || !ring->active || !m) return;
  Transform* mt = m->transform();
  if (isLine_) {
    Transform* target = index == 0 ? ring->transform() : nullptr;
    if (!target && index <= static_cast<int>(ring->animals.size()))
      if (Animal* ahead = ring->animals[static_cast<size_t>(index - 1)].get())
        target = ahead->model ? ahead->model->transform() : ahead->transform();
    if (!target) return;
    Vec3 to = target->position() - mt->position();
    to.y = 0;
    if (to.SqrLength() > 1e-10f) mt->SetForward(to.Normalized());
    return;
  }
  // Ring mode: far out and moving, face the way it goes; close or slow, turn with the
  // ring's owner. The distance test is against a quarter of the radius itself.
  Vec3 forward = mt->forward();
  Vec3 aim;
  if (distance_.SqrLength() > ring->radius() * 0.25f && velocity_.SqrLength() > 16) {
    aim = velocity_.Normalized();
  } else if (Transform* owner = ring->model.get()) {
    aim = owner->forward();
  } else {
    return;
  }
  Vec3 blended = (forward * (kTurnParts - 1) + aim) / kTurnParts;
  blended.y = 0;
  if (blended.SqrLength() > 1e-10f) mt->SetForward(blended);
}

// ---- each physics step ----

void Animal::FixedUpdate() {
  Rigidbody* b = body.get();
  if (!caught || !b || b->isKinematic) return;
  Shepherd* ring = shepherd.get();
  if (!ring) {
    // The ring went with its owner: nothing pulls any more, so walk home.
    GoHome();
    return;
  }
  Transform* target = Target();
  Vec3 aim = target->position();
  // What it follows has gone into a fenced pen: round the fence to the gate, not into it;
  // and on its own, without waiting for the owner to move again, for the pen is where the
  // owner means it to go.
  bool toGate = false;
  if (Paddock* pen = Paddock::YardAt(aim); pen && !pen->InYard(b->position())) {
    aim = pen->WayToGate(b->position(), Radius());
    toGate = true;
  }
  distance_ = b->position() - aim;
  if (!ring->active && !toGate) {
    b->velocity = {};
    return;
  }
  if (distance_.SqrLength() <= 1) return;  // close enough: drift on what it has
  b->velocity = Vec3::ClampMagnitude(distance_ * (speed * -0.25f), speed);
}

// ---- contacts ----

void Animal::OnTriggerEnter(Collider* other) {
  if (type == AnimalType::Dog || isSkin || isBaby || !other) return;
  if (Shepherd* ring = other->GetComponentInParent<Shepherd>()) {
    if (caught) return;
    shepherd = ring;
    ring->Catch(this);
    if (Animal* b = baby.get()) {
      b->shepherd = ring;
      ring->Catch(b);
      b->Caught();
    }
    Caught();
    if (Feedback* e = Feedback::active()) e->Call(type);
    return;
  }
  if (Paddock* pen = other->GetComponentInParent<Paddock>()) {
    if (!caught) return;
    // The baby goes into the pen's yard only with its parent: left behind by a refusal
    // it would stand frozen while the parent walks on.
    if (pen->LetOut(this))
      if (Animal* b = baby.get(); b && b->caught) b->LetOut();
    return;
  }
  if (other->GetComponentInParent<Barrier>()) {
    if (!caught) return;
    if (Shepherd* ring = shepherd.get()) {
      ring->Free(this);
      if (Animal* b = baby.get(); b && b->caught) ring->Free(b);
    }
    GoHome();
  }
}

// ---- state changes ----

void Animal::SetHeld(bool held) {
  if (Collider* c = coll.get()) c->SetEnabled(!held);
  if (Rigidbody* b = body.get()) {
    b->isKinematic = held;
    if (held) b->velocity = {};
  }
}

void Animal::Caught() {
  caught = true;
  inZone = false;
  // A baby may be caught on its way home (its parent got there first): its walk ends
  // here and it gets its body back, or it would stand frozen in the ring.
  walk_.Kill();
  SetHeld(false);
  gameObject()->layer = defaultLayer_;
  isEating = false;
  EndEating();
  Punch();
}

void Animal::LetOut() {
  if (Shepherd* ring = shepherd.get()) ring->Free(this);
  caught = false;
  Punch();
  SetHeld(true);
}

void Animal::FaceHome() {
  if (VisibilityWatcher* m = model.get()) {
    Transform* mt = m->transform();
    Vec3 look{home.x, mt->position().y, home.z};
    if ((look - mt->position()).SqrLength() > 1e-10f) mt->LookAt(look);
  }
}

void Animal::GoHome() {
  caught = false;
  Punch();
  SetHeld(true);
  if (Animal* b = baby.get()) b->GoHome();
  Transform* t = transform();
  Vec3 from = t->position();
  FaceHome();
  walk_.Kill();
  walk_ = Own(tween::Move(t, home, Vec3::Distance(from, home) / speed))
              .SetEase(Ease::Linear)
              .OnComplete([this] { ArriveHome(); });
}

void Animal::ArriveHome() {
  walk_.Reset();
  gameObject()->layer = animalLayer_;
  inZone = true;
  SetHeld(false);
  Eat(true);
}

void Animal::Punch() {
  Transform* t = transform();
  tween::Kill(t);
  t->SetLocalScale(baseScale_);
  if (!isBaby) tween::PunchScale(t, {0, (idleScale - 1) * 3, 0}, 0.25f, 1, 1);
  if (Feedback* e = Feedback::active()) {
    if (type == AnimalType::Chicken || type == AnimalType::Ostrich)
      e->Feather(t->position());
    else
      e->Dust(t->position(), 3);
  }
}

// ---- grazing ----

void Animal::Eat(bool force) {
  if (force)
    isEating = true;
  else if (!isEating)
    return;
  if (isVisible()) Eating();
}

void Animal::StopEat(bool force) {
  if (force) isEating = false;
  EndEating();
}

void Animal::EndEating() {
  // Completing runs the cycle's last call, which may start the next cycle: that one is
  // the one kept.
  Sequence s = eating;
  eating.Reset();
  s.Kill(true);
}

// Steps at home are a random walk, which would wander off for good in a long game: past
// roamRadius the turn points back towards home, blended with a third of the random turn,
// enough that the way back still wanders like grazing and not so much that it strays on.
float Animal::GrazeTurn(float random) const {
  const VisibilityWatcher* m = model.get();
  Vec3 away = transform()->position() - home;
  away.y = 0;
  if (!inZone || !m || away.SqrLength() <= roamRadius * roamRadius) return random;
  Vec3 forward = m->transform()->forward();
  float heading = std::atan2(forward.x, forward.z) * kRad2Deg;
  float homeward = std::atan2(-away.x, -away.z) * kRad2Deg;
  float turn = std::fmod(homeward - heading + 540.0f, 360.0f) - 180.0f;
  return turn + random / 3;
}

Sequence Animal::Eating() {
  // A cycle still running would graze twice over: it makes way for the new one.
  eating.Kill();
  Random& random = CurrentEngine().random;
  float t = idleTime;
  Transform* mt = model ? model->transform() : nullptr;
  Transform* h = head.get();
  Vec3 he = h ? h->localEulerAngles() : Vec3{};
  Sequence s = NewSequence();
  s.AppendInterval(random.Range(1.0f, 2.0f));
  if (inZone && mt)
    s.Append(tween::LocalMoveBy(transform(), mt->forward() * random.Range(0.25f, 0.5f), 0.25f));
  s.Append(tween::RotateBy(mt, {0, GrazeTurn(random.Range(-90.0f, 90.0f)), 0}, t)
               .SetEase(Ease::InOutSine));
  int n = random.Range(-1, 2);
  s.Append(tween::LocalRotate(h, {he.x, headAngle * 2 * static_cast<float>(n), he.z}, t)
               .SetEase(Ease::InOutSine));
  s.AppendInterval(t);
  s.Append(tween::LocalRotate(h, {he.x, 0, he.z}, t).SetEase(Ease::InOutSine));
  s.Append(tween::LocalRotate(h, {headAngle * 3, 0, he.z}, t).SetEase(Ease::InOutSine));
  s.AppendInterval(2 * t);
  s.Append(tween::LocalRotate(h, {0, 0, he.z}, t).SetEase(Ease::InOutSine));
  s.AppendCall([this] { Eat(false); });
  eating = s;
  return s;
}

void Animal::OnHide() {
  // Grazing stays wanted: it picks up again when the animal is seen.
  EndEating();
  // The watcher pauses the breathing on the model; the tail wags on a transform of its own.
  if (Transform* t = tail.get()) tween::Pause(t);
}

void Animal::OnShow() {
  if (Transform* t = tail.get()) tween::Play(t);
  Eat(false);
  lastPosition_ = transform()->position();
}

}  // namespace hl
