// Customers: the wish they take and the cost they pay into the till, their wishes drawn
// from minCount to maxCount, purchases that cost nothing or hold nothing (the queue must
// not stop behind them), the drop-off that recolours them, the hands that hold what they
// carry, queueing one customer to a segment, and the room a customer takes on its road.
#include "town/customer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "core/data.h"
#include "farm/animal.h"
#include "platform/render/render.h"
#include "support/shop_world.h"

namespace hl {
namespace {

using test::ShopSpec;
using test::ShopWorld;

Color HatColor(Customer* c) { return c->hat->color(); }

TEST(Customer, WishingThreeTakesExactlyThreeAndPaysTheirCostIntoTheTill) {
  ShopWorld w;  // "..I..O", the customer at rest on R0, eggs at 2 coins
  w.FillShelf(5);
  Customer* c = w.customer(0);
  ASSERT_TRUE(w.AdvanceUntil([&] { return c->road.get() == w.road(3); }, 10))
      << "it left the counter";
  EXPECT_EQ(c->stack->count(), 3);
  EXPECT_EQ(w.store->input->count(), 2) << "the shelf keeps the rest";
  w.Advance(0.5f);  // the last coins land
  EXPECT_EQ(w.store->money->count(), 6);
  EXPECT_EQ(Data::Get("ShopMoney", 0), 6) << "the till is stored";
  EXPECT_EQ(Data::Get("ShopInput", 0), 2);
  EXPECT_EQ(c->money->count(), 0);
  EXPECT_TRUE(c->ik->enabled());
  EXPECT_FLOAT_EQ(c->ik->weight, 1) << "it holds its goods";
  EXPECT_GT(c->run, 0) << "and walks on";

  Color before = HatColor(c);
  ASSERT_TRUE(w.AdvanceUntil([&] { return c->road.get() == w.road(0); }, 10))
      << "it left the drop-off";
  w.Advance(0.5f);
  EXPECT_EQ(c->stack->count(), 0);
  EXPECT_EQ(w.store->output->count(), 3) << "the bin has its goods";
  EXPECT_TRUE(HatColor(c) != before) << "new colours for the next round";
  EXPECT_FALSE(c->ik->enabled()) << "its hands are down";
  EXPECT_EQ(w.store->money->count(), 6) << "nothing paid twice";
}

TEST(Customer, WishesAreDrawnFromMinCountToMaxCountBothIncluded) {
  struct Case {
    int min, max;
    std::set<int> wishes;
  } cases[] = {{3, 3, {3}}, {1, 3, {1, 2, 3}}, {0, 0, {0}}, {2, 4, {2, 3, 4}}};
  for (const Case& k : cases) {
    ShopSpec spec;
    spec.minCount = k.min;
    spec.maxCount = k.max;
    ShopWorld w(spec);
    w.Frame();
    Customer* c = w.customer(0);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
      c->Randomize();
      seen.insert(c->stack->maxCount());
      EXPECT_EQ(c->stack->count(), 0);
    }
    EXPECT_EQ(seen, k.wishes) << k.min << ".." << k.max;
  }
}

TEST(Customer, APurchaseOfNothingOrWorthNothingDoesNotStopTheShop) {
  struct Case {
    const char* what;
    int wish, eggCost;
  } cases[] = {{"a wish of 0", 0, 2}, {"goods that cost 0", 3, 0}};
  for (const Case& k : cases) {
    ShopSpec spec;
    spec.minCount = spec.maxCount = k.wish;
    spec.customers = {0, 5};  // a second customer queues behind
    ShopWorld w(spec, k.eggCost);
    w.FillShelf(10);
    Customer* first = w.customer(0);
    Customer* second = w.customer(1);
    // Pull-away and drive through R1 (2 s), brake at the counter (1 s), take the wish.
    ASSERT_TRUE(w.AdvanceUntil([&] { return first->road.get() == w.road(3); }, 5))
        << k.what << ": still on " << first->road->name();
    EXPECT_EQ(first->stack->count(), k.wish) << k.what;
    EXPECT_EQ(w.store->money->count(), 0) << k.what;
    EXPECT_TRUE(w.AdvanceUntil([&] { return second->road.get() == w.road(3); }, 10))
        << k.what << ": the one behind is served too";
  }
}

TEST(Customer, WithNothingBoughtItLeavesTheDropOffAtOnceRecoloured) {
  ShopSpec spec;
  spec.modes = "O...";
  spec.minCount = spec.maxCount = 2;
  spec.customers = {3};
  ShopWorld w(spec);
  w.Frame();  // leaves R3 for the drop-off R0 with its stack empty
  Customer* c = w.customer(0);
  ASSERT_EQ(c->road.get(), w.road(0));
  Color before = HatColor(c);
  w.Advance(2.0f);  // pull-away, braking
  w.Frame();
  EXPECT_EQ(c->road.get(), w.road(1)) << "nothing to hand over: it goes on";
  EXPECT_TRUE(HatColor(c) != before) << "in new colours";
  EXPECT_TRUE(w.store->output->sources.empty());
}

TEST(Customer, AnEmptyShelfKeepsItWaitingAtTheCounterUntilGoodsArrive) {
  ShopWorld w;
  Customer* c = w.customer(0);
  w.Advance(20);
  EXPECT_EQ(c->road.get(), w.road(2));
  EXPECT_NEAR(c->transform()->position().x, 12.5f, 0.01f) << "in the middle of the counter";
  EXPECT_FLOAT_EQ(c->run, 0) << "standing";
  EXPECT_FALSE(c->ik->enabled()) << "hands down while it holds nothing";
  w.FillShelf(1);
  w.Advance(0.5f);
  EXPECT_TRUE(c->ik->enabled()) << "the first egg raises its hands";
  EXPECT_EQ(c->road.get(), w.road(2)) << "one of three: it still waits";
}

TEST(Customer, QueueingNeverPutsTwoCustomersOnOneSegment) {
  ShopSpec spec;
  spec.modes = "..I...O.";
  spec.customers = {0, 7, 6, 5, 4};
  spec.minCount = spec.maxCount = 2;
  ShopWorld w(spec);
  auto check = [&](float seconds) {
    for (float t = 0; t < seconds; t += test::World::kFrame) {
      w.Frame();
      std::set<Road*> taken;
      for (const Ref<Customer>& c : w.store->customers) {
        ASSERT_TRUE(taken.insert(c->road.get()).second)
            << "two customers on " << c->road->name() << " at " << t << " s";
        ASSERT_TRUE(c->road->isOccupied);
      }
      int occupied = 0;
      for (int i = 0; i < 8; ++i) occupied += w.road(i)->isOccupied;
      ASSERT_EQ(occupied, 5) << "at " << t << " s";
    }
  };
  check(15);  // an empty shelf: they queue up behind the counter
  float x[3];
  for (int j = 0; j < 3; ++j) x[j] = w.customer(j)->transform()->position().x;
  EXPECT_NEAR(x[0], 12.5f, 0.01f) << "the first waits at the counter";
  EXPECT_NEAR(x[1], 7.5f, 0.01f) << "the next brakes in the middle of the segment behind";
  EXPECT_NEAR(x[2], 2.5f, 0.01f);
  w.FillShelf(10);
  check(40);
  EXPECT_EQ(w.store->input->count(), 0) << "five customers bought two each";
  EXPECT_EQ(w.store->money->count(), 20) << "and paid for every egg";
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

using test::ShopSpec;
using test::ShopWorld;

// A flock grazes on the customer's road: it shoulders the animals aside as it comes, never
// stands in one, and goes on round its loop.
TEST(CustomerRoom, ACustomerMeetingAFlockOnItsRoadOverlapsNoAnimal) {
  ShopSpec spec;
  spec.modes = "........";  // round and round, never stopping
  ShopWorld w(spec);
  // Straight down on the road, so the customer is seen all the way round.
  w.Build(R"({"name": "Camera", "position": [20, 50, 0], "rotation": [90, 0, 0],
              "components": {"Camera": {"orthographic": true, "orthographicSize": 30}}})");
  constexpr float kChicken = 0.6f;
  std::vector<Animal*> flock;
  for (int i = 0; i < 6; ++i) {
    std::string at = "[" + std::to_string(8.0f + 2.0f * static_cast<float>(i)) + ", 0, " +
                     (i % 2 ? "0.3" : "-0.3") + "]";
    GameObject* g = w.Build(R"({"name": "Chicken", "layer": "Animal", "position": )" + at + R"(,
        "components": {"Rigidbody": {}, "SphereCollider": {"radius": 0.6, "center": [0, 0.6, 0]},
                       "Animal": {"type": "Chicken"}}})");
    flock.push_back(g->GetComponent<Animal>());
  }
  Customer* c = w.customer(0);
  float deepest = 0;
  bool passed = false;
  for (int frame = 0; frame < 60 * 12; ++frame) {
    w.Frame();
    Vec3 at = c->transform()->position();
    for (Animal* a : flock) {
      Vec3 d = a->transform()->position() - at;
      float gap = std::sqrt(d.x * d.x + d.z * d.z);
      deepest = std::max(deepest, Customer::kBodyRadius + kChicken - gap);
    }
    if (c->road.get() == w.road(6)) passed = true;
  }
  EXPECT_LT(deepest, 0.25f) << "no more than a frame's step into an animal";
  EXPECT_TRUE(passed) << "it went on past the flock";
}

}  // namespace
}  // namespace hl
