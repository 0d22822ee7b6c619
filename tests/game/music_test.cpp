// The music: a loop that plays from the start of a run on and on, under the effects, and
// follows the sound setting both ways.
#include "shared/music.h"

#include <gtest/gtest.h>

#include "core/data.h"
#include "core/sounds.h"
#include "platform/engine.h"
#include "shared/feedback.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

TEST(Music, PlaysFromTheStartAndLoopsWithoutStartingAgain) {
  GameWorld w;
  test::Shell shell = w.BuildShell();
  ASSERT_NE(shell.music, nullptr);
  EXPECT_TRUE(shell.music->isPlaying());
  // The length comes from the registered clip itself, so the wait below follows the music if it is
  // ever made longer or shorter.
  float length = w.engine.audio.clip(w.engine.audio.Find(sounds::kMusic)).length();
  EXPECT_GT(length, 4.0f) << "long enough not to nag";
  // Two and a half lengths end in the middle of the third round, where a clip that does not loop
  // has long stopped; at 4 s a round this would be 10 s.
  w.Advance(length * 2.5f);
  EXPECT_TRUE(shell.music->isPlaying()) << "still going after two rounds";
  // The count goes up per start, not per round, so it tells a loop from a clip played again each
  // time it ends.
  EXPECT_EQ(w.Plays(sounds::kMusic), 1) << "looped, not started over";
}

TEST(Music, SitsUnderEveryEffect) {
  GameWorld w;
  test::Shell shell = w.BuildShell();
  Feedback* e = shell.effect;
  for (AudioSource* effect : {e->clickSound.get(), e->moneySound.get(), e->noMoneySound.get(),
                              e->stackSound.get(), e->callSound.get()})
    EXPECT_LT(shell.music->volume, effect->volume) << effect->name();
}

TEST(Music, TheSoundSwitchStopsItAndBringsItBack) {
  GameWorld w;
  test::Shell shell = w.BuildShell();
  ASSERT_TRUE(shell.music->isPlaying());
  Data::Set("Sound", false);
  // The switch only writes the setting; one frame is allowed for the music to follow it.
  w.Frame();
  EXPECT_FALSE(shell.music->isPlaying());
  w.Advance(3);
  EXPECT_FALSE(shell.music->isPlaying()) << "stays quiet while sound is off";
  EXPECT_EQ(w.Plays(sounds::kMusic), 1);
  Data::Set("Sound", true);
  w.Frame();
  EXPECT_TRUE(shell.music->isPlaying());
  EXPECT_EQ(w.Plays(sounds::kMusic), 2) << "from the start again";
}

TEST(Music, ARunThatStartsWithSoundOffIsSilentFromTheFirstFrame) {
  GameWorld w;
  // Set before the shell is built, and no frame is run here afterwards: music that started and was
  // then stopped would still leave a play count of 1.
  Data::Set("Sound", false);
  test::Shell shell = w.BuildShell();
  EXPECT_FALSE(shell.music->isPlaying());
  EXPECT_EQ(w.Plays(sounds::kMusic), 0);
}

}  // namespace
}  // namespace hl
