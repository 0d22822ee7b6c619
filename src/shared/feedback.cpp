// Feedback on request: the settings and the spacing of haptics and money sounds first,
// then the particle system or sound asked for.
#include "shared/feedback.h"

#include "core/data.h"
#include "core/sounds.h"
#include "platform/engine.h"

namespace hl {

void Feedback::Reflect(Fields<Feedback>& f) {
  f("puff", &Feedback::puff)("feather", &Feedback::feather)("dust", &Feedback::dust)(
      "love", &Feedback::love)("clickSound", &Feedback::clickSound)(
      "moneySound", &Feedback::moneySound)("noMoneySound", &Feedback::noMoneySound)(
      "stackSound", &Feedback::stackSound)("callSound", &Feedback::callSound);
}

Feedback* Feedback::active() { return FindInstance(active_); }

// One spacing serves all types: a Medium request that comes within vibroTime of a Light one is
// dropped, not queued.
void Feedback::Haptic(HapticType type) {
  if (!Data::Get("Vibro", true)) return;
  Haptics& h = CurrentEngine().haptics();
  if (!h.supported()) return;
  double now = CurrentEngine().clock.time();
  // lastVibro_ holds the end of the quiet time, not the last play. The end itself still counts as
  // quiet, so a second request at the same clock reading is dropped even with a vibroTime of 0.
  if (now <= lastVibro_) return;
  h.Play(type);
  lastVibro_ = now + vibroTime;
}

void Feedback::PlaySound(AudioSource* source) {
  if (source && Data::Get("Sound", true)) source->Play();
}

void Feedback::Click() {
  Haptic(HapticType::Light);
  PlaySound(clickSound.get());
}

void Feedback::Money() {
  Haptic(HapticType::Light);
  double now = CurrentEngine().clock.time();
  // The haptic above has had its own say; only the sound is spaced here.
  if (now <= lastMoney_) return;
  // Set before the sound setting is looked at, so the spacing runs on while sound is off.
  lastMoney_ = now + moneyTime;
  PlaySound(moneySound.get());
}

void Feedback::NoMoney() {
  Haptic(HapticType::Light);
  PlaySound(noMoneySound.get());
}

void Feedback::Item() {
  Haptic(HapticType::Light);
  PlaySound(stackSound.get());
}

void Feedback::Call(AnimalType type) {
  AudioSource* source = callSound.get();
  std::string_view call = sounds::CallOf(type);
  auto kind = static_cast<size_t>(type);
  // The type is used as an index below, so a value beyond the table must stop here; a negative one
  // turns huge in the cast and stops too.
  if (!source || call.empty() || kind >= std::size(lastCall_)) return;
  double now = CurrentEngine().clock.time();
  // Spaced for each animal type apart: a call of one does not silence another's.
  if (now <= lastCall_[kind]) return;
  lastCall_[kind] = now + callTime;
  // All types share one source, so its clip is swapped when a different call is due and left alone
  // on a repeat.
  if (source->clip != call) source->clip = std::string(call);
  PlaySound(source);
}

void Feedback::LightVibro() { Haptic(HapticType::Light); }

void Feedback::Emit(ParticleSystem* system, Vec3 point, int count) {
  if (!system) return;
  system->transform()->SetPosition(point);
  system->Emit(count);
}

// The haptic comes first, so it is felt even when no puff system is set.
void Feedback::Puff(Vec3 point, float scale) {
  Haptic(HapticType::Medium);
  ParticleSystem* p = puff.get();
  if (!p) return;
  // One system serves every puff: a new one moves it and starts it again.
  p->transform()->SetPosition(point);
  p->transform()->SetLocalScale({scale, scale, scale});
  p->Play();
}

void Feedback::Feather(Vec3 point) { Emit(feather.get(), point, 2); }
void Feedback::Dust(Vec3 point, int count) { Emit(dust.get(), point, count); }
// Shares the dust system with Dust, one particle a step.
void Feedback::Step(Vec3 point) { Emit(dust.get(), point, 1); }

void Feedback::Love(Vec3 point) {
  ParticleSystem* p = love.get();
  if (!p) return;
  p->transform()->SetPosition(point);
  p->Play();
}

}  // namespace hl
