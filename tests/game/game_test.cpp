// Start-up and level loading: the cover's timeline, the stored level clamped to the
// templates, and exactly one city whatever the calls.
#include "game/game.h"

#include <gtest/gtest.h>

#include <string>

#include "core/data.h"
#include "platform/engine.h"
#include "platform/templates/templates.h"
#include "platform/tween/tween.h"
#include "player/player.h"
#include "support/game_world.h"
#include "town/city.h"

namespace hl {
namespace {

using test::GameWorld;

// `levels` templates, each a city named CityN with a player, and the game loading them.
Game* MakeGame(GameWorld& w, int levels) {
  // The position of a path in `list` is the level number that loads it, because the paths are
  // appended in the order of `i`.
  std::string list;
  for (int i = 0; i < levels; ++i) {
    std::string n = std::to_string(i);
    // The digit is glued onto "-3" as text, so the gate of City0 stands at z = -30 and that of
    // City1 at z = -31. The gate-arrival test relies on -31.
    w.templates->AddFile("levels/l" + n + ".json",
                         R"({"name": "City)" + n +
                             R"(", "components": {"City": {"player": "$Player", "portal": "$Gate"}},
                               "children": [{"name": "Player", "position": [1, 0, 1], "components": {"Player": {}}},
                                            {"name": "Gate", "position": [7, 0, -3)" +
                             n + R"(]}]})");
    list += (i ? ", " : "") + std::string("\"levels/l") + n + ".json\"";
  }
  // The cover hangs under Main and not under a city, so it outlives every level change.
  GameObject* g = w.Build(R"({"name": "Main", "children": [
        {"name": "Loading", "components": {"Canvas": {}}, "children": [
          {"name": "Cover", "components": {"Image": {"color": "#000000"}}}]},
        {"name": "Game", "components": {"Game": {"load": "$Loading/Cover", "cityPrefabs": [)" +
                          list + "]}}}]}");
  // Game sits on a child of Main, hence the search through the children.
  return g ? g->GetComponentInChildren<Game>() : nullptr;
}

// GoogleTest constructs the fixture anew for each test, so no city or tween is carried over in
// `w`.
class GameTest : public ::testing::Test {
 protected:
  GameWorld w;
  Game* MakeGame(int levels) { return hl::MakeGame(w, levels); }
  // Counts what is in the scene instead of trusting `game->city`, which could name one city while
  // a second is left over.
  int CityCount() {
    std::vector<City*> cities;
    w.engine.scene.FindObjectsOfType(cities, true);
    return static_cast<int>(cities.size());
  }
  float CoverAlpha(Game* g) { return g->load->color.a; }
};

// Each Advance adds to the one before: 0.45, 0.7, 0.8, 1.2, 1.3 s. The checks thus pin the city's
// creation between 0.7 and 0.8 s, and the return of control between 1.2 and 1.3 s. The other tests
// wait 1.5 s to be past all of it.
TEST_F(GameTest, StartUpTimeline) {
  Game* game = MakeGame(2);
  ASSERT_NE(game, nullptr);
  EXPECT_FLOAT_EQ(CoverAlpha(game), 1) << "covered at once";
  w.Advance(0.45f);
  EXPECT_EQ(CityCount(), 0);
  w.Advance(0.25f);  // 0.7 s: the fade out has not started
  EXPECT_EQ(CityCount(), 0);
  w.Advance(0.1f);  // 0.8 s
  ASSERT_EQ(CityCount(), 1);
  ASSERT_NE(game->player(), nullptr);
  EXPECT_FALSE(game->player()->enabled()) << "no control behind the cover";
  w.Advance(0.4f);  // 1.2 s
  EXPECT_FALSE(game->player()->enabled());
  EXPECT_GT(CoverAlpha(game), 0);
  w.Advance(0.1f);  // 1.3 s
  EXPECT_TRUE(game->player()->enabled());
  EXPECT_FLOAT_EQ(CoverAlpha(game), 0);
  EXPECT_EQ(game->city->name(), "City0") << "a fresh install loads the first level";
}

TEST_F(GameTest, ReloadDestroysTheOldCityBehindTheCover) {
  Game* game = MakeGame(2);
  w.Advance(1.5f);
  // A Ref turns false once its object is destroyed, so it can still be tested after the city has
  // gone.
  Ref<City> first = game->city;
  // Load takes no level number; it reads the stored one, so the level has to be set first.
  Data::SetLevel(1);
  game->Load();
  w.Advance(0.45f);
  EXPECT_TRUE(first) << "still there while the cover fades in";
  w.Advance(0.1f);  // 0.55 s after Load
  EXPECT_FALSE(first);
  EXPECT_EQ(CityCount(), 0);
  w.Advance(0.3f);  // 0.85 s
  EXPECT_EQ(CityCount(), 1);
  EXPECT_EQ(game->city->name(), "City1");
}

TEST_F(GameTest, ALevelChangeBringsEveryRunningTweenToItsEndBeforeTheCityGoes) {
  Game* game = MakeGame(2);
  w.Advance(1.5f);
  GameObject* outside = w.Make("Outside");  // a persistent object, not the city's
  bool completed = false;
  // At 100 s this tween has run less than one percent of its time when it is checked, 0.75 s on.
  // Only a forced completion can have put the object at x = 10.
  tween::Move(outside->transform(), {10, 0, 0}, 100).OnComplete([&] { completed = true; });
  w.Advance(0.2f);
  game->Load();
  w.Advance(0.55f);
  EXPECT_EQ(CityCount(), 0) << "the old city is gone";
  EXPECT_EQ(outside->transform()->position(), Vec3(10, 0, 0)) << "completed, not stopped";
  EXPECT_TRUE(completed);
  EXPECT_EQ(w.engine.tweens.Kill(outside->transform()), 0) << "and killed";
}

TEST_F(GameTest, AGateArrivalPlacesThePlayerOnceAndClearsTheFlag) {
  struct Step {
    bool portal;
    int level;
    Vec3 at;
  } steps[] = {
      {false, 0, {1, 0, 1}},   // start-up: the player's own place
      {true, 1, {7, 0, -31}},  // through a gate: the arrival point of City1
      {false, 0, {1, 0, 1}},   // a plain reload after it: the own place again
  };
  Game* game = MakeGame(2);
  for (const Step& s : steps) {
    SCOPED_TRACE("level " + std::to_string(s.level) + (s.portal ? " through a gate" : ""));
    // The first step needs no Load, since building the game has already started one.
    if (&s != steps) {
      Data::SetLevel(s.level);
      game->Load(/*throughGate=*/s.portal);
    }
    w.Advance(1.5f);
    ASSERT_NE(game->player(), nullptr);
    EXPECT_EQ(game->player()->transform()->position(), s.at);
    EXPECT_EQ(game->city->isPortal, s.portal) << "the level knows how it was entered";
  }
}

TEST(Game, StoredLevelIsClampedToTheTemplates) {
  struct Case {
    int stored;
    int loaded;
  } cases[] = {{7, 4}, {-3, 0}, {2, 2}, {5, 4}};
  for (const Case& c : cases) {
    GameWorld w;
    Data::SetLevel(c.stored);
    Game* game = MakeGame(w, 5);
    // Checked before any time passes, so the correction must happen while the game is being built.
    // With five templates the valid levels are 0 to 4: 5, the first one past the end, becomes 4.
    EXPECT_EQ(Data::level(), c.loaded)
        << "stored " << c.stored << ": the corrected value is stored";
    w.Advance(1.5f);
    ASSERT_NE(game->city.get(), nullptr);
    EXPECT_EQ(game->city->name(), "City" + std::to_string(c.loaded));
  }
}

TEST_F(GameTest, ALevelWithoutACityIsRefusedAndLeavesNothingBehind) {
  Game* game = MakeGame(1);
  w.templates->AddFile("levels/bare.json", R"({"name": "Bare", "children": [{"name": "Barn"}]})");
  // Added after the game is built, so that level 1 is in range and is not clamped back to 0.
  game->cityPrefabs.push_back("levels/bare.json");
  w.Advance(1.5f);
  size_t withOneCity = w.engine.scene.objectCount();
  // Emptied so that the exact comparison below sees only the lines of this load.
  w.engine.log.lines.clear();
  Data::SetLevel(1);
  game->Load();
  w.Advance(1.5f);
  EXPECT_EQ(game->city.get(), nullptr);
  EXPECT_EQ(CityCount(), 0);
  EXPECT_EQ(w.engine.log.lines,
            (std::vector<std::string>{"no-assets/levels/bare.json:1: /: no City on the root "
                                      "object: every template under levels/ needs one"}));
  EXPECT_FLOAT_EQ(CoverAlpha(game), 0) << "the cover still lifts";
  Data::SetLevel(0);
  game->Load();
  w.Advance(1.5f);
  EXPECT_EQ(CityCount(), 1);
  EXPECT_EQ(w.engine.scene.objectCount(), withOneCity) << "no root of the bare level survives";
}

TEST_F(GameTest, ACityLessLevelBuiltByALibraryNotToldWhatALevelIsIsNotKept) {
  Game* game = MakeGame(1);
  w.Advance(1.5f);
  size_t withOneCity = w.engine.scene.objectCount();
  {
    // It reuses the path of level 0, so the same stored level now yields a root without a City.
    // The inner scope ends its life before the final counts.
    TemplateLibrary plain(w.registry, "no-assets");  // the current one while it lives
    plain.AddFile("levels/l0.json", R"({"name": "Bare", "children": [{"name": "Barn"}]})");
    w.engine.log.lines.clear();
    game->Load();
    w.Advance(1.5f);
    EXPECT_EQ(w.engine.log.lines,
              (std::vector<std::string>{"no-assets/levels/l0.json: no City on the root object; the "
                                        "level is not loaded"}));
  }
  EXPECT_EQ(CityCount(), 0);
  // The old city (root, player, gate) went, and the bare one too.
  EXPECT_EQ(w.engine.scene.objectCount(), withOneCity - 3);
}

TEST(Game, WithNoLevelTemplatesTheStoredLevelStaysWhereItWas) {
  for (int stored : {0, 2}) {
    GameWorld w;
    Data::SetLevel(stored);
    w.Make<Game>("Game");
    w.Advance(1.5f);
    EXPECT_EQ(Data::level(), stored);
    // The default of -99 tells a missing key from a stored 0.
    EXPECT_EQ(ActivePrefs().GetInt("Level", -99), stored);
  }
}

TEST_F(GameTest, LoadsInQuickSuccessionLeaveExactlyOneCity) {
  Game* game = MakeGame(3);
  w.Advance(0.8f);  // the first city is being revealed
  // The waits after the four loads are 0, 0.3, 0.6 and 0.9 s. Measured against a single load, the
  // next one arrives at once, then while the cover fades in, then after the old city has gone but
  // before the new one is built.
  for (int i = 0; i < 4; ++i) {
    Data::SetLevel(i % 3);
    game->Load();
    w.Advance(0.3f * static_cast<float>(i));
  }
  w.Advance(2);
  EXPECT_EQ(CityCount(), 1);
  // The last pass has i = 3, which stores level 0, so the latest request wins.
  EXPECT_EQ(game->city->name(), "City" + std::to_string(3 % 3));
  EXPECT_TRUE(game->player()->enabled());
}

}  // namespace
}  // namespace hl
