// Sound playback: clips synthesized at start-up and audio sources that play them.
// A source plays one clip at a time and Play restarts it from the start. The engine owns
// a small pool of voices; a backend device (OpenAL on the desktop) makes them audible.
// Without a device every source still keeps time and counts its plays, so headless runs
// and tests can assert on sound.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/enum_names.h"
#include "platform/scene.h"

namespace hl {

template <class T>
class Fields;
class ComponentRegistry;

// The game's built-in sounds. None plays nothing.
enum class Sound : uint8_t { None, Click, Coin, NoMoney, StackPop, Puff, Whoosh };
inline constexpr std::string_view kSoundNames[] = {"None",     "Click", "Coin", "NoMoney",
                                                   "StackPop", "Puff",  "Whoosh"};
constexpr EnumTable EnumNames(Sound) { return {"Sound", kSoundNames}; }
inline constexpr int kSoundCount = 7;

std::string_view SoundName(Sound s);
// False (and `out` unchanged) for an unknown name.
bool SoundFromName(std::string_view name, Sound& out);

// Mono 16-bit samples.
struct AudioClip {
  Sound sound = Sound::None;
  int sampleRate = 0;
  std::vector<int16_t> samples;
  float length() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate)
                          : 0.0f;
  }
};

// Builds one clip from its recipe; the same call always gives the same samples.
AudioClip SynthesizeClip(Sound sound, int sampleRate);

// What a backend provides: a fixed set of voices that each play one loaded clip.
// The engine decides which voice a source uses, so the device keeps no bookkeeping.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual int voiceCount() const = 0;
  virtual void Load(const AudioClip& clip) = 0;
  // Starts `sound` on `voice` from its first sample, cutting what the voice played.
  virtual void Play(int voice, Sound sound, float volume) = 0;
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

  const AudioClip& clip(Sound s) const { return clips_[static_cast<size_t>(s)]; }
  // Plays started of each sound since the engine began, by every source.
  int plays(Sound s) const { return plays_[static_cast<size_t>(s)]; }

  float masterVolume() const { return masterVolume_; }
  void SetMasterVolume(float volume);

  // Source use. A voice handle is (index, generation); a stale one is simply not playing.
  struct VoiceHandle {
    int index = -1;
    uint32_t generation = 0;
  };
  VoiceHandle Play(VoiceHandle current, Sound sound, float volume, double now);
  void Stop(VoiceHandle v);
  void SetVolume(VoiceHandle v, float volume);
  bool IsPlaying(VoiceHandle v, double now) const;

 private:
  struct Voice {
    uint32_t generation = 0;
    double endTime = 0;     // unscaled time when the clip runs out
    uint64_t sequence = 0;  // order of the plays, to find the oldest
  };
  bool Owns(VoiceHandle v) const;

  std::array<AudioClip, kSoundCount> clips_;
  std::array<int, kSoundCount> plays_{};
  std::vector<Voice> voices_;
  std::unique_ptr<AudioDevice> device_;
  float masterVolume_ = 1.0f;
  uint64_t sequence_ = 0;
};

// A component that plays one clip. Disabling it stops the sound, as leaving the scene does.
class AudioSource : public Behaviour {
 public:
  Sound clip = Sound::None;
  float volume = 1.0f;
  static void Reflect(Fields<AudioSource>& f);

  // Plays `clip` from the start; a source with no clip does nothing and counts nothing.
  void Play();
  void Stop();
  bool isPlaying() const;
  void SetVolume(float v);
  // Every Play that started a clip, device or not.
  int playCount() const { return playCount_; }

 protected:
  void OnDisable() override { Stop(); }

 private:
  Audio::VoiceHandle voice_;
  int playCount_ = 0;
};

// Registers the sound components under the names level files use.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace hl
