// The tables that turn one item into a finer one: what each level makes of the table (its
// model, the room on both stacks, the length of a step), the input turned into output at
// that speed, the hammer reward that raises a level and when it may be offered at all,
// and the player working the cheese vat with the camera close on him.
#include "farm/table_factory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building/pay_pad.h"
#include "core/data.h"
#include "core/pool.h"
#include "core/stack.h"
#include "player/camera_rig.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

constexpr float kFrame = GameWorld::kFrame;

// A table of `kind` ("YarnFactory", "CheeseFactory") named Table at the origin, with a
// model per level (each with its two trays further out the higher the level), a base, the
// input and output stacks of `in` and `out`, a pay pad, the hammer zone with its hammer,
// and the kind's working parts. Three levels.
std::string TableJson(const std::string& kind, const std::string& in, const std::string& out,
                      const std::string& extra = "") {
  std::string levels;
  for (int l = 1; l <= 3; ++l) {
    std::string n = std::to_string(l), x = std::to_string(l + 1);
    levels += R"({"name": "L)" + n + R"(", "children": [
        {"name": "In", "position": [-)" +
              x + R"(, 0, -3]},
        {"name": "Out", "position": [)" +
              x + R"(, 0, -3]}]})" + (l < 3 ? "," : "");
  }
  return R"({"name": "Table", "components": {")" + kind + R"(": {
      "model": "$Model", "payPad": "$Pad", "input": "$Input", "output": "$Output",
      "costs": [10, 0, 0], "reward": "$Hammer", "hammer": "$Hammer/Head", "point": "$Point",
      "meshes": ["$Model/L1", "$Model/L2", "$Model/L3"],
      "inputMeshes": ["$Model/L1/In", "$Model/L2/In", "$Model/L3/In"],
      "outputMeshes": ["$Model/L1/Out", "$Model/L2/Out", "$Model/L3/Out"],
      "baseSize": "$Base", "center": "$Vat", "enter": "$Enter", "exit": "$Exit", )" +
         (kind == "YarnFactory"
              ? R"("wheel": "$Wheel", "woolPos": "$WoolPos", "yarnPos": "$YarnPos")"
              : R"("milk": "$Vat/Milk")") +
         extra + R"(}},
    "children": [
      {"name": "Model", "children": [)" +
         levels + R"(]},
      {"name": "Base"},
      {"name": "Input", "components": {"Stack": {"type": ")" +
         in + R"(", "mode": "In", "size": [1, 1, 1], "pushTime": 0.2}}},
      {"name": "Output", "components": {"Stack": {"type": ")" +
         out + R"(", "mode": "Out", "size": [1, 1, 1], "pushTime": 0.2}}},
      {"prefab": "town/pay_pad", "name": "Pad", "position": [0, 0, -6]},
      {"name": "Hammer", "position": [5, 0, -5], "components": {"Reward": {"id": "TableHammer"}},
       "children": [{"name": "Head", "position": [0, 1, 0]}]},
      {"name": "Point", "position": [-3, 0, 0]},
      {"name": "Vat", "position": [0, 1, 0], "children": [{"name": "Milk"}]},
      {"name": "Enter", "position": [0, 2.5, 0]},
      {"name": "Exit", "position": [1, 1, 0]},
      {"name": "Wheel", "position": [0, 2, 0]},
      {"name": "WoolPos", "position": [-0.5, 1.5, 0]},
      {"name": "YarnPos", "position": [0.5, 1.5, 0]}]})";
}

// One table in a world of its own, with the player (the game's prefab) standing aside.
struct Works {
  GameWorld w{HAYLOFT_ASSETS};
  Pool* pool = w.MakePool({ItemType::Wool, ItemType::Yarn, ItemType::Milk, ItemType::Cheese,
                           ItemType::AlpacaWool, ItemType::AlpacaYarn, ItemType::DragonWool,
                           ItemType::DragonYarn, ItemType::BuffaloMilk, ItemType::BuffaloCheese,
                           ItemType::UnicornMilk, ItemType::UnicornCheese, ItemType::CheeseBlue,
                           ItemType::CheeseBrie});
  Player* player = nullptr;
  TableFactory* table = nullptr;
  Stack* input = nullptr;
  Stack* output = nullptr;
  Reward* reward = nullptr;

  // `level` stored before the table is made, `storedInput` items left on its input and
  // `paid` coins already in its pay pad; `extra`: more fields of the table, JSON.
  explicit Works(int level, const std::string& kind = "YarnFactory", const std::string& in = "Wool",
                 const std::string& out = "Yarn", int storedInput = 0,
                 const std::string& extra = "", int paid = 0) {
    Data::Set("Table", level);
    // As an earlier run left it: read, and bounded, from the store when the table loads.
    w.engine.prefs().SetInt("TableInput", storedInput);
    Data::Set("TablePaid", paid);
    GameObject* p = w.Build(R"({"prefab": "player", "name": "Player", "position": [-10, 0, 0]})");
    player = p ? p->GetComponent<Player>() : nullptr;
    GameObject* g = w.Build(TableJson(kind, in, out, extra));
    table = g ? g->GetComponent<TableFactory>() : nullptr;
    EXPECT_TRUE(player && table);
    if (!table) return;
    input = table->input.get();
    output = table->output.get();
    reward = table->reward.get();
    w.Frame();
  }
  // Items of the input's kind pushed onto it at once, as a pile dropped there.
  void Feed(int n) {
    for (int i = 0; i < n; ++i) input->Push(pool->Get(input->type, input->transform()));
  }
  int Shown() const {
    int shown = 0;
    for (size_t i = 0; i < table->meshes.size(); ++i)
      if (table->meshes[i]->gameObject()->activeSelf())
        shown = shown * 10 + static_cast<int>(i) + 1;
    return shown;
  }
  template <class F>
  float Until(F done, float limit = 20) {
    float t = 0;
    while (!done() && t < limit) {
      w.Frame();
      t += kFrame;
    }
    return t;
  }
};

// What each level makes of the table; a level beyond the table's rows keeps the top's.
TEST(TableFactory, EachLevelSetsModelStacksAndStepLength) {
  struct Case {
    int level;
    int shown;  // the one model shown, 1-based; 0: as authored (all three)
    int room;   // of each stack
    float duration;
    float baseX;  // the base's x scale
    float trayX;  // where the stacks stand: their level's trays
  } cases[] = {
      {1, 1, 4, 4.0f, 1.1f, 2},
      {2, 2, 6, 3.2f, 1.2f, 3},
      {3, 3, 8, 8.0f / 3, 1.3f, 4},
      {4, 123, 1, 1.0f, 1.0f, 0},  // stored beyond the rows: nothing applies
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Works t(c.level);
    ASSERT_NE(t.table, nullptr);
    EXPECT_EQ(t.Shown(), c.shown);
    EXPECT_EQ(t.input->maxCount(), c.room);
    EXPECT_EQ(t.output->maxCount(), c.room);
    EXPECT_FLOAT_EQ(t.table->duration, c.duration);
    EXPECT_FLOAT_EQ(t.table->baseSize->localScale().x, c.baseX);
    EXPECT_FLOAT_EQ(t.table->baseSize->localScale().z, c.level <= 3 ? 2.0f : 1.0f);
    EXPECT_FLOAT_EQ(t.input->transform()->position().x, -c.trayX);
    EXPECT_FLOAT_EQ(t.output->transform()->position().x, c.trayX);
  }
}

// Upgrades walk the same rows, and past the top row the table stays as it was at level 3.
TEST(TableFactory, UpgradesWalkTheRowsAndStopAtTheTop) {
  Works t(1);
  float want[] = {3.2f, 8.0f / 3, 8.0f / 3};
  for (int i = 0; i < 3; ++i) {
    t.table->Upgrade(1);
    SCOPED_TRACE("level " + std::to_string(t.table->level()));
    EXPECT_EQ(t.Shown(), std::min(i + 2, 3));
    EXPECT_EQ(t.output->maxCount(), std::min(6 + 2 * i, 8));
    EXPECT_FLOAT_EQ(t.table->duration, want[i]);
  }
  EXPECT_EQ(Data::Get("Table", 0), 4);
}

// Two levels may share one model, as the big yarn table's last two do: it shows for both.
TEST(TableFactory, AModelSharedByTwoLevelsShowsForBoth) {
  GameWorld w(HAYLOFT_ASSETS);
  w.MakePool({ItemType::Wool, ItemType::Yarn});
  std::string json = TableJson("YarnFactory", "Wool", "Yarn");
  const std::string last = R"("$Model/L2", "$Model/L3"])";
  json.replace(json.find(last), last.size(), R"("$Model/L2", "$Model/L2"])");
  Data::Set("Table", 2);
  GameObject* g = w.Build(json);
  ASSERT_NE(g, nullptr);
  auto* table = g->GetComponent<TableFactory>();
  for (int level : {2, 3}) {
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_FALSE(table->meshes[0]->gameObject()->activeSelf());
    EXPECT_TRUE(table->meshes[1]->gameObject()->activeSelf());
    table->Upgrade(1);
  }
}

// The stored input is laid into the level's grid before it is loaded: a level 3 table that
// held 7 pieces of wool still holds 7 after a restart, in the level's slots.
TEST(TableFactory, StoredInputComesBackIntoTheLevelsRoom) {
  Works t(3, "YarnFactory", "Wool", "Yarn", 7);
  ASSERT_EQ(t.input->count(), 7);
  EXPECT_EQ(t.input->items[6]->transform()->localPosition(), t.input->Position(6));
}

// The input turns into output one item per step, a step every `duration` at the level's
// speed, and every stored count follows.
TEST(TableFactory, TurnsEachInputIntoOneOutputAtItsLevelsSpeed) {
  struct Case {
    const char* kind;
    int level;
  } cases[] = {{"YarnFactory", 1}, {"YarnFactory", 3}, {"CheeseFactory", 1}, {"CheeseFactory", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " level " + std::to_string(c.level));
    bool yarn = std::string(c.kind) == "YarnFactory";
    Works t(c.level, c.kind, yarn ? "Wool" : "Milk", yarn ? "Yarn" : "Cheese");
    const float d = t.table->DurationAt(c.level);
    const float pOut = t.output->pushTime;
    t.Feed(3);
    // The first arrival restarts the timer a second on; the made item sets off for the
    // output stack so that it lands there as the step ends.
    float first = t.Until([&] { return t.output->count() >= 1; });
    EXPECT_NEAR(first, 1 + d - pOut, 0.05f);
    EXPECT_EQ(t.input->count(), 2);
    EXPECT_EQ(Data::Get("TableInput", 0), 2);
    float second = t.Until([&] { return t.output->count() >= 2; });
    EXPECT_NEAR(second, d, 0.05f) << "one step per period";
    t.Until([&] { return t.output->count() >= 3; });
    t.w.Advance(pOut + kFrame);  // the last one lands
    EXPECT_EQ(t.input->count(), 0);
    ASSERT_EQ(t.output->count(), 3);
    for (const Ref<Item>& i : t.output->items) {
      EXPECT_EQ(i->type, t.output->type);
      EXPECT_EQ(i->transform()->localScale(), Vec3::One()) << "grown to full size";
    }
    EXPECT_EQ(Data::Get("TableOutput", 0), 3);
    EXPECT_EQ(Data::Get("TableInput", 0), 0);
    t.w.Advance(2 * d);
    EXPECT_EQ(t.output->count(), 3) << "nothing more is made from nothing";
  }
}

// The cheat menu's unlock builds an unbuilt table at its first level, working.
TEST(TableFactory, AForcedBuildGetsItsFirstLevelAndWorks) {
  Works t(0);
  t.table->ForceUpgrade();
  EXPECT_EQ(t.table->level(), 1);
  EXPECT_EQ(t.Shown(), 1) << "the first level's model";
  t.Feed(1);
  float made = t.Until([&] { return t.output->count() >= 1; });
  EXPECT_LT(made, 20) << "it produces";
  EXPECT_EQ(t.input->count(), 0);
}

// The kinds are the stacks': the rarer animals' goods go through the same two tables.
TEST(TableFactory, RarerKindsComeOutAsTheOutputStacksKind) {
  struct Case {
    const char* kind;
    const char* in;
    const char* out;
    ItemType made;
  } cases[] = {
      {"YarnFactory", "AlpacaWool", "AlpacaYarn", ItemType::AlpacaYarn},
      {"YarnFactory", "DragonWool", "DragonYarn", ItemType::DragonYarn},
      {"CheeseFactory", "BuffaloMilk", "BuffaloCheese", ItemType::BuffaloCheese},
      {"CheeseFactory", "UnicornMilk", "UnicornCheese", ItemType::UnicornCheese},
      {"CheeseFactory", "Milk", "CheeseBlue", ItemType::CheeseBlue},
      {"CheeseFactory", "Milk", "CheeseBrie", ItemType::CheeseBrie},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    Works t(1, c.kind, c.in, c.out);
    t.Feed(1);
    t.Until([&] { return t.output->count() >= 1; });
    ASSERT_EQ(t.output->count(), 1);
    EXPECT_EQ(t.output->items[0]->type, c.made);
    EXPECT_EQ(t.input->count(), 0);
  }
}

// Room running out mid-step: the input is used all the same and the made item goes back
// to the pool; a full output stack starts no step.
TEST(TableFactory, AFullOutputUsesTheInputAndTakesNothingMore) {
  Works t(1);
  t.Feed(2);
  t.w.Advance(1.1f);  // the first step has started
  ASSERT_EQ(t.input->count(), 1);
  for (int i = 0; i < 4; ++i) t.output->Push(t.pool->Get(ItemType::Yarn, t.output->transform()));
  t.w.Advance(t.table->duration + 0.5f);
  EXPECT_EQ(t.output->count(), 4);
  EXPECT_EQ(t.input->count(), 1) << "no step while the output is full";
  std::vector<Item*> made;
  t.table->transform()->GetComponentsInChildren(made, true);
  EXPECT_EQ(made.size(), 5u) << "4 on the output, 1 on the input: the made one went back";
}

// The hammer is offered for a built table below its top level only: an unbuilt table is
// bought on its pad, and hammering it would build it for free, stranding what was paid.
TEST(TableFactory, TheHammerIsOfferedOnlyForABuiltTableBelowItsTop) {
  for (int level : {0, 1, 2, 3}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Works t(level);
    EXPECT_EQ(t.reward->active, level == 1 || level == 2);
  }
}

TEST(TableFactory, HammeringAnUnbuiltTableBuildsNothingAndKeepsThePayment) {
  Works t(0, "YarnFactory", "Wool", "Yarn", 0, "", 6);
  ASSERT_FALSE(t.reward->active);
  t.table->Show();
  t.w.Frame();
  PayPad* pad = t.table->payPad.get();
  ASSERT_TRUE(pad->gameObject()->activeInHierarchy());
  EXPECT_EQ(pad->cost(), 4);
  t.reward->onReceive.Invoke();  // granted all the same (from the reward menu)
  t.w.Advance(8);
  EXPECT_EQ(Data::Get("Table", -1), 0) << "still unbuilt";
  EXPECT_EQ(Data::Get("TablePaid", 0), 6) << "the payment stays in the pad";
  EXPECT_TRUE(pad->gameObject()->activeInHierarchy());
  EXPECT_EQ(pad->cost(), 4) << "the pad still asks for the rest";
  EXPECT_TRUE(t.player->enabled()) << "no scene took the player";
  EXPECT_FALSE(t.reward->active);

  t.table->Upgrade(1);  // paid in full
  EXPECT_TRUE(t.reward->active) << "built: the hammer may now raise it";
}

// The hammer scene: the player takes the hammer, walks to the table, hammers and the table
// goes one level up; he gets his controls back and the hammer is back at the zone.
TEST(TableFactory, TheHammerSceneRaisesTheTableOneLevel) {
  Works t(2);
  Transform* hammer = t.table->hammer.get();
  const Vec3 rest = hammer->localPosition();
  t.reward->onReceive.Invoke();
  EXPECT_FALSE(t.player->enabled()) << "the scene takes the player";
  EXPECT_TRUE(hammer->IsChildOf(t.player->ik->right.get())) << "in his right hand";
  t.w.Advance(1.1f);
  Vec3 at = t.player->transform()->position();
  EXPECT_NEAR((at - t.table->point->position()).Length(), 0, 1e-3f) << "at the hammering point";
  t.w.Advance(3);
  EXPECT_EQ(hammer->parent(), t.reward->transform()) << "back at the zone after the blows";
  EXPECT_EQ(hammer->localPosition(), rest);
  EXPECT_EQ(t.table->level(), 2) << "not raised before the scene ends";
  t.w.Advance(3.2f);
  EXPECT_EQ(t.table->level(), 3);
  EXPECT_EQ(t.output->maxCount(), 8);
  EXPECT_TRUE(t.player->enabled());
  EXPECT_FALSE(t.reward->active) << "at the top now";
  t.reward->onFinish.Invoke();
  EXPECT_FALSE(t.reward->active) << "the finish does not offer it again";
  t.reward->onReceive.Invoke();
  t.w.Advance(8);
  EXPECT_EQ(t.table->level(), 3) << "never hammered past the top";
}

// The cheese step acted out by the player: he is taken to the vat for all but 0.1 s of
// each step, the camera close on him, and a hammer scene that overlaps a step leaves him
// held until the later of the two has ended.
TEST(TableFactory, ThePlayerWorksTheVatThroughEachCheeseStep) {
  Works t(1, "CheeseFactory", "Milk", "Cheese", 0, R"(, "madeByPlayer": true)");
  GameObject* r = t.w.Build(R"({"name": "Rig", "components": {"CameraRig": {"cam": "$Camera"}},
      "children": [{"name": "Camera", "components": {"Camera": {"orthographic": true}}}]})");
  Camera* cam = r->GetComponent<CameraRig>()->cam.get();
  const float play = cam->orthographicSize;
  t.Feed(1);
  t.w.Advance(1 + 0.5f);
  EXPECT_FALSE(t.player->enabled());
  EXPECT_NEAR(cam->orthographicSize, play * 0.4f, 1e-3f) << "the close view";
  Vec3 at = t.player->transform()->position();
  EXPECT_NEAR((at - Vec3{-2, 0, 0.5f}).Length(), 0, 1e-3f) << "beside the vat";
  const float d = t.table->duration;
  t.w.Advance(d - 0.1f - 0.5f - 2 * kFrame);
  EXPECT_FALSE(t.player->enabled()) << "held until 0.1 s before the step's end";
  t.w.Advance(4 * kFrame);
  EXPECT_TRUE(t.player->enabled());
  t.w.Advance(0.5f);
  EXPECT_NEAR(cam->orthographicSize, play, 1e-3f) << "back to the play view";
  EXPECT_EQ(t.output->count(), 1);

  // A hammer scene begins in the middle of the next step and ends after it.
  t.Feed(1);
  t.w.Advance(1.5f);
  ASSERT_FALSE(t.player->enabled());
  t.reward->onReceive.Invoke();
  t.w.Advance(d);
  EXPECT_EQ(t.output->count(), 2);
  EXPECT_FALSE(t.player->enabled()) << "the cheese step gave back, the hammering holds on";
  t.w.Advance(6);
  EXPECT_EQ(t.table->level(), 2);
  EXPECT_TRUE(t.player->enabled());
}

// The game's own table prefabs: a yarn table and a cheese table, bought, turn a piece of
// wool or milk into yarn or cheese on their output stacks.
TEST(TableFactory, PrefabsWorkOnceBought) {
  struct Case {
    const char* prefab;
    ItemType in, out;
  } cases[] = {{"farm/yarn_table", ItemType::Wool, ItemType::Yarn},
               {"farm/cheese_table", ItemType::Milk, ItemType::Cheese}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefab);
    GameWorld w(HAYLOFT_ASSETS);
    Pool* pool = w.MakePool({c.in, c.out});
    GameObject* g = w.Build(std::string(R"({"prefab": ")") + c.prefab + R"(", "name": "Works"})");
    ASSERT_NE(g, nullptr);
    auto* table = g->GetComponent<TableFactory>();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->input && table->output);
    EXPECT_EQ(table->input->type, c.in);
    EXPECT_EQ(table->output->type, c.out);
    EXPECT_EQ(table->maxLevel(), 3);
    w.Frame();
    table->Show();
    table->Upgrade(1);
    w.Frame();
    EXPECT_TRUE(table->meshes[0]->gameObject()->activeInHierarchy());
    EXPECT_FALSE(table->meshes[1]->gameObject()->activeInHierarchy());
    table->input->Push(pool->Get(c.in, table->input->transform()));
    w.Advance(1 + table->duration + 2 * kFrame);
    ASSERT_EQ(table->output->count(), 1);
    EXPECT_EQ(table->output->items[0]->type, c.out);
  }
}

}  // namespace
}  // namespace hl
