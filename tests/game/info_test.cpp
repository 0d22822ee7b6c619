// The money display: what the counter reads, the money and no-money feedback, and the
// punch that restarts instead of stacking.
#include "ui/info.h"

#include <gtest/gtest.h>

#include "core/data.h"
#include "core/sounds.h"
#include "platform/engine.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;
using test::Shell;

TEST(Info, AddMoneyStoresShowsSoundsAndPunchesEvenBelowZero) {
  struct Case {
    int before, value, after;
  } cases[] = {{0, 1, 1}, {5, -1, 4}, {0, -3, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.value));
    GameWorld w;
    Data::SetMoney(c.before);
    Shell shell = w.BuildShell();
    EXPECT_EQ(shell.counter()->text, "<sprite=0>" + std::to_string(c.before)) << "at creation";
    shell.info->AddMoney(c.value);
    EXPECT_EQ(Data::Get("Money", 0), c.after);
    EXPECT_EQ(shell.counter()->text, "<sprite=0>" + std::to_string(c.after));
    EXPECT_EQ(w.Plays(sounds::kCoin), 1);
    EXPECT_EQ(shell.taps(), 1);
    w.Advance(0.05f);
    EXPECT_GT(shell.counter()->transform()->localScale().x, 1.01f);
  }
}

TEST(Info, TwoCoinsInQuickSuccessionRestartThePunchFromScaleOne) {
  GameWorld w;
  Shell shell = w.BuildShell();
  Transform* counter = shell.counter()->transform();
  float peak = 0;
  shell.info->AddMoney(1);
  for (int frame = 0; frame < 30; ++frame) {
    if (frame == 6) shell.info->AddMoney(1);  // 0.1 s in, mid-punch
    w.Frame();
    peak = std::max(peak, counter->localScale().x);
  }
  EXPECT_LE(peak, 1.25f + 1e-3f) << "never more than one punch high";
  EXPECT_EQ(counter->localScale(), Vec3::One());
  EXPECT_EQ(shell.counter()->text, "<sprite=0>2");
}

TEST(Info, CheckMoneyShakesThePanelOnlyWhenBroke) {
  struct Case {
    int money;
    bool broke;
  } cases[] = {{-2, true}, {0, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    GameWorld w;
    Data::SetMoney(c.money);
    Shell shell = w.BuildShell();
    shell.info->CheckMoney();
    EXPECT_EQ(w.Plays(sounds::kNoMoney), c.broke ? 1 : 0);
    EXPECT_EQ(shell.taps(), c.broke ? 1 : 0);
    w.Advance(0.1f);
    EXPECT_EQ(shell.panel()->localScale().x > 1.01f, c.broke);
    EXPECT_EQ(w.Plays(sounds::kCoin), 0);
  }
}

}  // namespace
}  // namespace hl
