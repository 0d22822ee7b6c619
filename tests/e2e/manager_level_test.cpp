// Level 2's manager as it ships: the player hands over the boost, the manager earns a coin
// a second of play for the whole boost, and the coins the pile gets reach the stored money
// when the player collects them.
#include <gtest/gtest.h>

#include "core/data.h"
#include "core/stack.h"
#include "game/game.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/manager.h"

namespace hl {
namespace {

using test::Named;
using test::Session;

TEST(ManagerLevel, ABoostsCoinsReachTheStoredMoney) {
  test::TempDir dir{"hayloft-e2e"};
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  Data::SetLevel(1);
  Game::active()->Load();
  s.Frames(120);
  auto* boss = Named<Manager>(s, "Manager2");
  ASSERT_NE(boss, nullptr);
  Reward* zone = boss->reward.get();
  Stack* pile = boss->output.get();
  ASSERT_TRUE(zone && pile);
  Player* player = s.player();
  const int money = Data::money();

  zone->onReceive.Invoke();
  s.Frames(60);
  EXPECT_FALSE(player->enabled()) << "the player hands the boost over";
  ASSERT_TRUE(s.WaitFor([&] { return player->enabled(); }, 5)) << "and gets his controls back";
  // The zone's Use keeps when the boost ends, on the play-time clock.
  Data::Set(zone->id + "Time", Data::time() + zone->duration);
  // The boost runs on the clock that counts seconds of play.
  const int startedAt = Data::time();
  ASSERT_TRUE(s.WaitFor([&] { return Data::time() >= startedAt + zone->duration; },
                        static_cast<float>(zone->duration) + 5));
  EXPECT_EQ(pile->count(), 0) << "nothing is paid before the boost ends";
  zone->onFinish.Invoke();
  const int earned = zone->duration * boss->factor;
  ASSERT_TRUE(s.WaitFor([&] { return pile->count() == earned; }, 15)) << pile->count();
  EXPECT_EQ(Data::money(), money) << "coins on the pile are not the player's yet";

  ASSERT_TRUE(s.WalkRound(pile->transform()->position(), 1.0f, 1200));
  ASSERT_TRUE(s.WaitFor([&] { return pile->count() == 0; }, 20));
  s.Frames(60);
  EXPECT_EQ(Data::money(), money + earned);
  EXPECT_EQ(Data::Get("Manager2Money", -1), 0) << "the stored pile is empty";
}

}  // namespace
}  // namespace hl
