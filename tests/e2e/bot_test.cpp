// The autoplay bot on the levels as they ship, with nothing but the scripted thumb: it
// must finish each level (through its gate, or every building bought on the last one),
// and the figures it keeps hold the pacing the levels are tuned for: a first purchase
// within 30 s, a first one paid with earned coins within 60 s, level 1 in 6 to 10
// minutes, level 2 a little longer, and never a minute with nothing useful to do.
#include "game/bot.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "backend/house_ads.h"
#include "backend/house_review.h"
#include "core/data.h"
#include "game/boot.h"
#include "game/game.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "support/temp_dir.h"

namespace hl {
namespace {

struct Pace {
  int level;           // 1 first
  double least, most;  // seconds of game time the level takes
};

// Plays level `level` of a new game to its end, as `hayloft --headless --bot` does: the
// house advertisements close themselves, so the reward zones give what they give there.
BotLevelStats Play(int level, float limit) {
  test::TempDir dir("hayloft-bot");
  EngineOptions options;
  options.prefs = OpenSqlitePrefs((dir.path / "save.db").string());
  Engine engine(std::move(options));
  engine.log.echo = false;
  HouseAdSettings ads;
  ads.autoClose = 0;
  engine.SetAds(std::make_unique<HouseAds>(engine, ads));
  engine.SetReview(std::make_unique<HouseReview>(engine.analytics()));
  Data::SetLevel(level - 1);
  std::unique_ptr<GameContext> game = BootGame(engine, HAYLOFT_ASSETS);
  EXPECT_TRUE(game && game->root);
  Bot* bot = engine.scene.CreateObject("Bot")->AddComponent<Bot>();
  bot->levels = 1;
  for (int i = 0, n = static_cast<int>(limit * 60); i < n && !bot->isDone(); ++i)
    engine.Frame(1.0f / 60);
  BotLevelStats s = bot->finished().empty() ? bot->current() : bot->finished().front();
  if (bot->finished().empty())
    ADD_FAILURE() << "level " << level << " not finished after " << limit
                  << " s: " << FormatBotStats(s) << ", doing " << StepName(bot->step().kind);
  EndGame(engine, *game);
  return s;
}

class BotPacing : public ::testing::TestWithParam<Pace> {};

TEST_P(BotPacing, FinishesTheLevelAtItsPace) {
  const Pace& pace = GetParam();
  BotLevelStats s = Play(pace.level, static_cast<float>(pace.most) + 120);
  SCOPED_TRACE(FormatBotStats(s));
  EXPECT_EQ(s.level, pace.level);
  EXPECT_TRUE(s.finished);
  EXPECT_GE(s.firstPurchase, 0);
  EXPECT_LE(s.firstPurchase, 30) << "the first purchase";
  EXPECT_GE(s.firstEarnedPurchase, 0);
  EXPECT_LE(s.firstEarnedPurchase, 60) << "the first purchase paid with earned coins";
  EXPECT_GE(s.seconds, pace.least) << "the level is over too soon";
  EXPECT_LE(s.seconds, pace.most) << "the level drags";
  EXPECT_LE(s.longestIdle, 60) << "a minute and more with nothing to do";
}

INSTANTIATE_TEST_SUITE_P(Levels, BotPacing, ::testing::Values(Pace{1, 360, 600}, Pace{2, 420, 840}),
                         [](const auto& info) {
                           return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace hl
