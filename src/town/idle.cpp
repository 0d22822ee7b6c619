/*
 * Both behaviours keep the rotation they woke with and compose each new turn onto that copy, so
 * rounding errors never pile up in the transform. Spin sums frame times into an angle, while Sway
 * works its lean out from the clock alone and can skip frames without drifting. Watcher events set
 * the flag that lets Sway's Update through.
 */
#include "town/idle.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/engine.h"

namespace hl {

void Spin::Reflect(Fields<Spin>& f) { f("axis", &Spin::axis)("speed", &Spin::speed); }

void Spin::Awake() { base_ = transform()->localRotation(); }

void Spin::Update() {
  angle_ = std::fmod(angle_ + speed * CurrentEngine().clock.deltaTime(), 360.0f);
  transform()->SetLocalRotation(base_ * Quat::AngleAxis(angle_, axis));
}

void Sway::Reflect(Fields<Sway>& f) { f("angle", &Sway::angle)("period", &Sway::period); }

void Sway::Awake() {
  base_ = transform()->localRotation();
  std::vector<VisibilityWatcher*> parts;
  GetComponentsInChildren(parts, true);
  for (VisibilityWatcher* w : parts) {
    parts_.emplace_back(w);
    w->onShow.Add(this, &Sway::Shown);
    w->onHide.Add(this, &Sway::Hidden);
  }
}

void Sway::OnDestroy() {
  for (const Ref<VisibilityWatcher>& r : parts_)
    if (VisibilityWatcher* w = r.get()) {
      w->onShow.Remove(this, &Sway::Shown);
      w->onHide.Remove(this, &Sway::Hidden);
    }
}

void Sway::Shown() {
  seen_ = true;
  Lean();
}

// Read from the parts only when one goes: every frame it is a flag.
void Sway::Hidden() {
  // One part leaving is not enough to stop: any other still visible sets the flag again.
  seen_ = false;
  for (const Ref<VisibilityWatcher>& r : parts_)
    if (const VisibilityWatcher* w = r.get(); w && w->isVisible) seen_ = true;
}

void Sway::Start() {
  Vec3 p = transform()->position();
  // Trees 2 units apart along x differ by 0.74 radians, so a row does not lean as one.
  phase_ = p.x * 0.37f + p.z * 0.23f;
}

void Sway::Update() {
  if (seen_) Lean();
}

void Sway::Lean() {
  if (period <= 0) return;
  // Wrapped while still a double, so a long session does not cost the float its fine steps.
  float t =
      static_cast<float>(std::fmod(CurrentEngine().clock.time(), 3600.0)) * (2 * kPi / period) +
      phase_;
  // Two leans a little out of step trace a small ellipse, which reads as wind.
  transform()->SetLocalRotation(base_ *
                                Quat::Euler(angle * std::sin(t), 0, angle * 0.6f * std::cos(t)));
}

}  // namespace hl
