// Sound: clips by name, play counts and playing state of sources without a device, voice
// sharing and the device hand-off.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "support/world.h"

namespace hl {
namespace {

using test::World;

// A plain tone `length` seconds long, enough for the engine to time and count.
AudioClip Tone(float length, float hz = 440) {
  return synth::Render(Audio::kSampleRate, length, [hz, length](float t) {
    return std::sin(synth::kTwoPi * hz * t) * synth::Envelope(t, 0.002f, length);
  });
}

// The engine names no sound of its own: each test world registers these.
void RegisterTestSounds(Audio& audio) {
  audio.Register("Tick", Tone(0.03f, 2000));
  audio.Register("Ding", Tone(0.14f));
  audio.Register("Hum", Tone(0.4f, 110));
}

AudioSource* MakeSource(World& w, std::string clip) {
  auto* s = w.Make<AudioSource>("sound");
  s->clip = std::move(clip);
  return s;
}

TEST(Audio, ClipsAreHeldByNameAndReRegisteringKeepsTheHandle) {
  World w;
  Audio& a = w.engine.audio;
  EXPECT_EQ(a.soundCount(), 0) << "the engine starts with no sound";
  EXPECT_FALSE(a.Find("Ding").valid());
  SoundId ding = a.Register("Ding", Tone(0.1f));
  SoundId hum = a.Register("Hum", Tone(0.3f));
  EXPECT_NE(ding, hum);
  EXPECT_EQ(a.Find("Ding"), ding);
  EXPECT_EQ(a.name(hum), "Hum");
  EXPECT_EQ(a.Register("Ding", Tone(0.2f)), ding);
  EXPECT_EQ(a.soundCount(), 2);
  EXPECT_NEAR(a.clip(ding).length(), 0.2f, 1e-3f) << "the new samples replace the old";

  AudioSource* unknown = MakeSource(w, "Nope");
  unknown->Play();
  EXPECT_EQ(unknown->playCount(), 0) << "a clip nobody registered plays nothing";
  EXPECT_EQ(a.plays("Nope"), 0);
}

TEST(AudioSource, CountsPlaysAndRestartsFromTheStart) {
  World w;
  RegisterTestSounds(w.engine.audio);
  AudioSource* click = MakeSource(w, "Tick");
  AudioSource* coin = MakeSource(w, "Ding");
  click->Play();
  coin->Play();
  coin->Play();
  EXPECT_EQ(click->playCount(), 1);
  EXPECT_EQ(coin->playCount(), 2);
  EXPECT_EQ(w.engine.audio.plays("Ding"), 2);
  EXPECT_EQ(w.engine.audio.plays(w.engine.audio.Find("Tick")), 1);

  // Playing again restarts: the clip runs its whole length from the second play.
  float length = w.engine.audio.clip(w.engine.audio.Find("Ding")).length();
  ASSERT_GT(length, 0.05f);
  w.Advance(length * 0.5f);
  coin->Play();
  w.Advance(length * 0.75f);
  EXPECT_TRUE(coin->isPlaying()) << "the restart gave the clip its full length again";
  w.Advance(length * 0.5f);
  EXPECT_FALSE(coin->isPlaying());
}

TEST(AudioSource, StopAndSilentCases) {
  World w;
  RegisterTestSounds(w.engine.audio);
  AudioSource* s = MakeSource(w, "Hum");
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(s->isPlaying());

  s->Play();
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying()) << "disabling a source stops its sound";
  s->Play();
  EXPECT_EQ(s->playCount(), 2) << "a disabled source does not play";

  AudioSource* none = MakeSource(w, "");
  none->Play();
  EXPECT_EQ(none->playCount(), 0);
  EXPECT_FALSE(none->isPlaying());
}

TEST(AudioSource, ManySourcesShareTheVoicesWithoutLosingNewSounds) {
  World w;
  RegisterTestSounds(w.engine.audio);
  std::vector<AudioSource*> sources;
  for (int i = 0; i < Audio::kHeadlessVoices + 8; ++i) sources.push_back(MakeSource(w, "Hum"));
  for (AudioSource* s : sources) s->Play();
  // Every voice is busy; each of the 8 newest sounds took the voice of one of the oldest.
  for (size_t i = 0; i < sources.size(); ++i) {
    EXPECT_EQ(sources[i]->isPlaying(), i >= 8) << "source " << i;
    EXPECT_EQ(sources[i]->playCount(), 1);
  }
}

// A loop plays on past its clip's end until it is stopped, and however many sounds
// come after it, none takes its voice while another is there to take.
TEST(AudioSource, ALoopPlaysOnUntilStoppedAndKeepsItsVoice) {
  World w;
  RegisterTestSounds(w.engine.audio);
  AudioSource* music = MakeSource(w, "Hum");
  music->loop = true;
  music->Play();
  w.Advance(2.0f);  // five times the clip's length
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(w.engine.audio.plays("Hum"), 1) << "looping, not started again";

  std::vector<AudioSource*> effects;
  for (int i = 0; i < Audio::kHeadlessVoices * 2; ++i) effects.push_back(MakeSource(w, "Ding"));
  for (AudioSource* s : effects) s->Play();
  EXPECT_TRUE(music->isPlaying()) << "a burst of effects steals from each other, not the loop";
  EXPECT_TRUE(effects.back()->isPlaying());

  music->Stop();
  EXPECT_FALSE(music->isPlaying());
  AudioSource* once = MakeSource(w, "Hum");
  once->Play();
  w.Advance(0.5f);
  EXPECT_FALSE(once->isPlaying()) << "a source that does not loop ends with its clip";
}

// Records what the engine asks of a device.
struct FakeDevice : AudioDevice {
  struct Call {
    int voice;
    SoundId sound;
  };
  std::vector<SoundId>* loaded;
  std::vector<Call>* plays;
  std::vector<int>* stops;
  int voiceCount() const override { return 4; }
  void Load(SoundId s, const AudioClip&) override { loaded->push_back(s); }
  void Play(int voice, SoundId s, float, bool) override { plays->push_back({voice, s}); }
  void Stop(int voice) override { stops->push_back(voice); }
  void SetVolume(int, float) override {}
  void SetMasterVolume(float) override {}
};

TEST(Audio, DeviceGetsEveryClipAndPlaysOnTheSourcesVoice) {
  World w;
  RegisterTestSounds(w.engine.audio);
  std::vector<SoundId> loaded;
  std::vector<FakeDevice::Call> plays;
  std::vector<int> stops;
  auto device = std::make_unique<FakeDevice>();
  device->loaded = &loaded;
  device->plays = &plays;
  device->stops = &stops;
  w.engine.audio.SetDevice(std::move(device));
  EXPECT_EQ(loaded.size(), 3u) << "every clip registered before the device";
  SoundId late = w.engine.audio.Register("Late", Tone(0.05f));
  ASSERT_EQ(loaded.size(), 4u);
  EXPECT_EQ(loaded.back(), late) << "and each one registered after it";

  AudioSource* a = MakeSource(w, "Ding");
  AudioSource* b = MakeSource(w, "Hum");
  a->Play();
  b->Play();
  a->Play();
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_NE(plays[0].voice, plays[1].voice);
  EXPECT_EQ(plays[2].voice, plays[0].voice) << "a source replays on its own voice";
  EXPECT_EQ(plays[1].sound, w.engine.audio.Find("Hum"));
  a->Stop();
  EXPECT_EQ(stops, std::vector<int>{plays[0].voice});
  EXPECT_EQ(a->playCount(), 2);
}

}  // namespace
}  // namespace hl
