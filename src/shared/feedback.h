// The one place that plays short feedback: particle bursts at a point, interface and
// money sounds, the animals' calls, and haptic taps. It applies the sound and haptics
// settings and spaces the money sound (at most 15 a second), each kind's call and the
// haptics (at most 20 a second), so a stream of coins ticks steadily instead of roaring
// and a ring sweeping up a flock clucks instead of screaming.
#pragma once

#include "core/types.h"
#include "platform/audio/audio.h"
#include "platform/haptics.h"
#include "platform/reflect.h"
#include "platform/render/render.h"
#include "platform/scene.h"

namespace hl {

class Feedback : public Behaviour {
 public:
  static constexpr float vibroTime = 0.05f;
  static constexpr float moneyTime = 1.0f / 15.0f;
  static constexpr float callTime = 0.2f;  // least spacing of one kind's calls

  Ref<ParticleSystem> puff, feather, dust, love;
  Ref<AudioSource> clickSound, moneySound, noMoneySound, stackSound;
  // Plays every kind's call, one at a time: a new call cuts the one before.
  Ref<AudioSource> callSound;

  static void Reflect(Fields<Feedback>& f);
  static Feedback* active();

  void Click();
  void Money();
  void NoMoney();
  void Item();
  // The animal's own call, heard as it is caught, penned and taken into its factory.
  void Call(AnimalType type);
  void LightVibro();
  void Puff(Vec3 point, float scale);
  void Feather(Vec3 point);
  void Dust(Vec3 point, int count);
  void Step(Vec3 point);
  void Love(Vec3 point);

 private:
  // Spaced by vibroTime on game time; a request inside the spacing is dropped.
  void Haptic(HapticType type);
  void PlaySound(AudioSource* source);
  static void Emit(ParticleSystem* system, Vec3 point, int count);

  // Earliest game times after which the next haptic and money sound may play.
  double lastVibro_ = 0;
  double lastMoney_ = 0;
  double lastCall_[kAnimalTypeNames.size()] = {};
  static inline Ref<Feedback> active_;
};

}  // namespace hl
