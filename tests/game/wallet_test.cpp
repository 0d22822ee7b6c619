// The wallet as a player sees it: a coin from a till, a payment into a pad and a level's
// starting gift each change the stored money, the counter and the coin pile together,
// once, and the counter never shows a sum the store does not hold (the pile is checked at
// rest: a coin in flight is counted where it lands).
#include "core/wallet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "core/item.h"
#include "core/sounds.h"
#include "player/player.h"
#include "support/town.h"
#include "town/city.h"

namespace hl {
namespace {

using test::BuildingJson;
using test::CityJson;
using test::TownWorld;

// The farm: a pad (the Barn, 10) and a till beside the player's start.
class WalletTest : public ::testing::Test {
 protected:
  TownWorld w;
  int told = 0;                    // notifications of the wallet
  int summed = 0;                  // the sum of their deltas
  std::vector<std::string> wrong;  // what the player saw that the store did not hold

  void Load(int gift, int cost = 10) {
    w.LoadLevels(
        {CityJson("Farm", R"("markables": ["$Barn"], "startMoney": )" + std::to_string(gift),
                  {BuildingJson("Barn", 0, cost), R"({"name": "Till", "layer": "Zone",
        "position": [8, 0, -10], "components": {
        "Stack": {"type": "Money", "size": [1, 20, 1], "mode": "Out", "popTime": 0.1},
        "BoxCollider": {"isTrigger": true, "size": [2, 2, 2]}}})"})});
    // After the counter's own handler: what it shows when the wallet has told it.
    Wallet::active()->onChange.Add([this](int money, int delta, MoneyChange) {
      ++told;
      summed += delta;
      Check("told " + std::to_string(money));
    });
  }
  void Check(const std::string& when) {
    std::string shown = w.shell.counter()->text;
    std::string held = "<sprite=0>" + std::to_string(Data::money());
    if (shown != held) wrong.push_back(when + ": counter " + shown + ", store " + held);
  }
  void Run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
      w.Frame();
      Check("frame");
    }
  }
  Stack* till() { return w.city()->transform()->Find("Till")->GetComponent<Stack>(); }
};

TEST_F(WalletTest, ALevelsStartingGiftIsStoredShownAndPiledOnceAndQuietly) {
  Load(25);
  Run(0.2f);
  EXPECT_EQ(Data::money(), 25);
  EXPECT_EQ(w.shell.counter()->text, "<sprite=0>25");
  EXPECT_EQ(w.player()->money->count(), 25);
  EXPECT_EQ(w.Plays(sounds::kCoin), 0) << "a gift makes no coin sound";
  w.Reload();
  Run(0.2f);
  EXPECT_EQ(Data::money(), 25) << "given once, not at every visit";
  EXPECT_EQ(w.player()->money->count(), 25);
  EXPECT_TRUE(wrong.empty()) << wrong.front();
}

TEST_F(WalletTest, EachCoinFromATillCountsOnceInStoreCounterAndPile) {
  Load(0);
  Run(0.1f);
  for (int i = 0; i < 7; ++i) till()->Push(w.pool->Get(ItemType::Money, till()->transform()));
  told = summed = 0;
  w.player()->transform()->SetPosition(till()->transform()->position());
  Run(1.5f);
  EXPECT_EQ(till()->count(), 0);
  EXPECT_EQ(Data::money(), 7);
  EXPECT_EQ(w.shell.counter()->text, "<sprite=0>7");
  EXPECT_EQ(w.player()->money->count(), 7);
  EXPECT_EQ(told, 7) << "one change a coin";
  EXPECT_EQ(summed, 7);
  EXPECT_GT(w.Plays(sounds::kCoin), 0) << "coins sound as they land (spaced, as a stream is)";
  EXPECT_TRUE(wrong.empty()) << wrong.front();
}

TEST_F(WalletTest, APaymentIntoAPadTakesWhatThePadGetsFromStoreCounterAndPile) {
  Load(25);
  Run(0.2f);
  told = summed = 0;
  w.StepOn("Barn");
  Run(2.5f);
  EXPECT_EQ(w.building("Barn")->level(), 1);
  EXPECT_EQ(Data::Get("BarnPaid", 0), 10);
  EXPECT_EQ(Data::money(), 15);
  EXPECT_EQ(w.shell.counter()->text, "<sprite=0>15");
  EXPECT_EQ(w.player()->money->count(), 15);
  EXPECT_EQ(summed, -10) << "what left the wallet is what the pad holds";
  EXPECT_TRUE(wrong.empty()) << wrong.front();
}

TEST_F(WalletTest, CoinsOfSeveralUnitsTakeEachUnitOnce) {
  Load(100, 50);  // 50 to pay: each flying coin carries four units
  Run(0.2f);
  told = summed = 0;
  w.StepOn("Barn");
  Run(3);
  EXPECT_EQ(w.building("Barn")->level(), 1);
  EXPECT_EQ(Data::money(), 50);
  EXPECT_EQ(w.shell.counter()->text, "<sprite=0>50");
  EXPECT_EQ(w.player()->money->count(), 50);
  EXPECT_EQ(summed, -50);
  EXPECT_LT(w.Plays(sounds::kCoin), 20) << "a sound a coin, not a unit";
  EXPECT_TRUE(wrong.empty()) << wrong.front();
}

}  // namespace
}  // namespace hl
