// The last purchase of a level: built, it opens its gate to the next level instead of
// showing a model, and leaves the city's lists and the build marker alone. Its label
// shows while it is unbuilt.
#pragma once

#include "building/building.h"
#include "platform/reflect.h"
#include "town/next_level.h"

namespace hl {

class UnlockLevel : public Building {
 public:
  Ref<Transform> text;  // shown while not built
  Ref<NextLevel> nextLevel;

  static void Reflect(Fields<UnlockLevel>& f);

  void Upgrade(float delay) override;
  void ForceUpgrade() override;
  // The purchase puff plays at the gate that opens.
  Vec3 PurchasePoint(Vec3 zonePoint) const override;

 protected:
  void Awake() override;
};

}  // namespace hl
