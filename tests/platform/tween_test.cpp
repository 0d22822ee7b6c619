// The tweening library: eases, the shapes of jumps, punches and paths, loops, sequence timing,
// control by handle and by target, dead targets, and callbacks that change tweens.
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "support/world.h"

namespace hl {
namespace {

using test::World;

// Checks tweens and sequences by building them on a fresh World, advancing it in fixed frames and
// comparing the written values, callback counts and handle states. Values go through a Box or a
// Transform, while Calls or a log records which callbacks ran and in what order. Tweens are made
// without naming an engine, so a World has to exist first. Between frames, values change only
// through direct calls such as Complete, Rewind or Kill with completion. End values are mostly
// compared exactly, because a tween has to land on its end, and values in flight with a tolerance.
constexpr float kFrame = World::kFrame;

// A plain float that tweens write through a getter and a setter.
struct Box {
  float v = 0;
};
// Both lambdas hold a reference to the box, so it has to outlive the tween. No target is passed,
// so nothing ties the tween to an object's life; tests that need that add SetTarget.
Tween ToValue(Box& b, float end, float duration) {
  return tween::To([&b] { return b.v; }, [&b](float x) { b.v = x; }, end, duration);
}

// How often each callback of one tween ran.
struct Calls {
  int start = 0, update = 0, step = 0, complete = 0, kill = 0;
  // The callbacks capture this, so the Calls object must stay where it is for as long as the tween
  // can run. The same tween is returned, which lets a test watch it and keep its handle in one
  // expression.
  Tween Watch(Tween t) {
    return t.OnStart([this] { ++start; })
        .OnUpdate([this] { ++update; })
        .OnStep([this] { ++step; })
        .OnComplete([this] { ++complete; })
        .OnKill([this] { ++kill; });
  }
};

class TweenTest : public ::testing::Test {
 protected:
  // The framework builds a new fixture for each test, so no tween or clock time carries over from
  // one to the next.
  World w;
  Transform* Make(const char* name, Vec3 at = {}) {
    Transform* t = w.Make(name)->transform();
    t->SetPosition(at);
    return t;
  }
  double Now() const { return w.engine.clock.time(); }
};

// The tolerance applies to each axis by itself, not to the distance between the points.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// ---- eases ----

TEST(TweenEase, ValuesAtKnownPoints) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // The values check each other. An In and an Out curve add up to one at 0.5, as 0.234375 and
  // 0.765625 do for Bounce. An InOut curve at 0.25 is half its In curve at 0.5: 0.0625 against
  // 0.125 for Cubic.
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},        {Ease::InSine, 0.5f, 0.2928932f},
      {Ease::OutSine, 0.5f, 0.7071068f},   {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::InOutSine, 0.5f, 0.5f},       {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},    {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InQuint, 0.5f, 0.03125f},     {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InExpo, 0.5f, 0.03125f},      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InCirc, 0.5f, 0.1339746f},    {Ease::OutCirc, 0.5f, 0.8660254f},
      {Ease::InBack, 0.5f, -0.0876975f},   {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.5f, 0.5f},       {Ease::InElastic, 0.5f, -0.015625f},
      {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutBounce, 0.5f, 0.765625f},  {Ease::InOutBounce, 0.5f, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
  // At 0.7 the curve is 0.973 + 0.063 times the overshoot, so 3 gives 1.162 where the default
  // gives about 1.080.
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f, 3.0f), EaseValue(Ease::OutBack, 0.7f))
      << "a larger overshoot swings further";
}

TEST(TweenEase, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
  // Walks the enum by number, so its values must run from 0 without gaps for each ease to be
  // covered.
  for (int i = 0; i < kEaseCount; ++i) {
    Ease e = static_cast<Ease>(i);
    // Exact on purpose: a plain exponential curve would give 2 to the power -10, about 0.001, at
    // 0, and a tween would then jump at its start or miss its end.
    EXPECT_EQ(EaseValue(e, 0), 0.0f) << EaseName(e);
    EXPECT_EQ(EaseValue(e, 1), 1.0f) << EaseName(e);
    EXPECT_EQ(EaseValue(e, -0.5f), 0.0f) << EaseName(e) << " clamps below";
    EXPECT_EQ(EaseValue(e, 1.5f), 1.0f) << EaseName(e) << " clamps above";
  }
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  Box b;
  // With no ease set, half-way gives 1 - 0.5 * 0.5 = 0.75, where a linear tween would give 0.5.
  ToValue(b, 1, 1);
  w.Advance(0.5f);
  EXPECT_NEAR(b.v, 0.75f, 1e-4f);
}

// ---- one tween ----

TEST_F(TweenTest, FloatTweenRunsItsDurationAndCallsEachCallbackInTurn) {
  Box b;
  b.v = 2;
  Calls calls;
  Tween t = calls.Watch(ToValue(b, 4, 1).SetEase(Ease::Linear));
  EXPECT_TRUE(t.IsAlive());
  EXPECT_EQ(calls.start, 0) << "nothing runs before the frame";
  w.Advance(0.25f);
  EXPECT_NEAR(b.v, 2.5f, 1e-4f);
  EXPECT_EQ(calls.start, 1);
  // 15 frames have passed and 44 more follow, which leaves the tween one frame short of its
  // second.
  w.Advance(0.75f - kFrame);
  EXPECT_LT(b.v, 4.0f);
  EXPECT_EQ(calls.complete, 0);
  w.Frame();  // the frame in which the second has passed
  EXPECT_EQ(b.v, 4.0f) << "ends exactly on the end value";
  EXPECT_EQ(calls.complete, 1);
  EXPECT_EQ(calls.kill, 1) << "a finished tween is killed";
  // One update for each of the 60 frames, the finishing one included; the half second that follows
  // adds none.
  EXPECT_EQ(calls.update, 60);
  // A tween without loops still counts as one pass, so OnStep runs once at its end.
  EXPECT_EQ(calls.step, 1);
  EXPECT_FALSE(t.IsAlive());
  w.Advance(0.5f);
  EXPECT_EQ(calls.complete, 1);
  EXPECT_EQ(calls.update, 60);
}

// Made by a behaviour during the frame, a tween starts in that frame's tween update (reading
// its start value) and moves on from the next, so it ends when its duration has passed.
struct Starter : Behaviour {
  Box* box = nullptr;
  double madeAt = -1, startedAt = -1, endedAt = -1;
  float valueAtStart = -1;
  void Update() override {
    // Update is called in each frame; madeAt is negative until the first, which limits this to a
    // single tween.
    if (madeAt >= 0) return;
    madeAt = CurrentEngine().clock.time();
    ToValue(*box, 1, 0.5f)
        .OnStart([this] {
          startedAt = CurrentEngine().clock.time();
          valueAtStart = box->v;
        })
        .OnComplete([this] { endedAt = CurrentEngine().clock.time(); });
    box->v = 0.25f;  // changed after the tween was made, before it starts
  }
};

TEST_F(TweenTest, TweenMadeDuringAFrameStartsThenAndEndsWhenItsDurationHasPassed) {
  Box b;
  auto* s = w.Make<Starter>("s");
  s->box = &b;
  w.Frame();
  // Equal times show that the tween update comes after the behaviours' Update within the same
  // frame.
  EXPECT_EQ(s->startedAt, s->madeAt);
  EXPECT_EQ(s->valueAtStart, 0.25f);
  w.Advance(0.6f);
  // Had the tween also moved on in the frame that made it, it would end one frame early, at about
  // 0.483 s.
  EXPECT_NEAR(s->endedAt - s->madeAt, 0.5, 1e-5);
}

TEST_F(TweenTest, DelayComesFirstAndTheStartValueIsReadWhenItEnds) {
  Box b;
  Calls calls;
  calls.Watch(ToValue(b, 10, 1).SetDelay(0.5f).SetEase(Ease::Linear));
  w.Advance(0.25f);
  EXPECT_EQ(calls.start, 0);
  b.v = 6;  // during the delay
  w.Advance(0.25f);
  // The delay ends exactly here, so the tween has started and read 6 but not yet moved.
  EXPECT_EQ(calls.start, 1);
  w.Advance(0.5f);
  // Half of the way from 6 to 10. A start value read when the tween was made would give 5.
  EXPECT_NEAR(b.v, 8.0f, 1e-3f) << "from 6, not from 0";
  w.Advance(0.5f);
  EXPECT_EQ(calls.complete, 1);
}

TEST(TweenLoops, RestartYoyoAndIncremental) {
  struct Case {
    LoopType type;
    float atQuarterOfLoop[3];
    float end;
  };
  // Yoyo runs its second loop backwards, so a quarter into it the value is 0.75. Incremental
  // shifts each loop by the whole distance, giving 2 + 0.25 in the third. Three loops are an odd
  // number, so Yoyo ends at 1.
  const Case cases[] = {
      {LoopType::Restart, {0.25f, 0.25f, 0.25f}, 1},
      {LoopType::Yoyo, {0.25f, 0.75f, 0.25f}, 1},
      {LoopType::Incremental, {0.25f, 1.25f, 2.25f}, 3},
  };
  for (const Case& c : cases) {
    World world;
    Box b, plain;  // the same tween with and without callbacks to call on each update
    Calls calls;
    calls.Watch(ToValue(b, 1, 1).SetEase(Ease::Linear).SetLoops(3, c.type));
    ToValue(plain, 1, 1).SetEase(Ease::Linear).SetLoops(3, c.type);
    for (int loop = 0; loop < 3; ++loop) {
      // The first step goes to a quarter of the first loop, and later ones move a whole loop on to
      // the same point of the next. The 0.75 s after the loop then completes the third second.
      world.Advance(loop == 0 ? 0.25f : 1.0f);
      EXPECT_NEAR(b.v, c.atQuarterOfLoop[loop], 1e-3f) << int(c.type) << " loop " << loop;
      // Exactly equal, as having callbacks may change which calls are made but not the value
      // written.
      EXPECT_EQ(plain.v, b.v) << int(c.type) << " loop " << loop;
      EXPECT_EQ(calls.step, loop);
    }
    world.Advance(0.75f);
    EXPECT_EQ(b.v, c.end) << int(c.type);
    EXPECT_EQ(plain.v, c.end) << int(c.type);
    EXPECT_EQ(calls.step, 3);
    EXPECT_EQ(calls.complete, 1);
  }
}

TEST_F(TweenTest, EvenYoyoLoopsEndAtTheStartAndEndlessOnesNeverEnd) {
  Box even, endless;
  ToValue(even, 1, 0.5f).SetLoops(2, LoopType::Yoyo);
  Calls calls;
  Tween e = calls.Watch(ToValue(endless, 1, 0.5f).SetLoops(-1, LoopType::Yoyo));
  w.Advance(1.25f);
  EXPECT_EQ(even.v, 0.0f);
  EXPECT_TRUE(e.IsAlive());
  // 1.25 s holds two whole loops of 0.5 s; the third is half done and not counted yet.
  EXPECT_EQ(calls.step, 2);
  // Duration takes the loops into account, so an endless tween reports infinity instead of 0.5.
  EXPECT_EQ(e.Duration(), INFINITY);
  // Completing an endless yoyo finishes its round trip: back at the start.
  e.Complete();
  EXPECT_EQ(endless.v, 0.0f);
  EXPECT_EQ(calls.complete, 1);
  EXPECT_FALSE(e.IsAlive());
}

TEST_F(TweenTest, SpeedBasedTweensReadTheirDurationAsUnitsPerSecond) {
  Transform* t = Make("t");
  Calls calls;
  // The 5 is a speed here: 10 units at 5 units per second take 2 s. The distance is known only
  // once the start value has been read, so Duration is asked for after the tween has started.
  Tween m = calls.Watch(tween::Move(t, {10, 0, 0}, 5).SetSpeedBased().SetEase(Ease::Linear));
  w.Advance(1);
  EXPECT_NEAR(t->position().x, 5, 1e-3f);
  EXPECT_NEAR(m.Duration(), 2, 1e-5f) << "measured when it started";
  w.Advance(1);
  EXPECT_EQ(calls.complete, 1);
  EXPECT_EQ(t->position(), Vec3(10, 0, 0));
  // A turn of 90 degrees at 180 degrees per second.
  Tween r = tween::Rotate(t, {0, 90, 0}, 180).SetSpeedBased();
  // One frame lets the tween start, which fixes its duration at 90 / 180 = 0.5 s.
  w.Frame();
  EXPECT_NEAR(r.Duration(), 0.5f, 1e-3f);
}

TEST_F(TweenTest, TimeScaleIndependentAndOwnTimeScale) {
  Box scaled, unscaled, halved;
  ToValue(scaled, 1, 1).SetEase(Ease::Linear);
  ToValue(unscaled, 1, 1).SetEase(Ease::Linear).SetUnscaled();
  Tween h = ToValue(halved, 1, 1).SetEase(Ease::Linear).SetTimeScale(0.5f);
  w.engine.clock.timeScale = 0.5f;
  w.Advance(1);  // one second of real time
  EXPECT_NEAR(scaled.v, 0.5f, 1e-3f);
  EXPECT_EQ(unscaled.v, 1.0f) << "runs at real time";
  // One real second times 0.5 for the clock and 0.5 for the tween leaves a quarter.
  EXPECT_NEAR(halved.v, 0.25f, 1e-3f) << "the clock's scale times its own";
  w.engine.clock.timeScale = 1;
  h.SetTimeScale(1);  // a truck that drives on again
  w.Advance(0.5f);
  // A new scale affects only the time still to come: the 0.25 already covered stays and half a
  // second at full speed is added.
  EXPECT_NEAR(halved.v, 0.75f, 1e-3f);
}

TEST_F(TweenTest, PausedTweenHoldsAndResumes) {
  Box b;
  Tween t = ToValue(b, 1, 1).SetEase(Ease::Linear);
  w.Advance(0.25f);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  w.Advance(1);
  EXPECT_NEAR(b.v, 0.25f, 1e-4f);
  t.Play();
  // Time spent paused is not caught up, so the tween goes on from 0.25 and not from 1.25.
  w.Advance(0.5f);
  EXPECT_NEAR(b.v, 0.75f, 1e-4f);
}

TEST_F(TweenTest, RewindGoesBackToTheStartPausedAndRestartPlaysAgain) {
  Box b;
  b.v = 1;
  Calls calls;
  // Without SetKeepWhenDone the tween would be killed on completing, and the later Restart would
  // reach a dead handle.
  Tween t = calls.Watch(ToValue(b, 3, 1).SetEase(Ease::Linear).SetKeepWhenDone());
  w.Advance(0.5f);
  t.Rewind();
  EXPECT_EQ(b.v, 1.0f);
  EXPECT_FALSE(t.IsPlaying());
  w.Advance(0.5f);
  EXPECT_EQ(b.v, 1.0f) << "paused";
  t.Play();
  w.Advance(1);
  EXPECT_EQ(b.v, 3.0f);
  EXPECT_TRUE(t.IsComplete()) << "kept alive by SetKeepWhenDone()";
  EXPECT_EQ(calls.complete, 1);
  EXPECT_EQ(calls.kill, 0);
  t.Restart();
  EXPECT_EQ(b.v, 1.0f);
  w.Advance(1);
  EXPECT_EQ(calls.complete, 2);
  // The first start value, 1, is used again. Reading it anew after the first run would give 3,
  // which is also the end, and nothing would move.
  EXPECT_EQ(calls.start, 1) << "the start values read the first time stay";
}

// ---- transforms ----

TEST_F(TweenTest, JumpPeaksPowerAboveTheStraightLineHalfWayAndLandsExactly) {
  Transform* t = Make("t");
  // The numbers after the end point are the jump's height, the count of jumps and the duration.
  // Half-way the straight line is at y = 1, and the height of 1 comes on top.
  tween::Jump(t, {4, 2, 0}, 1, 1, 1).SetEase(Ease::Linear);
  w.Advance(0.5f);
  ExpectNear(t->position(), {2, 2, 0});  // the line is at y = 1 half-way
  w.Advance(0.5f);
  EXPECT_EQ(t->position(), Vec3(4, 2, 0));

  // Two jumps in local space under a parent that has moved: two peaks, back on the line
  // between them.
  Transform* parent = Make("parent", {10, 5, 0});
  Transform* c = Make("child");
  // Passing false keeps the child's local position, so it starts at the local origin even though
  // the parent stands at (10, 5, 0).
  c->SetParent(parent, false);
  // Two jumps share the second, so each takes 0.5 s: the first peaks at 0.25 s with z = 1 and
  // lands at 0.5 s with z = 2.
  tween::LocalJump(c, {0, 0, 4}, 0.5f, 2, 1).SetEase(Ease::Linear);
  w.Advance(0.25f);
  ExpectNear(c->localPosition(), {0, 0.5f, 1});
  w.Advance(0.25f);
  ExpectNear(c->localPosition(), {0, 0, 2});
  w.Advance(0.5f);
  EXPECT_EQ(c->localPosition(), Vec3(0, 0, 4));
}

TEST(TweenPunch, SwingsWithinItsBoundsAndReturnsExactlyToTheStart) {
  struct Case {
    int vibrato;
    float elasticity;
  };
  // The cases cover full swing back, a single swing, half elasticity and none. With one swing or
  // no elasticity the scale must stay on the punch's side of the start.
  const Case cases[] = {{10, 1}, {1, 1}, {5, 0.5f}, {4, 0}};
  for (const Case& c : cases) {
    World world;
    Transform* t = world.Make("t")->transform();
    const Vec3 start{1, 2, 1}, punch{0.25f, -0.5f, 0};
    t->SetLocalScale(start);
    tween::PunchScale(t, punch, 1, c.vibrato, c.elasticity).SetEase(Ease::Linear);
    float lo = 0, hi = 0;  // along the punch, in units of its length
    // Stops one frame before the end, since the last frame is checked on its own for an exact
    // return to the start.
    for (int f = 0; f < 59; ++f) {
      world.Frame();
      // Turns the scale back into a share of the punch, 1 being start + punch. Both x and y must
      // give the same share, or the swing would leave the punch's direction. The punch's z is 0,
      // so z is compared directly instead of divided.
      float along = (t->localScale().x - start.x) / punch.x;
      EXPECT_NEAR((t->localScale().y - start.y) / punch.y, along, 1e-4f) << "one direction";
      EXPECT_EQ(t->localScale().z, start.z);
      lo = std::min(lo, along);
      hi = std::max(hi, along);
    }
    EXPECT_LE(hi, 1 + c.elasticity) << c.vibrato;
    EXPECT_GE(lo, -(1 + c.elasticity)) << c.vibrato;
    EXPECT_GT(hi, 0.5f) << "it swings out towards start + punch";
    if (c.elasticity == 0 || c.vibrato == 1)
      EXPECT_GE(lo, 0.0f) << "no swing past the start";
    else
      EXPECT_LT(lo, -0.1f * c.elasticity) << "swings past the start";
    world.Frame();
    EXPECT_EQ(t->localScale(), start) << c.vibrato << " ends exactly at the start";
  }
}

TEST_F(TweenTest, PunchPositionAndRotationEndWhereTheyStarted) {
  Transform* t = Make("t", {1, 2, 3});
  t->SetLocalEulerAngles({0, 30, 0});
  Quat q = t->localRotation();
  tween::PunchPosition(t, {0, 1, 0}, 0.5f);
  // The two punches run together on one transform, and each must leave the part that the other
  // writes alone.
  tween::PunchRotation(t, {0, 0, 20}, 0.5f, 5, 1);
  w.Advance(0.25f);
  EXPECT_NE(t->localPosition(), Vec3(1, 2, 3));
  EXPECT_GT(Quat::Angle(q, t->localRotation()), 1.0f);
  w.Advance(0.25f);
  EXPECT_EQ(t->localPosition(), Vec3(1, 2, 3));
  EXPECT_NEAR(Quat::Angle(q, t->localRotation()), 0, 0.05f);
}

TEST_F(TweenTest, RotationGoesTheShortestWayAcross180Degrees) {
  Transform* t = Make("t");
  t->SetLocalEulerAngles({0, 170, 0});
  Quat start = t->localRotation();
  // From 170 to -170 is 20 degrees across 180 but 340 degrees through 0, which is what blending
  // the angle as a plain number would take.
  tween::LocalRotate(t, {0, -170, 0}, 1).SetEase(Ease::Linear);
  float widest = 0;
  for (int f = 0; f < 30; ++f) {
    w.Frame();
    // The widest angle seen in any frame is kept, because a turn going the long way round could
    // still look right at a single sample.
    widest = std::max(widest, Quat::Angle(start, t->localRotation()));
  }
  EXPECT_NEAR(t->localEulerAngles().y, 180, 0.05f);
  w.Advance(0.5f);
  EXPECT_NEAR(Quat::Angle(t->localRotation(), Quat::Euler(0, 190, 0)), 0, 0.05f);
  EXPECT_LE(widest, 10.5f) << "half of the 20 degree way, never the long way round";

  // World rotation under a turned parent ends at the asked world angles.
  Transform* parent = Make("parent");
  parent->SetEulerAngles({0, 90, 0});
  Transform* c = Make("child");
  c->SetParent(parent, false);
  // The parent is turned by 90 degrees, so the end has to be converted into the child's local
  // space; writing it as a local rotation would be off by that turn.
  tween::Rotate(c, {0, 0, 45}, 0.5f);
  w.Advance(0.5f);
  EXPECT_NEAR(Quat::Angle(c->rotation(), Quat::Euler(0, 0, 45)), 0, 0.05f);
}

TEST_F(TweenTest, RotateByAddsTurnsAboutLocalOrWorldAxes) {
  Transform* wheel = Make("wheel");
  wheel->SetLocalEulerAngles({30, 0, 0});
  Quat start = wheel->localRotation();
  // Three turns end on the rotation they began with, so start and end rotations alone would show
  // no movement. The angle itself has to be tweened, here at 360 degrees per second.
  tween::RotateBy(wheel, {0, 0, -1080}, 3).SetEase(Ease::Linear);
  w.Advance(0.25f);  // -90 about its own z
  // A turn multiplied on the right of the start rotation is about the wheel's own axis, which is
  // tilted by 30 degrees.
  EXPECT_NEAR(Quat::Angle(wheel->localRotation(), start * Quat::AngleAxis(-90, {0, 0, 1})), 0,
              0.05f);
  w.Advance(1.25f);  // -540: half a turn from the start, the long way
  EXPECT_NEAR(Quat::Angle(start, wheel->localRotation()), 180, 0.05f);
  w.Advance(1.5f);
  EXPECT_NEAR(Quat::Angle(start, wheel->localRotation()), 0, 0.05f) << "three whole turns";

  Transform* vat = Make("vat");
  vat->SetEulerAngles({0, 0, 30});
  Quat tilted = vat->rotation();
  tween::RotateBy(vat, {0, 360, 0}, 1, RotateSpace::World).SetEase(Ease::Linear);
  w.Advance(0.25f);
  // Multiplied on the left instead, the turn is about the world's y axis, and the tilt is carried
  // round with it.
  EXPECT_NEAR(Quat::Angle(vat->rotation(), Quat::AngleAxis(90, {0, 1, 0}) * tilted), 0, 0.05f);
  w.Advance(0.75f);
  EXPECT_NEAR(Quat::Angle(vat->rotation(), tilted), 0, 0.05f);
}

TEST_F(TweenTest, LookAtTurnsTowardsThePointFromWhereTheTweenStarts) {
  Transform* t = Make("t");
  tween::LookAt(t, {5, 0, 5}, 1).SetDelay(0.5f).SetEase(Ease::Linear);
  t->SetPosition({5, 0, 0});  // moved before the tween starts: it looks along +z from here
  w.Advance(1.5f);
  // Along +z from where it stood at the start, not towards the point as seen from the origin.
  ExpectNear(t->forward(), {0, 0, 1}, 1e-3f);

  Transform* u = Make("u");
  tween::LookAt(u, {1, 0, 0}, 1).SetEase(Ease::Linear);
  w.Advance(0.5f);
  // Half of the 90 degree turn from +z to +x is 45 degrees, where both parts are the square root
  // of one half.
  ExpectNear(u->forward(), {std::sqrt(0.5f), 0, std::sqrt(0.5f)}, 1e-3f);
  w.Advance(0.5f);
  ExpectNear(u->forward(), {1, 0, 0}, 1e-4f);
}

TEST_F(TweenTest, StraightPathWithResolution10MovesAtConstantSpeedThroughThreePoints) {
  Transform* t = Make("t");
  Calls calls;
  // The starting position counts as the first point, so the path has three legs of 2 units: 6
  // units in 6 s, or one per second.
  calls.Watch(tween::Path(t, {{2, 0, 0}, {2, 0, 2}, {0, 0, 2}}, 6, PathType::Linear, 10)
                  .SetEase(Ease::Linear));
  // Each time is an advance from the sample before, so the checks fall at 1, 2, 3 and 4.5 s. The
  // last is 0.5 units into the third leg, at x = 1.5.
  const struct {
    float at;
    Vec3 expected;
  } samples[] = {{1, {1, 0, 0}}, {1, {2, 0, 0}}, {1, {2, 0, 1}}, {1.5f, {1.5f, 0, 2}}};
  for (const auto& s : samples) {
    w.Advance(s.at);
    ExpectNear(t->position(), s.expected, 1e-3f);
  }
  w.Advance(1.5f);
  EXPECT_EQ(t->position(), Vec3(0, 0, 2)) << "ends exactly on the last point";
  EXPECT_EQ(calls.complete, 1);
}

TEST_F(TweenTest, CurvedPathPassesThroughItsPointsAtNearlyConstantSpeed) {
  Transform* t = Make("t");
  const Vec3 points[] = {{2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
  tween::Path(t, points, 2, PathType::CatmullRom, 10).SetEase(Ease::Linear);
  float nearest[3] = {1e9f, 1e9f, 1e9f};
  std::vector<float> steps;
  Vec3 last = t->position();
  for (int f = 0; f < 120; ++f) {
    w.Frame();
    for (int i = 0; i < 3; ++i)
      nearest[i] = std::min(nearest[i], Vec3::Distance(t->position(), points[i]));
    steps.push_back(Vec3::Distance(last, t->position()));
    last = t->position();
  }
  // The path is at least 6 units long and takes 120 frames, so a frame covers 0.05 or more and a
  // point may fall between two of them.
  for (float d : nearest) EXPECT_LT(d, 0.06f);
  float mean = 0;
  for (float s : steps) mean += s / static_cast<float>(steps.size());
  // Moving evenly in the curve's own parameter would speed up and slow down between the points;
  // steps within a tenth of the mean show that progress follows length.
  for (float s : steps) EXPECT_NEAR(s, mean, mean * 0.1f);
  EXPECT_EQ(t->position(), Vec3(0, 0, 2));
}

TEST_F(TweenTest, BlendableMovesAddUpAndAxisMovesLeaveTheOtherAxes) {
  Transform* t = Make("t", {1, 0, 0});
  // Each of these must add only its own change since its last update. The x moves then give 1 + 2
  // + 1 = 4 and the yoyo on z cancels itself, while writing absolute positions would let the last
  // one win.
  tween::MoveBy(t, {2, 0, 0}, 1);
  tween::MoveBy(t, {0, 0, 3}, 0.5f).SetLoops(2, LoopType::Yoyo);  // out and back
  tween::MoveBy(t, {1, 0, 0}, 0.5f);
  w.Advance(1);
  ExpectNear(t->position(), {4, 0, 0});

  Transform* u = Make("u", {0, 1, 0});
  // Each axis tween has to keep the other axes as they are at that moment, or the two would undo
  // each other and y would lose its 1.
  tween::MoveX(u, 3, 1);
  tween::MoveZ(u, -2, 0.5f);
  w.Advance(1);
  EXPECT_EQ(u->position(), Vec3(3, 1, -2));

  Transform* s = Make("s");
  tween::ScaleY(s, 3, 0.5f);
  tween::ScaleX(s, 0, 0.5f);
  w.Advance(0.5f);
  EXPECT_EQ(s->localScale(), Vec3(0, 3, 1));
}

// Blendable and relative moves add up and land exactly on start plus the sum of their
// offsets, however many frames they take and however large the position is.
TEST_F(TweenTest, BlendedMovesLandExactlyOnTheSumOfTheirOffsets) {
  enum How { By, LocalBy, RelativeX, RelativeLocalX };
  struct Move {
    How how;
    float offset, duration;
    Ease ease;
  };
  struct Case {
    const char* name;
    float start, frame;
    std::vector<Move> moves;
  };
  const Case cases[] = {
      {"+3 from 1000 in 1 ms frames", 1000, 0.001f, {{By, 3, 3, Ease::OutQuad}}},
      {"+3 from 1000 locally", 1000, 0.001f, {{LocalBy, 3, 3, Ease::InOutSine}}},
      {"relative +1 and +2 from 5", 5, World::kFrame,
       {{RelativeLocalX, 1, 1, Ease::OutQuad}, {RelativeLocalX, 2, 1, Ease::OutQuad}}},
      {"relative +1 and +2 ending apart", 5, World::kFrame,
       {{RelativeX, 1, 0.7f, Ease::InOutSine}, {RelativeX, 2, 1.3f, Ease::OutBack}}},
      {"a blend and a relative move, 1 ms frames", 1000, 0.001f,
       {{By, 0.1f, 0.9f, Ease::Linear}, {RelativeX, 0.2f, 1.1f, Ease::OutQuad}}},
      {"three, one backwards", 100, World::kFrame,
       {{By, 0.7f, 0.5f, Ease::OutBack},
        {LocalBy, -0.3f, 0.8f, Ease::InQuad},
        {RelativeLocalX, 0.45f, 0.65f, Ease::OutSine}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform* t = Make("t", {c.start, 2, 0});
    double sum = c.start;
    for (const Move& m : c.moves) {
      Tween tw = m.how == By        ? tween::MoveBy(t, {m.offset, 0, 0}, m.duration)
                 : m.how == LocalBy ? tween::LocalMoveBy(t, {m.offset, 0, 0}, m.duration)
                 : m.how == RelativeX
                     ? tween::MoveX(t, m.offset, m.duration).SetRelative()
                     : tween::LocalMoveX(t, m.offset, m.duration).SetRelative();
      tw.SetEase(m.ease);
      sum += m.offset;
    }
    for (int i = 0; i < 100000 && w.engine.tweens.aliveCount() > 0; ++i) w.engine.Frame(c.frame);
    EXPECT_EQ(w.engine.tweens.aliveCount(), 0u);
    EXPECT_EQ(t->position(), Vec3(static_cast<float>(sum), 2, 0));
  }
}

// The tutorial arrow's bob: an endless yoyo of a blendable move, with a spin beside it. It is
// exactly back on its start at the end of every other loop, hour after hour, and a blend
// that comes and goes meanwhile leaves its own offset exactly.
TEST_F(TweenTest, AnEndlessYoyoBlendReturnsExactlyToItsStartEveryLoop) {
  Transform* arrow = Make("arrow", {100, 3, 0});
  std::vector<Vec3> ends;
  tween::MoveBy(arrow, {0, -0.5f, 0}, 0.5f)
      .SetEase(Ease::InOutSine)
      .SetLoops(-1, LoopType::Yoyo)
      .OnStep([&] { ends.push_back(arrow->position()); });
  tween::RotateBy(arrow, {0, 360, 0}, 3, RotateSpace::World)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Restart);
  w.Advance(1000);
  ASSERT_GE(ends.size(), 1990u);
  for (size_t i = 0; i < ends.size(); ++i)
    ASSERT_EQ(ends[i], Vec3(100, i % 2 ? 3.0f : 2.5f, 0)) << "loop " << i;

  const size_t before = ends.size();
  tween::MoveBy(arrow, {0.3f, 0.2f, 0}, 0.7f).SetEase(Ease::OutBack);
  w.Advance(10);
  const float x = static_cast<float>(100.0 + static_cast<double>(0.3f));
  for (size_t i = before + 2; i < ends.size(); ++i) {
    const double y = (i % 2 ? 3.0 : 2.5) + static_cast<double>(0.2f);
    ASSERT_EQ(ends[i], Vec3(x, static_cast<float>(y), 0)) << "loop " << i;
  }
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStartValue) {
  Transform* t = Make("t", {0, 1, 0});
  // After the delay the tween starts from -1 and ends at -1 + 2 = 1. An offset from where it was
  // made would end at 3, and an absolute end at 2.
  tween::LocalMoveY(t, 2, 0.5f).SetRelative().SetDelay(0.25f);
  t->SetLocalPosition({0, -1, 0});  // what counts is where it is when it starts
  w.Advance(0.75f);
  EXPECT_EQ(t->localPosition(), Vec3(0, 1, 0));
  Box b;
  b.v = 5;
  ToValue(b, -1, 0.5f).SetRelative();
  w.Advance(0.5f);
  EXPECT_EQ(b.v, 4.0f);
}

TEST_F(TweenTest, ColourAndAlphaThroughGetterAndSetter) {
  struct Image : Behaviour {
    Color color{1, 0.5f, 0, 1};
  };
  auto* image = w.Make<Image>("image");
  // The setter takes a whole colour, so the tween has to pass the other channels back as the
  // getter gave them.
  tween::Alpha([image] { return image->color; }, [image](Color c) { image->color = c; }, 0, 0.5f,
               image)
      .SetEase(Ease::Linear);
  w.Advance(0.25f);
  EXPECT_NEAR(image->color.a, 0.5f, 1e-3f);
  EXPECT_EQ(image->color.r, 1.0f) << "alpha only";
  w.Advance(0.25f);
  EXPECT_EQ(image->color, Color(1, 0.5f, 0, 0));
  tween::To([image] { return image->color; }, [image](Color c) { image->color = c; },
            Color(0, 0, 1, 1), 0.5f, image);
  w.Advance(0.5f);
  EXPECT_EQ(image->color, Color(0, 0, 1, 1));
  // Nothing is left to kill: both tweens named the image as their target and both have finished.
  EXPECT_EQ(tween::Kill(image), 0);
}

// ---- sequences ----

TEST_F(TweenTest, SequenceTimingWithAppendJoinInsertIntervalAndCallbacks) {
  Transform* t = Make("t");
  std::vector<std::pair<std::string, double>> log;
  auto note = [&log, this](const char* what) { log.emplace_back(what, Now()); };
  Box inserted;
  // Append places a step at the sequence's end, Join beside the step last appended, and Insert at
  // a given time without moving what follows. Here the first move and the scale fill 0 to 1 s, the
  // second move 1 to 1.5 s and the interval the rest up to 2 s.
  Sequence s = tween::NewSequence();
  s.AppendCall([&] { note("begin"); })
      .Append(tween::MoveX(t, 1, 1).SetEase(Ease::Linear))
      .Join(tween::Scale(t, 2, 1).SetEase(Ease::Linear))
      .Append(tween::MoveX(t, 3, 0.5f).SetEase(Ease::Linear))  // starts from x = 1
      .Insert(0.25f, ToValue(inserted, 1, 0.25f).OnStart([&] { note("inserted"); }))
      .InsertCall(0.5f, [&] { note("half"); })
      .AppendCall([&] { note("moved"); })
      .AppendInterval(0.5f)
      .AppendCall([&] { note("end"); });
  s.OnComplete([&] { note("complete"); });
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);

  w.Advance(0.5f);
  ExpectNear(t->position(), {0.5f, 0, 0});
  ExpectNear(t->localScale(), {1.5f, 1.5f, 1.5f});
  EXPECT_EQ(inserted.v, 1.0f);
  w.Advance(0.75f);
  // At 1.25 s the second move is half-way from 1 to 3. A start read while building would have been
  // 0, giving 1.5.
  ExpectNear(t->position(), {2, 0, 0});  // the second move read its start when reached
  w.Advance(1);

  // Each runs once, in the first frame whose update crosses its time; the sequence was made
  // between frames, so its time is the clock's, and time 0 is crossed by the first frame.
  const std::vector<std::pair<std::string, double>> expected = {
      {"begin", kFrame}, {"inserted", 0.25}, {"half", 0.5},
      {"moved", 1.5},    {"end", 2},         {"complete", 2}};
  // Stops the test on a difference, since the loop below indexes both lists by the same number.
  ASSERT_EQ(log.size(), expected.size());
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].first, expected[i].first);
    EXPECT_NEAR(log[i].second, expected[i].second, 1e-5) << log[i].first;
  }
  EXPECT_EQ(t->position(), Vec3(3, 0, 0));
  EXPECT_FALSE(s.IsAlive());
}

TEST_F(TweenTest, CallbackAtATimeRunsInTheFrameThatCrossesIt) {
  std::vector<int> frames;
  int frame = 0;
  tween::NewSequence()
      .InsertCall(0.5f, [&] { frames.push_back(frame); })
      .InsertCall(0.51f, [&] { frames.push_back(frame); })
      .AppendInterval(1);
  // The loop uses the outer variable, which the callbacks hold by reference, so they record the
  // number of the frame they run in.
  for (frame = 1; frame <= 90; ++frame) w.Frame();
  // 0.5 s is reached at frame 30; 0.51 s inside frame 31.
  EXPECT_EQ(frames, (std::vector<int>{30, 31}));
}

TEST_F(TweenTest, SequenceLoopsYoyoAndRestart) {
  // Yoyo: a callback is crossed on the way there and on the way back.
  Transform* t = Make("t");
  int crossed = 0, steps = 0;
  Sequence s = tween::NewSequence();
  s.Append(tween::MoveX(t, 1, 1).SetEase(Ease::Linear)).InsertCall(0.5f, [&] { ++crossed; });
  s.SetLoops(2, LoopType::Yoyo).OnStep([&] { ++steps; });
  w.Advance(1.25f);
  EXPECT_NEAR(t->position().x, 0.75f, 1e-3f);
  // At 1.25 s the way back has reached 0.75; the callback at 0.5 is crossed again only at 1.5 s.
  EXPECT_EQ(crossed, 1);
  w.Advance(0.75f);
  EXPECT_EQ(t->position().x, 0.0f);
  EXPECT_EQ(crossed, 2);
  EXPECT_EQ(steps, 2);

  // Restart: each loop plays from the start again; the step keeps the start it read.
  Transform* u = Make("u", {5, 0, 0});
  int begins = 0;
  Sequence r = tween::NewSequence();
  r.AppendCall([&] { ++begins; })
      .Append(tween::MoveX(u, 6, 0.5f).SetEase(Ease::Linear))
      .Append(tween::MoveX(u, 8, 0.5f).SetEase(Ease::Linear));
  r.SetLoops(3, LoopType::Restart);
  w.Advance(1.25f);
  // A quarter into the second loop the first move is half-way from 5 to 6. Reading its start again
  // would begin at 8 and give 7.
  EXPECT_NEAR(u->position().x, 5.5f, 1e-3f);
  EXPECT_EQ(begins, 2);
  w.Advance(1.75f);
  EXPECT_EQ(u->position().x, 8.0f);
  EXPECT_EQ(begins, 3);
  EXPECT_FALSE(r.IsAlive());
}

TEST_F(TweenTest, NestedSequencesPlayInPlaceAndReadStartsWhenReached) {
  Transform* t = Make("t");
  std::vector<std::string> log;
  Sequence inner = tween::NewSequence();
  inner.Append(tween::MoveY(t, 2, 0.5f).SetEase(Ease::Linear)).AppendCall([&] {
    log.push_back("inner");
  });
  inner.OnComplete([&] { log.push_back("inner complete"); });
  Sequence outer = tween::NewSequence();
  outer.Append(tween::MoveY(t, 1, 0.5f).SetEase(Ease::Linear)).Append(inner).AppendCall([&] {
    log.push_back("outer");
  });
  outer.OnComplete([&] { log.push_back("outer complete"); });
  EXPECT_FLOAT_EQ(outer.Duration(), 1.0f);
  w.Advance(0.75f);
  // The inner sequence starts at 0.5 s, when y is 1, so half-way to 2 it stands at 1.5; a start of
  // 0 would give 1.
  EXPECT_NEAR(t->position().y, 1.5f, 1e-3f);
  EXPECT_TRUE(inner.IsAlive());
  inner.Kill();  // a step belongs to its sequence: this does nothing
  w.Advance(0.25f);
  EXPECT_EQ(t->position().y, 2.0f);
  // All four fall at 1 s. The inner sequence finishes completely, its own completion included,
  // before the outer one goes on to its next step.
  EXPECT_EQ(log, (std::vector<std::string>{"inner", "inner complete", "outer", "outer complete"}));
}

TEST_F(TweenTest, CompletingASequenceRunsEveryCallbackAheadInOrder) {
  Transform* t = Make("t");
  std::vector<std::string> log;
  Sequence s = tween::NewSequence();
  for (const char* name : {"a", "b", "c", "d"})
    s.AppendInterval(0.25f).AppendCall([&log, name] { log.push_back(name); });
  s.Insert(0, tween::MoveX(t, 4, 1).OnComplete([&] { log.push_back("moved"); }));
  s.SetLoops(2).OnStep([&] { log.push_back("loop"); }).OnComplete([&] {
    log.push_back("complete");
  });
  w.Advance(0.6f);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  // Plays the rest of this loop and the whole second one inside the call, without a frame, so the
  // log can be compared right away.
  s.Complete();
  // In time order: the move ends at 1 s, together with "d" and after it in the order added.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "moved", "d", "loop", "a", "b", "c",
                                           "moved", "d", "loop", "complete"}));
  EXPECT_EQ(t->position().x, 4.0f);
  EXPECT_FALSE(s.IsAlive());
}

TEST_F(TweenTest, RewindingASequenceRestoresEveryStepPausedAndCallsNothing) {
  Transform* t = Make("t", {1, 0, 0});
  int calls = 0;
  Sequence s = tween::NewSequence();
  s.Append(tween::MoveX(t, 2, 0.5f))
      .AppendCall([&] { ++calls; })
      .Append(tween::Scale(t, 3, 0.5f))
      .Join(tween::MoveX(t, 5, 0.5f));
  w.Advance(0.75f);
  EXPECT_EQ(calls, 1);
  // Two steps write x, and the later one started from 2. It has to be undone before the first, or
  // x would be left at 2 instead of 1.
  s.Rewind();
  EXPECT_EQ(t->position(), Vec3(1, 0, 0));
  EXPECT_EQ(t->localScale(), Vec3(1, 1, 1));
  // Going back over the time of the callback does not run it; playing forward again does, which
  // makes the count 2 below.
  EXPECT_EQ(calls, 1);
  w.Advance(0.5f);
  EXPECT_EQ(t->position(), Vec3(1, 0, 0)) << "paused";
  s.Play();
  w.Advance(1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(t->position(), Vec3(5, 0, 0));
}

TEST_F(TweenTest, MissingTransformKeepsTheSequenceOnTime) {
  double at = -1;
  // The sequence handle is dropped at once, and the engine keeps the sequence running. A move
  // without a transform writes nothing but still takes up its 0.5 s.
  tween::NewSequence().Append(tween::Move(nullptr, {1, 1, 1}, 0.5f)).AppendCall([&] {
    at = Now();
  });
  w.Advance(1);
  EXPECT_NEAR(at, 0.5, 1e-5);
}

// ---- control by target, dead targets, handles ----

TEST_F(TweenTest, KillCompletePauseAndPlayByTarget) {
  Transform* a = Make("a");
  Transform* b = Make("b");
  Calls ca, cb;
  ca.Watch(tween::MoveX(a, 1, 1));
  tween::Scale(a, 2, 1);
  cb.Watch(tween::MoveX(b, 1, 1));
  Sequence s = tween::NewSequence();
  s.Append(tween::MoveZ(a, 1, 1)).Append(tween::MoveZ(b, 1, 1));
  w.Advance(0.5f);
  Vec3 where = a->position();
  EXPECT_TRUE(w.engine.tweens.IsTweening(a));
  EXPECT_EQ(tween::Kill(a), 3) << "a step of another sequence is reached too";
  EXPECT_FALSE(w.engine.tweens.IsTweening(a));
  EXPECT_EQ(ca.kill, 1);
  EXPECT_EQ(ca.complete, 0);
  EXPECT_EQ(tween::Pause(b), 2);
  w.Advance(0.25f);
  EXPECT_EQ(a->position(), where) << "killed tweens and steps stop where they are";
  EXPECT_TRUE(s.IsAlive()) << "the sequence plays on without its step";
  EXPECT_NEAR(b->position().x, 0.75f, 1e-4f);
  EXPECT_EQ(tween::Play(b), 2);
  EXPECT_EQ(tween::Kill(b, true), 2);
  EXPECT_EQ(b->position(), Vec3(1, 0, 1)) << "the move and the step not yet reached, both ended";
  EXPECT_EQ(cb.complete, 1);
  EXPECT_EQ(cb.kill, 1);

  // A value tween and a sequence count for the target they were given.
  Box box;
  Transform* c = Make("c");
  ToValue(box, 1, 1).SetTarget(b);
  Sequence t = tween::NewSequence();
  t.Append(tween::MoveZ(c, 1, 1)).SetTarget(b);
  EXPECT_EQ(tween::Complete(b), 2);
  EXPECT_EQ(box.v, 1.0f);
  EXPECT_EQ(c->position().z, 1.0f);
}

// By target reaches steps anywhere in a sequence: nested ones too, paused and completed
// ones, and a step whose own update asks for its completion.
TEST_F(TweenTest, ByTargetCallsReachStepsOfSequencesNestedAnywhere) {
  Transform* a = Make("a");
  Transform* b = Make("b");
  Calls step;
  int called = 0;
  Sequence inner = tween::NewSequence();
  inner.Append(step.Watch(tween::MoveX(a, 1, 1).SetEase(Ease::Linear)));
  Sequence outer = tween::NewSequence();
  outer.Append(inner).Join(tween::MoveX(b, 1, 1).SetEase(Ease::Linear)).AppendCall([&] {
    ++called;
  });
  w.Advance(0.25f);
  EXPECT_TRUE(w.engine.tweens.IsTweening(a));
  EXPECT_EQ(tween::Pause(a), 1);
  w.Advance(0.25f);
  EXPECT_NEAR(a->position().x, 0.25f, 1e-4f) << "a paused step holds";
  EXPECT_NEAR(b->position().x, 0.5f, 1e-4f) << "the rest plays on";
  EXPECT_EQ(tween::Play(a), 1);
  w.Frame();
  EXPECT_NEAR(a->position().x, 0.5f + World::kFrame, 1e-4f) << "then goes where the playhead is";
  EXPECT_EQ(tween::Complete(a), 1);
  EXPECT_EQ(a->position().x, 1.0f);
  EXPECT_EQ(step.complete, 1);
  EXPECT_EQ(step.kill, 1);
  EXPECT_FALSE(w.engine.tweens.IsTweening(a));
  w.Advance(0.6f);
  EXPECT_EQ(b->position().x, 1.0f);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(step.complete, 1) << "a completed step is not played again";

  // Completing itself from its own update: done once its update has unwound.
  Transform* c = Make("c");
  Calls self;
  Sequence s = tween::NewSequence();
  s.Append(self.Watch(tween::MoveX(c, 2, 1)).OnUpdate([&] {
    ++self.update;
    tween::Kill(c, true);
  }));
  w.Frame();
  w.Frame();
  EXPECT_EQ(c->position().x, 2.0f);
  EXPECT_EQ(self.complete, 1);
  EXPECT_EQ(self.kill, 1);
}

// A step completed by target plays to its end alone: the steps beside it, one that has ended
// and one not yet reached, are neither played again nor started early.
TEST_F(TweenTest, AStepCompletedByTargetLeavesTheOtherStepsAsTheyWere) {
  Transform* x = Make("x");
  Box a, c;
  Calls first, later;
  Sequence s = tween::NewSequence();
  s.Append(first.Watch(ToValue(a, 1, 0.5f)))
      .Insert(0, tween::MoveX(x, 3, 2))
      .Insert(1.5f, later.Watch(ToValue(c, 1, 0.25f)));
  w.Advance(1);
  ASSERT_EQ(first.complete, 1);
  const int updates = first.update;
  EXPECT_EQ(tween::Complete(x), 1);
  EXPECT_EQ(x->position().x, 3.0f);
  w.Advance(0.25f);
  EXPECT_EQ(first.update, updates) << "an ended step is not played again";
  EXPECT_EQ(later.start, 0) << "nor is one not yet reached started";
  EXPECT_EQ(c.v, 0.0f);
  w.Advance(1);
  EXPECT_EQ(later.complete, 1);
  EXPECT_EQ(c.v, 1.0f);
  EXPECT_FALSE(s.IsAlive());
}

// Tweens a behaviour owns die with it, as its timers do: the transform tween of another
// object's transform and the sequence alike, calling nothing.
TEST_F(TweenTest, OwnedTweensDieQuietlyWithTheirBehaviourAndAreKilledByIt) {
  struct Owner : Behaviour {
    int calls = 0;
    Sequence Show(Transform* t) {
      Own(tween::MoveX(t, 5, 1)).OnComplete([this] { ++calls; }).OnKill([this] { ++calls; });
      Sequence s = NewSequence();
      s.Append(tween::MoveY(t, 1, 0.5f)).AppendCall([this] { ++calls; }).AppendInterval(1);
      s.OnKill([this] { ++calls; });
      return s;
    }
  };
  Transform* t = Make("t");
  Owner* owner = w.Make<Owner>("owner");
  Sequence s = owner->Show(t);
  EXPECT_TRUE(w.engine.tweens.IsTweening(owner));
  w.Advance(0.25f);
  w.engine.scene.Destroy(owner->gameObject());
  w.Frame();  // freed at the end of this frame
  const Vec3 at = t->position();
  w.Advance(1.5f);
  EXPECT_EQ(t->position(), at) << "nothing moves for a behaviour that is gone";
  EXPECT_FALSE(s.IsAlive());
  EXPECT_EQ(w.engine.tweens.aliveCount(), 0u);

  Owner* second = w.Make<Owner>("second");
  second->Show(t);
  EXPECT_EQ(tween::Kill(second), 2);
  EXPECT_EQ(second->calls, 2) << "killed by its owner: each calls OnKill";
  EXPECT_EQ(w.engine.tweens.aliveCount(), 0u);
}

TEST_F(TweenTest, TweenOfADestroyedTargetDiesQuietly) {
  Transform* t = Make("t");
  GameObject* owner = w.Make("owner");
  Box box;
  Calls move, value, seq;
  Tween m = move.Watch(tween::MoveX(t, 5, 1));
  Tween v = value.Watch(ToValue(box, 1, 1).SetTarget(owner));
  Sequence s = tween::NewSequence();
  // The step moves t, but the sequence itself belongs to owner, so it is the loss of owner that
  // has to end the whole sequence.
  s.Append(tween::MoveY(t, 1, 1)).SetTarget(owner);
  seq.Watch(s);
  int after = 0;
  // This sequence has no target of its own; losing the transform silences the step without ending
  // the sequence.
  Sequence other = tween::NewSequence();
  other.Append(tween::MoveZ(t, 1, 0.5f)).AppendCall([&] { ++after; });
  w.Advance(0.25f);
  w.engine.scene.Destroy(t->gameObject());
  w.engine.scene.Destroy(owner);
  w.Advance(1);
  EXPECT_FALSE(m.IsAlive());
  EXPECT_FALSE(v.IsAlive());
  EXPECT_FALSE(s.IsAlive());
  for (const Calls* c : {&move, &value, &seq}) {
    EXPECT_EQ(c->complete, 0);
    EXPECT_EQ(c->kill, 0) << "not even OnKill";
    // 15 frames before the destruction, and at most the one in which it takes effect.
    EXPECT_LE(c->update, 16) << "nothing after the target went";
  }
  EXPECT_EQ(after, 1) << "a sequence whose step lost its target plays on";
  EXPECT_FALSE(other.IsAlive());

  // Asked to complete after its target went but before an update noticed: still quiet.
  GameObject* gone = w.Make("gone");
  Box late;
  Calls lateCalls;
  Tween l = lateCalls.Watch(ToValue(late, 1, 1).SetTarget(gone));
  w.Frame();
  w.engine.scene.Destroy(gone);
  w.Frame();  // destroyed at the end of this frame
  float last = late.v;
  l.Complete();
  EXPECT_FALSE(l.IsAlive());
  // Completing would normally write the end value 1; with the target gone the value must stay as
  // the last update left it.
  EXPECT_EQ(late.v, last);
  EXPECT_EQ(lateCalls.complete + lateCalls.kill, 0);
}

TEST_F(TweenTest, AfterCallsOnceOnGameTimeAndDiesWithItsTarget) {
  GameObject* owner = w.Make("owner");
  std::vector<double> at;
  tween::After(0.5f, [&] { at.push_back(Now()); });
  tween::After(
      0.5f, [&] { at.push_back(-1); }, owner);
  w.engine.clock.timeScale = 0.5f;
  w.Advance(0.5f);
  EXPECT_TRUE(at.empty()) << "half a second of real time is a quarter of game time";
  EXPECT_EQ(tween::Kill(owner), 1);
  // A second half second of real time brings game time to 0.5 s. The call tied to owner would add
  // -1 now had it not been killed.
  w.Advance(0.5f);
  EXPECT_EQ(at.size(), 1u);
  w.Advance(1);
  EXPECT_EQ(at.size(), 1u);
}

TEST_F(TweenTest, CapturesAreReleasedWhenTheTweenGoes) {
  auto token = std::make_shared<int>(7);
  Box b;
  Sequence s = tween::NewSequence();
  s.Append(ToValue(b, 1, 0.25f).OnComplete([token] {})).AppendCall([token] {});
  s.OnKill([token] {});
  Tween k = ToValue(b, 2, 5).OnUpdate([token] {});
  tween::To([token] { return 0.0f; }, [token](float) {}, 1, 0.25f);  // getter and setter too
  // The local itself, four callbacks, and the getter and setter of the last tween make seven.
  EXPECT_EQ(token.use_count(), 7);
  w.Advance(0.5f);
  // This tween lasts 5 s, so it is still running and has to be ended by hand; the others have
  // finished by themselves.
  k.Kill();
  EXPECT_EQ(token.use_count(), 1) << "the pool keeps no copy of a finished tween's callbacks";
}

TEST_F(TweenTest, HandlesStaySafeAfterTheirTweenIsGone) {
  // An empty handle accepts control calls and chained settings without effect, so callers need not
  // test it first.
  Tween none;
  none.Kill();
  none.Complete();
  none.SetEase(Ease::InBack).OnComplete([] {});
  EXPECT_FALSE(none.IsAlive());
  EXPECT_EQ(none.Elapsed(), 0.0f);

  Box a, b;
  Tween old = ToValue(a, 1, 0.5f);
  w.Advance(0.5f);
  EXPECT_FALSE(old.IsAlive());
  size_t capacity = w.engine.tweens.capacity();
  Tween fresh = ToValue(b, 1, 1);  // takes the freed slot
  // An unchanged capacity shows that the slot was reused, which is what makes the calls through
  // the old handle below a real trial.
  EXPECT_EQ(w.engine.tweens.capacity(), capacity);
  old.Kill();
  old.Pause();
  old.SetLoops(5);
  EXPECT_TRUE(fresh.IsPlaying()) << "the old handle does not reach the new tween";
  w.Advance(1);
  EXPECT_EQ(b.v, 1.0f);
}

TEST_F(TweenTest, FinishedTweensAndSequencesGoBackToThePool) {
  Transform* t = Make("t");
  auto round = [&] {
    for (int i = 0; i < 50; ++i) {
      tween::MoveX(t, 1, 0.1f).OnComplete([i] { (void)i; });
      tween::NewSequence().Append(tween::Scale(t, 2, 0.05f)).AppendInterval(0.05f).AppendCall([] {
      });
    }
    w.Advance(0.2f);
  };
  // The first round lets the pool grow to what one round needs. Later rounds start with all of
  // that handed back and must fit into it; a slot lost per round would raise the capacity.
  round();
  size_t capacity = w.engine.tweens.capacity();
  for (int i = 0; i < 5; ++i) round();
  EXPECT_EQ(w.engine.tweens.capacity(), capacity);
  EXPECT_EQ(w.engine.tweens.aliveCount(), 0u);
}

// Slots freed in a scattered order are handed out again: the new tweens and sequences take
// them without disturbing the tweens that live on, and all finish in the order made.
TEST_F(TweenTest, SlotsFreedInAnyOrderServeNewTweensAndKeepTheOrderMade) {
  constexpr int kOld = 300;  // several words of the pool's free map
  std::vector<Box> old(kOld), fresh(2 * kOld / 3);
  std::vector<Tween> handles;
  std::vector<int> finished;
  for (int i = 0; i < kOld; ++i)
    handles.push_back(ToValue(old[i], static_cast<float>(i + 1), 1).OnComplete([&finished, i] {
      finished.push_back(i);
    }));
  w.Frame();
  // Every third one, in a scrambled order.
  std::vector<int> killed;
  for (int k = 0; k < kOld; ++k)
    if ((k * 7) % kOld % 3 == 0) killed.push_back((k * 7) % kOld);
  for (int i : killed) handles[static_cast<size_t>(i)].Kill();
  const size_t capacity = w.engine.tweens.capacity();
  // No more slots than were freed: a sequence and its two steps take three.
  const size_t sequences = killed.size() / 3;
  for (size_t j = 0; j < 2 * sequences; j += 2) {
    const int id = kOld + static_cast<int>(j);
    tween::NewSequence()
        .Append(ToValue(fresh[j], 1, 0.5f))
        .Join(ToValue(fresh[j + 1], 2, 1))
        .OnComplete([&finished, id] { finished.push_back(id); });
  }
  EXPECT_EQ(w.engine.tweens.capacity(), capacity) << "the freed slots are used again";
  w.Advance(1.2f);

  std::vector<int> expected;
  for (int i = 0; i < kOld; ++i) {
    bool wasKilled = std::find(killed.begin(), killed.end(), i) != killed.end();
    if (!wasKilled) expected.push_back(i);
    if (wasKilled)
      EXPECT_LT(old[i].v, static_cast<float>(i + 1)) << i << " stopped where it was killed";
    else
      EXPECT_EQ(old[i].v, static_cast<float>(i + 1)) << i;
  }
  for (size_t j = 0; j < 2 * sequences; j += 2) {
    expected.push_back(kOld + static_cast<int>(j));
    EXPECT_EQ(fresh[j].v, 1.0f);
    EXPECT_EQ(fresh[j + 1].v, 2.0f);
  }
  EXPECT_EQ(finished, expected);
  EXPECT_EQ(w.engine.tweens.aliveCount(), 0u);
}

// A new tween is built over a freed slot without clearing what it does not use: nothing of
// the last tween there may show through. The first round fills the slots with every setting
// (delay, a target and an owner that are then destroyed, an overshooting ease, callbacks,
// steps of a sequence with a delayed one); the second takes the same slots with plain tweens.
TEST_F(TweenTest, ATweenInAFreedSlotKeepsNothingOfTheLastOne) {
  struct Owner : Behaviour {};
  Transform* t = Make("t");
  GameObject* kept = w.Make("kept");
  Owner* owner = w.Make<Owner>("owner");
  Box a, b, c;
  int oldCalls = 0;
  auto count = [&oldCalls] { ++oldCalls; };
  Sequence old = tween::NewSequence();
  old.Append(ToValue(a, 5, 1).SetDelay(0.5f).SetEase(Ease::OutBack, 4).OnStart(count))
      .Join(ToValue(b, 5, 2).SetTarget(kept).OnComplete(count).OnKill(count))
      .OnComplete(count);
  detail::SetOwner(tween::LocalJump(t, {0, 0, 3}, 2, 2, 1).SetDelay(0.25f).OnUpdate(count), owner);
  detail::SetOwner(ToValue(c, 5, 1).SetTarget(t->gameObject()).OnStep(count), owner);
  w.Frame();
  const size_t capacity = w.engine.tweens.capacity();
  EXPECT_EQ(tween::KillAll(), 3);
  w.engine.scene.Destroy(owner->gameObject());
  w.engine.scene.Destroy(t->gameObject());
  w.Frame();
  oldCalls = 0;

  // The same five slots: a sequence of two plain steps, and two plain tweens.
  Box s1, s2, p1, p2;
  Sequence fresh = tween::NewSequence().Append(ToValue(s1, 1, 0.5f)).Append(ToValue(s2, 1, 0.5f));
  Tween plain = ToValue(p1, 1, 1);
  Tween other = ToValue(p2, 1, 1);
  EXPECT_EQ(w.engine.tweens.capacity(), capacity) << "the freed slots are used again";
  EXPECT_EQ(fresh.Duration(), 1.0f) << "no step keeps an old delay";
  w.Frame();
  w.Advance(0.5f);
  EXPECT_TRUE(plain.IsAlive())
      << "a destroyed target or owner of the slot's last tween ends nothing";
  EXPECT_TRUE(other.IsAlive());
  EXPECT_EQ(tween::Kill(kept), 0) << "nothing new has the old target";
  // About half way, on the default ease, with no delay.
  const float e = plain.Elapsed();
  EXPECT_NEAR(e, 0.5f, 1.5f * kFrame);
  EXPECT_NEAR(p1.v, e * (2 - e), 1e-5f);
  EXPECT_NEAR(p2.v, e * (2 - e), 1e-5f);
  EXPECT_EQ(s1.v, 1.0f);
  EXPECT_LT(s2.v, 0.25f) << "the second step has just begun";
  w.Advance(0.6f);
  EXPECT_EQ(s2.v, 1.0f);
  EXPECT_EQ(p1.v, 1.0f);
  EXPECT_EQ(oldCalls, 0) << "no callback of the last tweens runs";
  EXPECT_EQ(w.engine.tweens.aliveCount(), 0u);
}

// ---- callbacks that change tweens ----

TEST_F(TweenTest, CallbacksMayKillOrCompleteTheRunningTween) {
  Box a, b;
  Calls ca, cb;
  Tween ta = ca.Watch(ToValue(a, 1, 1));
  // Setting a callback replaces the one Watch gave, so this one counts for itself. If both ran,
  // the check would see 2, 4, 6 and miss 3.
  ta.OnUpdate([&] {
    ++ca.update;
    if (ca.update == 3) ta.Kill();
  });
  Tween tb = cb.Watch(ToValue(b, 1, 1).SetLoops(4));
  tb.OnStep([&] {
    ++cb.step;
    tb.Complete();  // asked while it plays: done as soon as this update unwinds
  });
  w.Advance(2);
  EXPECT_EQ(ca.update, 3);
  EXPECT_EQ(ca.kill, 1);
  EXPECT_EQ(ca.complete, 0);
  EXPECT_EQ(b.v, 1.0f);
  EXPECT_EQ(cb.complete, 1);
  EXPECT_EQ(cb.step, 4) << "the rest of the loops play in one go";
  EXPECT_FALSE(tb.IsAlive());
}

TEST_F(TweenTest, CallbackMayEndItsOwnSequence) {
  // Killing the sequence from one of its callbacks: nothing later runs.
  std::vector<int> log;
  Sequence s = tween::NewSequence();
  s.AppendInterval(0.1f)
      .AppendCall([&] {
        log.push_back(1);
        // The next callback lies at the same moment, 0.1 s, so the kill has to take hold within
        // the running update and not after it.
        s.Kill();
      })
      .AppendCall([&] { log.push_back(2); });
  w.Advance(0.5f);
  EXPECT_EQ(log, std::vector<int>{1});

  // Completing it: every later callback runs once, in order, then its completion.
  log.clear();
  Sequence c = tween::NewSequence();
  c.AppendInterval(0.1f)
      .AppendCall([&] {
        log.push_back(1);
        c.Complete();
      })
      .AppendInterval(1)
      .AppendCall([&] { log.push_back(2); })
      .OnComplete([&] { log.push_back(3); });
  // 0.2 s is far short of the sequence's 1.1 s, so 2 and 3 can only come from the completion asked
  // for in the callback.
  w.Advance(0.2f);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  // Runs past the time at which the sequence would have ended, to show that no callback comes
  // twice.
  w.Advance(1.5f);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST_F(TweenTest, CompletionMayStartTheNextTweenOnTheSameTarget) {
  Transform* t = Make("t");
  int legs = 0;
  // The function refers to itself by reference and has to outlive the chain. The completions of
  // the first four legs count to 4, and the last starts no further move.
  std::function<void()> walk = [&] {
    if (++legs < 4) tween::MoveX(t, t->position().x + 1, 0.25f).OnComplete([&] { walk(); });
  };
  tween::MoveX(t, 1, 0.25f).OnComplete([&] { walk(); });
  w.Advance(1.1f);
  EXPECT_EQ(legs, 4);
  EXPECT_EQ(t->position().x, 4.0f);
}

TEST_F(TweenTest, TweensMadeInBulkByACallbackLeaveTheRunningUpdateIntact) {
  Box dead;
  Tween gone = ToValue(dead, 1, 10);
  // The boxes exist before any tween refers to them, so their addresses stay fixed while the
  // tweens are being made.
  std::vector<Box> made(3000);
  Box x;
  // Shorter than a frame, so it ends in the first one and adds 3000 tweens while the update is
  // still walking the list, with the 20 others yet to come.
  ToValue(x, 1, 0.001f).OnComplete([&] {
    for (Box& m : made) ToValue(m, 1, 1);
  });
  std::vector<int> updates(20);
  std::vector<Box> others(updates.size());
  for (size_t i = 0; i < others.size(); ++i)
    ToValue(others[i], 1, 1).OnUpdate([&updates, i] { ++updates[i]; });
  gone.Kill();  // leaves a stale entry ahead of the others in the running list
  w.Frame();
  EXPECT_EQ(updates, std::vector<int>(20, 1)) << "each updated once, none skipped";
  // The short tween has finished and the killed one is gone, which leaves the 3000 and the 20.
  EXPECT_EQ(w.engine.tweens.aliveCount(), made.size() + others.size());
}

TEST_F(TweenTest, KillAllCompletingLeavesTweensMadeOnTheWay) {
  Box a, b, c;
  int completed = 0;
  ToValue(a, 1, 1).OnComplete([&] { ++completed; });
  ToValue(b, 1, 1).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completed; });
  ToValue(c, 1, 5).OnComplete([&] {
    ++completed;
    // The tween calling this is itself being completed, so the inner call must not complete it a
    // second time.
    tween::KillAll(true);  // from inside: the outer call goes on unharmed
    ToValue(c, 2, 1);      // made on the way: left running
  });
  w.Advance(0.25f);
  // Counts the three tweens that were running when the outer call began; the one made by the
  // callback is neither counted nor ended.
  EXPECT_EQ(tween::KillAll(true), 3);
  EXPECT_EQ(completed, 3);
  EXPECT_EQ(a.v, 1.0f);
  // Completing an endless yoyo brings it back to its start, so b ends at 0 and not at 1.
  EXPECT_EQ(b.v, 0.0f);
  EXPECT_EQ(c.v, 1.0f);
  EXPECT_EQ(w.engine.tweens.aliveCount(), 1u);
  w.Advance(1);
  EXPECT_EQ(c.v, 2.0f);
}

TEST(TweenDeterminism, SameRunTwiceGivesTheSameState) {
  auto run = [] {
    World world;
    Transform* t = world.Make("t")->transform();
    Sequence s = tween::NewSequence();
    s.Append(tween::Jump(t, {3, 0, 1}, 1, 2, 0.7f))
        .Join(tween::PunchScale(t, {0.2f, 0.2f, 0.2f}, 0.4f))
        .Append(tween::Path(t, {{0, 0, 0}, {1, 2, 3}}, 0.6f, PathType::CatmullRom))
        .SetLoops(3, LoopType::Yoyo);
    tween::RotateBy(t, {0, 0, 720}, 1.3f).SetEase(Ease::InOutBack);
    // A loop lasts 0.7 + 0.6 = 1.3 s, so this stops 0.4 s into the way back, with the path being
    // played in reverse.
    world.Advance(1.7f);
    return std::pair{t->position(), t->localRotation()};
  };
  auto first = run(), second = run();
  // Compared without a tolerance: the same steps on a new World must give the same bits, not just
  // close values.
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {
// A level change completes every tween from inside a tween's own completion, then starts
// the next fade: that fade must run its full course, not be swept up by the kill.
TEST_F(TweenTest, ATweenMadeAfterKillAllInsideACompletionRunsItsCourse) {
  Box a, b;
  double startedAt = -1, endedAt = -1;
  ToValue(a, 1, 0.5f).OnComplete([&] {
    CurrentEngine().tweens.KillAll(true);
    ToValue(b, 1, 0.5f)
        .SetDelay(0.25f)
        .OnStart([&] { startedAt = w.engine.clock.time(); })
        .OnComplete([&] { endedAt = w.engine.clock.time(); });
  });
  w.Advance(0.55f);
  EXPECT_LT(startedAt, 0) << "still in its delay";
  EXPECT_LT(endedAt, 0);
  w.Advance(1);
  EXPECT_NEAR(endedAt - startedAt, 0.5, 0.02);
}
}  // namespace
}  // namespace hl
