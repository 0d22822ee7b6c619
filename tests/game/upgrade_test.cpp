// Pay zones as the player meets them: the half-second wait, coins of several units by
// the cost left, partial payments kept (over a restart and a late price), the purchase
// and its report, and money that is neither lost nor made when the player stands on two
// pads, enters twice, or a pad is switched off and on underfoot.
#include <gtest/gtest.h>

#include <vector>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "core/item.h"
#include "core/sounds.h"
#include "player/player.h"
#include "shared/feedback.h"
#include "support/town.h"
#include "town/city.h"

namespace hl {
namespace {

using test::BuildingJson;
using test::CityJson;
using test::TownWorld;

// A null component counts as inactive, so a missing model or pad fails an EXPECT_TRUE instead of
// crashing the test.
bool Active(const Component* c) { return c && c->gameObject()->activeInHierarchy(); }

// One pay pad in front of the player: the Barn, the first of the main chain.
class PayTest : public ::testing::Test {
 protected:
  TownWorld w;

  // Values put in Data before this call are what the building starts from, so a test that needs a
  // stored payment must set it first. The text in more lands directly after the markables array,
  // so it has to begin with a comma.
  void Load(int cost, const std::string& more = "", std::vector<std::string> extra = {}) {
    std::vector<std::string> children{BuildingJson("Barn", 0, cost)};
    for (std::string& e : extra) children.push_back(std::move(e));
    w.LoadLevels({CityJson("Farm", R"("markables": ["$Barn"])" + more, children)});
  }
  // The default of -1 keeps a missing key apart from a stored zero, so a test that expects 0 also
  // requires that the key exists.
  int paid(const std::string& name = "Barn") { return Data::Get(name + "Paid", -1); }
  // Runs `seconds` and returns each fall of the stored money, in order: the units each
  // coin carried off, as the counter shows them.
  std::vector<int> Drops(float seconds) {
    // One entry stands for one frame's fall, so two coins leaving in the same frame would show as
    // a single larger number. At 60 frames a second, 2.0 seconds makes 120 samples.
    std::vector<int> drops;
    int last = w.money();
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
      w.Frame();
      if (w.money() < last) drops.push_back(last - w.money());
      // Following rises as well as falls keeps the next difference relative to the frame just
      // before it.
      last = w.money();
    }
    return drops;
  }
};

TEST_F(PayTest, LeavingWithinHalfASecondPaysNothing) {
  Load(50);
  w.GiveMoney(100);
  w.StepOn("Barn");
  w.Advance(0.4f);
  w.StepOff();
  // Longer than the half-second wait, so a start left pending after the player stepped off would
  // have fired by now and shown up in the checks below.
  w.Advance(1.5f);
  EXPECT_EQ(w.money(), 100);
  EXPECT_EQ(w.player()->money->count(), 100);
  EXPECT_EQ(w.Plays(sounds::kCoin), 0);
  EXPECT_EQ(paid(), 0);
  EXPECT_EQ(w.label("Barn"), "<sprite=0>\n50");
  EXPECT_TRUE(w.pad("Barn")->money->sources.empty()) << "no pull was started";
}

TEST_F(PayTest, FiveHundredIsPaidInTwentyFiveCoinsOfTwenty) {
  Load(500);
  w.GiveMoney(1000);
  w.StepOn("Barn");
  w.Advance(0.5f);
  // The first coin leaves at the end of the wait and the 25th about 2.4 seconds later, so this
  // window holds the whole payment but closes before the last coin lands. The stored amount
  // therefore reaches 500 while the level is still 0.
  std::vector<int> drops = Drops(2.55f);  // one coin every 0.1 s
  EXPECT_EQ(drops, std::vector<int>(25, 20));
  EXPECT_EQ(w.money(), 500);
  EXPECT_EQ(paid(), 500);
  EXPECT_EQ(w.building("Barn")->level(), 0) << "the 25th coin is still in the air";
  w.Advance(0.3f);
  EXPECT_EQ(w.building("Barn")->level(), 1) << "bought when it lands";
  EXPECT_TRUE(Active(w.building("Barn")->model.get()));
  EXPECT_FALSE(Active(w.pad("Barn")));
  EXPECT_EQ(w.Plays(sounds::kCoin), 25) << "one coin sound a coin, not one a unit";
  EXPECT_EQ(w.money(), 500) << "nothing more left the player";
}

TEST_F(PayTest, TwentyThreeLeftIsPaidAsElevenTwosAndAOne) {
  Load(23);
  w.GiveMoney(100);
  w.StepOn("Barn");
  w.Advance(0.05f);  // the contact is reported after a physics step
  // Read well inside the half-second wait: the coin size is settled on contact, not when the first
  // coin leaves. With 23 due it is 2, so eleven coins carry 22 and the twelfth carries the
  // remaining 1.
  EXPECT_EQ(w.pad("Barn")->perPush, 2);
  w.Advance(0.5f);
  std::vector<int> drops = Drops(2.0f);
  std::vector<int> want(11, 2);
  want.push_back(1);
  EXPECT_EQ(drops, want);
  EXPECT_EQ(w.money(), 77);
  EXPECT_EQ(w.building("Barn")->level(), 1);
}

TEST_F(PayTest, AStoredPaymentNeverCompletesABuildingByItself) {
  // Stored equal to the full cost, the case where nothing would be left to pay. The pad still asks
  // for 1, so of the 5 coins given below one is spent and 4 remain.
  Data::Set("BarnPaid", 40);
  Load(40);
  EXPECT_EQ(w.label("Barn"), "<sprite=0>\n1");
  EXPECT_EQ(paid(), 40) << "only the pad shows one short; what was paid is kept";
  EXPECT_EQ(w.building("Barn")->level(), 0);
  w.GiveMoney(5);
  w.StepOn("Barn");
  w.Advance(1.0f);
  EXPECT_EQ(w.money(), 4) << "the last unit is paid in play";
  EXPECT_EQ(w.building("Barn")->level(), 1);
}

// Each round starts from an empty wallet and ends when the money runs out. With 230 and then 200
// due a coin carries 20, and with 30 due it carries 2. The three rounds add up to 30 + 170 + 10 =
// 210.
TEST_F(PayTest, ReEnteringChoosesThePerPushOfWhatIsLeftThen) {
  Load(230);
  w.GiveMoney(30);
  w.StepOn("Barn");
  w.Advance(0.5f);
  EXPECT_EQ(Drops(0.5f), (std::vector<int>{20, 10})) << "the last coin carries what the player has";
  EXPECT_EQ(w.money(), 0);
  EXPECT_EQ(w.label("Barn"), "<sprite=0>\n200");
  w.StepOff();
  w.Advance(0.2f);

  w.GiveMoney(170);
  w.StepOn("Barn");  // 200 left
  w.Advance(0.5f);
  std::vector<int> drops = Drops(1.2f);
  std::vector<int> want(8, 20);
  want.push_back(10);
  EXPECT_EQ(drops, want);
  EXPECT_EQ(w.label("Barn"), "<sprite=0>\n30");
  w.StepOff();
  w.Advance(0.2f);

  w.GiveMoney(10);
  w.StepOn("Barn");  // 30 left
  w.Advance(0.5f);
  EXPECT_EQ(Drops(0.55f), (std::vector<int>{2, 2, 2, 2, 2}));
  EXPECT_EQ(paid(), 210);
}

TEST_F(PayTest, APurchaseReportsABuildAtLevelZeroAndPuffsAtThePad) {
  Load(3);
  w.GiveMoney(10);
  w.StepOn("Barn");
  w.Advance(1.2f);
  ASSERT_EQ(w.building("Barn")->level(), 1);
  std::vector<std::string> builds;
  // Other design events may be logged too, so only ids that begin with one of these prefixes are
  // kept. Taking both kinds lets the size check catch a purchase reported twice or reported as an
  // upgrade as well.
  for (const std::string& id : w.analytics().designIds())
    if (id.rfind("Build:", 0) == 0 || id.rfind("Upgrade:", 0) == 0) builds.push_back(id);
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_EQ(builds[0].substr(0, 12), "Build:Barn0:") << "reported before the level changed";
  ParticleSystem* puff = w.shell.effect->puff.get();
  EXPECT_TRUE(puff->isPlaying());
  EXPECT_EQ(puff->transform()->position(), w.pad("Barn")->transform()->position());
  EXPECT_FLOAT_EQ(puff->transform()->localScale().x, 6);
}

TEST_F(PayTest, PayingLooksAndSoundsLikePaying) {
  Load(100);
  w.GiveMoney(100);
  w.StepOn("Barn");
  PayPad* pad = w.pad("Barn");
  w.Advance(0.5f);
  float wallet = w.player()->money->transform()->position().y;
  // The height of the pad's lowest slot in world space, so it can be compared with the wallet's
  // height.
  float slot = pad->money->transform()->TransformPoint(pad->money->Position(0)).y;
  float highest = -1;
  bool punched = false;
  // The arc and the punch last only moments, so each frame is sampled and the extremes are kept; a
  // single look at the end could miss both. The margin of 0.3 over the higher end rules out a
  // straight flight.
  for (int i = 0; i < 30; ++i) {
    w.Frame();
    std::vector<Item*> coins;
    pad->money->GetComponentsInChildren(coins);
    for (Item* c : coins) highest = std::max(highest, c->transform()->position().y);
    punched = punched || pad->costRect->localScale().x > 1.01f;
  }
  EXPECT_GT(highest, std::max(wallet, slot) + 0.3f) << "coins arc from the player into the pad";
  EXPECT_TRUE(punched) << "the label punches as they land";
  EXPECT_GT(w.Plays(sounds::kCoin), 3);
  EXPECT_EQ(w.shell.counter()->text, "<sprite=0>" + std::to_string(w.money()));
}

TEST_F(PayTest, WithNoMoneyStartingToPayShakesTheCounter) {
  Load(10);
  w.GiveMoney(0);
  w.StepOn("Barn");
  // Just past the wait, so the one sound counted belongs to the moment paying starts. The further
  // second checks that an empty wallet never goes below zero.
  w.Advance(0.6f);
  EXPECT_EQ(w.Plays(sounds::kNoMoney), 1);
  w.Advance(1);
  EXPECT_EQ(paid(), 0);
  EXPECT_EQ(w.money(), 0);
}

// Two pads side by side, both under the player: each coin counts in the pad it flies to.
TEST_F(PayTest, StandingOnTwoPadsEveryCoinCountsInTheOneItReaches) {
  w.LoadLevels({CityJson("Farm", R"("markables": ["$Barn"], "zones1": ["$Silo"], "zone1Min": 0)",
                         {BuildingJson("Barn", 0, 200), BuildingJson("Silo", 2.5f, 200)})});
  ASSERT_TRUE(Active(w.pad("Silo")));
  w.GiveMoney(300);
  // Halfway between the pads at 0 and 2.5, so the player touches both at once.
  w.player()->transform()->SetPosition({1.25f, 0, 0});  // on both
  w.Advance(0.6f);
  ASSERT_TRUE(w.pad("Barn")->isPaying());
  ASSERT_TRUE(w.pad("Silo")->isPaying());
  w.Advance(0.7f);
  w.StepOff();
  // Coins still flying must land before the pads' counts can be compared with the stored amounts.
  w.Advance(0.5f);
  int barn = paid("Barn"), silo = paid("Silo");
  EXPECT_GT(barn, 0);
  EXPECT_GT(silo, 0);
  EXPECT_EQ(300 - w.money(), barn + silo) << "no money made, none lost";
  // The sum above would still agree if a coin were credited to the wrong pad; comparing each pad's
  // own stack with its own stored amount catches that.
  EXPECT_EQ(w.pad("Barn")->money->count(), barn);
  EXPECT_EQ(w.pad("Silo")->money->count(), silo);
}

TEST_F(PayTest, ASecondEntryDoesNotMakeThePadListenTwice) {
  w.LoadLevels({CityJson("Farm", R"("markables": ["$Barn"], "zones1": ["$Silo"], "zone1Min": 0)",
                         {BuildingJson("Barn", 0, 400), BuildingJson("Silo", 8, 400)})});
  w.GiveMoney(400);
  w.StepOn("Barn");
  w.Advance(0.6f);
  // Called directly because the player has not left, so no new contact would arise. If the pad
  // listened twice, one coin could be counted twice and the stored amount would exceed what left
  // the wallet.
  w.pad("Barn")->PlayerEnter();  // a second contact while paying
  w.Advance(0.6f);
  w.StepOff();
  w.Advance(0.4f);
  int barn = paid("Barn");
  EXPECT_EQ(400 - w.money(), barn);
  // Silo stands 8 units away, so Barn is out of reach. A listener left behind on the player's
  // money would credit Barn with Silo's coins.
  w.StepOn("Silo");
  w.Advance(1.5f);
  w.StepOff();
  w.Advance(0.4f);
  EXPECT_EQ(paid("Barn"), barn) << "the pad the player left takes nothing more";
  EXPECT_EQ(400 - w.money(), barn + paid("Silo"));
  EXPECT_EQ(w.pad("Silo")->money->count(), paid("Silo"));
}

TEST_F(PayTest, RemoteFactorsArrivingUnderfootKeepTheMoneyWhole) {
  w.LoadLevels({CityJson("Farm", R"("markables": ["$Barn"])",
                         {BuildingJson("Barn", 0, 300, R"("factorType": "Factor1")")})});
  w.GiveMoney(200);
  w.StepOn("Barn");
  w.Advance(0.8f);
  ASSERT_TRUE(w.pad("Barn")->isPaying());
  // Factor1 takes the first number, so the cost becomes 300 x 2 = 600, and the label shows that
  // less what has already been paid. The 200 coins given cannot reach it, so no purchase
  // interferes with the counts.
  w.RemoteFactors("2,1.5,2");  // the pad is switched off and on: the player enters afresh
  EXPECT_EQ(w.label("Barn"), "<sprite=0>\n" + std::to_string(600 - paid()));
  w.Advance(1.0f);
  w.StepOff();
  w.Advance(0.5f);
  int after = paid();
  EXPECT_EQ(200 - w.money(), after);
  EXPECT_EQ(w.pad("Barn")->money->count(), after);
  w.Advance(1.0f);
  EXPECT_EQ(paid(), after) << "nothing is pulled once the player is gone";
  EXPECT_EQ(w.pad("Barn")->money->sources.size(), 0u);
}

TEST_F(PayTest, APadSwitchedOffCancelsItsPendingStart) {
  Load(100);
  w.GiveMoney(50);
  w.StepOn("Barn");
  w.Advance(0.2f);
  PayPad* pad = w.pad("Barn");
  pad->gameObject()->SetActive(false);  // no exit reaches a switched-off pad
  w.Frame();
  // The player leaves while the pad is off, so switching it on again finds nobody there. Any
  // payment in the next 1.5 seconds could only come from the start that was pending before.
  w.StepOff();
  w.Frame();
  pad->gameObject()->SetActive(true);
  w.Advance(1.5f);
  EXPECT_EQ(w.money(), 50);
  EXPECT_EQ(paid(), 0);
  EXPECT_FALSE(pad->isPaying());
}

TEST_F(PayTest, APadSwitchedOffUnderfootStopsPulling) {
  Load(100);
  w.GiveMoney(50);
  w.StepOn("Barn");
  w.Advance(0.8f);
  PayPad* pad = w.pad("Barn");
  ASSERT_TRUE(pad->isPaying());
  pad->gameObject()->SetActive(false);
  w.Advance(0.3f);  // what was in the air lands
  int left = w.money();
  EXPECT_EQ(50 - left, paid());
  w.Advance(1.0f);
  EXPECT_EQ(w.money(), left) << "a switched-off pad takes no more";
  // The pad hooks into the player's money while it pulls, and must unhook when it is switched off
  // even though the player is still standing there.
  EXPECT_EQ(w.player()->money->onPop.count(), 1u) << "only the player's own handler is left";
}

TEST_F(PayTest, APartialPaymentSurvivesARestart) {
  Load(100);
  w.GiveMoney(15);
  w.StepOn("Barn");
  w.Advance(2.0f);
  ASSERT_EQ(w.money(), 0);
  ASSERT_EQ(paid(), 15);
  // The level is built again from stored data: 100 - 15 leaves 85 on the label, and the pad's
  // stack is refilled with the 15 units already paid.
  w.Reload();
  EXPECT_TRUE(Active(w.pad("Barn")));
  EXPECT_EQ(w.label("Barn"), "<sprite=0>\n85");
  EXPECT_EQ(w.pad("Barn")->money->count(), 15);
}

TEST_F(PayTest, APartPaymentOutlastsALowPriceBeforeTheRemoteFactorsArrive) {
  // A run before paid 60 of 90 (30 at a remote factor of 3); this one starts at the
  // built-in 1.5, a cost of 45, until the remote factors come.
  Data::Set("BarnPaid", 60);
  w.LoadLevels({CityJson("Farm", R"("markables": ["$Barn"])",
                         {BuildingJson("Barn", 0, 30, R"("factorType": "Factor2")")})});
  // The stored 60 exceeds the cost of 45, so the amount due would be negative; the pad shows 1
  // instead and leaves the stored value alone.
  EXPECT_EQ(w.label("Barn"), "<sprite=0>\n1");
  w.Advance(1.0f);
  EXPECT_EQ(w.building("Barn")->level(), 0) << "a stored payment never buys by itself";
  EXPECT_EQ(paid(), 60);

  // Factor2 takes the second number, so the cost is 30 x 3 = 90 and 30 is still due. Had the
  // stored 60 been cut down to the earlier cost, the player would be charged again for the
  // difference.
  w.RemoteFactors("1,3,2");
  EXPECT_EQ(w.label("Barn"), "<sprite=0>\n30");
  EXPECT_EQ(w.pad("Barn")->money->count(), 60);
  EXPECT_EQ(paid(), 60);

  w.GiveMoney(50);
  w.StepOn("Barn");
  // Thirty units at 2 a coin need 15 coins, about 1.5 seconds after the half-second wait, so this
  // leaves room for the last one to land.
  w.Advance(3.0f);
  EXPECT_EQ(w.building("Barn")->level(), 1);
  EXPECT_EQ(w.money(), 20) << "the rest of 90, no more";
}

}  // namespace
}  // namespace hl
