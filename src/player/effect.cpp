// Feedback on request: the settings and the spacing of haptics and money sounds first,
// then the particle system or sound asked for.
#include "player/effect.h"

#include "core/data.h"
#include "platform/engine.h"

namespace hl {

void Effect::Reflect(Fields<Effect>& f) {
  f("puff", &Effect::puff)("feather", &Effect::feather)("dust", &Effect::dust)(
      "love", &Effect::love)("clickSound", &Effect::clickSound)("moneySound", &Effect::moneySound)(
      "noMoneySound", &Effect::noMoneySound)("stackSound", &Effect::stackSound);
}

Effect* Effect::active() { return FindInstance(active_); }

void Effect::Haptic(HapticType type) {
  if (!Data::Get("Vibro", true)) return;
  Haptics& h = CurrentEngine().haptics();
  if (!h.supported()) return;
  double now = CurrentEngine().clock.time();
  if (now <= lastVibro_) return;
  h.Play(type);
  lastVibro_ = now + vibroTime;
}

void Effect::PlaySound(AudioSource* source) {
  if (source && Data::Get("Sound", true)) source->Play();
}

void Effect::Click() {
  Haptic(HapticType::Light);
  PlaySound(clickSound.get());
}

void Effect::Money() {
  Haptic(HapticType::Light);
  double now = CurrentEngine().clock.time();
  // The haptic above has had its own say; only the sound is spaced here.
  if (now <= lastMoney_) return;
  lastMoney_ = now + moneyTime;
  PlaySound(moneySound.get());
}

void Effect::NoMoney() {
  Haptic(HapticType::Light);
  PlaySound(noMoneySound.get());
}

void Effect::Item() {
  Haptic(HapticType::Light);
  PlaySound(stackSound.get());
}

void Effect::LightVibro() { Haptic(HapticType::Light); }

void Effect::Emit(ParticleSystem* system, Vec3 point, int count) {
  if (!system) return;
  system->transform()->SetPosition(point);
  system->Emit(count);
}

void Effect::Puff(Vec3 point, float scale) {
  Haptic(HapticType::Medium);
  ParticleSystem* p = puff.get();
  if (!p) return;
  // One system serves every puff: a new one moves it and starts it again.
  p->transform()->SetPosition(point);
  p->transform()->SetLocalScale({scale, scale, scale});
  p->Play();
}

void Effect::Feather(Vec3 point) { Emit(feather.get(), point, 2); }
void Effect::Dust(Vec3 point, int count) { Emit(dust.get(), point, count); }
void Effect::Step(Vec3 point) { Emit(dust.get(), point, 1); }

void Effect::Love(Vec3 point) {
  ParticleSystem* p = love.get();
  if (!p) return;
  p->transform()->SetPosition(point);
  p->Play();
}

}  // namespace hl
