// OpenAL implementation of AudioDevice: one buffer per registered clip and a fixed set of
// sources that the engine assigns to audio sources. Only this folder includes AL headers.
#include "backend/al/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <string>
#include <vector>

#include "platform/log.h"

namespace hl {

namespace {

class OpenALDevice final : public AudioDevice {
 public:
  static constexpr int kVoices = 24;

  OpenALDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    // One at a time: a device may offer fewer sources than we ask for.
    alGetError();
    for (int i = 0; i < kVoices; ++i) {
      ALuint s = 0;
      alGenSources(1, &s);
      if (alGetError() != AL_NO_ERROR) break;
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);  // interface sounds: no 3D panning
      voices_.push_back(s);
    }
  }
  ~OpenALDevice() override {
    alSourceStopv(static_cast<ALsizei>(voices_.size()), voices_.data());
    alDeleteSources(static_cast<ALsizei>(voices_.size()), voices_.data());
    alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  int voiceCount() const override { return static_cast<int>(voices_.size()); }

  void Load(SoundId sound, const AudioClip& clip) override {
    auto index = static_cast<size_t>(sound.index);
    while (buffers_.size() <= index) {
      ALuint b = 0;
      alGenBuffers(1, &b);
      buffers_.push_back(b);
    }
    if (clip.samples.empty()) return;
    // A buffer still queued on a voice cannot take new data: stop those voices first.
    for (ALuint s : voices_) {
      ALint current = 0;
      alGetSourcei(s, AL_BUFFER, &current);
      if (static_cast<ALuint>(current) == buffers_[index]) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
      }
    }
    alBufferData(buffers_[index], AL_FORMAT_MONO16, clip.samples.data(),
                 static_cast<ALsizei>(clip.samples.size() * sizeof(int16_t)), clip.sampleRate);
  }

  void Play(int voice, SoundId sound, float volume, bool loop) override {
    auto index = static_cast<size_t>(sound.index);
    if (index >= buffers_.size()) return;
    ALuint s = voices_[static_cast<size_t>(voice)];
    // A buffer can only be swapped on a stopped source.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffers_[index]));
    alSourcef(s, AL_GAIN, volume);
    alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(s);
  }
  void Stop(int voice) override { alSourceStop(voices_[static_cast<size_t>(voice)]); }
  void SetVolume(int voice, float volume) override {
    alSourcef(voices_[static_cast<size_t>(voice)], AL_GAIN, volume);
  }
  void SetMasterVolume(float volume) override { alListenerf(AL_GAIN, volume); }

 private:
  ALCdevice* device_;
  ALCcontext* context_;
  std::vector<ALuint> buffers_;  // by sound handle
  std::vector<ALuint> voices_;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSoundDevice(Log& log) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    log.Info("audio: no sound device opened; playing silently");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    log.Info("audio: the sound device gave no context; playing silently");
    return nullptr;
  }
  auto al = std::make_unique<OpenALDevice>(device, context);
  if (al->voiceCount() == 0) {
    log.Info("audio: the sound device offers no voices; playing silently");
    return nullptr;
  }
  return al;
}

}  // namespace hl
