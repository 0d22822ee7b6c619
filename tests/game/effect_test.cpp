// Feedback effects: settings, rate limits and particle placement.
#include <gtest/gtest.h>

#include "core/data.h"
#include "platform/engine.h"
#include "player/effect.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

class EffectTest : public ::testing::Test {
 protected:
  GameWorld w;
  FakeHaptics* haptics = nullptr;
  Effect* effect = nullptr;

  void SetUp() override {
    auto fake = std::make_unique<FakeHaptics>();
    haptics = fake.get();
    w.engine.SetHaptics(std::move(fake));
    GameObject* g = w.Build(R"({"name": "Effect", "components": {"Effect": {
        "puff": "$Puff", "clickSound": "$Click", "moneySound": "$Money"}},
      "children": [{"name": "Puff", "components": {"ParticleSystem": {"preset": "Puff"}}},
                   {"name": "Click", "components": {"AudioSource": {"clip": "Click"}}},
                   {"name": "Money", "components": {"AudioSource": {"clip": "Coin"}}}]})");
    effect = g->GetComponent<Effect>();
    w.Advance(0.5f);
  }
  int Plays(const char* source) {
    return effect->transform()->Find(source)->GetComponent<AudioSource>()->playCount();
  }
};

TEST_F(EffectTest, MoneyIsSpacedToFifteenASecond) {
  effect->Money();
  w.engine.Frame(0.03f);
  effect->Money();
  EXPECT_EQ(Plays("Money"), 1);
  EXPECT_EQ(haptics->played.size(), 1u);
  w.engine.Frame(0.04f);  // 0.07 s after the first
  effect->Money();
  EXPECT_EQ(Plays("Money"), 2);
  EXPECT_EQ(haptics->played.size(), 2u);
}

TEST_F(EffectTest, HapticsAreSpacedToTwentyASecond) {
  for (int i = 0; i < 60; ++i) {  // one request a frame for a second
    effect->LightVibro();
    w.Frame();
  }
  EXPECT_LE(haptics->played.size(), 20u);
  EXPECT_GE(haptics->played.size(), 15u);
}

TEST_F(EffectTest, SoundAndHapticsSettingsAreIndependent) {
  Data::Set("Sound", false);
  effect->Click();
  EXPECT_EQ(Plays("Click"), 0);
  EXPECT_EQ(haptics->played.size(), 1u);
  Data::Set("Sound", true);
  Data::Set("Vibro", false);
  w.Advance(0.1f);
  effect->Click();
  EXPECT_EQ(Plays("Click"), 1);
  EXPECT_EQ(haptics->played.size(), 1u);
}

TEST_F(EffectTest, PuffStandsAtThePointWithItsScale) {
  effect->Puff({1, 2, 3}, 6);
  ParticleSystem* puff = effect->puff.get();
  EXPECT_EQ(puff->transform()->position(), Vec3(1, 2, 3));
  EXPECT_EQ(puff->transform()->localScale(), Vec3(6, 6, 6));
  EXPECT_TRUE(puff->isPlaying());
  ASSERT_FALSE(haptics->played.empty());
  EXPECT_EQ(haptics->played.back(), HapticType::Medium);
}

}  // namespace
}  // namespace hl
