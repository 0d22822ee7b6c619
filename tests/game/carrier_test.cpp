// Carriers: which factory they fetch from (the fullest of their own item, the nearer on a
// tie), delivering a part load when nothing is left, going home and looking again when
// there is no work, never touching money, and the boost: the hand-over scene that takes
// the player for its length, double speed on the gauge, and a boost resumed after a restart.
#include "town/carrier.h"

#include <gtest/gtest.h>

#include <string>

#include "core/data.h"
#include "core/pool.h"
#include "core/stack.h"
#include "farm/factory.h"
#include "player/energy.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "shared/hand_ik.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

// Writes a position as a JSON array, to be spliced into the object descriptions below.
std::string Vec(Vec3 v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// An egg carrier at the origin with its boost zone, a shop's shelf 20 units south, and the
// factories a test adds. Everything is built already.
struct Haul {
  // The raw pointers below are looked up in objects built through this world; the fixture does not
  // free them.
  GameWorld w{HAYLOFT_ASSETS};
  Pool* pool = nullptr;
  Stack* shelf = nullptr;
  Carrier* carrier = nullptr;
  Reward* boost = nullptr;
  Player* player = nullptr;

  // The order counts: the pool has to exist before any stack is filled, as Fill draws its items
  // from it, and the shop's level is stored before the shop is built so that it comes up open.
  Haul() {
    w.BuildShell();
    pool = w.MakePool({ItemType::Money, ItemType::Egg, ItemType::OstrichEgg});
    Data::Set("Shop", 1);
    GameObject* shop = w.Build(R"({"name": "Shop", "position": [0, 0, -20],
        "components": {"Store": {"input": "$Shelf"}},
        "children": [{"name": "Shelf", "layer": "Zone", "components": {
          "Stack": {"type": "Egg", "size": [3, 3, 2], "mode": "In", "popTime": 0.1},
          "BoxCollider": {"isTrigger": true, "center": [0, 1, 0], "size": [9, 2, 9]}}}]})");
    shelf = shop->transform()->Find("Shelf")->GetComponent<Stack>();
  }

  // A built egg factory whose output stack (of `item`) stands at `at` holding `count`.
  Stack* AddFactory(const std::string& name, Vec3 at, int count, const std::string& item = "Egg") {
    // As with the shop, the level goes in under the object's name before the build, so the factory
    // stands from the start.
    Data::Set(name, 1);
    GameObject* g = w.Build(R"({"name": ")" + name + R"(", "position": )" + Vec(at) +
                            R"(, "components": {"EggFactory": {"output": "$Output"}},
        "children": [{"name": "Output", "layer": "Zone", "components": {
          "Stack": {"type": ")" +
                            item + R"(", "size": [2, 4, 2], "mode": "Out", "popTime": 0.1},
          "BoxCollider": {"isTrigger": true, "center": [0, 1, 0], "size": [3.4, 2, 3.4]}}}]})");
    Stack* out = g->transform()->Find("Output")->GetComponent<Stack>();
    Fill(out, count);
    return out;
  }

  // Adds to what the stack already holds; it does not set the count. The items come from the pool
  // by the stack's own type, so that type has to be among the three given to MakePool.
  void Fill(Stack* s, int count) {
    for (int i = 0; i < count; ++i) s->Push(pool->Get(s->type, s->transform()));
  }

  // Call it after the factories: each test here does, so that they already stand when the carrier
  // first looks for work. The base speed of 5 and the boost's 60 seconds are what the distances,
  // times and countdowns in the tests are worked out from.
  void AddCarrier(Vec3 at = {}) {
    GameObject* g = w.Build(R"({"prefab": "town/carrier", "name": "Carrier", "position": )" +
                            Vec(at) + R"(, "components": {"Carrier": {"type": "Egg",
          "reward": "$Boost", "item": "$Boost/Drink", "baseSpeed": 5}},
        "children": [{"name": "Boost", "position": [3, 0, 0],
          "components": {"Reward": {"id": "Boost", "duration": 60}},
          "children": [{"name": "Drink", "position": [0, 0.5, 0]}]}]})");
    carrier = g->GetComponent<Carrier>();
    boost = g->transform()->Find("Boost")->GetComponent<Reward>();
  }

  // The player starts at z = 30, on the far side of the carrier from the shop, so it is clear of
  // the delivery route.
  void AddPlayer() {
    GameObject* g = w.Build(R"({"prefab": "player", "name": "Player", "position": [0, 0, 30]})");
    player = g->GetComponent<Player>();
  }

  Vec3 at() const { return carrier->transform()->position(); }
  Stack* load() const { return carrier->stack.get(); }
  std::string Countdown() const { return carrier->energy->timer->text; }
};

// A stands 8 units away and B 16 on the opposite side, so in the first row the carrier must walk
// twice as far for five eggs instead of three. In the last row B has more items, but of a kind
// this carrier does not carry.
TEST(Carrier, FetchesFromTheFullestFactoryOfItsOwnItem) {
  struct Case {
    const char* what;
    int countA, countB;  // A is nearer
    const char* itemB;
    char want;
  } cases[] = {
      {"more items win over nearer", 3, 5, "Egg", 'B'},
      {"equal counts: the nearer", 2, 2, "Egg", 'A'},
      {"another egg kind is not its item", 2, 5, "OstrichEgg", 'A'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Haul h;
    Stack* a = h.AddFactory("WorksA", {8, 0, 0}, c.countA);
    Stack* b = h.AddFactory("WorksB", {-16, 0, 0}, c.countB, c.itemB);
    h.AddCarrier();
    bool taken = false;
    // Stops at the first frame in which either stack shrinks, 600 frames at most. Running on would
    // let a second trip take from the other factory and blur which one was chosen first.
    for (int i = 0; i < 60 * 10 && !taken; ++i) {
      h.w.Frame();
      taken = a->count() < c.countA || b->count() < c.countB;
    }
    ASSERT_TRUE(taken) << "it fetched";
    Stack* want = c.want == 'A' ? a : b;
    Stack* other = c.want == 'A' ? b : a;
    EXPECT_LT(want->count(), c.want == 'A' ? c.countA : c.countB);
    EXPECT_EQ(other->count(), c.want == 'A' ? c.countB : c.countA);
  }
}

// Six eggs need two trips, four and then two; two eggs make a single part load. With the factory
// 10 units out and about 22 from the shop, both trips come to some 77 units, or 15.5 seconds at
// speed 5, so 30 leaves room for the hand-overs.
TEST(Carrier, TakesAFullLoadOrWhatIsLeftToTheShopsShelf) {
  struct Case {
    int made;  // at the factory
    int shelved;
  } cases[] = {{6, 6}, {2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    Haul h;
    Stack* out = h.AddFactory("Works", {10, 0, 0}, c.made);
    h.AddCarrier();
    h.w.Advance(30);
    EXPECT_EQ(out->count(), 0);
    EXPECT_EQ(h.shelf->count(), c.shelved) << "a full load of four, then the rest";
    EXPECT_EQ(h.load()->count(), 0);
  }
}

TEST(Carrier, WithNoWorkItWalksHomeHidesItsOfferAndLooksAgainEveryTwoSeconds) {
  Haul h;
  Stack* out = h.AddFactory("Works", {12, 0, 0}, 1);
  h.AddCarrier();
  // The round is 12 units out, about 23 to the shop and 20 home: some 55 units, or 11 seconds at
  // speed 5.
  h.w.Advance(12);  // fetched the one egg and took it to the shop
  ASSERT_EQ(h.shelf->count(), 1);
  EXPECT_LT(Vec3::Distance(h.at(), h.carrier->home()), 0.01f) << "home again";
  EXPECT_FALSE(h.boost->active) << "no boost on offer while idle";
  // Longer than the two seconds between looks, so at least one look has come up empty before the
  // carrier is checked again.
  h.w.Advance(3);
  EXPECT_LT(Vec3::Distance(h.at(), h.carrier->home()), 0.01f) << "stays while there is nothing";
  h.Fill(out, 1);
  // The next look comes within two seconds, which leaves at least half a second of walking, 2.5
  // units at speed 5, well over the 0.5 asked for.
  h.w.Advance(2.5f);
  EXPECT_GT(Vec3::Distance(h.at(), h.carrier->home()), 0.5f) << "off within one look";
  EXPECT_TRUE(h.boost->active);
}

// The till stands one unit from the factory's output and their boxes overlap, so the carrier is
// within reach of the coins while it fetches the egg. The coins also pop faster than the eggs,
// which gives a wrong pick every chance to happen.
TEST(Carrier, NeverTakesFromAMoneyStack) {
  Haul h;
  h.AddFactory("Works", {10, 0, 0}, 1);
  GameObject* till = h.w.Build(R"({"name": "Till", "layer": "Zone", "position": [10, 0, 1],
      "components": {"Stack": {"type": "Money", "isPool": true, "size": [1, 100, 1],
                               "mode": "Out", "popTime": 0.05},
                     "BoxCollider": {"isTrigger": true, "center": [0, 1, 0], "size": [4, 2, 4]}}})");
  Stack* coins = till->GetComponent<Stack>();
  coins->SetCount(10, -1);
  h.AddCarrier();
  h.w.Advance(12);
  EXPECT_EQ(coins->count(), 10);
  EXPECT_EQ(h.shelf->count(), 1) << "only the egg reached the shop";
}

// Speed over one second in the middle of the first walk, 40 units long.
float FirstWalkSpeed(Haul& h) {
  h.w.Advance(1.5f);
  Vec3 before = h.at();
  h.w.Advance(1);
  return Vec3::Distance(before, h.at());
}

TEST(Carrier, ABoostResumedAfterARestartRunsAtDoubleSpeedUntilItFinishes) {
  struct Case {
    const char* what;
    bool finished;
    float speed;
  } cases[] = {{"resumed", false, 10}, {"resumed and finished", true, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Haul h;
    h.AddFactory("Works", {40, 0, 0}, 4);
    h.AddCarrier();
    // The value is the fraction of the boost that is left: 0.5 of 60 seconds reads 0:30. No frame
    // is stepped before the text is read, so the handler has to write the countdown itself.
    h.boost->onResume.Invoke(0.5f);
    EXPECT_EQ(h.Countdown(), "0:30") << "half of a minute's boost left";
    // Finishing has to undo the doubling, bringing the speed from 10 back to 5.
    if (c.finished) h.boost->onFinish.Invoke();
    EXPECT_NEAR(FirstWalkSpeed(h), c.speed, 0.2f);
  }
}

TEST(Carrier, TheBoostSceneTakesThePlayerAndStartsTheGauge) {
  Haul h;
  h.AddPlayer();
  h.AddFactory("Works", {40, 0, 0}, 4);
  h.AddCarrier();
  // A second of walking first, so the scene has to stop a carrier that is already on its way.
  h.w.Advance(1);
  Transform* drink = h.carrier->item.get();
  // Parent and local position are noted before the scene moves the drink into the hand; afterwards
  // both must match, or the next offer would show it in the wrong place.
  Transform* zone = drink->parent();
  Vec3 drinkAt = drink->localPosition();
  h.boost->onReceive.Invoke();
  EXPECT_FALSE(h.player->enabled()) << "taken over for the hand-over";
  EXPECT_FALSE(h.load()->gameObject()->activeSelf()) << "the carrier's pile is put away";
  // Read after the event, so it is the spot where the scene caught the carrier and where it has to
  // remain.
  Vec3 stood = h.at();
  h.w.Advance(1.5f);
  EXPECT_LT(Vec3::Distance(h.at(), stood), 0.01f) << "it stands for the scene";
  EXPECT_TRUE(h.carrier->energy->isEmpty()) << "the gauge fills only once the item is handed over";
  EXPECT_EQ(drink->parent(), h.carrier->ik->right.get()) << "in the carrier's hand";
  // This makes 4.5 seconds since the event, past the end of the scene, so all that was borrowed or
  // hidden must be restored by now.
  h.w.Advance(3);
  EXPECT_TRUE(h.player->enabled()) << "given back";
  EXPECT_EQ(h.Countdown(), "1:00") << "the reward's minute, running";
  EXPECT_TRUE(h.load()->gameObject()->activeSelf());
  EXPECT_EQ(drink->parent(), zone);
  EXPECT_NEAR(Vec3::Distance(drink->localPosition(), drinkAt), 0, 1e-3f) << "the item is back";
  EXPECT_NEAR(FirstWalkSpeed(h), 10, 0.2f) << "on at double speed";
}

}  // namespace
}  // namespace hl
