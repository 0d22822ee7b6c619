// The energy gauge: the drain and its countdown, rounding of the first count, the fill
// and its place in an owner's sequence, and a gauge that hides when empty.
#include "player/energy.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

// Builds a Gauge object from JSON whose "$Name" fields point at its own children, and returns its
// Energy, or null when the build fails. The bar starts at scale (1, 0.2, 0.1), three different
// numbers, so a test can tell a change of x from a change of the whole scale.
Energy* MakeGauge(GameWorld& w, bool doHide) {
  GameObject* g = w.Build(std::string(R"({"name": "Gauge", "components": {"Energy": {
      "on": "$On", "progress": "$Bar", "timer": "$Timer", "doHide": )") +
                          (doHide ? "true" : "false") + R"(}},
    "children": [{"name": "On"}, {"name": "Bar", "scale": [1, 0.2, 0.1]},
                 {"name": "Timer", "components": {"TextLabel": {}}}]})");
  return g ? g->GetComponent<Energy>() : nullptr;
}

// The fill is the bar's local x scale, so 0.5 means half a bar.
float Fill(const Energy* e) { return e->progress->localScale().x; }
// Reads the object's own active flag, so a hidden gauge does not make its timer count as hidden.
bool Shown(const Component* c) { return c->gameObject()->activeSelf(); }

TEST(Energy, StartsEmptyWithTheCountdownHidden) {
  GameWorld w;
  Energy* e = MakeGauge(w, false);
  EXPECT_TRUE(e->isEmpty());
  EXPECT_FLOAT_EQ(Fill(e), 0);
  EXPECT_FALSE(Shown(e->timer.get()));
  EXPECT_TRUE(Shown(e)) << "only a hiding gauge hides";
}

TEST(Energy, PlayDrainsTheBarAndCountsDownEverySecond) {
  GameWorld w;
  Energy* e = MakeGauge(w, false);
  TextLabel* label = e->timer.get();
  e->Play(0.5f, 120);  // half a bar of a two-minute effort: one minute
  EXPECT_FALSE(e->isEmpty());
  EXPECT_TRUE(Shown(label));
  EXPECT_FLOAT_EQ(Fill(e), 0.5f);
  EXPECT_EQ(label->text, "1:00") << "shown at once";
  // Checked half a second after each step, clear of the frame the step lands in.
  const char* steps[] = {"1:00", "0:59", "0:58", "0:57"};
  w.Advance(0.5f);
  for (const char* want : steps) {
    EXPECT_EQ(label->text, want);
    w.Advance(1);
  }
  // The loop checks at 0.5, 1.5, 2.5 and 3.5 s and leaves the clock at 4.5 s, so 26 more seconds
  // make 30.5.
  w.Advance(26);  // 30.5 s
  EXPECT_EQ(label->text, "0:30");
  EXPECT_NEAR(Fill(e), 0.25f - 0.5f / 240, 0.005f) << "linear";
  // The end at 60 s is checked from both sides, at 59.8 and 60.2 s, so the test does not depend on
  // the exact frame in which the drain stops.
  w.Advance(29.3f);  // 59.8 s
  EXPECT_FALSE(e->isEmpty());
  EXPECT_EQ(label->text, "0:01");
  w.Advance(0.4f);  // 60.2 s
  EXPECT_TRUE(e->isEmpty()) << "stopped when the bar is empty";
  EXPECT_FLOAT_EQ(Fill(e), 0);
  EXPECT_FALSE(Shown(label));
  EXPECT_FALSE(e->IsInvoking()) << "the countdown stopped too";
}

// The first count is value times duration, rounded. 2.5 gives 2 and 3.5 gives 4, which plain
// rounding up or cutting off would not both do; 0.5 x 3 = 1.5 gives 2, and 0.5 gives 0. The last
// two cases check the minutes: 125 s is 2:05 and 600 s is 10:00.
TEST(Energy, TheFirstCountIsTheNearestWholeSecondAndAHalfGoesToEven) {
  struct Case {
    float value, duration;
    const char* first;
  } cases[] = {{1, 2.5f, "0:02"},   {1, 3.5f, "0:04"}, {0.5f, 3, "0:02"}, {1, 0.5f, "0:00"},
               {0.25f, 10, "0:02"}, {1, 2.6f, "0:03"}, {1, 125, "2:05"},  {1, 600, "10:00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " x " + std::to_string(c.duration));
    // Each case gets a new world, so no drain or countdown from the case before is still running.
    GameWorld w;
    Energy* e = MakeGauge(w, false);
    e->Play(c.value, c.duration);
    EXPECT_EQ(e->timer->text, c.first);
  }
}

TEST(Energy, AShortDrainStopsBeforeItsCountRunsOut) {
  GameWorld w;
  Energy* e = MakeGauge(w, false);
  e->Play(1, 2.5f);  // counts 0:02, 0:01, 0:00 and stops at 2.5 s
  // At 2.2 s the count has reached zero while 0.3 s of the bar is left, so the label alone does
  // not tell that the gauge is empty.
  w.Advance(2.2f);
  EXPECT_EQ(e->timer->text, "0:00");
  EXPECT_FALSE(e->isEmpty());
  w.Advance(0.4f);
  EXPECT_TRUE(e->isEmpty());
  // Long enough for two more counts, which would show if the countdown outlived the drain.
  w.Advance(2);
  EXPECT_EQ(e->timer->text, "0:00") << "no count below zero";
}

TEST(Energy, SetValueFillsAtOnceAndLightsTheIndicatorAboveZero) {
  GameWorld w;
  Energy* e = MakeGauge(w, false);
  // One gauge runs through the cases in order, so 0.6 after 0 also checks that the indicator comes
  // back on. The value -0.5 counts as empty but still reaches the bar's scale unchanged.
  struct Case {
    float value;
    bool empty;
  } cases[] = {{0.01f, false}, {1, false}, {0, true}, {0.6f, false}, {-0.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    e->SetValue(c.value);
    EXPECT_EQ(e->isEmpty(), c.empty);
    EXPECT_EQ(e->progress->localScale(), Vec3(c.value, 0.2f, 0.1f)) << "only x is the fill";
  }
}

TEST(Energy, MaxFillsFromWhereTheBarIsAndLightsWhenItStarts) {
  GameWorld w;
  Energy* e = MakeGauge(w, false);
  e->SetValue(0);
  // A counter and not a flag, so that a second call of the callback would fail the test.
  int full = 0;
  // An owner's show: a second of something else, then the fill.
  Sequence show = tween::NewSequence();
  // The interval takes 0 to 1 s and the fill 1 to 3 s. The checks fall at 0.9 s (not begun), 1.1 s
  // (just begun), 2 s (half full) and 3.1 s (done).
  show.AppendInterval(1).Append(e->Max(2, [&] { ++full; }));
  w.Advance(0.9f);
  EXPECT_TRUE(e->isEmpty()) << "lit when the fill starts, not when it is made";
  w.Advance(0.2f);
  EXPECT_FALSE(e->isEmpty());
  w.Advance(0.9f);  // 1 s into the fill
  EXPECT_NEAR(Fill(e), 0.5f, 0.02f);
  w.Advance(1.1f);
  EXPECT_FLOAT_EQ(Fill(e), 1);
  EXPECT_EQ(full, 1);
}

TEST(Energy, AHidingGaugePopsInWhenUsedAndShrinksAwayWhenEmpty) {
  GameWorld w;
  Energy* e = MakeGauge(w, true);
  EXPECT_FALSE(Shown(e)) << "hidden from the start";

  e->Play(1, 10);
  EXPECT_TRUE(Shown(e));
  EXPECT_EQ(e->transform()->localScale(), Vec3::Zero()) << "pops in from nothing";
  w.Advance(0.3f);
  EXPECT_NEAR(e->transform()->localScale().x, 1, 1e-4f);

  e->Stop();
  EXPECT_TRUE(e->isEmpty());
  EXPECT_FALSE(Shown(e->timer.get()));
  // The shrink is seen unfinished at 0.2 s and finished at 0.3 s; the object must stay active
  // until then, or the shrinking would not be visible.
  w.Advance(0.2f);
  EXPECT_TRUE(Shown(e)) << "still shrinking";
  EXPECT_LT(e->transform()->localScale().x, 0.9f);
  w.Advance(0.1f);
  EXPECT_FALSE(Shown(e));

  // Used again: from nothing once more, and Max pops it in as well.
  bool full = false;
  e->Max(0.5f, [&] { full = true; });
  EXPECT_TRUE(Shown(e));
  EXPECT_EQ(e->transform()->localScale(), Vec3::Zero());
  // Covers both the 0.5 s fill and the pop-in, which run at the same time.
  w.Advance(0.6f);
  EXPECT_TRUE(full);
  EXPECT_NEAR(e->transform()->localScale().x, 1, 1e-4f);
}

TEST(Energy, UsedAgainWhileShrinkingItStaysShown) {
  GameWorld w;
  Energy* e = MakeGauge(w, true);
  e->Play(1, 10);
  w.Advance(0.3f);
  e->Stop();
  // Play comes 0.1 s into the shrink, while its end, which deactivates the object, is still to
  // come. The 0.5 s that follow pass the moment when that end would have fired.
  w.Advance(0.1f);
  e->Play(1, 10);
  w.Advance(0.5f);
  EXPECT_TRUE(Shown(e)) << "the shrink's end must not hide a gauge in use";
  EXPECT_NEAR(e->transform()->localScale().x, 1, 1e-4f);
  EXPECT_FALSE(e->isEmpty());
}

}  // namespace
}  // namespace hl
