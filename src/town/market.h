// A counter that sells what is put on it: each arrival on the counter is sold after
// `saleTime` seconds, its cost paid coin by coin into the till (a counting stack the
// player collects from). The till's count is kept under the object's name + "Money".
// It stands in the first level where a shop with customers will later stand.
#pragma once

#include "core/stack.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Market : public Behaviour {
 public:
  Ref<Stack> counter;
  Ref<Stack> till;
  float saleTime = 0.6f;

  static void Reflect(Fields<Market>& f);

 protected:
  void Awake() override;

 private:
  void Sell();
  void SaveTill();
};

}  // namespace hl
