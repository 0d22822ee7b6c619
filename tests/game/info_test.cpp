// The money display: what the counter reads, the money and no-money feedback, and the
// punch that restarts instead of stacking.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/data.h"
#include "core/sounds.h"
#include "core/wallet.h"
#include "platform/engine.h"
#include "shared/hud.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;
using test::Shell;

// The tests change money through the wallet or ask the display to check it, then compare the
// counter's text, the sounds played, the taps felt and the scale of the counter or panel. Money is
// set before the shell is built where a case needs a starting balance, because the counter shows
// the stored amount from its creation. Scale is sampled frame by frame where a peak or a number of
// swings matters, as a single reading could miss it.
TEST(Hud, ACoinOfTheWalletIsStoredShownSoundedAndPunchedEvenBelowZero) {
  struct Case {
    int before, value, after;
  } cases[] = {{0, 1, 1}, {5, -1, 4}, {0, -3, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.value));
    GameWorld w;
    Data::SetMoney(c.before);
    Shell shell = w.BuildShell();
    EXPECT_EQ(shell.counter()->text, "<sprite=0>" + std::to_string(c.before)) << "at creation";
    Wallet::Add(c.value);
    // The balance is not held at zero: 0 with -3 added is stored and shown as -3.
    EXPECT_EQ(Data::Get("Money", 0), c.after);
    EXPECT_EQ(shell.counter()->text, "<sprite=0>" + std::to_string(c.after));
    EXPECT_EQ(w.Plays(sounds::kCoin), 1);
    EXPECT_EQ(shell.taps(), 1);
    w.Advance(0.05f);
    EXPECT_GT(shell.counter()->transform()->localScale().x, 1.01f);
  }
}

TEST(Hud, TwoCoinsInQuickSuccessionRestartThePunchFromScaleOne) {
  GameWorld w;
  Shell shell = w.BuildShell();
  Transform* counter = shell.counter()->transform();
  float peak = 0;
  Wallet::Add(1);
  // Thirty frames are half a second. The second punch starts at 0.1 s and takes a quarter, so it
  // is over by about 0.35 s.
  for (int frame = 0; frame < 30; ++frame) {
    if (frame == 6) Wallet::Add(1);  // 0.1 s in, mid-punch
    w.Frame();
    peak = std::max(peak, counter->localScale().x);
  }
  // A punch added onto one still running would rise above 1.25; the 0.001 only allows for
  // rounding.
  EXPECT_LE(peak, 1.25f + 1e-3f) << "never more than one punch high";
  EXPECT_EQ(counter->localScale(), Vec3::One());
  EXPECT_EQ(shell.counter()->text, "<sprite=0>2");
}

// Zero already counts as broke, while a single coin does not.
TEST(Hud, CheckMoneyShakesThePanelOnlyWhenBroke) {
  struct Case {
    int money;
    bool broke;
  } cases[] = {{-2, true}, {0, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    GameWorld w;
    Data::SetMoney(c.money);
    Shell shell = w.BuildShell();
    shell.hud->CheckMoney();
    EXPECT_EQ(w.Plays(sounds::kNoMoney), c.broke ? 1 : 0);
    EXPECT_EQ(shell.taps(), c.broke ? 1 : 0);
    w.Advance(0.1f);
    EXPECT_EQ(shell.panel()->localScale().x > 1.01f, c.broke);
    EXPECT_EQ(w.Plays(sounds::kCoin), 0);
  }
}

// Swings of a scale over `frames`: how often it turns, its highest and lowest x.
struct Swings {
  int turns = 0;
  // Both start beyond any scale seen here, so the first frame sets them.
  float hi = 0, lo = 1e9f;
};
Swings Watch(GameWorld& w, Transform* t, int frames) {
  Swings s;
  float last = t->localScale().x;
  int direction = 0;
  for (int i = 0; i < frames; ++i) {
    w.Frame();
    float x = t->localScale().x;
    s.hi = std::max(s.hi, x);
    s.lo = std::min(s.lo, x);
    // Changes under 0.0001 count as no movement and keep the last direction. Scales of 1, 1.1,
    // 1.2, 1.2, 1.1 therefore give one turn, at the last step.
    int d = x > last + 1e-4f ? 1 : (x < last - 1e-4f ? -1 : 0);
    if (d != 0 && direction != 0 && d != direction) ++s.turns;
    if (d != 0) direction = d;
    last = x;
  }
  return s;
}

TEST(Hud, ThePunchAndTheShakeEndWhereTheyBeganAndTheShakeSwingsLonger) {
  GameWorld w;
  Data::SetMoney(0);
  Shell shell = w.BuildShell();
  Transform* counter = shell.counter()->transform();
  Transform* panel = shell.panel();
  const Vec3 counterAt = counter->localPosition(), panelAt = panel->localPosition();

  Wallet::Add(1);
  Swings punch = Watch(w, counter, 30);  // half a second: the punch takes a quarter
  EXPECT_EQ(counter->localScale(), Vec3::One());
  EXPECT_EQ(counter->localPosition(), counterAt);
  EXPECT_NEAR(punch.hi, 1.25f, 0.03f);

  // Takes the balance from 1 back to 0, without which CheckMoney would not shake the panel.
  Wallet::Add(-1, MoneyChange::Lump);  // broke again, quietly
  shell.hud->CheckMoney();
  Swings shake = Watch(w, panel, 30);
  EXPECT_NE(panel->localScale(), Vec3::One()) << "still shaking half a second in";
  // 75 frames in all are 1.25 s. Each Watch starts without a direction, so a turn falling between
  // the two calls is missed and the sum can only be too low.
  shake.turns += Watch(w, panel, 45).turns;  // past the second it lasts
  EXPECT_EQ(panel->localScale(), Vec3::One());
  EXPECT_EQ(panel->localPosition(), panelAt);
  EXPECT_GT(shake.turns, punch.turns + 2) << "five swings against one";
  EXPECT_EQ(shell.counter()->text, "<sprite=0>0") << "the counter itself is not rewritten";
  EXPECT_EQ(counter->localScale(), Vec3::One()) << "the counter does not punch";
}

TEST(Hud, ASecondNoMoneyMidShakeRestartsItFromScaleOne) {
  GameWorld w;
  Data::SetMoney(0);
  Shell shell = w.BuildShell();
  shell.hud->CheckMoney();
  w.Advance(0.3f);
  shell.hud->CheckMoney();
  // 1.5 s from the restart, longer than the one second a shake lasts.
  Swings s = Watch(w, shell.panel(), 90);
  EXPECT_LE(s.hi, 1.25f + 1e-3f) << "never more than one punch high";
  EXPECT_EQ(shell.panel()->localScale(), Vec3::One());
  EXPECT_EQ(w.Plays(sounds::kNoMoney), 2);
}

}  // namespace
}  // namespace hl
