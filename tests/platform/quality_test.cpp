// The quality ladder, driven with made-up frame times: what it asks the renderer for.
#include "platform/render/quality.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace hl;

constexpr float kSlow = 1.0f / 40, kFast = 1.0f / 240, kSteady = 1.0f / 62;

// Frames of `seconds` for `total` seconds.
void Feed(QualityLadder& q, float seconds, float total) {
  for (float t = 0; t < total; t += seconds) q.Feed(seconds);
}

struct Asked {
  float scale;
  int msaa, filter;
  bool operator==(const Asked&) const = default;
};
Asked AskedOf(const QualityLadder& q) { return {q.renderScale(), q.msaa(), q.shadowFilter()}; }

// Each move, seen as what the renderer is asked for.
std::vector<Asked> Moves(QualityLadder& q, float seconds, float total) {
  std::vector<Asked> seen{AskedOf(q)};
  for (float t = 0; t < total; t += seconds) {
    q.Feed(seconds);
    if (!(AskedOf(q) == seen.back())) seen.push_back(AskedOf(q));
  }
  return seen;
}

TEST(QualityLadder, SlowFramesStepDownScaleFirstThenMultisamplingThenTheFilter) {
  QualityLadder q;
  ASSERT_EQ(q.rung(), QualityLadder::kTop);
  const std::vector<Asked> want = {{1.0f, 4, 1},  {0.85f, 4, 1}, {0.7f, 4, 1},
                                   {0.55f, 4, 1}, {0.55f, 0, 1}, {0.55f, 0, 0}};
  EXPECT_EQ(Moves(q, kSlow, 30), want);
}

TEST(QualityLadder, OneRungAtATimeWithAPauseAfterEachMove) {
  QualityLadder q;
  // Slow frames for less than a pause and a window: no judgement yet.
  Feed(q, kSlow, QualityLadder::kPause + QualityLadder::kWindow * kSlow * 0.8f);
  EXPECT_EQ(q.rung(), 0);
  Feed(q, kSlow, QualityLadder::kWindow * kSlow * 0.4f);
  EXPECT_EQ(q.rung(), 1);
  // The next move waits for another pause and window, however slow the frames.
  Feed(q, 0.2f, QualityLadder::kPause * 0.9f);
  EXPECT_EQ(q.rung(), 1);
}

TEST(QualityLadder, ClimbsBackWithRoomAndHoldsInBetween) {
  QualityLadder q;
  q.SetMode(QualityMode::Low);
  q.SetMode(QualityMode::Auto);
  ASSERT_EQ(q.rung(), QualityLadder::kBottom);
  // Frames near the budget (no room, not over it) keep the rung for good.
  Feed(q, kSteady, 30);
  EXPECT_EQ(q.rung(), QualityLadder::kBottom);
  // Room: one rung up only after the pause and the wait for room.
  Feed(q, kFast, QualityLadder::kPause + QualityLadder::kUpWait * 0.5f);
  EXPECT_EQ(q.rung(), QualityLadder::kBottom);
  Feed(q, kFast, QualityLadder::kUpWait);
  EXPECT_EQ(q.rung(), QualityLadder::kBottom - 1);
  EXPECT_EQ(AskedOf(q), (Asked{0.55f, 0, 1})) << "the filter comes back first";
  Feed(q, kFast, 60);
  EXPECT_EQ(q.rung(), QualityLadder::kTop);
}

// A machine that holds 60 on rung 2 and runs slow on rung 1: after each failed try
// upwards the ladder waits twice as long before the next, so it stays on rung 2 most
// of the time instead of swinging.
TEST(QualityLadder, AFailedStepUpWaitsLongerBeforeTheNextTry) {
  QualityLadder q;
  auto frameAt = [](int rung) { return rung <= 1 ? kSlow : kFast; };
  std::vector<float> tries;  // when it stepped up to rung 1
  float t = 0;
  int last = q.rung();
  while (t < 120) {
    float dt = frameAt(q.rung());
    q.Feed(dt);
    t += dt;
    if (q.rung() == 1 && last == 2) tries.push_back(t);
    last = q.rung();
  }
  ASSERT_GE(tries.size(), 3u);
  // The wait grows until its cap, then stays there.
  for (size_t i = 2; i < tries.size(); ++i) {
    float gap = tries[i] - tries[i - 1], before = tries[i - 1] - tries[i - 2];
    if (before < QualityLadder::kLongestUpWait * 0.5f)
      EXPECT_GT(gap, before * 1.5f) << "try " << i << " came no later than the one before it";
    else
      EXPECT_GT(gap, before * 0.9f) << "try " << i << " came sooner again";
  }
}

TEST(QualityLadder, HighAndLowHoldTheirRung) {
  struct Case {
    QualityMode mode;
    float frame;
    Asked want;
  };
  for (const Case& c : {Case{QualityMode::High, kSlow, {1.0f, 4, 1}},
                        Case{QualityMode::Low, kFast, {0.55f, 0, 0}}}) {
    QualityLadder q;
    q.SetMode(c.mode);
    Feed(q, c.frame, 60);
    EXPECT_EQ(AskedOf(q), c.want) << kQualityModeNames[static_cast<int>(c.mode)];
  }
}

TEST(QualityLadder, APinnedRungHoldsUntilAModeIsSet) {
  QualityLadder q;
  q.Pin(2);
  Feed(q, kSlow, 30);
  EXPECT_EQ(AskedOf(q), (Asked{0.7f, 4, 1}));
  q.SetMode(QualityMode::Auto);
  Feed(q, kSlow, 30);
  EXPECT_EQ(q.rung(), QualityLadder::kBottom);
}

}  // namespace
