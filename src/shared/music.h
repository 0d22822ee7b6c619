// The music: one light loop under everything, quieter than the effects, playing while the
// sound setting is on. It follows the setting by itself, whoever changes it (the settings
// panel, a reset of the progress), and picks up from the start when sound comes back.
#pragma once

#include "platform/audio/audio.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Music : public Behaviour {
 public:
  Ref<AudioSource> source;  // a looping source; unset: the one on this object
  static void Reflect(Fields<Music>& f);

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace hl
