#include "farm/paddock.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/tween/tween.h"
#include "player/camera_rig.h"
#include "player/joystick.h"
#include "player/player.h"
#include "shared/feedback.h"
#include "shared/visibility_watcher.h"

namespace hl {

void Paddock::Reflect(Fields<Paddock>& f) {
  f("size", &Paddock::size)("maxCount", &Paddock::maxCount, Range::NonNegative())(
      "shift", &Paddock::shift)("gate", &Paddock::gate)("roundSide", &Paddock::roundSide);
}

Vec3 Paddock::Entrance() const {
  constexpr float kOutside = 2.5f;
  const Transform* g = gate.get();
  if (!g) return transform()->position();
  Vec3 out = g->forward();
  out.y = 0;
  return g->position() + out.Normalized() * kOutside;
}

Vec3 Paddock::Position(int i) const {
  int columns = size.x > 0 ? size.x : 1;
  int rows = size.z > 0 ? size.z : 1;
  int c = i % columns;
  int r = (i / columns) % rows;
  Vec3 p = transform()->position();
  return {p.x + shift * static_cast<float>(c) + static_cast<float>(1 - columns) * 0.5f * shift, p.y,
          p.z + shift * static_cast<float>(r) + static_cast<float>(1 - rows) * 0.5f * shift};
}

// A pen stays where it stands when it is switched on (a factory's is switched on when the
// factory shows), so its yard is measured then: every caught animal asks every step.
void Paddock::OnEnable() {
  const Transform* g = gate.get();
  if (!g) return;
  yardCentre_ = transform()->position();
  yardOut_ = g->forward();
  yardOut_.y = 0;
  yardOut_ = yardOut_.Normalized();
  yardHalf_ = YardHalf();
  if (std::find(fenced_.begin(), fenced_.end(), this) == fenced_.end()) fenced_.push_back(this);
}

void Paddock::OnDisable() { std::erase(fenced_, this); }

Paddock::~Paddock() { std::erase(fenced_, this); }

float Paddock::YardHalf() const {
  const Transform* g = gate.get();
  if (!g) return 0;
  Vec3 d = g->position() - transform()->position();
  d.y = 0;
  return d.Length();
}

bool Paddock::InYard(Vec3 point) const {
  if (yardHalf_ <= 0) return false;
  Vec3 side{yardOut_.z, 0, -yardOut_.x};
  Vec3 d = point - yardCentre_;
  return std::abs(Vec3::Dot(d, yardOut_)) < yardHalf_ && std::abs(Vec3::Dot(d, side)) < yardHalf_;
}

Paddock* Paddock::YardAt(Vec3 point) {
  for (Paddock* pen : fenced_)
    if (pen->InYard(point)) return pen;
  return nullptr;
}

// In the gate's frame: `v` out of the gate, `u` across it. Each step the animal asks again
// from where it stands, so the way needs no memory: behind the pen it makes for a back
// corner, beside it for the front corner on its side, in front of it for the gate.
Vec3 Paddock::WayToGate(Vec3 from, float radius) const {
  const Transform* g = gate.get();
  if (!g) return transform()->position();
  float half = YardHalf();
  float wide = half + radius + 0.5f;  // clear of the fence and its posts
  Vec3 out = g->forward();
  out.y = 0;
  out = out.Normalized();
  Vec3 side{out.z, 0, -out.x};
  Vec3 centre = transform()->position();
  Vec3 d = from - centre;
  float u = Vec3::Dot(d, side), v = Vec3::Dot(d, out);
  float nearer = u >= 0 ? 1.0f : -1.0f;
  Vec3 aim;
  if (v > half)
    aim = out * (half + 1.0f);  // in front: straight to the gate
  else if (std::abs(u) > half)
    aim = side * (nearer * wide) + out * wide;  // beside: to the front corner
  else                                          // behind: to a back corner
    aim = side * ((roundSide > 0 ? 1.0f : roundSide < 0 ? -1.0f : nearer) * wide) - out * wide;
  aim = centre + aim;
  aim.y = from.y;
  return aim;
}

bool Paddock::LetOut(Animal* animal) {
  // The factory is woken before the capacity test: an empty pen always wakes it.
  if (animals.empty()) onWake(1.0f);
  if (isFull()) return false;
  Take(animal);
  return true;
}

void Paddock::Take(Animal* animal) {
  animals.emplace_back(animal);
  animal->LetOut();
  if (Feedback* e = Feedback::active()) e->Call(animal->type);
  Ref<Paddock> self(this);
  // The animal owns the walk to its slot: the call lands on it.
  animal->Own(tween::Move(animal->transform(), Position(count() - 1), 0.25f))
      .OnComplete([self, animal] {
        if (Paddock* pen = self.get()) pen->Arrived(animal);
        animal->Eat(true);
      });
}

Animal* Paddock::Pop() {
  Animal* last = animals.back().get();
  animals.pop_back();
  return last;
}

void BuffaloPaddock::Reflect(Fields<BuffaloPaddock>& f) { f.Inherit<Paddock>(); }

bool BuffaloPaddock::LetOut(Animal* animal) {
  if (animals.empty()) onWake(1.0f);
  if (isFull() || animal->type != AnimalType::Buffalo) return false;
  Take(animal);
  return true;
}

// ---- the livestock truck ----

void LivestockTruck::Reflect(Fields<LivestockTruck>& f) {
  f.Inherit<Paddock>()("door", &LivestockTruck::door)("truck", &LivestockTruck::truck);
}

bool LivestockTruck::LetOut(Animal* animal) {
  if (isFull() || releasing_) return false;
  Take(animal);
  return true;
}

void LivestockTruck::Arrived(Animal* animal) {
  // It rides along when the truck drives off.
  if (Transform* t = truck.get()) animal->transform()->SetParent(t);
}

void LivestockTruck::Release() {
  // With nothing to show the joystick is never hidden, so it cannot stay hidden.
  if (releasing_ || animals.empty()) return;
  Animal* first = animals.front().get();
  if (!first) return;
  releasing_ = true;
  if (Joystick* c = Joystick::active()) c->HideStick(0.5f);
  Ref<LivestockTruck> self(this);
  if (CameraRig* v = CameraRig::active()) {
    v->Show(first->transform(), 1, 0.5f, [self] {
      if (LivestockTruck* t = self.get()) t->OpenDoor();
    });
  } else {
    OpenDoor();
  }
}

void LivestockTruck::OpenDoor() {
  Transform* d = door.get();
  Sequence s = NewSequence();
  s.Append(tween::MoveZ(truck.get(), 14, 2));
  s.Append(tween::LocalRotate(d, {-100, 0, 0}, 0.5f));
  s.AppendCall([this] {
    if (Transform* dd = door.get())
      if (Feedback* e = Feedback::active()) e->Puff(dd->position() + Vec3{0, 0, 2}, 6);
  });
  s.AppendInterval(1);
  s.OnComplete([this] {
    if (CameraRig* v = CameraRig::active())
      if (Player* p = Player::active()) v->SetTarget(p->transform());
    if (Joystick* c = Joystick::active()) c->ShowStick(0.5f);
    Free();
    releasing_ = false;
  });
}

void LivestockTruck::Free() {
  for (size_t i = animals.size(); i-- > 0;) {
    if (Animal* a = animals[i].get()) SendOut(a);
    animals.erase(animals.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void LivestockTruck::SendOut(Animal* animal) {
  animal->StopEat(true);
  Transform* t = animal->transform();
  // Off the truck: the walk home is the animal's own, wherever the truck goes next.
  t->SetParent(transform()->parent());
  Vec3 doorAt = door ? door->position() : t->position();
  if (VisibilityWatcher* m = animal->model.get()) {
    Transform* mt = m->transform();
    animal->Own(tween::LookAt(mt, {doorAt.x, mt->position().y, doorAt.z}, 0.5f));
  }
  animal->Own(tween::MoveZ(t, doorAt.z, animal->speed))
      .SetSpeedBased()
      .SetEase(Ease::Linear)
      .OnComplete([animal] { animal->GoHome(); });
}

}  // namespace hl
