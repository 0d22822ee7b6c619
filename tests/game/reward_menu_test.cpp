// The reward menu as the player sees it: one button at a time among the zones on offer,
// 10 s after the start and then 15 s on, 5 s off; none in creative mode or for a zone
// without an icon; a button that goes at once when its zone is rewarded; an id whose
// button outlives the level and serves the next level's zone; and a press that moves
// the player onto the zone and requests its reward, but only of a zone on offer and
// never while a bonus of that id runs.
#include "rewards/reward_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "core/data.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "rewards/reward_button.h"
#include "support/reward_world.h"
#include "town/city.h"

namespace hl {
namespace {

using test::CityJson;
using test::RewardWorld;
using test::ZoneJson;

class RewardMenuTest : public ::testing::Test {
 protected:
  RewardWorld w;

  void Load(std::vector<std::string> zones) { w.LoadLevels({CityJson("Farm", "", zones)}); }
  // Which buttons are on screen, as "Milk", "Egg", "" (none) or "Milk+Egg".
  std::string OnScreen() {
    std::string out;
    for (const char* id : {"Milk", "Egg"})
      if (w.ButtonShown(id)) out += out.empty() ? id : std::string("+") + id;
    return out;
  }
  Vec3 PlayerAt() { return w.player()->transform()->position(); }
};

TEST_F(RewardMenuTest, OneButtonAtATimeInTurnAmongTheZonesOnOffer) {
  Load({ZoneJson("Milk", "Milk", 0), ZoneJson("Egg", "Egg", 6)});
  ASSERT_EQ(w.menu->buttons.size(), 2u);
  struct Moment {
    double at;
    const char* shown;
  };
  for (Moment m : {Moment{9.9, ""},
                   {10.1, "Milk"},
                   {24.9, "Milk"},
                   {25.3, ""},
                   {29.9, ""},
                   {30.1, "Egg"},
                   {44.9, "Egg"},
                   {45.3, ""},
                   {50.1, "Milk"}}) {
    w.AdvanceTo(m.at);
    EXPECT_EQ(OnScreen(), m.shown) << "at " << m.at << " s";
  }
  RewardButton* b = w.menu->ButtonOf("Milk");
  EXPECT_EQ(b->duration->text, "0 min");
  EXPECT_EQ(b->icon->sprite, w.engine.ui.SpriteId("IconMilk"));
}

TEST_F(RewardMenuTest, ALoneButtonComesBackAfterThePauseAndNoneShowsWithoutAnOffer) {
  Load({ZoneJson("Milk", "Milk", 0), ZoneJson("Egg", "Egg", 6, R"(, "active": false)")});
  for (auto [at, shown] : {std::pair{10.1, "Milk"}, {25.3, ""}, {30.1, "Milk"}, {50.1, "Milk"}}) {
    w.AdvanceTo(at);
    EXPECT_EQ(OnScreen(), shown) << "at " << at << " s";
  }
  w.ads->ready[0] = false;
  w.AdvanceTo(100);
  EXPECT_EQ(OnScreen(), "") << "no advertisement, no offer, no button";
}

TEST_F(RewardMenuTest, NoButtonInCreativeModeOrForAZoneWithoutAnIcon) {
  Load({ZoneJson("Milk", "Milk", 0, "", ""), ZoneJson("Egg", "Egg", 6)});
  EXPECT_EQ(w.menu->ButtonOf("Milk"), nullptr);
  EXPECT_EQ(w.menu->buttons.size(), 1u);
  Data::SetCreative(true);
  w.Reload();
  w.AdvanceTo(60);
  EXPECT_EQ(OnScreen(), "");
  EXPECT_FALSE(w.menu->ButtonOf("Egg")->active);
}

TEST_F(RewardMenuTest, AZoneRewardedWhileItsButtonIsOnScreenTakesItAwayAtOnce) {
  Load({ZoneJson("Milk", "Milk", 0, R"(, "firstFree": true, "delay": 1, "duration": 60)")});
  w.AdvanceTo(10.1);
  ASSERT_EQ(OnScreen(), "Milk");
  w.StandIn("Milk");
  w.Advance(1.1f);
  ASSERT_EQ(w.owner("Milk")->receives, 1);
  w.Advance(0.3f);
  EXPECT_EQ(OnScreen(), "");
  w.AdvanceTo(30.1);
  EXPECT_EQ(OnScreen(), "") << "not while its bonus runs";
}

TEST_F(RewardMenuTest, ThePressMovesThePlayerOntoTheZoneAndRequestsItsReward) {
  Load({ZoneJson("Milk", "Milk", 0)});
  w.AdvanceTo(10.1);
  w.Press("Milk");
  EXPECT_EQ(PlayerAt(), w.zone("Milk")->transform()->position());
  EXPECT_EQ(w.RewardedShows(), 1) << "at once, without the fill";
  EXPECT_EQ(w.Events("Ad:RewardButton:Milk"), 1);
  EXPECT_EQ(w.Plays("Click"), 1);
  w.Grant();
  EXPECT_EQ(w.owner("Milk")->receives, 1);
  w.Advance(0.3f);
  EXPECT_EQ(OnScreen(), "");
}

TEST_F(RewardMenuTest, APressWhileASceneHoldsThePlayerDoesNothing) {
  Load({ZoneJson("Milk", "Milk", 0)});
  w.AdvanceTo(10.1);
  Vec3 at = PlayerAt();
  w.player()->TakeControl();  // petting, a hand-over, the hammer...
  w.Press("Milk");
  EXPECT_EQ(PlayerAt(), at) << "not torn out of the scene";
  EXPECT_EQ(w.RewardedShows(), 0);
  w.player()->GiveControl();
}

TEST_F(RewardMenuTest, AnIdKeepsItsButtonAcrossALevelChangeForTheNextLevelsZone) {
  w.LoadLevels({CityJson("Farm", "", {ZoneJson("Milk", "Milk", 0)}),
                CityJson("Farm2", "", {ZoneJson("Milk2", "Milk", -8, "", "IconEgg")})});
  RewardButton* b = w.menu->ButtonOf("Milk");
  Data::SetLevel(1);
  w.Reload();
  ASSERT_EQ(w.menu->buttons.size(), 1u) << "the id's button is taken over, not made again";
  EXPECT_EQ(w.menu->ButtonOf("Milk"), b);
  EXPECT_EQ(b->reward.get(), w.zone("Milk2"));
  EXPECT_EQ(b->icon->sprite, w.engine.ui.SpriteId("IconMilk")) << "the icon it got first";
  w.AdvanceTo(10.1);
  ASSERT_EQ(OnScreen(), "Milk");
  w.Press("Milk");
  EXPECT_EQ(PlayerAt(), w.zone("Milk2")->transform()->position());
  w.Grant();
  EXPECT_EQ(w.owner("Milk2")->receives, 1);
}

// Two zones of one id: the button stands for the latest, "MilkB".
TEST_F(RewardMenuTest, APressActsOnlyOnAZoneOfItsIdOnOfferAndNeverBesideARunningBonus) {
  Load({ZoneJson("MilkA", "Milk", 0, R"(, "firstFree": true, "delay": 1, "duration": 60)"),
        ZoneJson("MilkB", "Milk", 6, R"(, "active": false)")});
  ASSERT_EQ(w.menu->ButtonOf("Milk")->reward.get(), w.zone("MilkB"));
  w.AdvanceTo(10.1);
  ASSERT_TRUE(w.ButtonShown("Milk")) << "offered by MilkA";
  w.Press("Milk");
  EXPECT_EQ(PlayerAt(), w.zone("MilkA")->transform()->position()) << "not the switched-off one";
  EXPECT_EQ(w.owner("MilkA")->receives, 1) << "its free first use";
  EXPECT_EQ(w.owner("MilkB")->receives, 0);

  w.zone("MilkB")->active = true;
  w.Leave();
  w.AdvanceTo(30.1);
  ASSERT_TRUE(w.ButtonShown("Milk")) << "offered by MilkB while MilkA's bonus runs";
  int finish = Data::Get("MilkTime", 0);
  w.Press("Milk");
  EXPECT_EQ(PlayerAt(), Vec3(0, 0, -10)) << "the player stays where he was";
  EXPECT_EQ(w.RewardedShows(), 0);
  EXPECT_EQ(w.Events("Ad:RewardButton"), 1) << "only the first press was one";
  w.Grant();
  EXPECT_EQ(w.owner("MilkB")->receives, 0) << "no second bonus";
  EXPECT_EQ(Data::Get("MilkTime", 0), finish) << "the running bonus keeps its end";
}

}  // namespace
}  // namespace hl
