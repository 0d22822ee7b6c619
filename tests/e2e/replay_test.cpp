// Runs that repeat: the real first level from an empty save, the thumb walking to the
// egg factory's pad and buying it. The same seed and thumb end on the same state hash;
// the thumb recorded and played back into a fresh game ends there too, and a thumb
// turned another way does not.
#include "game/replay.h"

#include <gtest/gtest.h>

#include <string>

#include "building/building.h"
#include "core/data.h"
#include "game/state_hash.h"
#include "platform/clock.h"
#include "support/session.h"
#include "support/temp_dir.h"

namespace hl {
namespace {

using test::Buy;
using test::Named;
using test::Session;
using test::TempDir;

// A headless run's clock: the test group of a first start is drawn from it.
struct StandingWallClock {
  StandingWallClock() {
    SetWallClockReader([] { return int64_t{1767225600}; });
  }
  ~StandingWallClock() { SetWallClockReader(nullptr); }
};

struct Played {
  std::string hash, state;
  InputRecording thumb;
};

Played PlayFirstPurchase(unsigned seed) {
  StandingWallClock clock;
  TempDir dir;
  Session s(dir.path, [&](EngineOptions& o) { o.seed = seed; });
  Played out;
  out.thumb.seed = seed;
  s.afterFrame = [&] { out.thumb.Capture(s.engine().input); };
  s.Frames(90);  // the cover lifts
  auto* factory = Named<Building>(s, "EggFactory1");
  EXPECT_TRUE(factory && Buy(s, factory)) << "the egg factory bought";
  s.WalkTo({0, 0, -12}, 1.0f);
  s.Frames(60);
  out.hash = StateHashText(s.engine());
  out.state = DescribeState(s.engine());
  return out;
}

Played Replay(const InputRecording& thumb) {
  StandingWallClock clock;
  TempDir dir;
  Session s(dir.path, [&](EngineOptions& o) { o.seed = thumb.seed; });
  InputReplay replay(s.engine().input, thumb);
  s.Frames(static_cast<int>(thumb.frames));
  EXPECT_TRUE(replay.finished());
  return {StateHashText(s.engine()), DescribeState(s.engine()), {}};
}

TEST(ReplayRun, TheSameSeedAndThumbEndOnTheSameState) {
  Played a = PlayFirstPurchase(7), b = PlayFirstPurchase(7);
  EXPECT_EQ(a.thumb.Text(), b.thumb.Text());
  EXPECT_EQ(a.hash, b.hash) << "first:\n" << a.state << "second:\n" << b.state;
  // The hash covers what the purchase changed: the money after the pad took its 10.
  EXPECT_NE(a.state.find("data Money 15\n"), std::string::npos) << a.state;
  for (const char* part : {"player ", "animal ", "stack "})
    EXPECT_NE(a.state.find(std::string("\n") + part), std::string::npos) << part << a.state;
}

TEST(ReplayRun, ARecordedThumbReplaysToItsHashAndAnotherThumbDoesNot) {
  Played live = PlayFirstPurchase(3);
  InputRecording thumb;
  std::string error;
  ASSERT_TRUE(InputRecording::Parse(live.thumb.Text(), thumb, error)) << error;
  Played again = Replay(thumb);
  EXPECT_EQ(again.hash, live.hash) << "live:\n" << live.state << "replayed:\n" << again.state;

  // The same thumb, but its first drag mirrored left for right: the player sets off the
  // other way and the run ends elsewhere.
  InputRecording turned = thumb;
  bool changed = false;
  for (InputRecording::Event& e : turned.events)
    if (e.kind == InputRecording::Kind::Move && !changed) {
      e.at.x = 1080 - e.at.x;
      changed = true;
    }
  ASSERT_TRUE(changed) << "the thumb moved at all";
  EXPECT_NE(Replay(turned).hash, live.hash);
}

}  // namespace
}  // namespace hl
