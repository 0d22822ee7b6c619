// The money box: the first gift and every later one, poured onto a stored pile that the
// player collects into the wallet exactly once; the gift counted when it starts to pour,
// so a restart then neither repeats it nor loses it; a gift that comes while the last
// still pours adds to what is owed; and its place on the city's main chain.
#include "rewards/save_box.h"

#include <gtest/gtest.h>

#include <string>

#include "core/data.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "support/town.h"
#include "town/city.h"

namespace hl {
namespace {

using test::CityJson;
using test::TownWorld;

// A safe at x = 20 with a pile of `pile` coins' room; the zone's bonus lasts 30 s.
std::string SafeJson(int pile, int position = 0) {
  return R"({"name": "Safe", "position": [20, 0, 0], "components": {
      "Reward": {"id": "SafeGift", "duration": 30, "item": "$Safe/Item"},
      "SaveBox": {"door": "$Safe/Door", "text": "$Safe/Text", "reward": "$Safe",
        "moneyPocket": "$Safe/Pocket", "moneyStack": "$Safe/Pile", "offer": [100, 40],
        "positionInMarkedList": )" +
         std::to_string(position) + R"(}},
    "children": [
      {"name": "Door", "position": [0, 1, 0.7]},
      {"name": "Item", "position": [0, 1, 0]},
      {"name": "Text", "components": {"TextLabel": {}}},
      {"name": "Pocket", "components": {"Stack": {"isPool": true, "type": "Money",
        "size": [1, 1000000, 1]}}},
      {"name": "Pile", "position": [0, 0, -4], "layer": "Zone", "components": {
        "Stack": {"type": "Money", "size": [1, )" +
         std::to_string(pile) + R"(, 1], "mode": "Out", "popTime": 0.05},
        "BoxCollider": {"isTrigger": true, "size": [3, 2, 3], "center": [0, 1, 0]}}}]})";
}

class SaveBoxTest : public ::testing::Test {
 protected:
  TownWorld w;
  SaveBox* box = nullptr;
  Reward* reward = nullptr;

  void Load(int pile, int position = 0) {
    w.LoadLevels({CityJson("Farm", R"("saveBox": "$Safe")", {SafeJson(pile, position)})});
    Find();
  }
  void Find() {
    std::vector<SaveBox*> all;
    w.city()->GetComponentsInChildren(all, true);
    box = all.empty() ? nullptr : all[0];
    ASSERT_NE(box, nullptr);
    reward = box->reward.get();
  }
  Stack* pile() const { return box->moneyStack.get(); }
  Stack* pocket() const { return box->moneyPocket.get(); }
  std::string label() const { return box->text->text; }
  Vec3 doorAngles() const { return box->door->localRotation().EulerAngles(); }
  void Collect() { w.player()->transform()->SetPosition(pile()->transform()->position()); }
};

TEST_F(SaveBoxTest, TheFirstGiftPaysTheFirstAmountAndEveryLaterOneTheSecond) {
  Load(500);
  EXPECT_EQ(label(), "+100");
  reward->onReceive.Invoke();
  w.Advance(1.0f);
  EXPECT_GT(std::abs(doorAngles().y), 90) << "the door swings open";
  EXPECT_EQ(pile()->count(), 0) << "no coin before the door is open";
  w.Advance(7.5f);  // the pour takes 100 / 20 s
  EXPECT_EQ(pile()->count(), 100);
  EXPECT_NEAR(doorAngles().y, 0, 0.01f) << "closed again after the pour";
  EXPECT_EQ(label(), "+100") << "the label changes with the zone's finish";
  w.Advance(30);
  EXPECT_EQ(label(), "+40");

  for (int gift = 0; gift < 2; ++gift) {
    reward->onReceive.Invoke();
    w.Advance(40);
  }
  EXPECT_EQ(pile()->count(), 180);
  EXPECT_EQ(Data::Get("SafeMoney", 0), 180) << "the pile is stored";
  EXPECT_EQ(label(), "+40");
}

TEST_F(SaveBoxTest, TheCollectedGiftReachesTheStoredMoneyExactlyOnce) {
  Load(500);
  w.GiveMoney(7);
  reward->onReceive.Invoke();
  w.Advance(8);
  Collect();
  w.Advance(8);
  EXPECT_EQ(pile()->count(), 0);
  EXPECT_EQ(w.money(), 107);
  EXPECT_EQ(w.player()->money->count(), 107) << "the player's pile mirrors the wallet";
  w.Advance(2);
  EXPECT_EQ(w.money(), 107) << "nothing more comes";
}

TEST_F(SaveBoxTest, TheGiftCountsAsUsedWhenItStartsToPour) {
  Load(500);
  reward->onReceive.Invoke();
  w.Advance(2.5f);  // the door opened at 1.5 s, the coins pour from 1.7 s
  int poured = pile()->count();
  ASSERT_GT(poured, 0);
  ASSERT_LT(poured, 100);
  EXPECT_EQ(reward->useCount(), 1);
  EXPECT_GT(reward->finishTime(), 0);

  w.Reload();  // the game closes mid-pour
  Find();
  EXPECT_GE(pile()->count(), poured - 1) << "what landed is kept";
  EXPECT_EQ(label(), "+40") << "the gift that poured is not offered again";
}

TEST_F(SaveBoxTest, AGiftOntoAPileStillPayingAddsToWhatIsOwed) {
  Load(20);  // the pile holds 20: the pour stops until the player collects
  reward->onReceive.Invoke();
  w.Advance(8);
  EXPECT_EQ(pile()->count(), 20);
  EXPECT_EQ(pocket()->count(), 80);
  w.Advance(30);
  reward->onReceive.Invoke();  // the next gift, 40, while 80 are still owed
  w.Advance(3);
  EXPECT_EQ(pocket()->count(), 120);

  Collect();
  w.Advance(20);
  EXPECT_EQ(w.money(), 140) << "both gifts in full";
  EXPECT_TRUE(pile()->sources.empty()) << "the pile stops drawing once the pocket is empty";

  w.Advance(30);
  reward->onReceive.Invoke();
  w.Advance(10);
  EXPECT_EQ(w.money(), 180) << "and the next gift pours again";
}

TEST(SaveBox, ItIsOfferedOnceTheMainChainReachesItsPlace) {
  struct Case {
    int position, built;
    bool offered;
  } cases[] = {{0, 0, true}, {1, 0, false}, {1, 1, true}, {2, 1, false}};
  for (const Case& c : cases) {
    TownWorld w;
    Data::Set("Barn", c.built);  // a built Barn is passed over: the chain stands at 1
    w.LoadLevels({CityJson("Farm", R"("saveBox": "$Safe", "markables": ["$Barn"])",
                           {test::BuildingJson("Barn", -20, 10), SafeJson(20, c.position)})});
    std::vector<SaveBox*> all;
    w.city()->GetComponentsInChildren(all, true);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->reward->active, c.offered) << "place " << c.position << ", built " << c.built;
  }
}

}  // namespace
}  // namespace hl
