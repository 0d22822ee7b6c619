// A level with a goal, end to end: a scripted thumb takes the coins customers left in a
// till, pays the first building in part, restarts with the payment kept, finishes it,
// sees the next building revealed a second later with the marker on it, and after the
// whole level is unlocked walks through the gate into level 2, arriving at its portal,
// and back through level 2's gate to find level 1 as it left it.
#include <gtest/gtest.h>

#include <string>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "core/stack.h"
#include "game/game.h"
#include "player/player.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "support/town.h"
#include "town/city.h"
#include "town/next_level.h"

namespace hl {
namespace {

using test::BuildingJson;
using test::CityJson;
using test::TownWorld;

// A till as a shop leaves it: a counting stack of coins the player collects from.
const char* kTill = R"({"name": "Till", "layer": "Zone", "position": [0, 0, 18],
  "components": {"Stack": {"isPool": true, "type": "Money", "size": [1, 1000000, 1],
                           "mode": "Out", "popTime": 0.05},
                 "BoxCollider": {"isTrigger": true, "size": [4, 2, 4]}}})";

std::string Gate(const std::string& name, bool isNext, float z) {
  return R"({"name": ")" + name + R"(", "position": [0, 0, )" + std::to_string(z) +
         R"(], "components": {"NextLevel": {"isNext": )" + (isNext ? "true" : "false") +
         R"(, "fenceLeft": "$)" + name + R"(/Left", "fenceRight": "$)" + name +
         R"(/Right", "leftRotation": [0, -90, 0], "rightRotation": [0, 90, 0]},
           "BoxCollider": {"isTrigger": true, "size": [4, 2, 1], "center": [0, 1, 0]}},
         "children": [{"name": "Left", "position": [-2, 0, 0]}, {"name": "Right", "position": [2, 0, 0]}]})";
}

class TownWalk : public ::testing::Test {
 protected:
  TownWorld w;

  void SetUp() override {
    w.LoadLevels(
        {CityJson("Farm", R"("markables": ["$Barn", "$Silo"], "unlockLevel": "$Unlock",
                             "portal": "$Return")",
                  {kTill, BuildingJson("Barn", 12, 10), BuildingJson("Silo", 12, 10),
                   BuildingJson("Unlock", -12, 40, R"("text": "$Sign", "nextLevel": "$Gate")",
                                "UnlockLevel"),
                   R"({"name": "Sign", "components": {"TextLabel": {"text": "Level 2"}}})",
                   Gate("Gate", true, 30), R"({"name": "Return", "position": [0, 0, 24]})"}),
         CityJson("Hill", R"("markables": ["$Hut"], "portal": "$Arrival")",
                  {BuildingJson("Hut", 8, 10), Gate("Back", false, -25),
                   R"({"name": "Arrival", "position": [6, 0, -20]})"})});
    // The Silo stands south of the Barn.
    w.building("Silo")->transform()->SetPosition({12, 0, -8});
  }

  Vec3 At(const std::string& path) const { return w.city()->transform()->Find(path)->position(); }
  // Steers straight at `target` until the player stands within `radius` of it, or has
  // walked into another level on the way.
  bool WalkTo(Vec3 target, float radius = 0.6f) {
    City* start = w.city();
    for (int i = 0; i < 1200; ++i) {
      Vec3 d = target - w.player()->transform()->position();
      d.y = 0;
      if (d.Length() <= radius || w.city() != start) {
        w.Release();
        w.Advance(0.3f);
        return true;
      }
      Vec3 n = d.Normalized();
      w.Hold({n.x, n.z});
      w.Frame();
    }
    w.Release();
    return false;
  }
  template <class Done>
  bool WaitFor(Done done, float seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
      if (done()) return true;
      w.Frame();
    }
    return done();
  }
  // Six coins paid into the till, taken by the player.
  void EarnSix() {
    int before = w.money();
    w.city()->transform()->Find("Till")->GetComponent<Stack>()->SetCount(6, -1);
    ASSERT_TRUE(WalkTo(At("Till")));
    ASSERT_TRUE(WaitFor([&] { return w.money() == before + 6; }, 4)) << "coins collected";
  }
  std::string MarkedPad() const {
    Mark* m = w.shell.hud->build.get();
    if (!m->enabled() || !m->target) return "";
    return m->target->GetComponent<PayPad>()->owner()->name();
  }
};

TEST_F(TownWalk, EarnBuildRestartUnlockAndTravel) {
  ASSERT_EQ(MarkedPad(), "Barn");
  EXPECT_EQ(w.label("Barn"), "<sprite=0>\n10");

  EarnSix();
  ASSERT_TRUE(WalkTo(w.pad("Barn")->transform()->position(), 0.3f));
  w.Advance(1.5f);
  EXPECT_EQ(w.money(), 0);
  EXPECT_EQ(Data::Get("BarnPaid", 0), 6);
  EXPECT_EQ(w.label("Barn"), "<sprite=0>\n4");
  EXPECT_EQ(w.building("Barn")->level(), 0);

  w.Reload();  // a restart on the same save
  EXPECT_EQ(w.label("Barn"), "<sprite=0>\n4") << "the part paid is kept";
  EXPECT_EQ(MarkedPad(), "Barn");

  EarnSix();
  ASSERT_TRUE(WalkTo(w.pad("Barn")->transform()->position(), 0.3f));
  ASSERT_TRUE(WaitFor([&] { return w.building("Barn")->level() == 1; }, 2)) << "bought";
  EXPECT_EQ(w.money(), 2);
  EXPECT_TRUE(w.building("Barn")->model->gameObject()->activeInHierarchy());
  w.Advance(0.9f);
  EXPECT_FALSE(w.building("Silo")->gameObject()->activeSelf()) << "revealed one second later";
  EXPECT_EQ(MarkedPad(), "");
  w.Advance(0.2f);
  EXPECT_TRUE(w.pad("Silo")->gameObject()->activeInHierarchy());
  EXPECT_EQ(MarkedPad(), "Silo") << "the marker turns to the next purchase";

  w.city()->ForceUnlock();
  EXPECT_EQ(Data::Get("Gate", 0), 1);
  ASSERT_TRUE(WalkTo(At("Gate"), 0.3f));
  EXPECT_EQ(Data::level(), 1);
  ASSERT_EQ(w.city()->name(), "Hill");
  EXPECT_LT((w.player()->transform()->position() - Vec3{6, 0, -20}).Length(), 2)
      << "at level 2's portal (the thumb, still down, carries the player a step)";

  ASSERT_TRUE(WalkTo(At("Back"), 0.3f));
  EXPECT_EQ(Data::level(), 0);
  ASSERT_EQ(w.city()->name(), "Farm");
  EXPECT_LT((w.player()->transform()->position() - Vec3{0, 0, 24}).Length(), 2)
      << "at level 1's portal (the thumb, still down, carries the player a step)";
  EXPECT_TRUE(w.building("Barn")->model->gameObject()->activeInHierarchy());
  EXPECT_TRUE(w.building("Silo")->model->gameObject()->activeInHierarchy());
  EXPECT_EQ(Data::Get("Farmmarked", 0), 2);
  auto* gate = w.city()->transform()->Find("Gate")->GetComponent<NextLevel>();
  EXPECT_NEAR(gate->fenceRight->localEulerAngles().y, 90, 0.1f) << "the gate stands open";
  EXPECT_EQ(MarkedPad(), "");
}

}  // namespace
}  // namespace hl
