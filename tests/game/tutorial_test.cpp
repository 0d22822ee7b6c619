// The tutorial's spots as the player meets them: where it stands after a start at each
// stored step, how a step is done (the marker off, the shrink, the wait, the next spot),
// the build marker held until the last step, the cheat menu's shortcut during a wait,
// and the first customer's small wish that must not stop the shop.
#include "town/tutorial.h"

#include <gtest/gtest.h>

#include <string>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "game/game.h"
#include "platform/physics/physics.h"
#include "player/player.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "support/shop_world.h"
#include "support/town.h"
#include "town/city.h"
#include "town/customer.h"
#include "town/road.h"
#include "town/store.h"

namespace hl {
namespace {

using test::BuildingJson;
using test::CityJson;
using test::ShopSpec;
using test::ShopWorld;
using test::TownWorld;

const Vec3 kSpots[] = {{-20, 0, 20}, {0, 0, 20}, {20, 0, 20}};

// A farm with two main-chain buildings, three spots well away from their pads (waits of
// 0, 1 and 2 s), a pile for the first steps and the tutorial with its arrow.
std::string Farm() {
  std::string spots;
  for (int i = 0; i < 3; ++i)
    spots += std::string(i ? ", " : "") + R"({"name": "S)" + std::to_string(i) +
             R"(", "position": [)" + std::to_string(kSpots[i].x) + ", 0, " +
             std::to_string(kSpots[i].z) + "]}";
  return CityJson("Farm", R"("markables": ["$A", "$B"], "tutorial": "$Tutorial")",
                  {BuildingJson("A", 0, 10), BuildingJson("B", 8, 10),
                   R"({"name": "Spots", "children": [)" + spots + "]}",
                   R"({"name": "Pile", "position": [-4, 0, -10]})",
                   R"({"name": "Tutorial", "layer": "Zone",
                       "components": {"Tutorial": {"arrow": "$Tutorial/Look/Arrow",
                         "coll": "$Tutorial", "moneyStack": "$Pile",
                         "positions": ["$Spots/S0", "$Spots/S1", "$Spots/S2"],
                         "delays": [0, 1, 2]},
                         "BoxCollider": {"isTrigger": true, "center": [0, 1, 0], "size": [2, 2, 2]}},
                       "children": [{"prefab": "kit/zones/TutorialArrow", "name": "Look"}]})"});
}

float Ground(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  d.y = 0;
  return d.Length();
}

class TutorialTest : public ::testing::Test {
 protected:
  TownWorld w;

  void Load() { w.LoadLevels({Farm()}); }
  Tutorial* tutorial() const { return w.city()->GetComponentInChildren<Tutorial>(true); }
  Mark* guide() const { return w.shell.hud->tutorial.get(); }
  bool pileShown() const {
    return w.city()->transform()->Find("Pile")->gameObject()->activeInHierarchy();
  }
  // The spot the tutorial stands on, shown and pointed at; -1 when none is.
  int shownAt() const {
    Tutorial* t = tutorial();
    if (!t->gameObject()->activeInHierarchy() || !guide()->enabled() ||
        guide()->target.get() != t->transform())
      return -1;
    for (int i = 0; i < 3; ++i)
      if (Ground(t->transform()->position(), kSpots[i]) < 0.01f) return i;
    return -1;
  }
  std::string marked() const {
    Mark* m = w.shell.hud->build.get();
    if (!m->enabled() || !m->target) return "";
    auto* pad = m->target->GetComponent<PayPad>();
    return pad ? pad->owner()->name() : "?";
  }
  // The player walks onto spot `i` (and stands there).
  void WalkInto(int i) {
    w.player()->transform()->SetPosition(kSpots[i]);
    w.Advance(0.1f);
  }
};

TEST(TutorialStart, AStartAtAStoredStepShowsThatStepsSpotAtOnce) {
  struct Case {
    int stored;
    int spot;  // -1: finished, nothing shown
    bool pile;
  } cases[] = {{0, 0, true}, {1, 1, false}, {2, 2, false}, {3, -1, false}, {9, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stored step " + std::to_string(c.stored));
    TownWorld w;
    Data::Set("Tutorial", c.stored);
    w.LoadLevels({Farm()});
    auto* t = w.city()->GetComponentInChildren<Tutorial>(true);
    Mark* guide = w.shell.hud->tutorial.get();
    EXPECT_EQ(w.city()->transform()->Find("Pile")->gameObject()->activeInHierarchy(), c.pile);
    if (c.spot < 0) {
      EXPECT_FALSE(t->gameObject()->activeInHierarchy());
      EXPECT_FALSE(guide->enabled());
      EXPECT_TRUE(w.shell.hud->build->enabled()) << "the build marker is free";
      continue;
    }
    EXPECT_TRUE(t->gameObject()->activeInHierarchy());
    EXPECT_LT(Ground(t->transform()->position(), kSpots[c.spot]), 0.01f);
    EXPECT_TRUE(guide->enabled() && guide->target.get() == t->transform());
    EXPECT_LT(t->transform()->localScale().x, 1) << "it grows in";
    w.Advance(0.5f);
    EXPECT_FLOAT_EQ(t->transform()->localScale().x, 1);
    EXPECT_FALSE(w.shell.hud->build->enabled()) << "the build marker waits";
    EXPECT_EQ(Data::Get("Tutorial", 0), c.stored) << "starting counts no step";
  }
}

TEST_F(TutorialTest, EachStepShrinksAwayWaitsItsDelayAndShowsTheNextSpot) {
  Load();
  w.Advance(0.5f);
  Tutorial* t = tutorial();
  Transform* arrow = t->arrow.get();
  ASSERT_NE(arrow, nullptr);
  float low = arrow->localPosition().y, high = low;
  for (int i = 0; i < 60; ++i, w.Frame()) {
    low = std::min(low, arrow->localPosition().y);
    high = std::max(high, arrow->localPosition().y);
  }
  EXPECT_NEAR(high - low, 0.5f, 0.01f) << "the arrow bobs half a unit";

  ASSERT_EQ(shownAt(), 0);
  WalkInto(0);
  EXPECT_EQ(Data::Get("Tutorial", 0), 1);
  EXPECT_FALSE(guide()->enabled()) << "no marker once the spot is reached";
  EXPECT_TRUE(pileShown()) << "the pile stays for the second step";
  w.Advance(0.45f);
  EXPECT_FLOAT_EQ(t->transform()->localScale().x, 0) << "shrunk away";
  EXPECT_EQ(Data::Get("Tutorial", 0), 1) << "standing on the shrunk spot counts nothing";
  w.Advance(0.9f);
  EXPECT_EQ(shownAt(), -1) << "still waiting its second";
  w.Advance(0.15f);
  EXPECT_EQ(shownAt(), 1);

  WalkInto(1);
  EXPECT_EQ(Data::Get("Tutorial", 0), 2);
  EXPECT_FALSE(pileShown()) << "the pile goes with the second step";
  w.Advance(0.5f + 1.9f);
  EXPECT_EQ(shownAt(), -1);
  w.Advance(0.15f);
  EXPECT_EQ(shownAt(), 2);
}

TEST_F(TutorialTest, TheBuildMarkerWaitsForTheLastStepThenPointsIntoTheMainChain) {
  Load();
  EXPECT_TRUE(w.pad("A")->gameObject()->activeInHierarchy()) << "revealed all the same";
  EXPECT_EQ(marked(), "");
  w.pad("A")->OnBuy();
  w.Advance(1.05f);
  EXPECT_TRUE(w.pad("B")->gameObject()->activeInHierarchy());
  EXPECT_EQ(marked(), "") << "a purchase does not free it";
  for (int i = 0; i < 3; ++i) {
    for (int f = 0; f < 180 && shownAt() != i; ++f) w.Frame();
    ASSERT_EQ(shownAt(), i);
    EXPECT_EQ(marked(), "") << "at step " << i;
    WalkInto(i);
  }
  EXPECT_EQ(Data::Get("Tutorial", 0), 3);
  w.Advance(0.3f);
  EXPECT_EQ(marked(), "") << "not while the last spot shrinks";
  w.Advance(0.2f);
  EXPECT_EQ(marked(), "B") << "the main chain's current building";
  EXPECT_FALSE(tutorial()->gameObject()->activeInHierarchy());
  EXPECT_FALSE(guide()->enabled());

  w.Reload();
  EXPECT_FALSE(tutorial()->gameObject()->activeInHierarchy()) << "finished for good";
  EXPECT_EQ(marked(), "B");
}

TEST_F(TutorialTest, ForceCompleteDuringAWaitCancelsThePendingSpot) {
  Load();
  WalkInto(0);
  w.Advance(0.7f);  // shrunk, waiting for spot 1
  tutorial()->ForceComplete();
  EXPECT_EQ(Data::Get("Tutorial", 0), 3);
  w.Advance(2);
  EXPECT_FALSE(tutorial()->gameObject()->activeInHierarchy());
  EXPECT_FALSE(guide()->enabled()) << "the spot it was waiting for never shows";
  EXPECT_LT(Ground(tutorial()->transform()->position(), kSpots[0]), 0.01f);
}

// The tutorial's step that sets the first customer's wish to one item, with the customer
// at the counter already holding some of a wish of three, the shelf empty: it pays for
// what it holds at once (or takes the one item it now wants) and the queue goes on.
TEST(TutorialFirstSale, TheFirstCustomerWishesForAtLeastWhatItHoldsAndPaysAtOnce) {
  struct Case {
    int held;  // eggs in hand at the counter when the step is done
    int paid;  // eggs it pays for
  } cases[] = {{0, 1}, {1, 1}, {2, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.held) + " held");
    ShopSpec spec;  // "..I..O", the counter on R2, a wish of 3 at 2 coins an egg
    ShopWorld w(spec);
    Data::Set("Tutorial", 2);
    GameObject* lesson = w.Build(R"({"name": "Lesson", "children": [
        {"name": "Tutorial", "components": {
          "Tutorial": {"coll": "$Tutorial", "positions": ["$S0", "$S1", "$S2", "$S3"]},
          "BoxCollider": {"isTrigger": true, "size": [2, 2, 2]}}},
        {"name": "S0"}, {"name": "S1"}, {"name": "S2"}, {"name": "S3"}]})");
    auto* t = lesson->GetComponentInChildren<Tutorial>();
    ASSERT_NE(t, nullptr);
    t->firstStore = w.store;
    Customer* c = w.customer(0);
    w.FillShelf(k.held);
    ASSERT_TRUE(w.AdvanceUntil([&] { return c->road.get() == w.road(2) && !c->isMoving; }, 10));
    w.Advance(2);  // brakes, takes what there is
    ASSERT_EQ(c->stack->count(), k.held) << "waiting at the counter for more";
    ASSERT_EQ(w.store->money->count(), 0);

    t->PlayerEnter();  // the player reaches the third spot
    EXPECT_EQ(Data::Get("Tutorial", 0), 3);
    if (k.held == 0) w.FillShelf(5);
    EXPECT_TRUE(w.AdvanceUntil([&] { return c->road.get() != w.road(2); }, 5))
        << "it never left the counter";
    w.Advance(0.5f);
    EXPECT_EQ(c->stack->count(), k.paid);
    EXPECT_EQ(w.store->money->count(), 2 * k.paid) << "its purchase paid into the till";
    EXPECT_EQ(w.store->input->count(), k.held == 0 ? 4 : 0) << "the shelf keeps the rest";
  }
}

}  // namespace
}  // namespace hl
