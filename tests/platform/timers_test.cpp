// Named timers, the clock and notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/event.h"
#include "support/world.h"

namespace hl {
namespace {

using test::World;

// Drives named timers, the clock, the seeded random generator and events, and checks what
// callbacks leave behind in local counters, strings and logs. Where time matters, a test builds
// its own World, creates behaviours in it and steps frames with Advance or Frame, so nothing fires
// until the test moves time on. Callbacks capture locals by reference, so those locals must
// outlive the last frame or Invoke that can reach them.
struct Host : Behaviour {};

TEST(Timers, OnceFiresInTheFrameThatReachesItsTime) {
  World w;
  auto* h = w.Make<Host>("h");
  int fired = 0;
  double at = 0;
  h->Invoke("go", 0.5f, [&] {
    ++fired;
    at = w.engine.clock.time();
  });
  EXPECT_TRUE(h->IsInvoking("go"));
  w.Advance(0.49f);
  EXPECT_EQ(fired, 0);
  w.Advance(0.05f);
  EXPECT_EQ(fired, 1);
  // The call comes in the first frame at or past 0.5 s, so it may be late by up to one frame of
  // 1/60 s.
  EXPECT_NEAR(at, 0.5, 1.0 / 60 + 1e-6);
  EXPECT_FALSE(h->IsInvoking("go"));
  w.Advance(1);
  EXPECT_EQ(fired, 1);
}

// A behaviour asking for "one frame from now" in its Start or Update must not be called
// back in the same frame: the delay counts from the frame's own time.
TEST(Timers, ADelayAskedForInAFrameCountsFromThatFrame) {
  struct Asker : Behaviour {
    std::vector<int64_t>* frames = nullptr;
    void Start() override {
      Invoke("next", 1.0f / 60, [this] { frames->push_back(CurrentEngine().clock.frameCount()); });
    }
  };
  World w;
  w.Advance(1);
  std::vector<int64_t> frames;
  auto* a = w.Make<Asker>("a");
  a->frames = &frames;
  int64_t started = w.engine.clock.frameCount();
  w.Frame();
  EXPECT_TRUE(frames.empty()) << "called back in the frame that asked";
  w.Frame();
  w.Frame();
  ASSERT_EQ(frames.size(), 1u);
  // Start runs in the first Frame() while the count still reads started, so started + 1 is the
  // second frame.
  EXPECT_EQ(frames[0], started + 1);
}

TEST(Timers, RepeatingKeepsItsPhaseAndCatchesUp) {
  World w;
  auto* h = w.Make<Host>("h");
  int fired = 0;
  h->InvokeRepeating("pull", 0.1f, 0.1f, [&] { ++fired; });
  w.Advance(1.0f);
  // Due times run from 0.1 to 1.0, and each follows from the previous due time rather than from
  // the frame that fired it. The 0.3 s frame below therefore owes the calls for 1.1, 1.2 and 1.3.
  EXPECT_EQ(fired, 10);
  w.engine.Frame(0.3f);  // one long frame: three calls come due at once
  EXPECT_EQ(fired, 13);
}

TEST(Timers, CancelByNameLeavesOthersAndKeepsRunningWhileDisabled) {
  World w;
  auto* h = w.Make<Host>("h");
  int a = 0, b = 0;
  h->InvokeRepeating("a", 0, 0.1f, [&] { ++a; });
  h->InvokeRepeating("b", 0, 0.1f, [&] { ++b; });
  h->SetEnabled(false);
  h->gameObject()->SetActive(false);
  w.Advance(0.35f);
  // Due at 0, 0.1, 0.2 and 0.3 within the 0.35 s.
  EXPECT_EQ(a, 4) << "timers run on while their behaviour is off";
  h->CancelInvoke("a");
  w.Advance(0.3f);
  EXPECT_EQ(a, 4);
  EXPECT_GT(b, 4);
  EXPECT_TRUE(h->IsInvoking("b"));
  EXPECT_FALSE(h->IsInvoking("a"));
}

TEST(Timers, EndWithTheirBehaviour) {
  World w;
  auto* h = w.Make<Host>("h");
  int fired = 0;
  h->InvokeRepeating("x", 0.1f, 0.1f, [&] { ++fired; });
  Destroy(h->gameObject());
  w.Advance(1);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(w.engine.timers.pending(), 0u);
}

TEST(Timers, ACallMayCancelItselfOrScheduleAgain) {
  World w;
  auto* h = w.Make<Host>("h");
  int repeats = 0, chain = 0;
  h->InvokeRepeating("r", 0, 0.05f, [&] {
    if (++repeats == 3) h->CancelInvoke("r");
  });
  // Held in a named std::function so that the lambda can schedule itself again; it must stay alive
  // until Advance returns.
  std::function<void()> again = [&] {
    if (++chain < 4) h->Invoke("c", 0, again);
  };
  h->Invoke("c", 0, again);
  w.Advance(1);
  EXPECT_EQ(repeats, 3);
  EXPECT_EQ(chain, 4) << "a zero-delay call made while firing waits for the next frame";
}

TEST(Timers, SameDueTimeFiresInSchedulingOrder) {
  World w;
  auto* h = w.Make<Host>("h");
  std::string order;
  // The loop variable c is captured by value because it is gone by the time the timers fire.
  for (char c : std::string("abcd")) h->Invoke(std::string(1, c), 0.2f, [&, c] { order += c; });
  w.Advance(0.3f);
  EXPECT_EQ(order, "abcd");
}

TEST(Clock, TimeScaleAndUnscaledTime) {
  World w;
  w.engine.clock.timeScale = 0;
  w.Advance(1);
  EXPECT_EQ(w.engine.clock.time(), 0);
  EXPECT_NEAR(w.engine.clock.unscaledTime(), 1, 1e-4);
  EXPECT_EQ(w.engine.clock.frameCount(), 60);
}

TEST(Random, SeededRunsRepeatAndRangesHoldTheirEnds) {
  Random a(7), b(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Next(), b.Next());
  Random r(3);
  bool sawZero = false;
  for (int i = 0; i < 10000; ++i) {
    int v = r.Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "the upper end of an integer range is excluded";
    sawZero |= v == 0;
    float f = r.Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawZero);
  // An empty range gives its lower end.
  EXPECT_EQ(r.Range(5, 5), 5);
}

struct Listener : Behaviour {
  // Has no initial value, so it must be set before an event can reach OnPush.
  std::vector<std::string>* log;
  std::string id;
  void OnPush(int v) { log->push_back(id + std::to_string(v)); }
};

TEST(Event, RunsInOrderAddedAndRemovesByIdentity) {
  World w;
  std::vector<std::string> log;
  auto* a = w.Make<Listener>("a");
  auto* b = w.Make<Listener>("b");
  a->log = b->log = &log;
  a->id = "a";
  b->id = "b";
  Event<int> onPush;
  // Added b first, so the log shows the order of adding, not of creation.
  onPush.Add(b, &Listener::OnPush);
  onPush.Add(a, &Listener::OnPush);
  onPush.Invoke(1);
  onPush.Remove(b, &Listener::OnPush);
  onPush.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"b1", "a1", "a2"}));
}

TEST(Event, ChangesDuringARunTakeEffectNextRun) {
  Event<> ev;
  std::string log;
  // Declared ahead of the first handler, which captures it by reference and so sees the token
  // assigned further down.
  Event<>::Token second = 0;
  ev.Add([&] {
    log += "1";
    ev.Remove(second);             // removed now: still runs in this run
    ev.Add([&] { log += "3"; });   // added now: from the next run on
  });
  second = ev.Add([&] { log += "2"; });
  ev.Invoke();
  EXPECT_EQ(log, "12");
  log.clear();
  ev.Invoke();
  // The first handler adds another "3" in this run too, but that one waits for a third run, hence
  // "13" and not "133".
  EXPECT_EQ(log, "13");
}

TEST(Event, OneShotRemovesItselfAndDeadOwnersAreSkipped) {
  World w;
  Event<> ev;
  int once = 0, owned = 0;
  ev.AddOnce([&] { ++once; });
  auto* h = w.Make<Host>("h");
  ev.Add([&] { ++owned; }, h);
  ev.Invoke();
  ev.Invoke();
  EXPECT_EQ(once, 1);
  EXPECT_EQ(owned, 2);
  Destroy(h->gameObject());
  // Destruction takes effect at the end of a frame, so one must pass before the handler counts as
  // ownerless.
  w.Frame();
  ev.Invoke();
  EXPECT_EQ(owned, 2);
}

}  // namespace
}  // namespace hl
