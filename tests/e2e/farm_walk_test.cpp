// The first level end to end: a scripted thumb walks the player from the spawn point to
// a pile, picks up eggs, drops them on the market's counter, collects the coins from the
// till, and after a restart on the same save finds the stored counts and money intact;
// on a Spanish device the level's labels read in Spanish.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/data.h"
#include "core/game.h"
#include "core/stack.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "player/player.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/city.h"
#include "town/unlock_level.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

using test::Session;

TEST(FarmWalk, PickDropSellCollectAndKeepItAll) {
  test::TempDir dir("hayloft-e2e");
  const fs::path& save = dir.path;
  int money = 0, pile = 0, counter = 0;
  {
    Session run(save);
    ASSERT_TRUE(run.booted());
    run.Frames(90);  // the cover lifts
    ASSERT_NE(run.player(), nullptr);
    ASSERT_TRUE(run.player()->enabled());
    run.Frames(300);  // the egg pile fills itself
    Stack* eggs = run.StackAt("EggPile/Stack");
    ASSERT_NE(eggs, nullptr);
    EXPECT_GT(eggs->count(), 3);

    ASSERT_TRUE(run.WalkTo({-9, 0, 4}, 1.5f)) << "reached the egg pile";
    run.Frames(60);
    Stack* carry = run.player()->stack.get();
    EXPECT_EQ(carry->count(), 3) << "picked up to capacity, one per popTime";
    EXPECT_TRUE(carry->isFull());

    ASSERT_TRUE(run.WalkTo({-3, 0, 18}, 1.5f)) << "reached the counter";
    run.Frames(120);
    EXPECT_EQ(carry->count(), 0) << "the counter took the pile";
    run.Frames(180);  // sold, coin by coin into the till
    Stack* till = run.StackAt("Market1/Till/Stack");
    EXPECT_GE(till->count(), 3);

    ASSERT_TRUE(run.WalkTo({3.5f, 0, 18}, 1.2f)) << "reached the till";
    run.Frames(240);
    EXPECT_EQ(till->count(), 0);
    EXPECT_GE(Data::money(), 3);
    EXPECT_EQ(run.player()->money->count(), Data::money());
    money = Data::money();
    pile = eggs->count();
    counter = run.StackAt("Market1/Counter/Stack")->count();
    run.Frames(120);  // a little more play: the save commits within a second
    pile = eggs->count();
  }
  {
    Session again(save);
    ASSERT_TRUE(again.booted());
    again.Frames(90);
    EXPECT_EQ(Data::money(), money);
    EXPECT_EQ(again.player()->money->count(), money);
    EXPECT_GE(again.StackAt("EggPile/Stack")->count(), pile) << "the pile's count was stored";
    EXPECT_EQ(again.StackAt("Market1/Counter/Stack")->count(), counter);
  }
}

// The device's language as the desktop reads it, for one test.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* locale) {
    if (const char* old = getenv("LC_ALL")) old_ = old;
    setenv("LC_ALL", locale, 1);
  }
  ~ScopedLocale() {
    if (old_)
      setenv("LC_ALL", old_->c_str(), 1);
    else
      unsetenv("LC_ALL");
  }

 private:
  std::optional<std::string> old_;
};

TEST(FarmWalk, ASpanishDeviceReadsTheLevelInSpanish) {
  ScopedLocale spanish("es_ES.UTF-8");
  test::TempDir dir("hayloft-e2e");
  Session run(dir.path);
  ASSERT_TRUE(run.booted());
  run.Frames(90);  // the level is built behind the cover, after the translator started
  ASSERT_NE(run.player(), nullptr);
  EXPECT_EQ(run.player()->maxText->text, "MÁX");
  // A building's label is rewritten when the city first shows the building.
  std::vector<UnlockLevel*> unlocks;
  Game::active()->city->GetComponentsInChildren(unlocks, true);
  ASSERT_EQ(unlocks.size(), 1u);
  unlocks[0]->Show();
  std::vector<TextLabel*> labels;
  Game::active()->city->GetComponentsInChildren(labels, false);
  std::vector<std::string> texts;
  for (TextLabel* l : labels)
    if (!l->gameObject()->CompareTag("IgnoreTranslate")) texts.push_back(l->text);  // not costs
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Huevos", "Lana", "Mercado", "MÁX", "Siguiente nivel"}));
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

// The authored camera rig at the default zoom, in portrait: about 18 units of ground
// across at the player, the player a little below the middle, and ground in every
// corner (no horizon in play).
TEST(FarmView, DefaultZoomShowsEighteenUnitsAcrossAndNoHorizon) {
  test::TempDir dir("hayloft-e2e");
  Session s(dir.path / "save");
  ASSERT_TRUE(s.booted());
  s.Frames(90);  // the cover lifts
  ASSERT_NE(s.player(), nullptr);
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  Vec3 at = s.player()->transform()->position();
  Vec3 screen = cam->WorldToScreenPoint(at);
  float w = static_cast<float>(CurrentEngine().render.screenWidth());
  float h = static_cast<float>(CurrentEngine().render.screenHeight());
  // The ground under the screen's left and right edges at the player's row.
  auto ground = [&](float x, float y) {
    Ray r = cam->ScreenPointToRay({x, y});
    EXPECT_LT(r.direction.y, -0.1f) << "looking down at " << x << ", " << y;
    return r.GetPoint((at.y - r.origin.y) / r.direction.y);
  };
  float across = Vec3::Distance(ground(0, screen.y), ground(w, screen.y));
  EXPECT_NEAR(across, 18, 1.5f);
  EXPECT_GT(screen.y / h, 0.32f) << "the player stays in view";
  EXPECT_LT(screen.y / h, 0.48f) << "below the middle, so more lies ahead";
  EXPECT_NEAR(screen.x / w, 0.5f, 0.02f);
  // Every corner of the view meets the lawn, well inside its edge.
  Ground* lawn = CurrentEngine().render.ground();
  for (Vec2 corner : {Vec2{0, 0}, Vec2{w, 0}, Vec2{0, h}, Vec2{w, h}}) {
    Vec3 p = ground(corner.x, corner.y);
    if (lawn) {
      Bounds b = lawn->bounds();
      EXPECT_LT(std::fabs(p.x - b.center.x), b.extents.x)
          << "corner " << corner.x << ", " << corner.y;
      EXPECT_LT(std::fabs(p.z - b.center.z), b.extents.z)
          << "corner " << corner.x << ", " << corner.y;
    }
  }
}

}  // namespace
}  // namespace hl
