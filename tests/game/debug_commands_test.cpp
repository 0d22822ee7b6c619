// The table of debug commands: every folder's commands under their own names and keys,
// the desktop's keys and `--command` running the same entries, the latter only once the
// level stands.
#include "core/debug_commands.h"

#include <gtest/gtest.h>

#include <set>

#include "game/components.h"
#include "game/debug_keys.h"
#include "game/game.h"
#include "platform/engine.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

TEST(DebugCommands, TheGamesCommandsEachHaveANameAWordAndAKeyOfTheirOwn) {
  DebugCommands table;
  RegisterGameCommands(table);
  ASSERT_GE(table.all().size(), 2u);
  std::set<std::string> names;
  std::set<KeyCode> keys;
  for (const DebugCommand& c : table.all()) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(names.insert(c.name).second);
    EXPECT_FALSE(c.what.empty());
    EXPECT_TRUE(c.run);
    if (c.key != KeyCode::None) {
      EXPECT_TRUE(keys.insert(c.key).second) << "one key, one command";
    }
  }
  EXPECT_NE(table.Find("release-truck"), nullptr);
  EXPECT_EQ(table.Find("release-truck")->key, KeyCode::Space);
  EXPECT_EQ(table.Find("viewpoint")->key, KeyCode::V);
  EXPECT_FALSE(table.Run("no-such-command"));
}

TEST(DebugCommands, ASecondCommandOfOneNameOrKeyIsRefused) {
  DebugCommands table;
  table.Add({"a", "first", KeyCode::K, [] {}});
  EXPECT_DEBUG_DEATH(table.Add({"a", "again", KeyCode::None, [] {}}), "one name");
  EXPECT_DEBUG_DEATH(table.Add({"b", "same key", KeyCode::K, [] {}}), "one key");
}

// A run's keys and --command: a counter command on K, asked for once on the command line.
TEST(DebugCommands, KeysRunTheirCommandAndTheCommandLineOnesRunOnceTheLevelStands) {
  GameWorld w;
  int runs = 0;
  DebugCommands table;
  table.Add({"count", "counts", KeyCode::K, [&runs] { ++runs; }});
  auto* keys = w.engine.scene.CreateObject("Keys")->AddComponent<DebugKeys>();
  keys->commands = &table;
  keys->pending = {"count"};
  w.templates->AddFile("levels/empty.json", R"({"name": "Empty", "components": {"City": {}}})");
  // A game with a loading cover: its level stands only once the cover has lifted.
  GameObject* g = w.Build(R"({"name": "Main", "children": [
      {"name": "Game", "components": {"Game": {"load": "$UI/Cover", "cityPrefabs": ["levels/empty.json"]}}},
      {"name": "UI", "components": {"Canvas": {}}, "children": [
        {"name": "Cover", "components": {"RectTransform": {}, "Image": {}}}]}]})");
  ASSERT_NE(g, nullptr);
  Game* game = g->GetComponentInChildren<Game>();
  w.Advance(0.5f);
  EXPECT_TRUE(game->isLoading());
  EXPECT_EQ(runs, 0) << "not while the level is loading";
  w.Advance(1.0f);
  ASSERT_FALSE(game->isLoading());
  EXPECT_EQ(runs, 1) << "once the level stands";
  w.Advance(1.0f);
  EXPECT_EQ(runs, 1) << "and only once";
  w.Key('k');
  w.Frame();
  EXPECT_EQ(runs, 2) << "its key runs it";
  w.Key('j');
  w.Frame();
  EXPECT_EQ(runs, 2) << "another key does not";
}

}  // namespace
}  // namespace hl
