// The autoplay bot on the levels as they ship, with nothing but the scripted thumb: it
// must finish each level (through its gate, or every building bought on the last one),
// and the figures it keeps hold the pacing the levels are tuned for: a first purchase
// within 30 s, a first one paid with earned coins within 60 s, level 1 in 6 to 10
// minutes, level 2 a little longer, and never a minute with nothing useful to do.
#include "game/bot.h"

#include <gtest/gtest.h>

#include "core/data.h"
#include "game/game.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/city.h"

namespace hl {
namespace {

using test::Session;

struct Pace {
  int level;           // 1 first
  double least, most;  // seconds of game time the level takes
};

// Plays level `level` of a new game to its end; the bot's figures for it.
BotLevelStats Play(int level, float limit) {
  test::TempDir dir("hayloft-bot");
  Session s(dir.path);
  EXPECT_TRUE(s.booted());
  if (level > 1) {
    Data::SetLevel(level - 1);
    Game::active()->Load();
  }
  Bot* bot = s.engine().scene.CreateObject("Bot")->AddComponent<Bot>();
  bot->levels = 1;
  bot->thumb = &s.thumb();
  s.WaitFor([&] { return bot->isDone(); }, limit);
  if (bot->finished().empty()) {
    ADD_FAILURE() << "level " << level << " not finished after " << limit
                  << " s: " << FormatBotStats(bot->current()) << ", doing "
                  << StepName(bot->step().kind);
    return bot->current();
  }
  return bot->finished().front();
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

INSTANTIATE_TEST_SUITE_P(Levels, BotPacing, ::testing::Values(Pace{1, 360, 600}, Pace{2, 420, 780}),
                         [](const auto& info) {
                           return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace hl
