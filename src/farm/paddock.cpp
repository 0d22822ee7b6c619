#include "farm/paddock.h"

#include "platform/engine.h"
#include "platform/tween/tween.h"
#include "player/camera_rig.h"
#include "player/joystick.h"
#include "player/player.h"
#include "shared/feedback.h"
#include "shared/visibility_watcher.h"

namespace hl {

void Paddock::Reflect(Fields<Paddock>& f) {
  f("size", &Paddock::size)("maxCount", &Paddock::maxCount, Range::NonNegative())("shift",
                                                                                  &Paddock::shift);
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
