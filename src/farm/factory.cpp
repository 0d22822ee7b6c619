#include "farm/factory.h"

#include "core/pool.h"
#include "core/stack.h"
#include "shared/feedback.h"
#include "shared/visibility_watcher.h"

namespace hl {
namespace {

constexpr const char* kMakeTimer = "MakeItem";

}  // namespace

void Factory::Reflect(Fields<Factory>& f) {
  f.Inherit<Building>();
  f("paddock", &Factory::paddock)("center", &Factory::center)("enter", &Factory::enter)(
      "exit", &Factory::exit)("duration", &Factory::duration, Range::Positive());
}

void Factory::Awake() {
  Building::Awake();
  // The pen wakes us when an animal is offered to it while it is empty.
  if (Paddock* pen = paddock.get()) pen->onWake.Add(this, &Factory::RestartInvokes);
  // Unbuilt factories load too: the base may have hidden us, the stacks keep their counts.
  if (Stack* in = input.get()) in->Load(name() + "Input");
  if (Stack* out = output.get()) out->Load(name() + "Output");
}

void Factory::OnDestroy() {
  Building::OnDestroy();
  if (Paddock* pen = paddock.get()) pen->onWake.Remove(this, &Factory::RestartInvokes);
}

void Factory::Upgrade(float delay) {
  Building::Upgrade(delay);
  RestartInvokes(1);
}

void Factory::ForceUpgrade() {
  Building::ForceUpgrade();
  RestartInvokes(1);
}

void Factory::Restart() {
  Building::Restart();
  RestartInvokes(1);  // level 0 now: this only stops the timer
}

void Factory::RestartInvokes(float delay) {
  CancelInvoke(kMakeTimer);
  waiting_ = false;
  if (level() <= 0) return;
  if (seq.IsAlive()) {
    // The step that runs ends first; the timer starts when it does.
    waitFor_ = seq;
    waitDelay_ = delay;
    waiting_ = true;
    return;
  }
  StartTimer(delay);
}

void Factory::StartTimer(float delay) {
  InvokeRepeating(kMakeTimer, delay, duration, [this] { MakeItem(); });
}

bool Factory::canMake() const {
  if (level() <= 0) return false;
  const Stack* out = output.get();
  const Paddock* pen = paddock.get();
  return out && !out->isFull() && pen && !pen->animals.empty();
}

void Factory::MakeItem() {
  if (!canMake()) return;  // the timer tries again after `duration`
  Sequence s = StartStep();
  seq = s;
  s.OnComplete([this, s] {
    Deliver();
    s.Kill(true);
  });
  s.OnKill([this, s] { SequenceEnded(s); });
  Animate();
}

void Factory::Deliver() {
  Stack* out = output.get();
  Pool* pool = Pool::active();
  if (!out || !pool) return;
  Item* item = pool->Get(out->type, transform());
  if (!item) return;
  if (Transform* c = center.get()) item->transform()->SetLocalPosition(c->localPosition());
  // The stack may have filled while the animal walked through: the animal was used all
  // the same, its item goes back.
  if (out->isFull())
    pool->Put(item);
  else
    out->Push(item);
}

void Factory::SequenceEnded(Sequence ended) {
  if (!waiting_ || ended != waitFor_) return;
  waiting_ = false;
  StartTimer(waitDelay_);
}

Animal* Factory::TakeAnimal() {
  Paddock* pen = paddock.get();
  if (!pen || pen->animals.empty()) return nullptr;
  Animal* animal = pen->Pop();
  if (!animal) return nullptr;
  // One delivered just before the tick may still be walking to its slot; that walk ends
  // in grazing, which must not start while the animal goes through the building.
  tween::Kill(animal->transform(), true);
  animal->StopEat(true);
  if (Feedback* e = Feedback::active()) e->Call(animal->type);
  return animal;
}

Transform* Factory::Facing(Animal* animal) {
  if (!animal) return nullptr;
  VisibilityWatcher* m = animal->model.get();
  return m ? m->transform() : nullptr;
}

}  // namespace hl
