// Sound playback: clips registered by name at start-up and audio sources that play them.
// The engine knows no sound of its own: the game synthesizes its clips (from the building
// blocks below: tones, noise, envelopes) and registers each under a name; sources and
// level files name the clip they play. A source plays one clip at a time and Play
// restarts it from the start. The engine owns a small pool of voices; a backend device
// (OpenAL on the desktop) makes them audible. Without a device every source still keeps
// time and every clip counts its plays, so headless runs and tests can assert on sound.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace hl {

template <class T>
class Fields;
class ComponentRegistry;

// Mono 16-bit samples.
struct AudioClip {
  int sampleRate = 0;
  std::vector<int16_t> samples;
  float length() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate)
                          : 0.0f;
  }
};

// A registered clip. The default handle is no sound; handles stay valid for the engine's
// life (registering a known name again replaces its samples and keeps its handle).
struct SoundId {
  int index = -1;
  bool valid() const { return index >= 0; }
  friend bool operator==(SoundId, SoundId) = default;
};

// Building blocks of synthesized clips. Noise has its own generator so the game's random
// sequence is never disturbed, and the same recipe always gives the same samples.
namespace synth {

inline constexpr float kTwoPi = 2.0f * kPi;

struct Noise {
  uint32_t state = 0x9e3779b9u;
  // Uniform in [-1, 1).
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
  }
};

// Attack then exponential decay, so clips start without a click and fade to silence.
inline float Envelope(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Fades the last few milliseconds so the end of a clip never pops.
inline float Tail(float t, float length) { return Clamp01((length - t) / 0.006f); }

// `length` seconds of `sample(t)` (about -1..1, clipped), with the end faded.
template <class Fn>
AudioClip Render(int rate, float length, Fn sample) {
  AudioClip c;
  c.sampleRate = rate;
  size_t n = static_cast<size_t>(length * static_cast<float>(rate));
  c.samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(rate);
    float v = Clamp(sample(t) * Tail(t, length), -1.0f, 1.0f);
    c.samples[i] = static_cast<int16_t>(std::lround(v * 32000.0f));
  }
  return c;
}

}  // namespace synth

// What a backend provides: a fixed set of voices that each play one loaded clip.
// The engine decides which voice a source uses, so the device keeps no bookkeeping.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual int voiceCount() const = 0;
  // Takes the samples of `sound`, replacing what it held under that handle.
  virtual void Load(SoundId sound, const AudioClip& clip) = 0;
  // Starts `sound` on `voice` from its first sample, cutting what the voice played; a
  // looping voice starts again from the first sample at the end, until it is stopped.
  virtual void Play(int voice, SoundId sound, float volume, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  virtual void SetMasterVolume(float volume) = 0;
};

// The engine's sound service. Voices are handed out to sources and reclaimed when their
// clip has run out, or stolen (the oldest) when every voice is busy, so a burst of
// sounds never grows anything.
class Audio {
 public:
  static constexpr int kSampleRate = 22050;
  static constexpr int kHeadlessVoices = 32;

  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Hands the clips to `device` and plays through it from now on; null goes silent.
  void SetDevice(std::unique_ptr<AudioDevice> device);
  bool hasDevice() const { return device_ != nullptr; }

  // Registers `clip` under `name`; a known name gets the new samples and keeps its handle.
  SoundId Register(std::string_view name, AudioClip clip);
  // The handle of `name`; invalid when none is registered under it.
  SoundId Find(std::string_view name) const;
  int soundCount() const { return static_cast<int>(sounds_.size()); }
  const std::string& name(SoundId s) const { return sounds_[Index(s)].name; }
  const AudioClip& clip(SoundId s) const { return sounds_[Index(s)].clip; }
  // Plays started of each sound since the engine began, by every source; 0 for unknown.
  int plays(SoundId s) const { return s.valid() ? sounds_[Index(s)].plays : 0; }
  int plays(std::string_view name) const { return plays(Find(name)); }

  float masterVolume() const { return masterVolume_; }
  void SetMasterVolume(float volume);

  // Source use. A voice handle is (index, generation); a stale one is simply not playing.
  struct VoiceHandle {
    int index = -1;
    uint32_t generation = 0;
  };
  // A looping voice keeps playing until it is stopped or taken for another sound.
  VoiceHandle Play(VoiceHandle current, SoundId sound, float volume, double now, bool loop = false);
  void Stop(VoiceHandle v);
  void SetVolume(VoiceHandle v, float volume);
  bool IsPlaying(VoiceHandle v, double now) const;

 private:
  struct Voice {
    uint32_t generation = 0;
    double endTime = 0;     // unscaled time when the clip runs out; never when it loops
    uint64_t sequence = 0;  // order of the plays, to find the oldest
    bool loop = false;
  };
  struct Entry {
    std::string name;
    AudioClip clip;
    int plays = 0;
  };
  bool Owns(VoiceHandle v) const;
  static size_t Index(SoundId s) { return static_cast<size_t>(s.index); }

  std::vector<Entry> sounds_;
  std::vector<Voice> voices_;
  std::unique_ptr<AudioDevice> device_;
  float masterVolume_ = 1.0f;
  uint64_t sequence_ = 0;
};

// A component that plays one clip, named as it was registered ("" for none), once or over
// and over. Disabling it stops the sound, as leaving the scene does.
class AudioSource : public Behaviour {
 public:
  std::string clip;
  float volume = 1.0f;
  bool loop = false;
  static void Reflect(Fields<AudioSource>& f);

  // Plays `clip` from the start; a source with no clip, or one no sound is registered
  // under, does nothing and counts nothing.
  void Play();
  void Stop();
  bool isPlaying() const;
  void SetVolume(float v);
  // Every Play that started a clip, device or not.
  int playCount() const { return playCount_; }

 protected:
  void Awake() override;  // says once when the clip names no registered sound
  void OnDisable() override { Stop(); }

 private:
  Audio::VoiceHandle voice_;
  int playCount_ = 0;
};

// Registers the sound components under the names level files use.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace hl
