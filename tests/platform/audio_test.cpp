// Sound: play counts and playing state of sources without a device, voice sharing, the
// device hand-off, and the synthesized clips.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "support/world.h"

namespace hl {
namespace {

using test::World;

// The clip is set before the source is handed out, since playing a source whose clip is None
// counts nothing.
AudioSource* MakeSource(World& w, Sound clip) {
  auto* s = w.Make<AudioSource>("sound");
  s->clip = clip;
  return s;
}

TEST(AudioSource, CountsPlaysAndRestartsFromTheStart) {
  World w;
  AudioSource* click = MakeSource(w, Sound::Click);
  AudioSource* coin = MakeSource(w, Sound::Coin);
  click->Play();
  coin->Play();
  coin->Play();
  EXPECT_EQ(click->playCount(), 1);
  EXPECT_EQ(coin->playCount(), 2);
  EXPECT_EQ(w.engine.audio.plays(Sound::Coin), 2);
  EXPECT_EQ(w.engine.audio.plays(Sound::Click), 1);

  // Playing again restarts: the clip runs its whole length from the second play.
  float length = w.engine.audio.clip(Sound::Coin).length();
  // At 60 frames a second 0.05 s is three frames, so the fractions of the length used below are
  // not lost in one frame.
  ASSERT_GT(length, 0.05f);
  w.Advance(length * 0.5f);
  coin->Play();
  // That is 1.25 lengths after the first of these plays but only 0.75 after the restart, so a
  // sound still playing proves the restart. The next half length takes it past its end.
  w.Advance(length * 0.75f);
  EXPECT_TRUE(coin->isPlaying()) << "the restart gave the clip its full length again";
  w.Advance(length * 0.5f);
  EXPECT_FALSE(coin->isPlaying());
}

TEST(AudioSource, StopAndSilentCases) {
  World w;
  AudioSource* s = MakeSource(w, Sound::Whoosh);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(s->isPlaying());

  s->Play();
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying()) << "disabling a source stops its sound";
  s->Play();
  // The two plays while enabled count; the one made while disabled adds nothing.
  EXPECT_EQ(s->playCount(), 2) << "a disabled source does not play";

  AudioSource* none = MakeSource(w, Sound::None);
  none->Play();
  EXPECT_EQ(none->playCount(), 0);
  EXPECT_FALSE(none->isPlaying());
}

TEST(AudioSource, ManySourcesShareTheVoicesWithoutLosingNewSounds) {
  World w;
  std::vector<AudioSource*> sources;
  // Eight more sources than voices, so the last eight plays find none free.
  for (int i = 0; i < Audio::kHeadlessVoices + 8; ++i)
    sources.push_back(MakeSource(w, Sound::Puff));
  for (AudioSource* s : sources) s->Play();
  // Every voice is busy; each of the 8 newest sounds took the voice of one of the oldest.
  for (size_t i = 0; i < sources.size(); ++i) {
    // Sources 0 to 7 lose their voices to the last eight. Their play counts stay at 1, because
    // losing a voice does not take back a play.
    EXPECT_EQ(sources[i]->isPlaying(), i >= 8) << "source " << i;
    EXPECT_EQ(sources[i]->playCount(), 1);
  }
}

// Records what the engine asks of a device.
struct FakeDevice : AudioDevice {
  struct Call {
    int voice;
    Sound sound;
  };
  // The lists belong to the test, since the engine takes ownership of the device and the test
  // still has to read what was recorded.
  std::vector<Sound>* loaded;
  std::vector<Call>* plays;
  std::vector<int>* stops;
  int voiceCount() const override { return 4; }
  void Load(const AudioClip& c) override { loaded->push_back(c.sound); }
  void Play(int voice, Sound s, float) override { plays->push_back({voice, s}); }
  void Stop(int voice) override { stops->push_back(voice); }
  void SetVolume(int, float) override {}
  void SetMasterVolume(float) override {}
};

TEST(Audio, DeviceGetsEveryClipAndPlaysOnTheSourcesVoice) {
  World w;
  std::vector<Sound> loaded;
  std::vector<FakeDevice::Call> plays;
  std::vector<int> stops;
  auto device = std::make_unique<FakeDevice>();
  // The lists must be connected before SetDevice, which already calls Load for the clips.
  device->loaded = &loaded;
  device->plays = &plays;
  device->stops = &stops;
  w.engine.audio.SetDevice(std::move(device));
  EXPECT_EQ(loaded.size(), static_cast<size_t>(kSoundCount - 1)) << "every clip but None";

  AudioSource* a = MakeSource(w, Sound::StackPop);
  AudioSource* b = MakeSource(w, Sound::NoMoney);
  a->Play();
  b->Play();
  a->Play();
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_NE(plays[0].voice, plays[1].voice);
  EXPECT_EQ(plays[2].voice, plays[0].voice) << "a source replays on its own voice";
  a->Stop();
  // Exactly one stop: replaying a source that is still sounding sends the device a new Play
  // without a Stop before it.
  EXPECT_EQ(stops, std::vector<int>{plays[0].voice});
  EXPECT_EQ(a->playCount(), 2);
}

TEST(AudioClips, EveryBuiltInSoundIsShortAudibleAndRepeatable) {
  // Starts at 1 to leave out None, which has no clip.
  for (int i = 1; i < kSoundCount; ++i) {
    auto sound = static_cast<Sound>(i);
    AudioClip c = SynthesizeClip(sound, Audio::kSampleRate);
    SCOPED_TRACE(std::string(SoundName(sound)));
    EXPECT_GT(c.length(), 0.01f);
    EXPECT_LT(c.length(), 1.0f) << "feedback sounds are short";
    int peak = 0;
    // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
    for (int16_t v : c.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 4000) << "audible";
    EXPECT_LT(std::abs(static_cast<int>(c.samples.back())), 200) << "ends without a pop";
    // A second synthesis must match sample for sample, so a clip may not depend on anything left
    // over from the first.
    EXPECT_EQ(SynthesizeClip(sound, Audio::kSampleRate).samples, c.samples);
    Sound back = Sound::None;
    // Each name must also lead back to its own sound, which fails if two sounds share a name.
    EXPECT_TRUE(SoundFromName(SoundName(sound), back));
    EXPECT_EQ(back, sound);
  }
}

}  // namespace
}  // namespace hl
