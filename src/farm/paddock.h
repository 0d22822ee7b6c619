// The pen in front of a factory. Caught animals that touch its trigger leave their ring
// for a slot on a grid centred on the pen and graze there until the factory takes them,
// newest first. A fenced pen's trigger covers its yard and its gate only: its fence stops
// animals, so they come in by the gate. The first animal into an empty pen wakes the factory.
// BuffaloPaddock takes buffaloes only; LivestockTruck is a pen on a truck that belongs to no
// factory and drives its animals off on the Space key, then lets them walk home.
#pragma once

#include <vector>

#include "farm/animal.h"
#include "platform/event.h"
#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Paddock : public Behaviour {
 public:
  Int3 size{3, 1, 3};  // x columns along world X, z rows along world Z; y unused
  int maxCount = 9;
  float shift = 2;                   // between slot centres
  std::vector<Ref<Animal>> animals;  // in arrival order
  // The opening in the fence, facing out of the pen; unset for a pen with no fence.
  Ref<Transform> gate;
  // Which way round the back of the fence animals walk to the gate: 0 the nearer side;
  // 1 or -1 always that side, 1 being on the right as one walks out of the gate (the side
  // a house stands against is no way round).
  int roundSide = 0;

  // Heard by the factory behind the pen (it restarts its production timer after the
  // delay given) whenever an animal is offered to an empty pen, taken or not.
  Event<float> onWake;

  ~Paddock() override;
  static void Reflect(Fields<Paddock>& f);

  // Offers a caught animal; true when the pen took it (it then left its ring), false when
  // it stays in its ring.
  virtual bool LetOut(Animal* animal);
  // The newest animal, out of the list. Only while the list is not empty.
  Animal* Pop();
  // Slot i's centre in the world, on the grid aligned with the world axes; indices past
  // the grid start again at its first row.
  Vec3 Position(int i) const;

  // Where a herder stands to lead its animals in: a couple of steps out of the gate, or
  // the pen itself when it has none.
  Vec3 Entrance() const;
  // Within the fence of a pen with a gate (the square yard the gate's side belongs to).
  bool InYard(Vec3 point) const;
  // The fenced pen whose yard holds `point`, if any.
  static Paddock* YardAt(Vec3 point);
  // The next point on an animal's way from `from`, outside the fence, to this pen's gate:
  // round the corners of the fence, then to just in front of the gate, where the gate's
  // trigger takes it in.
  Vec3 WayToGate(Vec3 from, float radius) const;

  int count() const { return static_cast<int>(animals.size()); }
  bool isFull() const { return count() >= maxCount; }
  bool isEmpty() const { return animals.empty(); }

 protected:
  // The steps every pen shares once it has said yes: the list, the animal's own LetOut,
  // the walk to its slot, grazing there.
  void Take(Animal* animal);
  // Runs when the animal stands on its slot, before it starts grazing.
  virtual void Arrived(Animal* animal) {}

  void OnEnable() override;
  void OnDisable() override;

 private:
  // Half the yard's width: the gate's distance from the centre.
  float YardHalf() const;
  // The yard as it was measured when the pen was switched on; a half of 0 is no yard.
  Vec3 yardCentre_, yardOut_;
  float yardHalf_ = 0;
  // The enabled pens with a gate. Left by the destructor too: an engine torn down calls
  // no hooks.
  static inline std::vector<Paddock*> fenced_;
};

// Refuses every kind but buffaloes; an empty pen wakes its factory all the same.
class BuffaloPaddock : public Paddock {
 public:
  static void Reflect(Fields<BuffaloPaddock>& f);
  bool LetOut(Animal* animal) override;
};

class LivestockTruck : public Paddock {
 public:
  Ref<Transform> door;   // the tailgate, swung open
  Ref<Transform> truck;  // the body that drives off carrying the animals
  static void Reflect(Fields<LivestockTruck>& f);

  // Never wakes a factory: the truck has none.
  bool LetOut(Animal* animal) override;
  // The release (the debug command "release-truck"): the camera shows the first animal,
  // then the truck drives off and opens. Does nothing with an empty truck or while a
  // release runs.
  void Release();
  void OpenDoor();
  // Sends every animal out, the last to arrive first.
  void Free();

  bool isReleasing() const { return releasing_; }

 protected:
  void Arrived(Animal* animal) override;

 private:
  void SendOut(Animal* animal);
  bool releasing_ = false;
};

}  // namespace hl
