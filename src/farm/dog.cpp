#include "farm/dog.h"

#include "farm/factory.h"
#include "farm/family.h"
#include "farm/kennel.h"
#include "farm/shepherd.h"
#include "platform/engine.h"
#include "player/energy.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "shared/visibility_watcher.h"

namespace hl {
namespace {

// A walk after an animal stops this far short of it: the ring, wider than that, catches it
// as the dog comes up, and the dog does not run the animal over.
constexpr float kChaseRange = 3;
// At a factory the dog stands a moment so the last of its load reaches the pen.
constexpr float kDeliverStay = 0.25f;
constexpr float kTurnTime = 0.25f;
constexpr float kLookTime = 0.5f;  // each look about while waiting
constexpr float kHomeRadius = 1;

Mark* DogMark() {
  Hud* h = Hud::active();
  return h ? h->dog.get() : nullptr;
}

}  // namespace

void Dog::Reflect(Fields<Dog>& f) {
  f.Inherit<Animal>();
  f("shepherd", &Animal::shepherd)("collect", &Dog::collect)("kennel", &Dog::kennel)("energy",
                                                                                     &Dog::energy);
}

void Dog::Awake() {
  Animal::Awake();
  if (!shepherd) shepherd = GetComponentInChildren<Shepherd>(true);
  Shepherd* ring = shepherd.get();
  if (isSkin) {
    if (Energy* e = energy.get()) e->gameObject()->SetActive(false);
    if (ring && ring->sphere) ring->sphere->SetEnabled(false);
    return;
  }
  if (Energy* e = energy.get()) e->SetValue(0);
  std::vector<Animal*> all;
  CurrentScene().FindObjectsOfType(all, true);
  for (Animal* a : all)
    if (a != this && a->type == collect && !a->isSkin && !a->isBaby) animals.emplace_back(a);
  std::vector<Factory*> found;
  FindFactories(ItemOf(collect), found);
  for (Factory* f : found) factories.emplace_back(f);
  if (Rigidbody* b = body.get()) {
    b->isKinematic = true;
    b->velocity = {};
  }
  SetRing(false);
}

void Dog::Start() {
  Animal::Start();  // ends by waiting at home
  started_ = true;
  // A bone still running from the last game was resumed before the dog first ran.
  if (!isSkin && !isEmpty()) {
    StopWaiting();
    NextTarget();
  }
}

void Dog::OnDestroy() {
  Animal::OnDestroy();
  moving.Kill();
  eating.Kill();
  HideMark();
}

void Dog::Update() {
  if (!isSkin) LetGo(false);
  Animal::Update();
}

bool Dog::isEmpty() const {
  const Energy* e = energy.get();
  return !e || e->isEmpty();
}

void Dog::SetRing(bool on) {
  Shepherd* ring = shepherd.get();
  if (!ring) return;
  ring->active = on;
  // A ring that stays on while the dog rests would catch what grazes past the kennel and
  // hold it there, frozen, until the dog next goes out.
  if (SphereCollider* s = ring->sphere.get(); s && s->enabled() != on) s->SetEnabled(on);
}

void Dog::HideMark() {
  Mark* m = DogMark();
  if (m && m->enabled() && m->target.get() == transform()) m->Hide();
}

void Dog::SetWaiting(bool waiting) {
  waiting_ = waiting;
  if (Kennel* k = kennel.get()) k->UpdatePatio();
}

void Dog::AddEnergy(float value, float duration) {
  HideMark();
  if (Energy* e = energy.get()) e->Play(value, duration);
  if (!started_) return;  // Start sends it off
  StopWaiting();
  NextTarget();
}

// ---- choosing where to go ----

void Dog::NextTarget() {
  Shepherd* ring = shepherd.get();
  if (!ring || isSkin) return;
  SetWaiting(false);
  SetRing(true);
  bool tired = isEmpty();
  if (tired && ring->isEmpty()) {
    GoHome();
    return;
  }
  Factory* factory = LeastStocked();
  if (!factory) {
    // Nowhere to take a load: it goes home rather than standing with it for good.
    LetGo(true);
    if (tired) {
      GoHome();
      return;
    }
  } else if (ring->isFull()) {
    Deliver(*factory->paddock);
    return;
  } else if (Animal* a = NearestAnimal()) {
    Walk(a->transform()->position(), kChaseRange, 0);
    return;
  } else if (!ring->isEmpty()) {
    Deliver(*factory->paddock);
    return;
  }
  // Nothing to do: wait at home and look again after a loop.
  if (Vec3::Distance(transform()->position(), home) < kHomeRadius) {
    SetRing(false);
    Eat(true);
  } else {
    Walk(home, 0, 0);
  }
}

Animal* Dog::NearestAnimal() const {
  Vec3 here = transform()->position();
  Animal* best = nullptr;
  float bestDistance = 0;
  for (const Ref<Animal>& r : animals) {
    Animal* a = r.get();
    if (!a || !a->gameObject()->activeInHierarchy() || a->caught) continue;
    const Rigidbody* b = a->body.get();
    if (!b || b->isKinematic) continue;  // in a pen, in a factory or on its way home
    float d = (a->transform()->position() - here).SqrLength();
    if (!best || d < bestDistance) {
      best = a;
      bestDistance = d;
    }
  }
  return best;
}

Factory* Dog::LeastStocked() const {
  Vec3 here = transform()->position();
  Factory* best = nullptr;
  int bestCount = 0;
  float bestDistance = 0;
  for (const Ref<Factory>& r : factories) {
    Factory* f = r.get();
    if (!f || f->level() <= 0 || !f->gameObject()->activeInHierarchy()) continue;
    const Paddock* pen = f->paddock.get();
    // A full pen refuses the load: the dog would stand at it with its animals for good.
    if (!pen || pen->isFull()) continue;
    int count = pen->count();
    float d = (pen->transform()->position() - here).SqrLength();
    if (!best || count < bestCount || (count == bestCount && d < bestDistance)) {
      best = f;
      bestCount = count;
      bestDistance = d;
    }
  }
  return best;
}

// The dog walks to the pen itself, not to the factory's origin: the pen is where the load
// must go, and the origin may stand against the building's wall.
void Dog::Walk(Vec3 target, float range, float stay) {
  const Vec3 way[] = {target};
  Walk(way, range, stay);
}

void Dog::Deliver(const Paddock& pen) {
  Vec3 inside = pen.transform()->position();
  Vec3 entrance = pen.Entrance();
  // Already past the gate (or a pen without one): straight on.
  if (Vec3::Distance(entrance, inside) < 1e-3f) {
    Walk(inside, 0, kDeliverStay);
    return;
  }
  const Vec3 way[] = {entrance, inside};
  Walk(way, 0, kDeliverStay);
}

void Dog::Walk(std::span<const Vec3> way, float range, float stay) {
  moving.Kill();
  Transform* t = transform();
  Transform* look = model ? model->transform() : nullptr;
  Sequence s = NewSequence();
  Vec3 from = t->position();
  for (size_t i = 0; i < way.size(); ++i) {
    Vec3 target = way[i];
    target.y = from.y;
    Vec3 step = target - from;
    float length = step.Length();
    Vec3 d = length > 1e-5f ? step / length : Vec3{};
    // The range keeps it short of the last point only.
    Vec3 end = i + 1 == way.size() ? target - d * range : target;
    if (look && length > 1e-5f)
      s.Append(tween::LookAt(look, {target.x, look->position().y, target.z}, kTurnTime)
                   .SetEase(Ease::InOutSine));
    else if (i == 0)
      s.AppendInterval(kTurnTime);
    s.Append(tween::Move(t, end, Vec3::Distance(from, end) / speed).SetEase(Ease::Linear));
    from = end;
  }
  s.AppendInterval(stay);
  s.AppendCall([this] { NextTarget(); });
  moving = s;
}

void Dog::LetGo(bool all) {
  Shepherd* ring = shepherd.get();
  if (!ring) return;
  for (size_t i = ring->animals.size(); i-- > 0;) {
    Animal* a = i < ring->animals.size() ? ring->animals[i].get() : nullptr;
    if (!a || (!all && a->type == collect)) continue;
    ring->Free(a);
    a->GoHome();
  }
}

// ---- home ----

void Dog::GoHome() {
  caught = false;
  StopWaiting();
  // Whatever sends it home (its own choice, a gate), the load walks home at once instead
  // of standing where the ring left it.
  LetGo(true);
  SetRing(false);
  moving.Kill();
  if (Collider* c = coll.get()) c->SetEnabled(false);
  Transform* t = transform();
  Vec3 from = t->position();
  FaceHome();
  moving =
      NewSequence()
          .Append(tween::Move(t, home, Vec3::Distance(from, home) / speed).SetEase(Ease::Linear))
          .AppendCall([this] { Arrived(); });
}

void Dog::Arrived() {
  LetGo(true);
  if (Collider* c = coll.get()) c->SetEnabled(true);
  Eat(true);
  if (Kennel* k = kennel.get()) k->DogCameHome();
}

// ---- waiting ----

void Dog::StopWaiting() {
  eating.Kill();
  eating.Reset();
  isEating = false;
  if (Transform* h = head.get()) h->SetLocalEulerAngles({0, 0, 0});
  SetWaiting(false);
}

void Dog::Eat(bool force) {
  if (isSkin) return;
  if (force) isEating = true;
  if (isEmpty())
    if (Mark* m = DogMark(); m && !m->enabled()) m->Show(transform());
  // Killed, not completed: completing would run its end step and start a loop of its own.
  eating.Kill();
  SetWaiting(true);
  Random& random = CurrentEngine().random;
  Transform* mt = model ? model->transform() : nullptr;
  Transform* h = head.get();
  Vec3 he = h ? h->localEulerAngles() : Vec3{};
  float n = static_cast<float>(random.Range(-1, 2));
  float m = static_cast<float>(random.Range(-1, 2));
  Sequence s = NewSequence();
  s.Append(tween::RotateBy(mt, {0, random.Range(-180.0f, 180.0f), 0}, kLookTime)
               .SetEase(Ease::InOutSine));
  s.Append(tween::LocalRotate(h, {he.x, 45 * n, he.z}, kLookTime).SetEase(Ease::InOutSine));
  s.AppendInterval(kLookTime);
  s.Append(tween::LocalRotate(h, {he.x, 0, he.z}, kLookTime).SetEase(Ease::InOutSine));
  s.Append(tween::LocalRotate(h, {he.x, 0, 45 * m}, kLookTime).SetEase(Ease::InOutSine));
  s.AppendInterval(kLookTime);
  s.Append(tween::LocalRotate(h, {he.x, 0, 0}, kLookTime).SetEase(Ease::InOutSine));
  s.AppendInterval(kLookTime);
  s.AppendCall([this] {
    if (isEmpty()) {
      Eat(false);
      return;
    }
    eating.Reset();
    isEating = false;
    NextTarget();
  });
  eating = s;
}

}  // namespace hl
