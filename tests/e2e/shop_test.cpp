// A shop of the game's prefabs in a level: the player stocks the egg shop's shelf,
// customers walk its loop, buy the eggs and pay into the till, the player collects the
// coins, and every coin is accounted for: the stored money is the cost of every egg paid
// for. The customers wear the kit's bodies in colours of their own and hold what they buy.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/data.h"
#include "core/pool.h"
#include "platform/render/render.h"
#include "player/player.h"
#include "support/town.h"
#include "town/customer.h"
#include "town/store.h"

namespace hl {
namespace {

using test::CityJson;
using test::TownWorld;

// A level of one built egg shop, with its road and customers.
Store* BuiltEggShop(TownWorld& w) {
  Data::Set("EggShop", 1);
  w.LoadLevels(
      {CityJson("Town", R"("markables": ["$EggShop"])",
                {R"({"prefab": "town/egg_shop", "name": "EggShop", "position": [0, 0, 20]})"})});
  return dynamic_cast<Store*>(w.building("EggShop"));
}

TEST(ShopLevel, EggsOnTheShelfBecomeCoinsInTheStoredMoney) {
  TownWorld w;
  Store* store = BuiltEggShop(w);
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->customers.size(), 5u);
  std::set<uint32_t> looks;
  for (const Ref<Customer>& c : store->customers) {
    ASSERT_TRUE(c->skin && c->hat) << "the kit's body has a shirt and a hat to colour";
    Color k = c->hat->color();
    looks.insert(static_cast<uint32_t>(k.r * 255) << 16 | static_cast<uint32_t>(k.g * 255) << 8 |
                 static_cast<uint32_t>(k.b * 255));
  }
  EXPECT_GE(looks.size(), 4u) << "customers in colours of their own";

  const int eggs = 12;
  Player* p = w.player();
  Stack* carry = p->stack.get();
  for (int i = 0; i < eggs; ++i) carry->Push(w.pool->Get(ItemType::Egg, carry->transform()));
  w.Advance(0.5f);

  // To the shelf, then out of the way.
  p->transform()->SetPosition(store->input->transform()->position() + Vec3{0, 0, -2});
  w.Advance(3);
  EXPECT_EQ(carry->count(), 0) << "the shelf took the pile";
  w.StepOff();

  bool held = false;
  for (int s = 0; s < 90; ++s) {
    w.Advance(1);
    for (const Ref<Customer>& c : store->customers)
      held = held || (c->stack->count() > 0 && c->ik->enabled() && c->ik->weight > 0.99f);
  }
  EXPECT_TRUE(held) << "a customer carries its eggs in both hands";
  EXPECT_EQ(store->input->count(), 0) << "sold out";
  int inTill = store->money->count();
  EXPECT_GT(inTill, 0);

  // To the till.
  p->transform()->SetPosition(store->money->transform()->position() + Vec3{0, 0, -1.5f});
  w.Advance(10);
  EXPECT_EQ(store->money->count(), 0) << "collected";
  EXPECT_EQ(Data::Get("EggShopMoney", 0), 0);

  // A customer still waiting at the counter for the rest of its wish has not paid yet.
  int unpaid = 0;
  for (const Ref<Customer>& c : store->customers)
    if (c->road->mode == Mode::In && !c->stack->isFull()) unpaid += c->stack->count();
  const int cost = w.pool->GetPrefab(ItemType::Egg)->cost;
  EXPECT_EQ(Data::money(), cost * (eggs - unpaid)) << unpaid << " eggs not yet paid for";
  EXPECT_EQ(p->money->count(), Data::money());
  EXPECT_GE(Data::money(), inTill);
}

// Neighbours in one queue never share a shirt or a hat colour, round after round, and a
// hat is never the colour of its own shirt; over the rounds the queue wears many colours.
TEST(ShopLevel, NoTwoCustomersOfAQueueWearTheSameShirtOrHat) {
  TownWorld w;
  Store* store = BuiltEggShop(w);
  ASSERT_NE(store, nullptr);
  auto rgb = [](Color k) {
    return static_cast<uint32_t>(k.r * 255) << 16 | static_cast<uint32_t>(k.g * 255) << 8 |
           static_cast<uint32_t>(k.b * 255);
  };
  std::set<uint32_t> seen;
  for (int round = 0; round < 40; ++round) {
    std::set<uint32_t> shirts, hats;
    for (const Ref<Customer>& c : store->customers) {
      uint32_t shirt = rgb(c->skin->color()), hat = rgb(c->hat->color());
      EXPECT_NE(shirt, hat) << "round " << round << ": " << c->name();
      EXPECT_TRUE(shirts.insert(shirt).second) << "round " << round << ": " << c->name() << "'s shirt";
      EXPECT_TRUE(hats.insert(hat).second) << "round " << round << ": " << c->name() << "'s hat";
      seen.insert(hat);
    }
    // One comes round again in new colours, as at the drop-off.
    store->customers[static_cast<size_t>(round) % store->customers.size()]->Randomize();
  }
  EXPECT_GE(seen.size(), 8u) << "a palette wide enough for a queue of five and more";
}

}  // namespace
}  // namespace hl
