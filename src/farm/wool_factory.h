// The wool factory: the animal walks through, entrance to exit, and is shorn; its fleece
// is half size when it leaves and grows back two seconds later. One step lasts `duration`.
#pragma once

#include "farm/factory.h"

namespace hl {

class WoolFactory : public Factory {
 public:
  static void Reflect(Fields<WoolFactory>& f) { f.Inherit<Factory>(); }

  Sequence StartStep() override;
};

// A shorn animal leaves: it walks home and, apart from the step, its fleece grows back
// on the way.
void SendShornHome(Animal* animal);

}  // namespace hl
