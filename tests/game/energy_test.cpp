// The energy gauge: drain, countdown and hiding.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "player/energy.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

Energy* MakeGauge(GameWorld& w, bool doHide) {
  GameObject* g = w.Build(std::string(R"({"name": "Gauge", "components": {"Energy": {
      "on": "$On", "progress": "$Bar", "timer": "$Timer", "doHide": )") +
                          (doHide ? "true" : "false") + R"(}},
    "children": [{"name": "On"}, {"name": "Bar"},
                 {"name": "Timer", "components": {"TextLabel": {}}}]})");
  return g->GetComponent<Energy>();
}

TEST(Energy, PlayDrainsTheBarAndCountsDownBySecond) {
  GameWorld w;
  Energy* e = MakeGauge(w, false);
  e->Play(0.5f, 120);
  TextLabel* label = e->timer.get();
  EXPECT_EQ(label->text, "1:00");
  EXPECT_FALSE(e->isEmpty());
  EXPECT_NEAR(e->progress->localScale().x, 0.5f, 1e-5);
  w.Advance(1.0f);
  EXPECT_EQ(label->text, "0:59");
  w.Advance(29);
  EXPECT_NEAR(e->progress->localScale().x, 0.25f, 0.01f);
  w.Advance(30.1f);
  EXPECT_TRUE(e->isEmpty()) << "stopped when the bar is empty";
  EXPECT_FALSE(label->gameObject()->activeSelf());
}

TEST(Energy, CountdownStartsAtTheEvenNeighbourOfAHalf) {
  struct Case {
    float duration;
    const char* first;
  } cases[] = {{2.5f, "0:02"}, {3.5f, "0:04"}, {90, "1:30"}};
  for (const Case& c : cases) {
    GameWorld w;
    Energy* e = MakeGauge(w, false);
    e->Play(1, c.duration);
    EXPECT_EQ(e->timer->text, c.first) << c.duration;
  }
}

TEST(Energy, SetValueLightsTheIndicatorOnlyAboveZero) {
  GameWorld w;
  Energy* e = MakeGauge(w, false);
  EXPECT_TRUE(e->isEmpty());
  e->SetValue(0.01f);
  EXPECT_FALSE(e->isEmpty());
  e->SetValue(0);
  EXPECT_TRUE(e->isEmpty());
}

TEST(Energy, AHidingGaugePopsInAndShrinksAway) {
  GameWorld w;
  Energy* e = MakeGauge(w, true);
  EXPECT_FALSE(e->gameObject()->activeSelf());
  bool full = false;
  e->Max(1, [&] { full = true; });
  EXPECT_TRUE(e->gameObject()->activeSelf());
  EXPECT_EQ(e->transform()->localScale(), Vec3::Zero());
  w.Advance(1.1f);
  EXPECT_TRUE(full);
  EXPECT_NEAR(e->transform()->localScale().x, 1, 1e-4);
  EXPECT_NEAR(e->progress->localScale().x, 1, 1e-4);
  e->Stop();
  w.Advance(0.3f);
  EXPECT_FALSE(e->gameObject()->activeSelf());
}

}  // namespace
}  // namespace hl
