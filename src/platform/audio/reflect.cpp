// Authored fields of the sound components, as level files name them.
#include "platform/reflect.h"

#include "platform/audio/audio.h"

namespace hl {

void AudioSource::Reflect(Fields<AudioSource>& f) {
  f("clip", &AudioSource::clip, AssetKind::Sound)("volume", &AudioSource::volume)(
      "loop", &AudioSource::loop);
}

void RegisterAudioComponents(ComponentRegistry& registry) {
  registry.Add<AudioSource>("AudioSource");
}

}  // namespace hl
