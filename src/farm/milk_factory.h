// The milk factory: the animal walks through, entrance to exit, and stands a while before
// it goes home. One step lasts `duration`.
#pragma once

#include "farm/factory.h"

namespace hl {

class MilkFactory : public Factory {
 public:
  static void Reflect(Fields<MilkFactory>& f) { f.Inherit<Factory>(); }

  Sequence StartStep() override;
};

}  // namespace hl
