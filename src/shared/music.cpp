#include "shared/music.h"

#include "core/data.h"

namespace hl {

void Music::Reflect(Fields<Music>& f) { f("source", &Music::source); }

void Music::Awake() {
  if (!source) source = GetComponent<AudioSource>();
}

// A stored flag read once a frame costs one lookup; a loop that is already playing is
// left alone.
void Music::Update() {
  AudioSource* s = source.get();
  if (!s) return;
  bool on = Data::Get("Sound", true);
  if (on && !s->isPlaying())
    s->Play();
  else if (!on && s->isPlaying())
    s->Stop();
}

}  // namespace hl
