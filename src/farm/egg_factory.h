// The egg factory: the animal walks up to the entrance, hops out at the exit and waits
// there; it leaves for home from the ground below the exit. One step lasts `duration`.
#pragma once

#include "farm/factory.h"

namespace hl {

class EggFactory : public Factory {
 public:
  static void Reflect(Fields<EggFactory>& f) { f.Inherit<Factory>(); }

  Sequence StartStep() override;
};

}  // namespace hl
