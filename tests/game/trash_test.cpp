// The bin: a touch shorter than its wait takes nothing; standing there, the pile's items
// jump in one per popTime from the top; the bin keeps nothing, so a small bin takes a
// whole pile; leaving stops it.
#include "player/trash.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/data.h"
#include "core/pool.h"
#include "player/player.h"
#include "support/town.h"
#include "town/city.h"

namespace hl {
namespace {

using test::CityJson;
using test::TownWorld;

// Room for two in the bin's stack: a bin that kept what it took would be full at two.
const char* kBin = R"({"name": "Bin", "position": [10, 0, 0], "layer": "Zone", "components": {
    "Trash": {"stack": "$Bin/Stack", "delay": 0.5},
    "BoxCollider": {"isTrigger": true, "size": [3, 2, 3], "center": [0, 1, 0]}},
  "children": [
    {"name": "Stack", "components": {"Stack": {"size": [1, 2, 1], "popTime": 0.2, "model": "$Bin/Body"}}},
    {"name": "Body", "components": {"MeshRenderer": {"mesh": "Cube"}}}]})";

class TrashTest : public ::testing::Test {
 protected:
  TownWorld w;
  Stack* pile = nullptr;
  Stack* bin = nullptr;

  void SetUp() override {
    Data::SetCapacity(6);
    w.LoadLevels({CityJson("Farm", "", {kBin})});
    pile = w.player()->stack.get();
    bin = w.city()->transform()->Find("Bin/Stack")->GetComponent<Stack>();
    for (int i = 0; i < 6; ++i) pile->Push(w.pool->Get(ItemType::Egg, pile->transform()));
    w.Advance(0.5f);
    ASSERT_EQ(pile->count(), 6);
  }
  void StepUp() { w.player()->transform()->SetPosition({10, 0, 0}); }
  void StepAway() { w.player()->transform()->SetPosition({0, 0, -10}); }
};

TEST_F(TrashTest, ATouchShorterThanTheWaitTakesNothing) {
  StepUp();
  w.Advance(0.3f);
  StepAway();
  w.Advance(2);
  EXPECT_EQ(pile->count(), 6);
}

TEST_F(TrashTest, AfterTheWaitTheItemsJumpInOneAtATimeFromTheTop) {
  Item* top = pile->items.back().get();
  StepUp();
  // Counts every 0.1 s between the frames of each step: the wait, then one item every
  // 0.2 s (the contact is heard at the next physics step).
  w.Advance(0.05f);
  std::vector<int> counts;
  for (int i = 0; i < 12; ++i) {
    w.Advance(0.1f);
    counts.push_back(pile->count());
  }
  EXPECT_EQ(counts, (std::vector<int>{6, 6, 6, 6, 6, 6, 5, 5, 4, 4, 3, 3}));
  EXPECT_FALSE(top->transform()->IsChildOf(pile->transform())) << "the top one went first";
}

TEST_F(TrashTest, TheBinKeepsNothingSoItTakesTheWholePile) {
  StepUp();
  w.Advance(2.5f);
  EXPECT_EQ(pile->count(), 0) << "six items through a bin with room for two";
  EXPECT_EQ(bin->count(), 0);
  for (int i = 0; i < 3; ++i) pile->Push(w.pool->Get(ItemType::Egg, pile->transform()));
  w.Advance(1);
  EXPECT_EQ(pile->count(), 0) << "and it goes on taking";
}

TEST_F(TrashTest, LeavingStopsTheTaking) {
  StepUp();
  w.Advance(0.8f);
  StepAway();
  int left = pile->count();
  EXPECT_LT(left, 6);
  w.Advance(2);
  EXPECT_EQ(pile->count(), left);
}

}  // namespace
}  // namespace hl
