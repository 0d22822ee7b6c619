// The pen in front of a factory. A caught animal that touches it leaves its ring for a
// slot of a grid centred on the pen (aligned with the world axes, whatever the pen's
// turn) and grazes there until the factory takes it, newest first. The first animal into
// an empty pen wakes the factory's production timer.
#pragma once

#include <vector>

#include "farm/animal.h"
#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Factory;

class Paddock : public Behaviour {
 public:
  Ref<Factory> factory;
  Int3 size{3, 1, 3};  // x columns along world X, z rows along world Z; y unused
  int maxCount = 9;
  float shift = 2;                   // between slot centres
  std::vector<Ref<Animal>> animals;  // in arrival order

  static void Reflect(Fields<Paddock>& f);

  // Takes a caught animal onto the next slot, or leaves it in its ring when full.
  virtual void LetOut(Animal* animal);
  // The animal that arrived last, removed from the pen; only asked of a pen with animals.
  Animal* Pop();
  // World position of slot `i`; indices past the grid start again at the first row.
  Vec3 Position(int i) const;
};

}  // namespace hl
