// Shops: the tip owed across sales and its reset when the bonus ends, the tip jar's three
// hooks, a shop without a tip box, tips that customers pay while the bonus runs, and the
// shelf, till and tips kept in storage.
#include "town/store.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/data.h"
#include "rewards/reward.h"
#include "rewards/tip_box.h"
#include "support/shop_world.h"

namespace hl {
namespace {

using test::ShopSpec;
using test::ShopWorld;

// The rate is given in whole per cent, so 10 means a tenth of the sale, and it may go above 100.
ShopSpec WithTipBox(float perCent) {
  ShopSpec s;
  s.tipBox = true;
  s.tippingPerCent = perCent;
  return s;
}

// The reference is tested first, so a shop without a jar model reads as not shown. Only the jar's
// own switch is asked, not those of its parents.
bool Shown(const Ref<Transform>& t) { return t && t->gameObject()->activeSelf(); }

// GetTip pays whole coins and keeps the rest in salesForTip. At 10 % three sales of 4 build up
// 0.4, 0.8 and 1.2: the third pays 1 and 0.2 stays. At 50 % a sale of 5 makes 2.5, pays 2 and
// keeps 0.5, which the sale of 1 fills up to a whole coin.
TEST(Store, TipsCarryTheirFractionsFromSaleToSale) {
  struct Case {
    float perCent;
    std::vector<int> sales, tips;
    float left;
  } cases[] = {
      {10, {4, 4, 4}, {0, 0, 1}, 0.2f}, {20, {7}, {1}, 0.4f},  {50, {5, 1}, {2, 1}, 0},
      {20, {0, 0}, {0, 0}, 0},          {150, {3}, {4}, 0.5f},
  };
  for (const Case& c : cases) {
    ShopWorld w(WithTipBox(c.perCent));
    std::vector<int> tips;
    for (int sale : c.sales) tips.push_back(w.store->GetTip(sale));
    EXPECT_EQ(tips, c.tips) << c.perCent << " %";
    EXPECT_NEAR(w.store->salesForTip, c.left, 1e-5f) << c.perCent << " %";
  }
}

TEST(Store, TheJarShowsWhileTheBonusRunsAndTheOwedTipGoesWhenItEnds) {
  ShopWorld w(WithTipBox(10));
  Reward* reward = w.store->tipBox->reward.get();
  Transform* jar = w.store->tipBoxModel.get();
  EXPECT_FALSE(Shown(w.store->tipBoxModel)) << "hidden while no bonus runs";

  reward->onReceive.Invoke();
  EXPECT_TRUE(w.store->tipBox->isTipping);
  EXPECT_TRUE(Shown(w.store->tipBoxModel));
  w.Frame();
  EXPECT_LT(jar->localScale().x, 1) << "it pops up from nothing";
  w.Advance(0.2f);
  EXPECT_NEAR(jar->localScale().x, 1, 1e-4f);

  w.store->GetTip(4);
  w.store->GetTip(4);
  EXPECT_NEAR(w.store->salesForTip, 0.8f, 1e-5f);
  reward->onFinish.Invoke();
  EXPECT_EQ(w.store->salesForTip, 0) << "the owed fraction does not wait for the next bonus";
  EXPECT_TRUE(Shown(w.store->tipBoxModel)) << "it shrinks first";
  w.Advance(0.15f);
  EXPECT_FALSE(Shown(w.store->tipBoxModel));

  reward->onResume.Invoke(0.5f);
  EXPECT_TRUE(Shown(w.store->tipBoxModel)) << "a resumed bonus shows the jar at once";
  EXPECT_NEAR(jar->localScale().x, 0, 1e-4f) << "(as it was left)";
  // At 0.4 a sale the third reaches 1.2 and pays. Had the 0.8 from before the finish been kept,
  // the first sale would already pay.
  EXPECT_EQ(w.store->GetTip(4), 0);
  EXPECT_EQ(w.store->GetTip(4), 0);
  EXPECT_EQ(w.store->GetTip(4), 1) << "counting from 0 again";
}

TEST(Store, WithoutATipBoxTheJarIsHiddenAndTheLogSaysSo) {
  ShopWorld w;
  EXPECT_FALSE(Shown(w.store->tipBoxModel));
  EXPECT_EQ(std::count(w.engine.log.lines.begin(), w.engine.log.lines.end(),
                       std::string("TipBox Reward is not attached")),
            1);
  // The question must have an answer without a tip box too, as there is no reward to ask.
  EXPECT_FALSE(w.store->isTipping());
}

TEST(Store, CustomersTipWhileTheBonusRunsAndDoNotWaitForTheTip) {
  struct Case {
    bool bonus;
    int tips;
  } cases[] = {{false, 0}, {true, 3}};
  for (const Case& c : cases) {
    ShopWorld w(WithTipBox(50));  // three eggs at 2 coins: 6, a tip of 3
    if (c.bonus) w.store->tipBox->reward->onReceive.Invoke();
    w.FillShelf(3);
    Customer* cu = w.customer(0);
    ASSERT_TRUE(w.AdvanceUntil([&] { return cu->road.get() == w.road(3); }, 10));
    // The customer is already on the next road when this second starts; it gives the coins still
    // on their way time to land.
    w.Advance(1);
    EXPECT_EQ(w.store->money->count(), 6);
    EXPECT_EQ(w.store->moneyTip->count(), c.tips) << (c.bonus ? "bonus" : "no bonus");
    EXPECT_EQ(Data::Get("ShopTip", 0), c.tips);
    EXPECT_TRUE(w.store->moneyTip->sources.empty());
  }
}

// Each sale owes 3. The first fills the two places and leaves 1 in the purse, the second adds 3 to
// make 4. With room again those 4 follow the 2 already there: 6 in all.
TEST(Store, ATipOwedWhileTheTipsAreFullIsAddedToTheNext) {
  ShopSpec spec = WithTipBox(50);  // three eggs at 2 coins: 6, a tip of 3
  spec.tips = 2;                   // full after two coins: the third waits in the purse
  ShopWorld w(spec);
  w.store->tipBox->reward->onReceive.Invoke();
  w.FillShelf(6);
  Customer* cu = w.customer(0);
  ASSERT_TRUE(w.AdvanceUntil([&] { return w.store->money->count() == 12; }, 40)) << "two sales";
  w.Advance(1);
  EXPECT_EQ(w.store->moneyTip->count(), 2);
  EXPECT_EQ(cu->tip->count(), 4) << "one owed from the first visit and three from the second";
  // Only the size changes and nothing starts the pull anew, so the tips must have kept the
  // customer's purse as a source while coins were owed.
  w.store->moneyTip->size.y = 100;  // room again (the player took the tips)
  w.Advance(1);
  EXPECT_EQ(w.store->moneyTip->count(), 6) << "every tip reaches the jar";
  EXPECT_TRUE(w.store->moneyTip->sources.empty());
}

TEST(Store, ShelfTillAndTipsComeBackFromStorage) {
  // The shop is not built yet, because the counts must be in storage before it loads them.
  ShopWorld w({}, 2, /*build=*/false);
  Data::Set("ShopInput", 4);
  Data::Set("ShopMoney", 7);
  Data::Set("ShopTip", 2);
  w.BuildShop({});
  EXPECT_EQ(w.store->input->count(), 4);
  EXPECT_EQ(w.store->money->count(), 7);
  EXPECT_EQ(w.store->moneyTip->count(), 2);
}

}  // namespace
}  // namespace hl
