// The first level's guided steps, as far as the city needs them: how many steps there are
// (one per spot) and how many are done, stored under "Tutorial". While steps remain the
// city does not point its build marker into the main chain. The spots' own show (the
// arrow, the trigger, the marker) grows here with the tutorial itself.
#pragma once

#include <vector>

#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Tutorial : public Behaviour {
 public:
  std::vector<Ref<Transform>> positions;  // the spots, in step order

  static void Reflect(Fields<Tutorial>& f);

  // Steps done; one global key, so a finished tutorial stays finished on every level.
  static int index();
  static void SetIndex(int value);
  bool isComplete() const;
};

}  // namespace hl
