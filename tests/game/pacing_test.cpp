// The pacing of a small farm: a barn bought with the level's gift, a shed bought once
// coins from a till have come in. The first purchase and the first one paid with earned
// coins are told apart, and each purchase keeps the price its pad asked.
#include "game/pacing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "building/building.h"
#include "core/data.h"
#include "core/pool.h"
#include "core/stack.h"
#include "player/player.h"
#include "support/town.h"
#include "town/city.h"

namespace hl {
namespace {

using test::BuildingJson;
using test::CityJson;
using test::TownWorld;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class PacingTest : public ::testing::Test {
 protected:
  TownWorld w;
  Pacing* pacing = nullptr;

  void Load(int gift) {
    w.LoadLevels({CityJson(
        "Farm", R"("markables": ["$Barn", "$Shed"], "startMoney": )" + std::to_string(gift),
        {BuildingJson("Barn", 0, 10), BuildingJson("Shed", 8, 6), R"({"name": "Till",
        "layer": "Zone", "position": [-8, 0, -10], "components": {
        "Stack": {"type": "Money", "size": [1, 20, 1], "mode": "Out", "popTime": 0.1},
        "BoxCollider": {"isTrigger": true, "size": [2, 2, 2]}}})"})});
    pacing = w.engine.scene.CreateObject("Pacing")->AddComponent<Pacing>();
  }
  void Run(float seconds, BotActivity a = BotActivity::Walking) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
      w.Frame();
      pacing->Sample(a, w.engine.clock.deltaTime());
    }
  }
  Stack* till() { return w.city()->transform()->Find("Till")->GetComponent<Stack>(); }
  void Earn(int coins) {
    for (int i = 0; i < coins; ++i) till()->Push(w.pool->Get(ItemType::Money, till()->transform()));
    w.StepOff();
    w.player()->transform()->SetPosition(till()->transform()->position());
    Run(0.3f + 0.1f * static_cast<float>(coins));
  }
};

TEST_F(PacingTest, TheFirstPurchaseWithEarnedCoinsComesAfterTheGiftRunsOut) {
  Load(12);  // the barn (10) from the gift, with 2 to spare
  Run(0.5f);
  w.StepOn("Barn");
  Run(2.5f);
  ASSERT_EQ(w.building("Barn")->level(), 1);
  Run(1.5f, BotActivity::Idle);  // the shed shows a second later
  Earn(5);
  w.StepOn("Shed");
  Run(2.5f);
  ASSERT_EQ(w.building("Shed")->level(), 1);

  ASSERT_EQ(pacing->levels().size(), 1u);
  const LevelPacing& farm = pacing->levels()[0];
  ASSERT_EQ(farm.purchases.size(), 2u);
  EXPECT_EQ(farm.purchases[0].name, "Barn");
  EXPECT_EQ(farm.purchases[0].cost, 10);
  EXPECT_FALSE(farm.purchases[0].earned);
  EXPECT_EQ(farm.purchases[1].name, "Shed");
  EXPECT_EQ(farm.purchases[1].cost, 6);
  EXPECT_TRUE(farm.purchases[1].earned) << "16 spent, 12 given";
  EXPECT_LT(farm.firstPurchase(), farm.firstEarnedPurchase());
  EXPECT_EQ(farm.firstEarnedPurchase(), farm.purchases[1].time);
  EXPECT_NEAR(farm.longestIdle, 1.5, 0.02);
  EXPECT_EQ(farm.money.front().second, 12);
  EXPECT_EQ(farm.money.back().second, 1) << "12 - 10 + 5 - 6";
  char figure[64];
  std::snprintf(figure, sizeof figure, "data-figure=\"earned\">%.1f s<", farm.purchases[1].time);
  EXPECT_NE(pacing->Report().find(figure), std::string::npos) << figure;
}

TEST_F(PacingTest, AGiftThatCoversEveryPurchaseLeavesNoneEarnedAndAReloadGoesOnInTheSameRecord) {
  Load(40);
  Run(0.5f);
  w.StepOn("Barn");
  Run(2.5f);
  Run(1.5f);
  Earn(3);  // earned, but the gift alone paid
  w.StepOn("Shed");
  Run(2.5f);
  const LevelPacing& farm = pacing->levels().at(0);
  ASSERT_EQ(farm.purchases.size(), 2u);
  EXPECT_FALSE(farm.purchases[1].earned);
  EXPECT_EQ(farm.firstEarnedPurchase(), -1);
  EXPECT_NE(pacing->Report().find("data-figure=\"earned\">never<"), std::string::npos);

  // The level loaded again goes on in the same record, its time running on.
  const double before = farm.seconds;
  w.Reload();
  Run(2);
  ASSERT_EQ(pacing->levels().size(), 1u);
  EXPECT_GT(pacing->levels()[0].seconds, before + 1.9);
  EXPECT_EQ(pacing->levels()[0].purchases.size(), 2u);
  EXPECT_EQ(Count(pacing->Report(), "<section class=\"level\""), 1);
}

}  // namespace
}  // namespace hl
