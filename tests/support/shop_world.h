// A world with one shop of tests/support/shop.h, built, and a pool of coins and eggs.
#pragma once

#include <string>

#include "core/data.h"
#include "core/stack.h"
#include "support/game_world.h"
#include "support/shop.h"
#include "town/customer.h"
#include "town/road.h"
#include "town/store.h"

namespace hl::test {

struct ShopWorld : GameWorld {
  GameObject* root = nullptr;
  Store* store = nullptr;

  // `eggCost`: what one egg sells for; without `build` the shop waits for BuildShop.
  explicit ShopWorld(const ShopSpec& spec = {}, int eggCost = 2, bool build = true) {
    templates->AddFile("prefabs/items/Egg.json",
                       R"({"name": "Egg", "components": {"Item": {"type": "Egg", "cost": )" +
                           std::to_string(eggCost) + "}}}");
    templates->AddFile("prefabs/items/Money.json",
                       R"({"name": "Money", "components": {"Item": {"type": "Money"}}})");
    Build(R"({"name": "Pool", "active": false,
              "components": {"Pool": {"itemPrefabs": ["items/Money", "items/Egg"]}}})");
    if (build) BuildShop(spec);
  }

  void BuildShop(const ShopSpec& spec) {
    if (Data::Get(spec.name, 0) == 0) Data::Set(spec.name, 1);
    root = Build(ShopJson(spec));
    store = root ? root->GetComponent<Store>() : nullptr;
  }

  Customer* customer(int j) const { return store->customers[static_cast<size_t>(j)].get(); }
  Road* road(int i) const {
    return root->transform()->Find("Route/R" + std::to_string(i))->GetComponent<Road>();
  }
  // Puts `n` eggs on the shelf at once.
  void FillShelf(int n) {
    Stack* shelf = store->input.get();
    for (int i = 0; i < n; ++i) shelf->Push(Pool::active()->Get(ItemType::Egg, shelf->transform()));
  }
  // Runs frames until `done` holds or `seconds` pass; true if it held.
  template <class F>
  bool AdvanceUntil(F done, float seconds) {
    for (float t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
};

}  // namespace hl::test
