// A pile that refills itself: a stored stack (kept under the object's name + "Output")
// that gains one item of its kind from the pool every `interval` seconds while it has
// room. It stands in the first level where a factory will later stand.
#pragma once

#include "core/stack.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Supply : public Behaviour {
 public:
  Ref<Stack> stack;
  float interval = 1.0f;

  static void Reflect(Fields<Supply>& f);

 protected:
  void Awake() override;

 private:
  void Produce();
};

}  // namespace hl
