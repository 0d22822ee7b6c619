// Feedback effects: what each request plays, the sound and haptics settings, the
// spacing of money sounds and haptics on game time, and where particles appear.
#include "player/effect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/data.h"
#include "platform/engine.h"
#include "platform/haptics.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

// The effect object as the persistent scene has it, a fake haptics device, and half a
// second of play so that game time is well past zero.
class EffectTest : public ::testing::Test {
 protected:
  GameWorld w;
  // The engine owns the device; this pointer only lets the tests read what was played and change
  // its settings.
  FakeHaptics* haptics = nullptr;
  Effect* effect = nullptr;

  void SetUp() override {
    auto fake = std::make_unique<FakeHaptics>();
    // The pointer is taken before the move, which leaves the unique_ptr empty.
    haptics = fake.get();
    w.engine.SetHaptics(std::move(fake));
    // Each sound has a source of its own, so the play counts tell which one a request used.
    GameObject* g = w.Build(R"({"name": "Effect", "components": {"Effect": {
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
    ASSERT_NE(g, nullptr);
    effect = g->GetComponent<Effect>();
    w.Advance(0.5f);
  }
  int Plays(const AudioSource* s) const { return s->playCount(); }
  // The sum over all four sources catches a request that plays a wrong or an extra sound.
  int AllPlays() const {
    return effect->clickSound->playCount() + effect->moneySound->playCount() +
           effect->noMoneySound->playCount() + effect->stackSound->playCount();
  }
};

TEST_F(EffectTest, EachRequestPlaysItsSoundAndItsHaptic) {
  struct Row {
    const char* name;
    void (*request)(Effect&);
    // A pointer to a member names the field without needing an effect object; the loop applies it
    // to the fixture's effect.
    Ref<AudioSource> Effect::*sound;  // the source it plays; null for none
    int light, medium;
  } rows[] = {
      {"Click", [](Effect& e) { e.Click(); }, &Effect::clickSound, 1, 0},
      {"Money", [](Effect& e) { e.Money(); }, &Effect::moneySound, 1, 0},
      {"NoMoney", [](Effect& e) { e.NoMoney(); }, &Effect::noMoneySound, 1, 0},
      {"Item", [](Effect& e) { e.Item(); }, &Effect::stackSound, 1, 0},
      {"LightVibro", [](Effect& e) { e.LightVibro(); }, nullptr, 1, 0},
      {"Puff",
       [](Effect& e) {
         e.Puff({0, 0, 0}, 2);
       },
       nullptr, 0, 1},
      {"Feather",
       [](Effect& e) {
         e.Feather({0, 0, 0});
       },
       nullptr, 0, 0},
      {"Dust",
       [](Effect& e) {
         e.Dust({0, 0, 0}, 3);
       },
       nullptr, 0, 0},
      {"Step",
       [](Effect& e) {
         e.Step({0, 0, 0});
       },
       nullptr, 0, 0},
      {"Love",
       [](Effect& e) {
         e.Love({0, 0, 0});
       },
       nullptr, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    w.Advance(0.1f);  // past every spacing
    haptics->played.clear();
    int before = AllPlays();
    // The source's own count is taken before the request, to be compared with the count after it.
    int own = r.sound ? Plays((effect->*r.sound).get()) : 0;
    r.request(*effect);
    EXPECT_EQ(haptics->count(HapticType::Light), r.light);
    EXPECT_EQ(haptics->count(HapticType::Medium), r.medium);
    // Together with the check of the source's own count, this rules out the others: if the total
    // rises by 1 and the expected source rises by 1, no other source played.
    EXPECT_EQ(AllPlays() - before, r.sound ? 1 : 0);
    if (r.sound) {
      EXPECT_EQ(Plays((effect->*r.sound).get()), own + 1);
    }
  }
}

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
    // The settings change while the same effect object lives on, so it has to respect the values
    // current at each request.
    Data::Set("Sound", c.sound);
    Data::Set("Vibro", c.vibro);
    haptics->isSupported = c.supported;
    // This steps past the spacing limits. Otherwise a tap held back by the last row's tap would
    // look like one switched off by the setting.
    w.Advance(0.1f);
    haptics->played.clear();
    int before = Plays(effect->clickSound.get());
    effect->Click();
    EXPECT_EQ(Plays(effect->clickSound.get()) - before, c.plays);
    EXPECT_EQ(static_cast<int>(haptics->played.size()), c.taps);
  }
}

TEST_F(EffectTest, MoneyRequestsCloseTogetherGiveOneSoundAndOneHaptic) {
  AudioSource* money = effect->moneySound.get();
  effect->Money();
  w.engine.Frame(0.03f);
  // Only 0.03 s have passed, less than the 0.05 s for haptics and the 1/15 s (about 0.067 s) for
  // sound, so both are held back.
  effect->Money();
  EXPECT_EQ(Plays(money), 1);
  EXPECT_EQ(haptics->played.size(), 1u);
  w.engine.Frame(0.04f);  // 0.07 s after the first: past both spacings
  // Spacing counts from the last request that played, not from the one held back. Counted from
  // that one, only 0.04 s would have passed and this request would be refused as well.
  effect->Money();
  EXPECT_EQ(Plays(money), 2);
  EXPECT_EQ(haptics->played.size(), 2u);

  // 0.06 s later the haptic may tap again (0.05 s) but the sound may not (1/15 s).
  w.engine.Frame(0.06f);
  effect->Money();
  EXPECT_EQ(Plays(money), 2);
  EXPECT_EQ(haptics->played.size(), 3u);
}

TEST_F(EffectTest, AFloodOfRequestsTicksSteadilyWithinTheLimits) {
  // Five coins every 10 ms for a second: far more than the limits allow.
  for (int frame = 0; frame < 100; ++frame) {
    w.engine.Frame(0.01f);
    for (int i = 0; i < 5; ++i) effect->Money();
  }
  int sounds = Plays(effect->moneySound.get());
  int taps = static_cast<int>(haptics->played.size());
  // Frames are 0.01 s apart, so the first one at least 1/15 s after a sound is the seventh. Sounds
  // on frames 1, 8, 15 and so on up to 99 make 15.
  EXPECT_LE(sounds, 15);
  EXPECT_GE(sounds, 14) << "spaced, not silenced";
  // A tap every fifth frame gives 20 in the second. If rounding in the summed time puts a tap off
  // to the sixth frame, 17 remain, so the lower bound leaves room for that.
  EXPECT_LE(taps, 20);
  EXPECT_GE(taps, 16);
}

TEST_F(EffectTest, ParticlesAppearAtThePoint) {
  effect->Puff({1, 2, 3}, 6);
  ParticleSystem* puff = effect->puff.get();
  EXPECT_EQ(puff->transform()->position(), Vec3(1, 2, 3));
  // The second argument becomes the same scale on all three axes.
  EXPECT_EQ(puff->transform()->localScale(), Vec3(6, 6, 6));
  EXPECT_TRUE(puff->isPlaying());

  // The one puff system moves to the next request and starts again.
  w.Advance(0.2f);
  effect->Puff({-4, 0, 2}, 2);
  EXPECT_EQ(puff->transform()->position(), Vec3(-4, 0, 2));
  // The new scale replaces the old one and is not multiplied into it: 2 after 6 gives 2, not 12.
  EXPECT_EQ(puff->transform()->localScale(), Vec3(2, 2, 2));
  EXPECT_TRUE(puff->isPlaying());

  struct Case {
    const char* name;
    void (*request)(Effect&, Vec3);
    // Dust and Step name the same system, so these two rows share their particles.
    Ref<ParticleSystem> Effect::*system;
    int emitted;  // particles out at once; -1: played instead
  } cases[] = {
      {"Feather", [](Effect& e, Vec3 p) { e.Feather(p); }, &Effect::feather, 2},
      {"Dust", [](Effect& e, Vec3 p) { e.Dust(p, 20); }, &Effect::dust, 20},
      {"Step", [](Effect& e, Vec3 p) { e.Step(p); }, &Effect::dust, 1},
      {"Love", [](Effect& e, Vec3 p) { e.Love(p); }, &Effect::love, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem* s = (effect->*c.system).get();
    // Particles of an earlier row would be counted again: without this, Step would find its 1 on
    // top of Dust's 20.
    s->Clear();
    c.request(*effect, {5, 2.5f, -1});
    EXPECT_EQ(s->transform()->position(), Vec3(5, 2.5f, -1));
    if (c.emitted >= 0) {
      EXPECT_EQ(s->particleCount(), c.emitted);
      // No frame runs between the request and this check, so the particles are still where they
      // were born. The distance of 1 allows for some spread around the point.
      for (const Particle& p : s->particles())
        EXPECT_LT(Vec3::Distance(p.position, {5, 2.5f, -1}), 1) << "born at the point";
    } else {
      // This system is started and not told to emit a number, so only its playing state is
      // checked.
      EXPECT_TRUE(s->isPlaying());
    }
  }
}

}  // namespace
}  // namespace hl
