// The sound service and audio sources: the clips by name, voice allocation, play counts,
// and the device hand-off.
#include "platform/audio/audio.h"

#include <cassert>
#include <limits>

#include "platform/engine.h"

namespace hl {

Audio::Audio() { voices_.resize(kHeadlessVoices); }

Audio::~Audio() = default;

SoundId Audio::Register(std::string_view name, AudioClip clip) {
  assert(!name.empty() && "a sound needs a name");
  SoundId id = Find(name);
  if (!id.valid()) {
    id.index = static_cast<int>(sounds_.size());
    sounds_.push_back({std::string(name), {}, 0});
  }
  sounds_[Index(id)].clip = std::move(clip);
  if (device_) device_->Load(id, sounds_[Index(id)].clip);
  return id;
}

SoundId Audio::Find(std::string_view name) const {
  for (size_t i = 0; i < sounds_.size(); ++i)
    if (sounds_[i].name == name) return {static_cast<int>(i)};
  return {};
}

void Audio::SetDevice(std::unique_ptr<AudioDevice> device) {
  device_ = std::move(device);
  // Whatever played before the switch is forgotten: the new device starts quiet.
  for (Voice& v : voices_) {
    ++v.generation;
    v.endTime = 0;
  }
  voices_.resize(device_ ? static_cast<size_t>(device_->voiceCount()) : kHeadlessVoices);
  if (!device_) return;
  for (size_t i = 0; i < sounds_.size(); ++i) device_->Load({static_cast<int>(i)}, sounds_[i].clip);
  device_->SetMasterVolume(masterVolume_);
}

void Audio::SetMasterVolume(float volume) {
  masterVolume_ = Clamp01(volume);
  if (device_) device_->SetMasterVolume(masterVolume_);
}

bool Audio::Owns(VoiceHandle v) const {
  return v.index >= 0 && static_cast<size_t>(v.index) < voices_.size() &&
         voices_[static_cast<size_t>(v.index)].generation == v.generation;
}

Audio::VoiceHandle Audio::Play(VoiceHandle current, SoundId sound, float volume, double now,
                               bool loop) {
  assert(sound.valid() && static_cast<size_t>(sound.index) < sounds_.size() &&
         "Audio::Play needs a registered clip");
  assert(!voices_.empty() && "an audio device must offer at least one voice");
  int index = Owns(current) ? current.index : -1;
  if (index < 0) {
    // A free voice if there is one, else the one that started longest ago: cutting the
    // tail of an old sound is less noticeable than dropping a new one. A loop (the music)
    // is the oldest of all and never ends by itself, so it is taken only if all else loops.
    index = -1;
    for (size_t i = 0; i < voices_.size(); ++i) {
      const Voice& candidate = voices_[i];
      if (candidate.endTime <= now) {
        index = static_cast<int>(i);
        break;
      }
      if (candidate.loop) continue;
      if (index < 0 || candidate.sequence < voices_[static_cast<size_t>(index)].sequence)
        index = static_cast<int>(i);
    }
    if (index < 0) index = 0;
    ++voices_[static_cast<size_t>(index)].generation;  // whoever held it loses it
  }
  Voice& v = voices_[static_cast<size_t>(index)];
  v.endTime = loop ? std::numeric_limits<double>::infinity()
                   : now + static_cast<double>(clip(sound).length());
  v.sequence = ++sequence_;
  v.loop = loop;
  ++sounds_[Index(sound)].plays;
  if (device_) device_->Play(index, sound, Clamp01(volume), loop);
  return {index, v.generation};
}

void Audio::Stop(VoiceHandle v) {
  if (!Owns(v)) return;
  voices_[static_cast<size_t>(v.index)].endTime = 0;
  if (device_) device_->Stop(v.index);
}

void Audio::SetVolume(VoiceHandle v, float volume) {
  if (Owns(v) && device_) device_->SetVolume(v.index, Clamp01(volume));
}

bool Audio::IsPlaying(VoiceHandle v, double now) const {
  return Owns(v) && now < voices_[static_cast<size_t>(v.index)].endTime;
}

// ---- AudioSource ----

void AudioSource::Awake() {
  if (!clip.empty() && !CurrentEngine().audio.Find(clip).valid())
    CurrentLog().Warning("AudioSource " + name() + ": no sound named " + clip);
}

void AudioSource::Play() {
  // As with any component, a disabled source or one in an inactive object stays quiet.
  if (clip.empty() || !isActiveAndEnabled()) return;
  Engine& e = CurrentEngine();
  SoundId sound = e.audio.Find(clip);
  if (!sound.valid()) return;
  voice_ = e.audio.Play(voice_, sound, volume, e.clock.unscaledTime(), loop);
  ++playCount_;
}

void AudioSource::Stop() {
  if (!HasEngine()) return;
  CurrentEngine().audio.Stop(voice_);
  voice_ = {};
}

bool AudioSource::isPlaying() const {
  Engine& e = CurrentEngine();
  return e.audio.IsPlaying(voice_, e.clock.unscaledTime());
}

void AudioSource::SetVolume(float v) {
  volume = v;
  CurrentEngine().audio.SetVolume(voice_, v);
}

}  // namespace hl
