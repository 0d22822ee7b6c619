// The herding dog: an animal with a catch ring of its own that, while its energy gauge
// runs, walks out to the nearest free animal of its kind, fills its ring and takes the
// load to the least-stocked factory of its kind that has room, again and again. When the
// gauge is empty it delivers what it holds, walks home to its kennel and waits there,
// looking about, until the player pets it or gives it the bone. It walks with tweens, not
// by physics; its ring drags the caught animals behind it.
#pragma once

#include <span>
#include <vector>

#include "core/types.h"
#include "farm/animal.h"
#include "platform/reflect.h"
#include "platform/tween/tween.h"

namespace hl {

class Energy;
class Factory;
class Kennel;
class Paddock;

class Dog : public Animal {
 public:
  AnimalType collect = AnimalType::Chicken;  // the kind it herds
  Ref<Kennel> kennel;
  Ref<Energy> energy;  // empty: the dog does not work
  // Found once at creation, active or not: every animal of kind `collect`, and every
  // factory of its family's own class that makes that animal's item.
  std::vector<Ref<Animal>> animals;
  std::vector<Ref<Factory>> factories;
  Sequence moving;  // the current walk

  static void Reflect(Fields<Dog>& f);

  // `value` of a full gauge that lasts `duration` seconds: the gauge runs down from it
  // and the dog goes to work.
  void AddEnergy(float value, float duration);
  // Picks the next walk and starts it; the end of every walk calls it again.
  void NextTarget();
  // The waiting loop at home: runs seen or not, and goes on while the gauge is empty.
  void Eat(bool force) override;
  // Back to the kennel; what is still in the ring is let go home on arrival.
  void GoHome() override;
  // Ends the waiting loop where it is, without its end step (which would start another
  // loop or send the dog off), and turns the head straight.
  void StopWaiting();

  bool isEmpty() const;  // the gauge
  // At home in its waiting loop (not walking, not being petted).
  bool isWaiting() const { return waiting_; }

  // The nearest animal it may catch, or null; the factory its load goes to, or null when
  // no built factory of its kind has room.
  Animal* NearestAnimal() const;
  Factory* LeastStocked() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnHide() override {}
  void OnShow() override {}

 private:
  void Walk(Vec3 target, float range, float stay);
  // Through each point in turn, facing each leg's way; `range` short of the last.
  void Walk(std::span<const Vec3> way, float range, float stay);
  // To the pen by way of its gate, so the load follows it in past the fence.
  void Deliver(const Paddock& pen);
  // Out of the ring and home: every caught animal, or those not of its kind.
  void LetGo(bool all);
  void Arrived();
  void SetWaiting(bool waiting);
  void SetRing(bool on);
  void HideMark();

  bool started_ = false;
  bool waiting_ = false;
};

}  // namespace hl
