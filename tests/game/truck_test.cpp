// Order trucks and their station: orders drawn only from the built shops' goods and sized
// to whole layers of the bed, loading line by line from the drop stacks, a payment of
// twice the cargo's value (and four times more with the bonus) into the till, the gate
// that opens after it and the cool-down before the next round, a payment bigger than the
// till, a truck with no shop to order from, and a till that still holds money.
#include "town/truck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/data.h"
#include "core/pool.h"
#include "rewards/reward.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "support/game_world.h"
#include "support/shop.h"
#include "town/road.h"
#include "town/store.h"
#include "town/truck_store.h"

namespace hl {
namespace {

using test::GameWorld;

struct Shop {
  const char* name;
  const char* kind;
  bool built;
};

struct TownSpec {
  std::vector<Shop> shops = {{"EggShop", "Egg", true}, {"WoolShop", "Wool", true}};
  int lines = 2;
  Int3 bed{2, 1, 2};  // the truck's stack: four to a layer
  int till = 200;     // the till's capacity
  float delay = 5;
  int minTotal = 8;
};

// A town of shops (only their shelves matter to a truck) and a built truck station whose
// truck starts at rest on R0 of the loop "..I..O": at speed 5 a segment takes 1 s, so it
// brakes at the bay (R2) about 3 s in and at the drop-off (R5) 3 s after leaving the bay.
std::string TownJson(const TownSpec& s) {
  std::string children;
  for (const Shop& shop : s.shops)
    children += R"({"name": ")" + std::string(shop.name) +
                R"(", "components": {"Store": {"input": "$)" + shop.name + R"(/Shelf"}},
        "children": [{"name": "Shelf", "components": {"Stack": {"type": ")" +
                shop.kind + R"(", "mode": "In", "size": [1, 10, 1]}}}]},)";
  std::string inputs, drops, icons, counts;
  for (int i = 0; i < s.lines; ++i) {
    std::string n = std::to_string(i);
    inputs += (i ? ", " : "") + std::string("\"$Station/Drop") + n + "\"";
    drops += R"({"name": "Drop)" + n + R"(", "position": [)" + std::to_string(10 + i) +
             R"(, 0, 3], "components": {"Stack": {"mode": "In"}}},)";
    icons += (i ? ", " : "") + std::string("\"$Station/Route/R0/Truck/Board/Icon") + n + "\"";
    counts += (i ? ", " : "") + std::string("\"$Station/Route/R0/Truck/Board/Count") + n + "\"";
  }
  std::string board;
  for (int i = 0; i < s.lines; ++i) {
    std::string n = std::to_string(i);
    board += std::string(i ? ", " : "") + R"({"name": "Icon)" + n +
             R"(", "components": {"SpriteRenderer": {}}}, {"name": "Count)" + n +
             R"(", "components": {"TextLabel": {}}})";
  }
  auto num = [](auto v) { return std::to_string(v); };
  std::string truck = R"({"name": "Truck", "position": [0, 0, 2.5], "components": {"Truck": {
      "stack": "$Station/Route/R0/Truck/Bed", "money": "$Station/Route/R0/Truck/Purse",
      "list": "$Station/Route/R0/Truck/Board", "icons": [)" +
                      icons + R"(], "counts": [)" + counts + R"(],
      "model": "$Station/Route/R0/Truck/Body", "car": "$Station/Route/R0/Truck/Body",
      "driver": "$Station/Route/R0/Truck/Driver", "hat": "$Station/Route/R0/Truck/Hat",
      "colors": {"colorKeys": [[0, "#ff0000"], [0.5, "#00ff00"], [1, "#0000ff"]]},
      "building": "$Station", "path": "$Station/Route", "road": "$Station/Route/R0",
      "delay": )" + num(s.delay) +
                      R"(, "minTotal": )" + num(s.minTotal) + R"(}},
    "children": [
      {"name": "Body", "components": {"MeshRenderer": {"mesh": "Cube"}}},
      {"name": "Driver", "components": {"MeshRenderer": {"mesh": "Cube"}}},
      {"name": "Hat", "components": {"MeshRenderer": {"mesh": "Cube"}}},
      {"name": "Bed", "components": {"Stack": {"size": [)" +
                      num(s.bed.x) + ", " + num(s.bed.y) + ", " + num(s.bed.z) + R"(]}}},
      {"name": "Purse", "components": {"Stack": {"isPool": true, "type": "Money"}}},
      {"name": "Board", "children": [)" +
                      board + "]}]}";
  return R"({"name": "Town", "children": [)" + children + R"(
    {"name": "Station", "components": {"TruckStore": {"model": "$Station/Model",
        "inputs": [)" +
         inputs + R"(], "money": "$Station/Till", "output": "$Station/Sink",
        "path": "$Station/Route", "truck": "$Station/Route/R0/Truck",
        "factor": "$Station/Bonus", "factorText": "$Station/BonusText",
        "gateLeft": "$Station/GateLeft", "gateRight": "$Station/GateRight"}},
     "children": [
      {"name": "Model", "components": {"MeshRenderer": {"mesh": "Cube"}}},
      )" +
         drops +
         R"(
      {"name": "Till", "position": [14, 0, 3], "components": {"Stack": {"type": "Money",
        "mode": "Out", "size": [1, )" +
         num(s.till) + R"(, 1]}}},
      {"name": "Sink", "position": [27, 0, 3], "components": {"Stack": {"isPool": true,
        "size": [1, 1000000, 1]}}},
      {"name": "Bonus", "components": {"Reward": {"id": "TruckBonus"}}},
      {"name": "BonusText", "components": {"TextLabel": {}}},
      {"name": "GateLeft", "rotation": [0, 180, 0]},
      {"name": "GateRight"},
      {"name": "GateZone", "components": {"CloseGate": {"store": "$Station"}}},
      )" +
         test::RouteJson("Route", "..I..O", true, {truck}, "Station") + "]}]}";
}

struct TruckWorld {
  GameWorld w;
  test::Shell shell;
  Truck* truck = nullptr;
  TruckStore* station = nullptr;
  Stack* carry = nullptr;  // the player's pile
  Stack* purse = nullptr;  // the player's money

  TruckWorld() {
    shell = w.BuildShell();
    // The shipped costs: egg 1, milk 2, wool 3, cheese 8.
    const char* items[][3] = {{"Money", "1", ""},
                              {"Egg", "1", "IconEgg"},
                              {"Milk", "2", "IconMilk"},
                              {"Wool", "3", "IconWool"},
                              {"Cheese", "8", "IconCheese"}};
    std::string list;
    for (auto& it : items) {
      w.templates->AddFile(std::string("prefabs/items/") + it[0] + ".json",
                           std::string(R"({"name": ")") + it[0] +
                               R"(", "components": {"Item": {"type": ")" + it[0] +
                               R"(", "cost": )" + it[1] + R"(, "icon": ")" + it[2] + "\"}}}");
      list += (list.empty() ? "\"items/" : ", \"items/") + std::string(it[0]) + "\"";
    }
    w.Build(R"({"name": "Pool", "active": false, "components": {"Pool": {"itemPrefabs": [)" + list +
            "]}}}");
    carry = w.Make<Stack>("Carry");
    carry->size = {1, 100, 1};
    purse = w.Make<Stack>("Purse");
    purse->isPool = true;
    purse->type = ItemType::Money;
    purse->size = {1, 100000, 1};
  }

  void Make(const TownSpec& spec = {}) {
    Data::Set("Station", 1);
    for (const Shop& s : spec.shops) Data::Set(s.name, s.built ? 1 : 0);
    GameObject* town = w.Build(TownJson(spec));
    ASSERT_NE(town, nullptr);
    station = town->transform()->Find("Station")->GetComponent<TruckStore>();
    truck = station->truck.get();
    ASSERT_NE(truck, nullptr);
    w.Frame();
  }
  Road* road(int i) const {
    return station->transform()->Find("Route/R" + std::to_string(i))->GetComponent<Road>();
  }
  std::vector<int> totals() const {
    std::vector<int> out;
    for (const Order& o : truck->orders) out.push_back(o.total);
    return out;
  }
  // The player's pile gets `n` items of `kind`.
  void Carry(ItemType kind, int n) {
    for (int i = 0; i < n; ++i) carry->Push(Pool::active()->Get(kind, carry->transform()));
  }
  // The player stands on every drop stack with a pile of exactly what the order asks.
  void Deliver() {
    for (const Order& o : truck->orders) Carry(o.type, o.total);
    for (const Ref<Stack>& drop : station->inputs) drop->AddSource(carry);
  }
  bool AtBay() const { return truck->road.get() == road(2) && !truck->isMoving; }
  // Braked at the bay with the order board up.
  bool Arrive() {
    bool braking = Until([&] { return AtBay(); }, 6);
    w.Advance(1.2f);
    return braking;
  }
  template <class F>
  bool Until(F done, float seconds) {
    for (float t = 0; t < seconds; t += test::World::kFrame) {
      if (done()) return true;
      w.Frame();
    }
    return done();
  }
  // Drives to the bay, loads the order and waits until its payment is in the till.
  int LoadAndPay() {
    EXPECT_TRUE(Arrive()) << "braked at the bay";
    Deliver();
    int before = station->money->count();
    EXPECT_TRUE(Until([&] { return truck->stack->isFull(); }, 20)) << "loaded";
    w.Advance(5);
    return station->money->count() - before;
  }
  float WingY(Transform* wing) const { return wing->localEulerAngles().y; }
};

class TruckTown : public ::testing::Test, public TruckWorld {};

// ---- orders ----

TEST(Truck, OrdersAskOnlyForWhatTheBuiltShopsSell) {
  struct Case {
    const char* what;
    std::vector<Shop> shops;
    int lines;
    std::set<ItemType> kinds;
  } cases[] = {
      {"one built shop, three lines",
       {{"EggShop", "Egg", true}, {"MilkShop", "Milk", false}},
       3,
       {ItemType::Egg}},
      {"two of three built",
       {{"EggShop", "Egg", true}, {"WoolShop", "Wool", false}, {"MilkShop", "Milk", true}},
       2,
       {ItemType::Egg, ItemType::Milk}},
      {"three built, two lines",
       {{"EggShop", "Egg", true}, {"WoolShop", "Wool", true}, {"MilkShop", "Milk", true}},
       2,
       {ItemType::Egg, ItemType::Wool, ItemType::Milk}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TruckWorld t;
    TownSpec spec;
    spec.shops = k.shops;
    spec.lines = k.lines;
    t.Make(spec);
    std::set<ItemType> seen;
    for (int round = 0; round < 60; ++round) {
      t.truck->Randomize();
      ASSERT_TRUE(t.truck->hasOrder());
      ASSERT_EQ(t.truck->orders.size(), static_cast<size_t>(k.lines));
      for (size_t i = 0; i < t.truck->orders.size(); ++i) {
        const Order& o = t.truck->orders[i];
        EXPECT_TRUE(k.kinds.count(o.type)) << "line " << i;
        EXPECT_GE(o.total, 1);
        EXPECT_EQ(o.count, 0);
        if (i > 0) {
          EXPECT_LE(t.truck->orders[i - 1].type, o.type) << "lines in kind order";
        }
        seen.insert(o.type);
      }
      EXPECT_EQ(t.truck->orderSize() % 4, 0) << "whole layers of the bed";
      EXPECT_GE(t.truck->orderSize(), 8);
      EXPECT_EQ(t.truck->stack->maxCount(), t.truck->orderSize()) << "the bed holds the order";
    }
    EXPECT_EQ(seen, k.kinds) << "every built shop's goods are asked for in time";
  }
}

TEST(Truck, OrderSizesFollowTheGoodsValuesAndTheBed) {
  struct Case {
    const char* what;
    std::vector<Shop> shops;
    int lines;
    Int3 bed;
    std::vector<int> totals;
  } cases[] = {
      // Egg 1 and wool 3: the sum of the shops' goods is 4, so egg 4 / 1 gives 2 items,
      // wool 4 / 3 gives 2; the order of 4 is raised to 8 on the first line.
      {"egg and wool",
       {{"EggShop", "Egg", true}, {"WoolShop", "Wool", true}},
       2,
       {2, 1, 2},
       {6, 2}},
      {"three lines of eggs", {{"EggShop", "Egg", true}}, 3, {2, 1, 2}, {4, 2, 2}},
      // A bed of three to a layer holds 6 of the 8: two come off, first line first.
      {"a bed of threes", {{"EggShop", "Egg", true}}, 3, {3, 1, 1}, {3, 1, 2}},
      {"a bed of fives", {{"EggShop", "Egg", true}}, 3, {5, 1, 1}, {3, 1, 1}},
      // A bed that holds nothing: no line goes below one item.
      {"a bed too wide", {{"EggShop", "Egg", true}}, 3, {9, 1, 1}, {1, 1, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TruckWorld t;
    TownSpec spec;
    spec.shops = k.shops;
    spec.lines = k.lines;
    spec.bed = k.bed;
    t.Make(spec);
    EXPECT_EQ(t.totals(), k.totals);
    for (size_t i = 0; i < t.truck->counts.size(); ++i)
      EXPECT_EQ(t.truck->counts[i]->text, "0/" + std::to_string(k.totals[i])) << "line " << i;
  }
}

// ---- loading, payment and the bonus ----

TEST_F(TruckTown, LoadsLineByLineAndPaysTwiceTheCargoAndFourTimesMoreWithTheBonus) {
  Make();  // egg 6, wool 2: a cargo worth 6 + 6
  ASSERT_TRUE(Arrive());
  EXPECT_TRUE(truck->list->gameObject()->activeSelf()) << "the order board is up";
  EXPECT_EQ(shell.hud->truck->target.get(), truck->transform()) << "the marker points at it";

  // Eggs only: the egg line fills, the wool line waits; nothing else leaves the pile.
  Carry(ItemType::Cheese, 2);
  Carry(ItemType::Egg, 6);
  for (const Ref<Stack>& drop : station->inputs) drop->AddSource(carry);
  w.Advance(8);
  EXPECT_EQ(truck->counts[0]->text, "6/6");
  EXPECT_EQ(truck->counts[1]->text, "0/2");
  EXPECT_EQ(truck->stack->count(), 6);
  EXPECT_EQ(carry->count(), 2) << "the cheese stays with the player";
  EXPECT_EQ(station->inputs[0]->maxCount(), 0) << "a complete line's drop stack is shut";
  EXPECT_EQ(station->money->count(), 0) << "nothing paid before the order is complete";

  Carry(ItemType::Wool, 2);
  ASSERT_TRUE(Until([&] { return truck->stack->isFull(); }, 8));
  w.Advance(3);
  EXPECT_EQ(truck->counts[1]->text, "2/2");
  EXPECT_EQ(station->money->count(), 24) << "twice the cargo's 12";
  EXPECT_EQ(Data::Get("StationMoney", 0), 24) << "the till is stored";
  EXPECT_FALSE(truck->list->gameObject()->activeSelf()) << "the board is down";
  EXPECT_FALSE(shell.hud->truck->enabled()) << "the marker is off";
  EXPECT_TRUE(station->factor->active) << "the bonus is offered";
  EXPECT_EQ(station->factorText->text, "<sprite=0>72");

  station->factor->onReceive.Invoke();
  w.Advance(5);
  EXPECT_FALSE(station->factor->active);
  EXPECT_EQ(station->money->count(), 24 + 48) << "four times the cargo's 12 more";
  station->factor->onReceive.Invoke();
  w.Advance(3);
  EXPECT_EQ(station->money->count(), 72) << "one bonus per cargo";
  EXPECT_TRUE(AtBay()) << "still waiting for the player";
}

// ---- the gate and the cool-down ----

TEST_F(TruckTown, TheGateOpensAfterPayingAndTheTruckLeavesOnTheFirstCoin) {
  Make();
  EXPECT_TRUE(station->isGateClosed);
  ASSERT_TRUE(Until([&] { return AtBay(); }, 6));
  Deliver();
  ASSERT_TRUE(Until([&] { return truck->stack->isFull(); }, 20));
  ASSERT_TRUE(Until([&] { return station->money->count() == 24; }, 4));
  w.Advance(0.5f);
  EXPECT_TRUE(station->isGateClosed) << "the gate opens 2 s after the payment";
  w.Advance(2.2f);
  EXPECT_FALSE(station->isGateClosed);
  EXPECT_NEAR(WingY(station->gateLeft.get()), 90, 0.5f);
  EXPECT_NEAR(WingY(station->gateRight.get()), 90, 0.5f);
  w.Advance(5);
  EXPECT_TRUE(AtBay()) << "it waits for the player's first coin";

  purse->AddSource(station->money.get());
  ASSERT_TRUE(Until([&] { return truck->road.get() != road(2); }, 3)) << "it drives on";
  ASSERT_TRUE(Until([&] { return station->money->isEmpty(); }, 5));
  EXPECT_EQ(purse->count(), 24);
  purse->RemoveSource(station->money.get());
}

TEST(Truck, AtTheDropOffItWaitsForTheShutGateAndTheCoolDown) {
  // Times from the player's first coin, when the truck leaves the bay; the cool-down is
  // 8 s, the player has taken all 24 coins after 2.4 s, and the truck has unloaded at the
  // drop-off about 5 s after leaving.
  struct Case {
    const char* what;
    float closeAt;  // when the player walks out of the gate with the till empty
    float leaves;   // the earliest time it may leave the drop-off
  } cases[] = {{"the gate shut early: the cool-down decides", 3, 8},
               {"the gate shut late: the gate decides", 12, 12}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TruckWorld t;
    TownSpec spec;
    spec.delay = 8;
    t.Make(spec);
    t.LoadAndPay();
    CloseGate* zone = t.station->transform()->Find("GateZone")->GetComponent<CloseGate>();
    Clock& clock = t.w.engine.clock;
    double start = clock.time();
    t.purse->AddSource(t.station->money.get());
    bool closed = false;
    Road* dropOff = t.road(5);
    bool reached = false;
    double left = -1;
    while (clock.time() - start < 20) {
      double now = clock.time() - start;
      if (!closed && now >= k.closeAt) {
        zone->PlayerExit();
        closed = true;
        EXPECT_TRUE(t.station->isGateClosed) << "the till was emptied";
      }
      Road* r = t.truck->road.get();
      reached = reached || r == dropOff;
      if (reached && r != dropOff) {
        left = now;
        break;
      }
      t.w.Frame();
    }
    ASSERT_TRUE(reached) << "it got to the drop-off";
    EXPECT_GE(left, k.leaves) << "it left the drop-off only then";
    EXPECT_LT(left, k.leaves + 1.5) << "and soon after";
    EXPECT_EQ(t.station->output->count(), 8) << "the cargo is delivered";
    EXPECT_TRUE(t.truck->hasOrder());
    EXPECT_EQ(t.truck->orderSize(), 8) << "a new order";
    EXPECT_EQ(t.truck->counts[0]->text, "0/" + std::to_string(t.truck->orders[0].total));
  }
}

TEST_F(TruckTown, TheGateStaysOpenWhileTheTillHoldsMoney) {
  Make();
  LoadAndPay();
  CloseGate* zone = station->transform()->Find("GateZone")->GetComponent<CloseGate>();
  zone->PlayerExit();
  EXPECT_FALSE(station->isGateClosed) << "24 coins wait in the till";
  purse->AddSource(station->money.get());
  ASSERT_TRUE(Until([&] { return station->money->isEmpty(); }, 5));
  zone->PlayerExit();
  EXPECT_TRUE(station->isGateClosed);
  w.Advance(1);
  EXPECT_NEAR(WingY(station->gateRight.get()), 0, 0.5f);
  EXPECT_NEAR(std::fabs(WingY(station->gateLeft.get())), 180, 0.5f);
}

// ---- the mends ----

TEST(Truck, APaymentBiggerThanTheTillStillCompletes) {
  struct Case {
    const char* what;
    int waiting;  // coins already in the till of 10 when the truck pays its 24
  } cases[] = {{"the payment fills the till", 0}, {"the till is full before it pays", 10}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TruckWorld t;
    Data::Set("StationMoney", k.waiting);
    TownSpec spec;
    spec.till = 10;
    t.Make(spec);
    t.LoadAndPay();
    EXPECT_EQ(t.station->money->count(), 10) << "the till is full";
    t.w.Advance(2.5f);
    EXPECT_FALSE(t.station->isGateClosed) << "the gate opens for the player to collect";
    EXPECT_TRUE(t.station->factor->active) << "the bonus is offered";

    t.purse->AddSource(t.station->money.get());
    ASSERT_TRUE(t.Until([&] { return t.truck->road.get() != t.road(2); }, 10))
        << "the truck leaves once the rest is in";
    ASSERT_TRUE(
        t.Until([&] { return t.station->money->isEmpty() && t.truck->money->isEmpty(); }, 10));
    EXPECT_EQ(t.purse->count(), k.waiting + 24) << "the whole payment reached the player";
  }
}

TEST_F(TruckTown, WithNoShopBuiltTheTruckWaitsAndOrdersOnceOneIs) {
  TownSpec spec;
  spec.shops = {{"EggShop", "Egg", false}};
  Make(spec);  // must return: no drawing of kinds from nothing
  EXPECT_FALSE(truck->hasOrder());
  w.Advance(6);
  EXPECT_EQ(truck->road.get(), road(0)) << "no order, no trip";
  EXPECT_FALSE(truck->list->gameObject()->activeSelf());

  Data::Set("EggShop", 1);
  ASSERT_TRUE(Until([&] { return truck->hasOrder(); }, Truck::kRetry + 0.5f)) << "it asks again";
  EXPECT_EQ(totals(), (std::vector<int>{6, 2}));
  EXPECT_TRUE(Until([&] { return AtBay(); }, 6)) << "and sets off";
}

TEST_F(TruckTown, ATruckArrivingWhileMoneyWaitsInTheTill) {
  Data::Set("StationMoney", 7);
  Make();
  EXPECT_EQ(station->money->count(), 7);
  w.Advance(1);
  EXPECT_FALSE(station->isGateClosed) << "a restored till opens the gate at once";

  // The player takes the old coins while the truck loads: that is not the go-ahead.
  purse->AddSource(station->money.get());
  ASSERT_TRUE(Until([&] { return AtBay(); }, 6));
  ASSERT_TRUE(Until([&] { return station->money->isEmpty(); }, 3));
  purse->RemoveSource(station->money.get());
  Deliver();
  ASSERT_TRUE(Until([&] { return truck->stack->isFull(); }, 20));
  ASSERT_TRUE(Until([&] { return station->money->count() == 24; }, 4));
  w.Advance(3);
  EXPECT_TRUE(AtBay()) << "waits for a coin of this payment";
  EXPECT_TRUE(station->factor->active);

  purse->AddSource(station->money.get());
  ASSERT_TRUE(Until([&] { return truck->road.get() != road(2); }, 3));
  ASSERT_TRUE(Until([&] { return station->money->isEmpty(); }, 5));
  EXPECT_EQ(purse->count(), 7 + 24);
}

}  // namespace
}  // namespace hl
