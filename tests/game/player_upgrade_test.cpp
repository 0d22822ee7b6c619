// The player upgrade station: each purchase raises the player's pile by one layer for
// good while he lifts the weights, its bonus doubles the stored height with the energy
// gauge counting down, a resumed bonus doubles at once, and the bonus is offered only
// once the station stands.
#include "rewards/player_upgrade.h"

#include <gtest/gtest.h>

#include <string>

#include "core/data.h"
#include "player/energy.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "support/town.h"
#include "town/city.h"

namespace hl {
namespace {

using test::CityJson;
using test::TownWorld;

// The station at x = 10, the first of the main chain; its zone's bonus lasts 60 s.
const char* kStation = R"({"name": "Station", "position": [10, 0, 0], "components": {
    "PlayerUpgrade": {"model": "$Station/Model", "payPad": "$Station/Pad", "costs": [10],
      "weights": "$Station/Model/Weights", "reward": "$Station/Zone"}},
  "children": [
    {"name": "Model", "position": [0, 0, 4], "children": [
      {"name": "Weights", "position": [1, 1, 0]}]},
    {"prefab": "town/pay_pad", "name": "Pad"},
    {"name": "Zone", "position": [-3, 0, 0], "components": {
      "Reward": {"id": "Strength", "duration": 60, "item": "$Station/Zone/Item"}},
      "children": [{"name": "Item", "position": [0, 1, 0]}]}]})";

class PlayerUpgradeTest : public ::testing::Test {
 protected:
  TownWorld w;
  PlayerUpgrade* station = nullptr;

  void Load() {
    w.LoadLevels({CityJson("Farm", R"("markables": ["$Station"])", {kStation})});
    station = static_cast<PlayerUpgrade*>(w.building("Station"));
  }
  int height() const { return w.player()->stack->size.y; }
  Reward* zone() const { return station->reward.get(); }
  Energy* gauge() const { return w.player()->energy.get(); }
  void Buy() {
    w.GiveMoney(10);
    w.StepOn("Station");
    w.Advance(2);
    w.StepOff();
  }
};

TEST_F(PlayerUpgradeTest, EachPurchaseRaisesThePileByOneForGood) {
  Load();
  EXPECT_EQ(height(), 3) << "a new installation carries three";
  EXPECT_FALSE(zone()->active) << "no bonus while the station is unbuilt";
  Buy();
  EXPECT_EQ(station->level(), 1);
  EXPECT_EQ(height(), 4);
  EXPECT_EQ(Data::capacity(), 4) << "stored at once";
  EXPECT_FALSE(w.player()->enabled()) << "he lifts the weights";
  EXPECT_FALSE(zone()->active) << "the bonus waits for the show";
  w.Advance(5);
  EXPECT_TRUE(w.player()->enabled());
  EXPECT_TRUE(zone()->active);

  station->Upgrade(0);
  EXPECT_EQ(height(), 5) << "a later raise adds one more";
  w.Advance(5);
  w.Reload();
  EXPECT_EQ(height(), 5) << "the height comes back after a restart";
  EXPECT_TRUE(static_cast<PlayerUpgrade*>(w.building("Station"))->reward->active)
      << "a built station offers its bonus from the start";
}

// The cheat menu's unlock builds the station without the show, but with its layer.
TEST_F(PlayerUpgradeTest, AForcedBuildRaisesThePileAsAPurchaseDoes) {
  Load();
  station->ForceUpgrade();
  EXPECT_EQ(station->level(), 1);
  EXPECT_EQ(height(), 4);
  EXPECT_EQ(Data::capacity(), 4) << "stored at once";
  EXPECT_TRUE(w.player()->enabled()) << "no lifting show";
  EXPECT_TRUE(zone()->active) << "the bonus is offered at once";
  w.Reload();
  EXPECT_EQ(height(), 4) << "and kept after a restart";
}

TEST_F(PlayerUpgradeTest, TheBonusDoublesTheStoredHeightWhileTheGaugeCountsDown) {
  Data::SetCapacity(4);
  Load();
  zone()->onReceive.Invoke();
  EXPECT_EQ(height(), 8);
  EXPECT_EQ(zone()->useCount(), 0) << "used when the lifting show ends";
  w.Advance(4.5f);
  EXPECT_EQ(zone()->useCount(), 1);
  EXPECT_FALSE(gauge()->isEmpty()) << "the gauge runs";
  EXPECT_EQ(gauge()->timer->text, "1:00");
  w.Advance(30);
  EXPECT_EQ(height(), 8);
  EXPECT_NEAR(gauge()->progress->localScale().x, 0.5f, 0.02f);

  station->Upgrade(0);  // bought during the bonus: the new single height until the next
  EXPECT_EQ(height(), 5);
  w.Advance(31);
  EXPECT_EQ(height(), 5) << "the bonus ended";
  EXPECT_TRUE(gauge()->isEmpty());
}

TEST_F(PlayerUpgradeTest, AResumedBonusDoublesAtOnceWithTheGaugeAtItsShare) {
  Load();
  zone()->onResume.Invoke(0.25f);
  EXPECT_EQ(height(), 6);
  EXPECT_TRUE(w.player()->enabled()) << "no lifting show";
  EXPECT_NEAR(gauge()->progress->localScale().x, 0.25f, 0.01f);
  EXPECT_EQ(gauge()->timer->text, "0:15");
  zone()->onFinish.Invoke();
  EXPECT_EQ(height(), 3);
}

}  // namespace
}  // namespace hl
