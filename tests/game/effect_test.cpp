// Feedback effects: what each request plays, the sound and haptics settings, the
// spacing of money sounds and haptics on game time, and where particles appear.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/data.h"
#include "platform/engine.h"
#include "platform/haptics.h"
#include "shared/feedback.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

// The effect object as the persistent scene has it, a fake haptics device, and half a
// second of play so that game time is well past zero.
class EffectTest : public ::testing::Test {
 protected:
  GameWorld w;
  // Not owned here: SetUp moves the device itself into the engine and keeps this pointer to read
  // what was played.
  FakeHaptics* haptics = nullptr;
  Feedback* effect = nullptr;

  void SetUp() override {
    auto fake = std::make_unique<FakeHaptics>();
    // Taken before the move below, since the unique_ptr is null once it has been moved from.
    haptics = fake.get();
    w.engine.SetHaptics(std::move(fake));
    // Each "$" value names a child listed below, and the matching Feedback field refers to that
    // child's component. A renamed child needs its "$" value renamed too.
    GameObject* g = w.Build(R"({"name": "Feedback", "components": {"Feedback": {
        "puff": "$Puff", "feather": "$Feather", "dust": "$Dust", "love": "$Love",
        "clickSound": "$Click", "moneySound": "$Money", "noMoneySound": "$NoMoney",
        "stackSound": "$Stack"}},
      "children": [{"name": "Puff", "components": {"ParticleSystem": {"preset": "Puff"}}},
                   {"name": "Feather", "components": {"ParticleSystem": {"preset": "Feathers"}}},
                   {"name": "Dust", "components": {"ParticleSystem": {"preset": "Dust"}}},
                   {"name": "Love", "components": {"ParticleSystem": {"preset": "Hearts"}}},
                   {"name": "Click", "components": {"AudioSource": {"clip": "Click"}}},
                   {"name": "Money", "components": {"AudioSource": {"clip": "Coin"}}},
                   {"name": "NoMoney", "components": {"AudioSource": {"clip": "NoMoney"}}},
                   {"name": "Stack", "components": {"AudioSource": {"clip": "StackPop"}}}]})");
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // `effect` without checking it.
    ASSERT_NE(g, nullptr);
    effect = g->GetComponent<Feedback>();
    w.Advance(0.5f);
  }
  int Plays(const AudioSource* s) const { return s->playCount(); }
  // The sum over all four sources lets a test notice a sound from the wrong source, which looking
  // at the expected one alone would miss.
  int AllPlays() const {
    return effect->clickSound->playCount() + effect->moneySound->playCount() +
           effect->noMoneySound->playCount() + effect->stackSound->playCount();
  }
};

// Runs each request once on the same effect object. Play counts carry over from row to row, so
// they are compared as differences, while the haptics record is emptied before each request.
TEST_F(EffectTest, EachRequestPlaysItsSoundAndItsHaptic) {
  struct Row {
    const char* name;
    void (*request)(Feedback&);
    // A pointer to member, so the table can name a source without an object; it is resolved
    // against `effect` in the loop.
    Ref<AudioSource> Feedback::*sound;  // the source it plays; null for none
    int light, medium;
  } rows[] = {
      {"Click", [](Feedback& e) { e.Click(); }, &Feedback::clickSound, 1, 0},
      {"Money", [](Feedback& e) { e.Money(); }, &Feedback::moneySound, 1, 0},
      {"NoMoney", [](Feedback& e) { e.NoMoney(); }, &Feedback::noMoneySound, 1, 0},
      {"Item", [](Feedback& e) { e.Item(); }, &Feedback::stackSound, 1, 0},
      {"LightVibro", [](Feedback& e) { e.LightVibro(); }, nullptr, 1, 0},
      {"Puff",
       [](Feedback& e) {
         e.Puff({0, 0, 0}, 2);
       },
       nullptr, 0, 1},
      {"Feather",
       [](Feedback& e) {
         e.Feather({0, 0, 0});
       },
       nullptr, 0, 0},
      {"Dust",
       [](Feedback& e) {
         e.Dust({0, 0, 0}, 3);
       },
       nullptr, 0, 0},
      {"Step",
       [](Feedback& e) {
         e.Step({0, 0, 0});
       },
       nullptr, 0, 0},
      {"Love",
       [](Feedback& e) {
         e.Love({0, 0, 0});
       },
       nullptr, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    w.Advance(0.1f);  // past every spacing
    haptics->played.clear();
    int before = AllPlays();
    int own = r.sound ? Plays((effect->*r.sound).get()) : 0;
    r.request(*effect);
    EXPECT_EQ(haptics->count(HapticType::Light), r.light);
    EXPECT_EQ(haptics->count(HapticType::Medium), r.medium);
    // The total must rise by exactly one, or by none for a silent request; the check on `own`
    // below then proves that the one play came from the right source.
    EXPECT_EQ(AllPlays() - before, r.sound ? 1 : 0);
    if (r.sound) {
      EXPECT_EQ(Plays((effect->*r.sound).get()), own + 1);
    }
  }
}

// Every row uses the same effect object, so a changed setting has to count from the very next
// request. The last row has both settings on but a device without support: the click is still
// heard and no tap is recorded.
TEST_F(EffectTest, SoundAndHapticsSettingsAreIndependent) {
  struct Case {
    bool sound, vibro, supported;
    int plays, taps;
  } cases[] = {{true, true, true, 1, 1},
               {false, true, true, 0, 1},
               {true, false, true, 1, 0},
               {false, false, true, 0, 0},
               {true, true, false, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("sound ") + (c.sound ? "on" : "off") + ", vibro " +
                 (c.vibro ? "on" : "off") + (c.supported ? "" : ", no haptics on the device"));
    Data::Set("Sound", c.sound);
    Data::Set("Vibro", c.vibro);
    haptics->isSupported = c.supported;
    // Keeps the previous row's click far enough back that spacing can't be what silences this one.
    w.Advance(0.1f);
    haptics->played.clear();
    int before = Plays(effect->clickSound.get());
    effect->Click();
    EXPECT_EQ(Plays(effect->clickSound.get()) - before, c.plays);
    EXPECT_EQ(static_cast<int>(haptics->played.size()), c.taps);
  }
}

// Single frames of chosen length place the requests at 0, 0.03, 0.07 and 0.13 s, on either side of
// the two limits.
TEST_F(EffectTest, MoneyRequestsCloseTogetherGiveOneSoundAndOneHaptic) {
  AudioSource* money = effect->moneySound.get();
  effect->Money();
  w.engine.Frame(0.03f);
  effect->Money();
  EXPECT_EQ(Plays(money), 1);
  EXPECT_EQ(haptics->played.size(), 1u);
  // Only 0.04 s after the refused request, which is less than either limit. Passing here shows
  // that spacing counts from the last request that played, and that a refused one doesn't restart
  // the wait.
  w.engine.Frame(0.04f);  // 0.07 s after the first: past both spacings
  effect->Money();
  EXPECT_EQ(Plays(money), 2);
  EXPECT_EQ(haptics->played.size(), 2u);

  // 0.06 s later the haptic may tap again (0.05 s) but the sound may not (1/15 s).
  w.engine.Frame(0.06f);
  effect->Money();
  EXPECT_EQ(Plays(money), 2);
  EXPECT_EQ(haptics->played.size(), 3u);
}

// With 10 ms frames a sound can come every seventh frame, as 0.07 s is the first step past 1/15 s:
// frames 0, 7, 14 up to 98, which makes 15.
TEST_F(EffectTest, AFloodOfRequestsTicksSteadilyWithinTheLimits) {
  // Five coins every 10 ms for a second: far more than the limits allow.
  for (int frame = 0; frame < 100; ++frame) {
    w.engine.Frame(0.01f);
    for (int i = 0; i < 5; ++i) effect->Money();
  }
  int sounds = Plays(effect->moneySound.get());
  int taps = static_cast<int>(haptics->played.size());
  EXPECT_LE(sounds, 15);
  EXPECT_GE(sounds, 14) << "spaced, not silenced";
  // A tap every fifth frame gives 20. The 0.05 s limit falls right on a frame, so rounding may
  // delay a tap to the sixth frame, which gives 17; the lower bound leaves room for that.
  EXPECT_LE(taps, 20);
  EXPECT_GE(taps, 16);
}

TEST_F(EffectTest, ParticlesAppearAtThePoint) {
  effect->Puff({1, 2, 3}, 6);
  ParticleSystem* puff = effect->puff.get();
  // The size argument becomes a uniform scale on the system's transform, so 6 is expected on all
  // three axes, and the second request has to replace it with 2, not multiply it.
  EXPECT_EQ(puff->transform()->position(), Vec3(1, 2, 3));
  EXPECT_EQ(puff->transform()->localScale(), Vec3(6, 6, 6));
  EXPECT_TRUE(puff->isPlaying());

  // The one puff system moves to the next request and starts again.
  w.Advance(0.2f);
  effect->Puff({-4, 0, 2}, 2);
  EXPECT_EQ(puff->transform()->position(), Vec3(-4, 0, 2));
  EXPECT_EQ(puff->transform()->localScale(), Vec3(2, 2, 2));
  EXPECT_TRUE(puff->isPlaying());

  // Dust and Step use the same particle system and differ only in how many particles they emit.
  struct Case {
    const char* name;
    void (*request)(Feedback&, Vec3);
    Ref<ParticleSystem> Feedback::*system;
    int emitted;  // particles out at once; -1: played instead
  } cases[] = {
      {"Feather", [](Feedback& e, Vec3 p) { e.Feather(p); }, &Feedback::feather, 2},
      {"Dust", [](Feedback& e, Vec3 p) { e.Dust(p, 20); }, &Feedback::dust, 20},
      {"Step", [](Feedback& e, Vec3 p) { e.Step(p); }, &Feedback::dust, 1},
      {"Love", [](Feedback& e, Vec3 p) { e.Love(p); }, &Feedback::love, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem* s = (effect->*c.system).get();
    // Without this, Step would also count the 20 particles left by the Dust row, since no frame
    // passes between the two.
    s->Clear();
    c.request(*effect, {5, 2.5f, -1});
    EXPECT_EQ(s->transform()->position(), Vec3(5, 2.5f, -1));
    if (c.emitted >= 0) {
      // Counted right after the request with no frame in between, so the particles must be emitted
      // at once and none has had time to move or expire.
      EXPECT_EQ(s->particleCount(), c.emitted);
      for (const Particle& p : s->particles())
        EXPECT_LT(Vec3::Distance(p.position, {5, 2.5f, -1}), 1) << "born at the point";
    } else {
      EXPECT_TRUE(s->isPlaying());
    }
  }
}

}  // namespace
}  // namespace hl
