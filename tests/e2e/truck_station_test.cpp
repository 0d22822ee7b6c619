// Level 2's truck station as it ships, end to end: with the milk factory, the milk shop
// and the station built, the truck drives in to the bay asking for milk, the farmer
// carries milk onto its order, the truck pays twice the cargo's value into the till, the
// farmer collects exactly that into the stored money, walks off so the gate shuts, and
// after the cool-down the truck comes round again with a new order.
#include <gtest/gtest.h>

#include <string>

#include "core/data.h"
#include "core/pool.h"
#include "core/stack.h"
#include "game/game.h"
#include "platform/physics/physics.h"
#include "player/player.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/truck.h"
#include "town/truck_store.h"

namespace hl {
namespace {

using test::Named;
using test::Session;

// Where the player stands to trade with a stack: the middle of its trigger.
Vec3 ZoneOf(Stack* stack) {
  Transform* t = stack->transform();
  Vec3 at = t->position();
  if (auto* box = stack->GetComponent<BoxCollider>()) at = t->TransformPoint(box->center);
  at.y = 0;
  return at;
}

TEST(TruckStation, MilkOnTheOrderBecomesThePaymentInTheStoredMoney) {
  test::TempDir dir{"hayloft-e2e"};
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  for (const char* built : {"MilkFactory2", "Shop2", "TruckStation2"}) Data::Set(built, 1);
  Data::Set("Farm2marked", 3);
  Data::SetLevel(1);
  Game::active()->Load();
  s.Frames(120);
  ASSERT_EQ(s.city()->name(), "Farm2");

  auto* station = Named<TruckStore>(s, "TruckStation2");
  ASSERT_NE(station, nullptr);
  Truck* truck = station->truck.get();
  ASSERT_NE(truck, nullptr);
  Road* bay = station->path->roads[0].get();
  auto atBay = [&] {
    return truck->road.get() == bay && !truck->isMoving && truck->list->gameObject()->activeSelf();
  };
  ASSERT_TRUE(s.WaitFor(atBay, 20)) << "the truck drives in to the bay";
  s.Frames(30);
  ASSERT_EQ(truck->orders.size(), station->inputs.size());
  for (const Order& o : truck->orders) EXPECT_EQ(o.type, ItemType::Milk) << "level 2 sells milk";
  const int cargo = truck->orderSize();
  EXPECT_EQ(cargo, 8);

  // Milk from the factory's output, on the farmer's back.
  Player* p = s.player();
  Stack* carry = p->stack.get();
  for (int i = 0; i < cargo; ++i)
    carry->Push(Pool::active()->Get(ItemType::Milk, carry->transform()));
  s.Frames(30);
  for (const Ref<Stack>& drop : station->inputs) {
    ASSERT_TRUE(s.WalkTo(ZoneOf(drop.get()), 0.5f)) << drop->name();
    s.WaitFor([&] { return carry->count() == 0 || truck->stack->isFull(); }, 8);
  }
  ASSERT_TRUE(s.WaitFor([&] { return truck->stack->isFull(); }, 10)) << "loaded";
  for (size_t i = 0; i < truck->orders.size(); ++i)
    EXPECT_EQ(truck->counts[i]->text, std::to_string(truck->orders[i].total) + "/" +
                                          std::to_string(truck->orders[i].total));
  const int payment = 2 * cargo * Pool::active()->GetPrefab(ItemType::Milk)->cost;
  ASSERT_TRUE(s.WaitFor([&] { return station->money->count() == payment; }, 6))
      << "twice the cargo's value in the till, " << station->money->count();
  EXPECT_EQ(Data::Get("TruckStation2Money", 0), payment);
  EXPECT_TRUE(s.WaitFor([&] { return !station->isGateClosed; }, 3)) << "the gate opens";
  EXPECT_EQ(truck->road.get(), bay) << "the truck waits for the farmer";

  const int before = Data::money();
  ASSERT_TRUE(s.WalkTo(ZoneOf(station->money.get()), 0.5f));
  ASSERT_TRUE(s.WaitFor([&] { return station->money->isEmpty(); }, 10)) << "collected";
  s.Frames(30);
  EXPECT_EQ(Data::money(), before + payment) << "exactly the payment";
  EXPECT_EQ(p->money->count(), Data::money()) << "the pile is the money";
  EXPECT_NE(truck->road.get(), bay) << "the truck has left";

  // Away from the till: the gate shuts behind the farmer.
  ASSERT_TRUE(s.WalkTo(ZoneOf(station->money.get()) + Vec3{8, 0, 6}, 1));
  EXPECT_TRUE(s.WaitFor([&] { return station->isGateClosed; }, 2)) << "the gate shuts";

  ASSERT_TRUE(s.WaitFor([&] { return truck->road.get() != bay; }, 1));
  ASSERT_TRUE(s.WaitFor(atBay, truck->delay + 30)) << "the truck comes round again";
  EXPECT_TRUE(truck->hasOrder());
  EXPECT_EQ(truck->stack->count(), 0) << "its last cargo delivered";
  for (size_t i = 0; i < truck->orders.size(); ++i)
    EXPECT_EQ(truck->counts[i]->text, "0/" + std::to_string(truck->orders[i].total));
  EXPECT_EQ(Data::money(), before + payment) << "nothing paid twice";
}

}  // namespace
}  // namespace hl
