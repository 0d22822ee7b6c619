// Items, the pool and the stack every item moves through.
#include "core/stack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/data.h"
#include "core/pool.h"
#include "platform/engine.h"
#include "platform/tween/tween.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

// Each test gets a fresh world and a pool with templates for three kinds. Stacks are built from
// JSON and items come from the pool; Fill sets up a starting pile, Push and AddSource set items
// moving, and w.Advance or w.Frame lets the jumps run. Kinds then reads a pile back as text,
// bottom first.
class StackTest : public ::testing::Test {
 protected:
  GameWorld w;
  // Declared after w because its initializer uses w, and members are initialized in the order of
  // declaration. Egg comes first in the list, which makes it the template that stands in for a
  // kind the pool lacks.
  Pool* pool = w.MakePool({ItemType::Egg, ItemType::Wool, ItemType::Money});

  // The fields are pasted between the braces of the Stack component, so an empty string leaves
  // every field at its default. The result is null when the object cannot be built.
  Stack* MakeStack(const std::string& name, const std::string& fields) {
    GameObject* g =
        w.Build(R"({"name": ")" + name + R"(", "components": {"Stack": {)" + fields + "}}}");
    return g ? g->GetComponent<Stack>() : nullptr;
  }
  // Puts items on `s` at once, bottom first, as if they had arrived long ago.
  void Fill(Stack* s, std::initializer_list<ItemType> kinds) {
    // Each item takes the slot numbered by the list's size before it is added, so the first lands
    // on slot 0. The list is written directly, not through Push: there is no jump and no event,
    // and a test can fill a stack before or after it adds its handlers.
    for (ItemType k : kinds) {
      Item* item = pool->Get(k, s->transform());
      item->transform()->SetLocalPosition(s->Position(static_cast<int>(s->items.size())));
      s->items.emplace_back(item);
    }
  }
  std::string Kinds(const Stack* s) {
    std::string out;
    // Every name is followed by a space, the last one too, which is why the expected strings end
    // in one.
    for (const Ref<Item>& i : s->items)
      out += std::string(kItemTypeNames[static_cast<size_t>(i->type)]) + " ";
    return out;
  }
};

// Slots fill along x, then towards negative z, then upwards, with positions at the middle of a
// unit cell. In a 2 × 3 × 2 grid a layer holds 4, so slot 13 = 3 × 4 + 1 is the second place of
// the fourth layer: x 0.5, y 3.5, z 0.5. In the single column, slot 3 is three steps up and gets
// three times the shift, z 0.3.
TEST_F(StackTest, SlotPositions) {
  struct Case {
    Int3 size;
    Vec3 shift;
    int slot;
    Vec3 expected;
  } cases[] = {
      {{2, 3, 2}, {}, 0, {-0.5f, 0.5f, 0.5f}},       {{2, 3, 2}, {}, 1, {0.5f, 0.5f, 0.5f}},
      {{2, 3, 2}, {}, 2, {-0.5f, 0.5f, -0.5f}},      {{2, 3, 2}, {}, 4, {-0.5f, 1.5f, 0.5f}},
      {{2, 3, 2}, {}, 13, {0.5f, 3.5f, 0.5f}},  // past maxCount: the pattern goes on upwards
      {{1, 5, 1}, {0, 0, 0.1f}, 3, {0, 3.5f, 0.3f}},
  };
  Stack* s = MakeStack("S", "");
  for (const Case& c : cases) {
    s->size = c.size;
    s->shift = c.shift;
    Vec3 p = s->Position(c.slot);
    EXPECT_NEAR(p.x, c.expected.x, 1e-5) << "slot " << c.slot;
    EXPECT_NEAR(p.y, c.expected.y, 1e-5) << "slot " << c.slot;
    EXPECT_NEAR(p.z, c.expected.z, 1e-5) << "slot " << c.slot;
  }
  // The last case left a single column behind, so the grid is set again: 2 × 3 × 2 = 12 slots,
  // numbered 0 to 11.
  s->size = {2, 3, 2};
  EXPECT_EQ(s->maxCount(), 12);
}

TEST_F(StackTest, PoolReusesTheLastParkedItemFirst) {
  GameObject* holder = w.Make("holder");
  Item* a = pool->Get(ItemType::Egg, holder->transform());
  Item* b = pool->Get(ItemType::Egg, holder->transform());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  pool->Put(a);
  pool->Put(b);
  EXPECT_FALSE(a->gameObject()->activeInHierarchy()) << "parked items are inactive";
  EXPECT_EQ(pool->Get(ItemType::Egg, holder->transform()), b);
  EXPECT_EQ(pool->Get(ItemType::Egg, holder->transform()), a);
  // Both parked eggs are out again, so this call has to make a new item.
  Item* c = pool->Get(ItemType::Egg, holder->transform());
  EXPECT_TRUE(c != a && c != b);
  EXPECT_TRUE(c->gameObject()->activeInHierarchy());
  // A kind without a template gives an item of the first template.
  EXPECT_EQ(pool->Get(ItemType::Cheese, holder->transform())->type, ItemType::Egg);
  EXPECT_EQ(pool->GetPrefab(ItemType::Cheese), nullptr);
  ASSERT_NE(pool->GetPrefab(ItemType::Wool), nullptr);
  EXPECT_EQ(pool->GetPrefab(ItemType::Wool)->cost, 3);
}

TEST_F(StackTest, PoolClearDestroysParkedItems) {
  GameObject* holder = w.Make("holder");
  Item* a = pool->Get(ItemType::Egg, holder->transform());
  Ref<Item> parked = a;
  pool->Put(a);
  pool->Clear();
  // The destroyed item is gone only after a frame has run. The Ref turns false then, while the raw
  // pointer must not be used any more.
  w.Frame();
  EXPECT_FALSE(parked);
  Item* fresh = pool->Get(ItemType::Egg, holder->transform());
  EXPECT_NE(fresh, nullptr);
}

TEST_F(StackTest, AParkedItemStopsItsJump) {
  GameObject* holder = w.Make("holder");
  Item* a = pool->Get(ItemType::Egg, holder->transform());
  // The jump would last 1 s and is cut at 0.2 s. A tween that outlived the parking would go on
  // moving the item, even after the pool had handed it to another stack.
  tween::Jump(a->transform(), {10, 0, 0}, 1, 1, 1.0f);
  w.Advance(0.2f);
  Vec3 at = a->transform()->position();
  pool->Put(a);
  w.Advance(0.5f);
  EXPECT_EQ(a->transform()->position(), at);
  EXPECT_FALSE(w.engine.tweens.IsTweening(a->transform()));
}

// Trace, bottom first: from Egg Wool Egg Wool the first pull takes the Egg in slot 2 and the top
// Wool slides from 3 to 2. The second takes the Egg in slot 0, and the two Wools slide to 0 and 1.
// After that no Egg is left, so the receiver finds nothing, though it still has room.
TEST_F(StackTest, ReceiverOfAKindPullsTheTopmostMatchAndTheRestSlides) {
  Stack* pile = MakeStack("Pile", R"("size": [1, 10, 1])");
  Stack* egg = MakeStack("Egg", R"("size": [1, 10, 1], "type": "Egg", "popTime": 0.1)");
  Fill(pile, {ItemType::Egg, ItemType::Wool, ItemType::Egg, ItemType::Wool});
  Ref<Item> topWool = pile->items[3];
  egg->AddSource(pile);
  w.Advance(0.1f);
  EXPECT_EQ(Kinds(pile), "Egg Wool Wool ");
  // The item counts for the receiver as soon as it is pulled, while its jump is still running.
  EXPECT_EQ(egg->count(), 1);
  w.Advance(0.5f);
  EXPECT_EQ(Kinds(pile), "Wool Wool ");
  EXPECT_EQ(egg->count(), 2);
  Vec3 slid = topWool->transform()->localPosition();
  EXPECT_NEAR(slid.y, pile->Position(1).y, 1e-4) << "the top Wool slid down two slots in all";
  w.Advance(1);
  EXPECT_EQ(egg->count(), 2) << "nothing more moves";
}

// Each arrival names the stack it was pulled from while its onPush runs, two sources
// taking turns; an item pushed straight on, with no pull, names none.
TEST_F(StackTest, AnArrivalNamesTheStackItWasPulledFrom) {
  Stack* left = MakeStack("Left", R"("size": [1, 10, 1])");
  Stack* right = MakeStack("Right", R"("size": [1, 10, 1])");
  Stack* pile = MakeStack("Pile", R"("size": [1, 10, 1], "popTime": 0.1)");
  Fill(left, {ItemType::Egg});
  Fill(right, {ItemType::Wool, ItemType::Wool});
  std::string givers;
  pile->onPush.Add([&] { givers += pile->giver() ? pile->giver()->name() + " " : "none "; });
  pile->AddSource(left);
  pile->AddSource(right);
  w.Advance(1);
  // Left gives its only Egg and Right its first Wool. At Left's next turn it is empty, so Right
  // gives again instead of the turn being lost.
  EXPECT_EQ(givers, "Left Right Right ");
  EXPECT_EQ(pile->giver(), nullptr) << "only while onPush runs";
  pile->ClearSources();
  pile->Push(pool->Get(ItemType::Egg, pile->transform()));
  w.Advance(0.5f);
  EXPECT_EQ(givers, "Left Right Right none ");
}

// However it was turned or sized where it came from, an item stands on its slot as the
// stack stands, at its own size.
TEST_F(StackTest, AnArrivalLandsOnItsSlotTurnedAsTheStackAndAtItsSize) {
  struct Case {
    const char* name;
    Vec3 itemTurn, itemScale, stackTurn;
  } cases[] = {
      {"a turned, small item on a straight stack", {0, 90, 0}, {0.5f, 0.5f, 0.5f}, {}},
      {"an upturned, big item on a turned stack", {180, 0, 0}, {2, 2, 2}, {0, 90, 0}},
      {"a straight item on a stack turned a little", {}, {1, 1, 1}, {0, 30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stack* s = MakeStack(c.name, R"("size": [2, 2, 1], "pushTime": 0.2)");
    s->transform()->SetPosition({4, 0, 0});
    s->transform()->SetEulerAngles(c.stackTurn);
    // The Wool on slot 0 sends the arrival to slot 1, which lies off the stack's axis. There a
    // landing spot that ignored the stack's turn would show; on the axis it would not.
    Fill(s, {ItemType::Wool});
    GameObject* hand = w.Make("hand");
    hand->transform()->SetPosition({0, 2, 3});
    Item* item = pool->Get(ItemType::Egg, hand->transform());
    item->transform()->SetEulerAngles(c.itemTurn);
    item->transform()->SetLocalScale(c.itemScale);
    s->Push(item);
    w.Advance(0.3f);
    Transform* t = item->transform();
    // The absolute value is needed because a quaternion and its negative stand for the same
    // rotation, so a dot product of -1 is as good as 1.
    EXPECT_NEAR(std::abs(Quat::Dot(t->rotation(), s->transform()->rotation())), 1, 1e-4)
        << "turned as the stack";
    Vec3 at = t->localPosition() - s->Position(1);
    EXPECT_LT(at.Length(), 1e-4f) << "on slot 1";
    EXPECT_LT((t->localScale() - Vec3::One()).Length(), 1e-4f) << "at its own size";
  }
}

// None acts as a wildcard: it is the type a stack has when its fields name none, and passing it to
// Pop takes the top item whatever its kind.
TEST_F(StackTest, ReceiverOfNoneTakesTheTopmostOfAnyKind) {
  Stack* pile = MakeStack("Pile", R"("size": [1, 10, 1])");
  Stack* any = MakeStack("Any", R"("size": [1, 10, 1])");
  Fill(pile, {ItemType::Egg, ItemType::Wool});
  EXPECT_EQ(any->type, ItemType::None);
  Item* top = pile->Pop(ItemType::None);
  EXPECT_EQ(top->type, ItemType::Wool);
  any->Push(top);
  w.Advance(0.3f);
  EXPECT_EQ(Kinds(any), "Wool ");
  EXPECT_EQ(top->transform()->parent(), any->transform());
  EXPECT_NEAR(top->transform()->localPosition().y, 0.5f, 1e-4) << "landed on slot 0";
}

TEST_F(StackTest, CountingSourceGivesItsCountAndReportsEmptyOnTheLast) {
  Stack* till = MakeStack("Till", R"("isPool": true, "size": [1, 100, 1])");
  Stack* wallet = MakeStack("Wallet", R"("isPool": true, "size": [1, 100, 1], "type": "Money")");
  // A maximum of -1 does not cover the count of 3, so only the number changes and the grid keeps
  // its 100 layers.
  till->SetCount(3, -1);
  int empties = 0, pops = 0;
  till->onEmpty.Add([&] { ++empties; });
  till->onPop.Add([&] {
    ++pops;
    EXPECT_EQ(empties, 0) << "onEmpty follows the last onPop";
  });
  wallet->AddSource(till);
  w.Advance(1);
  EXPECT_EQ(pops, 3);
  EXPECT_EQ(empties, 1);
  EXPECT_EQ(till->count(), 0);
  EXPECT_EQ(wallet->count(), 3);
  EXPECT_TRUE(wallet->items.empty()) << "a counting stack keeps only a number";
  // Each coin is parked once its jump ends; pulls every 0.1 s with 0.2 s jumps keep up
  // to three in the air, so three were made and all three are back in the pool.
  EXPECT_EQ(pool->data[ItemType::Money].size(), 3u);
  for (const Ref<Item>& coin : pool->data[ItemType::Money])
    EXPECT_FALSE(coin->gameObject()->activeInHierarchy());
}

// With one Egg in place, two pushes bring the count to 3 of 3. When the first of them lands,
// isFull is already true, so onFull must hang on the jump that filled the stack and not on isFull
// at each landing, or it would fire twice.
TEST_F(StackTest, OnFullFiresOnceAtTheEndOfTheFillingJump) {
  Stack* s = MakeStack("S", R"("size": [1, 3, 1], "pushTime": 0.2)");
  Fill(s, {ItemType::Egg});
  int full = 0, pushes = 0;
  s->onFull.Add([&] { ++full; });
  s->onPush.Add([&] { ++pushes; });
  GameObject* holder = w.Make("holder");
  s->Push(pool->Get(ItemType::Egg, holder->transform()));
  // This frame sets the two jumps apart, so they end at different moments.
  w.Frame();
  s->Push(pool->Get(ItemType::Egg, holder->transform()));
  EXPECT_TRUE(s->isFull()) << "the count includes items still in flight";
  w.Advance(0.1f);
  EXPECT_EQ(full, 0);
  w.Advance(0.2f);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(pushes, 2);
}

// The second push makes the count 3 of 3, but the Egg leaves before that jump ends. Two items
// remain, so an onFull fired later would announce a stack that has room again.
TEST_F(StackTest, APopBeforeTheFillingJumpEndsCancelsOnFull) {
  Stack* s = MakeStack("S", R"("size": [1, 3, 1], "pushTime": 0.2)");
  Fill(s, {ItemType::Egg});
  int full = 0, pushes = 0;
  s->onFull.Add([&] { ++full; });
  s->onPush.Add([&] { ++pushes; });
  GameObject* holder = w.Make("holder");
  s->Push(pool->Get(ItemType::Wool, holder->transform()));
  s->Push(pool->Get(ItemType::Wool, holder->transform()));
  w.Frame();
  // Popping the bottom Egg slides both Wools, cutting their jumps short.
  Item* egg = s->Pop(ItemType::Egg);
  ASSERT_NE(egg, nullptr);
  w.Advance(0.5f);
  EXPECT_EQ(full, 0);
  EXPECT_EQ(pushes, 2) << "arrivals cut short by the slide are still reported";
  EXPECT_EQ(Kinds(s), "Wool Wool ");
}

TEST_F(StackTest, FirstPushFiresWhenThePushStartsOnAnEmptyItemList) {
  struct Case {
    const char* name;
    const char* fields;
    int before;  // items (item mode) or count (counting stack) already there
    int fires;
  } cases[] = {
      {"empty pile", R"("size": [1, 5, 1])", 0, 1},
      {"pile of one", R"("size": [1, 5, 1])", 1, 0},
      {"empty counting stack", R"("isPool": true, "size": [1, 100, 1], "type": "Money")", 0, 1},
      // A counting stack keeps no items, so every push starts on an empty list.
      {"counting stack of five", R"("isPool": true, "size": [1, 100, 1], "type": "Money")", 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stack* s = MakeStack(c.name, c.fields);
    // Fill writes to the item list, which a counting stack leaves empty, so its starting number
    // has to go in through SetCount.
    if (s->isPool)
      s->SetCount(c.before, -1);
    else
      for (int i = 0; i < c.before; ++i) Fill(s, {ItemType::Egg});
    int fires = 0, countSeen = -1;
    s->firstPush.Add([&] {
      ++fires;
      countSeen = s->count();
    });
    s->Push(pool->Get(s->isPool ? ItemType::Money : ItemType::Egg, s->transform()));
    EXPECT_EQ(fires, c.fires);
    if (c.fires) {
      // A handler that reads the count here gets the old number: 0 for the empty pile, 5 for the
      // counting stack of five.
      EXPECT_EQ(countSeen, c.before) << "fired as the push starts, before it counts";
    }
    w.Advance(0.3f);
    EXPECT_EQ(fires, c.fires) << "and not again when the jump ends";
  }
}

// Popping the Egg ends the Wool's jump early, and the report of that arrival runs a handler that
// pops again from inside the first Pop. The Egg must be off the list before the report goes out,
// or the inner call would hand out the same Egg a second time.
TEST_F(StackTest, AnArrivalCutShortIsReportedOnceThePopIsDone) {
  Stack* s = MakeStack("S", R"("size": [1, 5, 1], "pushTime": 0.2)");
  Fill(s, {ItemType::Egg});
  GameObject* holder = w.Make("holder");
  s->Push(pool->Get(ItemType::Wool, holder->transform()));
  w.Frame();
  // Starting at -1 shows that the handler really ran: a count is never negative, so the 1 below
  // can only come from it.
  int seen = -1;
  Item* again = nullptr;
  // An owner that takes an Egg whenever something arrives.
  s->onPush.AddOnce([&] {
    seen = s->count();
    again = s->Pop(ItemType::Egg);
  });
  Item* egg = s->Pop(ItemType::Egg);  // slides the Wool, cutting its jump short
  ASSERT_NE(egg, nullptr);
  EXPECT_EQ(egg->type, ItemType::Egg);
  EXPECT_EQ(seen, 1) << "the handler sees the Wool alone";
  EXPECT_EQ(again, nullptr) << "the only Egg has already left";
  EXPECT_EQ(Kinds(s), "Wool ");
}

TEST_F(StackTest, SetCountChangesLayersOnlyWhenMaxCoversTheCount) {
  Stack* s = MakeStack("S", R"("isPool": true, "size": [2, 7, 2])");
  s->SetCount(5, -1);
  EXPECT_EQ(s->count(), 5);
  EXPECT_EQ(s->size.y, 7);
  // Here the maximum of 10 covers the count of 0, so the layers are worked out anew: 10 / (2 × 2)
  // = 2.5 leaves two layers.
  s->SetCount(0, 10);
  EXPECT_EQ(s->count(), 0);
  EXPECT_EQ(s->size.y, 2);
}

TEST_F(StackTest, LoadBuildsStoredItemsSilentlyThenSavesOnChange) {
  Data::Set("ShopInput", 4);
  // One egg parked turned and shrunk, as an item leaves a jump cut short: reused first.
  ASSERT_EQ(Pool::active(), pool);
  Item* parked = pool->Get(ItemType::Egg, w.Make("holder")->transform());
  parked->transform()->SetEulerAngles({0, 90, 45});
  parked->transform()->SetLocalScale({0.3f, 0.3f, 0.3f});
  pool->Put(parked);
  Stack* s = MakeStack("S", R"("size": [1, 10, 1], "type": "Egg")");
  int notes = 0;
  // The handlers are added before Load, so any event raised while the stored items are built would
  // be counted.
  s->onPush.Add([&] { ++notes; });
  s->onPop.Add([&] { ++notes; });
  s->firstPush.Add([&] { ++notes; });
  s->Load("ShopInput");
  ASSERT_EQ(s->count(), 4);
  EXPECT_EQ(notes, 0);
  for (int i = 0; i < 4; ++i) {
    Transform* t = s->items[static_cast<size_t>(i)]->transform();
    EXPECT_EQ(t->localPosition(), s->Position(i));
    EXPECT_EQ(t->localRotation(), Quat::Identity()) << "slot " << i << " stands straight";
    EXPECT_EQ(t->localScale(), Vec3::One());
    EXPECT_EQ(s->items[static_cast<size_t>(i)]->type, ItemType::Egg);
  }
  EXPECT_EQ(Data::Get("ShopInput", 0), 4);
  // A departure is stored at once, an arrival only when it lands. The stored number therefore goes
  // 4, 3, still 3 while the egg is in the air, then 4.
  s->Pop(ItemType::None);
  EXPECT_EQ(Data::Get("ShopInput", 0), 3);
  s->Push(pool->Get(ItemType::Egg, s->transform()));
  EXPECT_EQ(Data::Get("ShopInput", 0), 3) << "an arrival is stored when its jump ends";
  w.Advance(0.3f);
  EXPECT_EQ(Data::Get("ShopInput", 0), 4);
}

// The stack has to remember the 4 it could not build and add them to each number it stores: 4 + 1
// = 5 after the push, 4 after the pop. Storing only its own count would overwrite the 4 with 1 and
// lose the player's items.
TEST(StackWithoutPool, LoadKeepsTheStoredCountItCannotBuild) {
  GameWorld w;
  Data::Set("ShopInput", 4);
  GameObject* g =
      w.Build(R"({"name": "S", "components": {"Stack": {"size": [1, 10, 1], "type": "Egg"}}})");
  ASSERT_NE(g, nullptr);
  Stack* s = g->GetComponent<Stack>();
  s->Load("ShopInput");
  EXPECT_EQ(s->count(), 0) << "no pool to build the stored items from";
  auto* egg = w.Make<Item>("Egg");
  egg->type = ItemType::Egg;
  s->Push(egg);
  w.Advance(0.3f);
  EXPECT_EQ(Data::Get("ShopInput", 0), 5) << "the four stored items and the arrival";
  EXPECT_EQ(s->Pop(ItemType::None), egg);
  EXPECT_EQ(Data::Get("ShopInput", 0), 4);
}

TEST_F(StackTest, AStoredCountBeyondTheGridLoadsClampedAndSaysSo) {
  // A small excess first: were counts not clamped, the test ends here and not in an
  // allocation of two billion items below.
  ActivePrefs().SetInt("ShedOutput", 13);
  // The grid holds 2 × 3 × 2 = 12, so the stored 13 is just one too many.
  Stack* shed = MakeStack("Shed", R"("size": [2, 3, 2], "type": "Egg")");
  shed->Load("ShedOutput");
  ASSERT_EQ(shed->count(), 12);

  // As a damaged save holds it: in the store, not yet read this run.
  ActivePrefs().SetInt("BarnOutput", 2000000000);
  Stack* s = MakeStack("S", R"("size": [2, 3, 2], "type": "Egg")");
  // The Shed's load above was clamped as well, so the log is emptied to leave just the line about
  // the Barn.
  w.engine.log.lines.clear();
  s->Load("BarnOutput");
  EXPECT_EQ(s->count(), 12) << "no more than the grid holds";
  EXPECT_EQ(w.engine.log.lines,
            (std::vector<std::string>{"save: \"BarnOutput\" is 2000000000; reading 12, the most it "
                                      "can be"}));
  s->Pop(ItemType::None);
  EXPECT_EQ(Data::Get("BarnOutput", 0), 11) << "the next change mends the save";

  // The other end of the range: a negative count is raised to 0. The log still holds the earlier
  // line, so only its last entry is compared.
  ActivePrefs().SetInt("BarnInput", -4);
  Stack* t = MakeStack("T", R"("size": [2, 3, 2], "type": "Egg")");
  t->Load("BarnInput");
  EXPECT_EQ(t->count(), 0);
  EXPECT_EQ(w.engine.log.lines.back(), "save: \"BarnInput\" is -4; reading 0, the least it can be");
}

TEST_F(StackTest, SourcesRegisterOnceAndTheLastRemovalStopsThePull) {
  Stack* a = MakeStack("A", R"("size": [1, 10, 1])");
  Stack* b = MakeStack("B", R"("size": [1, 10, 1])");
  b->AddSource(a);
  // Were the source listed twice, the single removal below would leave one entry behind and the
  // pull would go on.
  b->AddSource(a);
  EXPECT_EQ(b->sources.size(), 1u);
  EXPECT_TRUE(b->IsInvoking("TryPop"));
  b->RemoveSource(a);
  EXPECT_FALSE(b->IsInvoking("TryPop"));
  // The items come after the removal, so there is something to pull, and a count of 0 shows that
  // the pull has really stopped.
  Fill(a, {ItemType::Egg});
  w.Advance(0.5f);
  EXPECT_EQ(b->count(), 0);
}

TEST_F(StackTest, GetCostSumsItemCosts) {
  Stack* s = MakeStack("S", R"("size": [1, 10, 1])");
  Fill(s, {ItemType::Egg, ItemType::Wool, ItemType::Wool});
  // The costs come with the pool's items: 2 for an Egg and 3 for each Wool, 8 together.
  EXPECT_EQ(s->GetCost(), 2 + 3 + 3);
}

}  // namespace
}  // namespace hl
