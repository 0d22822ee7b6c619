// One item: an egg, a fleece, a cheese or a unit of money. Items fly between stacks many
// times a second and are never destroyed in play; the pool parks and reuses them.
// Whenever an item is disabled (parked) or destroyed, its transform's tweens are killed.
#pragma once

#include <string>

#include "core/types.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Item : public Behaviour {
 public:
  ItemType type = ItemType::None;
  int cost = 1;       // money paid for one when sold
  std::string icon;   // sprite shown on orders

  static void Reflect(Fields<Item>& f);

 protected:
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace hl
