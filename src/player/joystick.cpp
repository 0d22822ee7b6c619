// The joystick's frame: read the pointer, then move the base and knob while shown.
#include "player/joystick.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"

namespace hl {
namespace {
// Read afresh each time rather than kept from creation: a desktop window can be resized,
// and the canvas lays itself out about the current centre.
Vec3 ScreenCentre() {
  const Input& in = CurrentEngine().input;
  return {static_cast<float>(in.screenWidth()) * 0.5f, static_cast<float>(in.screenHeight()) * 0.5f,
          0};
}
}  // namespace

void Joystick::Reflect(Fields<Joystick>& f) {
  f("canvas", &Joystick::canvas)("area", &Joystick::area)("point", &Joystick::point)(
      "radius", &Joystick::radius, Range::Positive());
}

Joystick* Joystick::active() { return FindInstance(active_); }

void Joystick::ResetShared() {
  ClearTouch();
  touch = canvasTouch = direction = Vec3::Zero();
}

void Joystick::Awake() {
  if (Transform* a = area.get()) initial_ = a->localPosition();
  ClearTouch();
  // Hidden until a level has loaded and asks for it.
  if (Canvas* c = canvas.get()) c->SetEnabled(false);
}

void Joystick::OnDisable() { ClearTouch(); }

Vec3 Joystick::ScreenToCanvas(Vec3 screen) const {
  const Canvas* c = canvas.get();
  float s = c ? c->scaleFactor() : 1.0f;
  return (screen - ScreenCentre()) / (s > 0 ? s : 1.0f);
}

void Joystick::ReadTouch() {
  const Input& in = CurrentEngine().input;
  if (in.touchCount() > 0) {
    const Touch& t = in.GetTouch(0);
    touch = {t.position.x, t.position.y, 0};
    down = t.phase == TouchPhase::Began;
    stay = t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary;
    up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  } else {
    Vec2 m = in.mousePosition();
    touch = {m.x, m.y, 0};
    down = in.GetMouseButtonDown(MouseButton::Left);
    stay = in.GetMouseButton(MouseButton::Left);
    up = in.GetMouseButtonUp(MouseButton::Left);
  }
  // A press and a release in one frame count as the press.
  if (down) {
    stay = up = false;
  } else if (up) {
    stay = false;
  }
  // Some devices report a touch past the screen's edge.
  touch.x = std::clamp(touch.x, 0.0f, static_cast<float>(in.screenWidth()));
  touch.y = std::clamp(touch.y, 0.0f, static_cast<float>(in.screenHeight()));
}

void Joystick::Update() {
  // A button or slider in use owns the pointer; the direction stays as it was.
  if (CurrentEngine().ui.selected()) {
    ClearTouch();
    return;
  }
  ReadTouch();

  Canvas* c = canvas.get();
  Transform* base = area.get();
  Transform* knob = point.get();
  if (!c || !c->enabled() || !base || !knob) return;
  canvasTouch = ScreenToCanvas(touch);
  if (down) {
    base->SetLocalPosition(canvasTouch);
    knob->SetLocalPosition(Vec3::Zero());
  }
  if (stay) {
    move = canvasTouch - base->localPosition();
    // Past the rim the base trails the thumb at exactly `radius`.
    if (move.Length() > radius) {
      move = move.Normalized() * radius;
      base->SetLocalPosition(canvasTouch - move);
    }
    knob->SetLocalPosition(move);
    direction = move / radius;
  }
  if (up) {
    base->SetLocalPosition(initial_);
    knob->SetLocalPosition(Vec3::Zero());
    direction = Vec3::Zero();
  }
}

void Joystick::ShowStick(float duration) {
  ClearTouch();
  if (Canvas* c = canvas.get()) c->SetEnabled(true);
  if (Transform* knob = point.get()) knob->SetLocalPosition(Vec3::Zero());
  direction = Vec3::Zero();
  Transform* base = area.get();
  if (!base) return;
  base->SetLocalPosition(initial_);
  // Kills a hide still under way, so its end does not switch the canvas off again.
  tween::Kill(base);
  base->SetLocalScale(Vec3::Zero());
  tween::Scale(base, 1.0f, duration).SetEase(Ease::OutBack);
}

void Joystick::HideStick(float duration) {
  // The direction is left as it is: the player stops on its own when it loses control,
  // and the next ShowStick clears it.
  auto hidden = [self = Ref<Joystick>(this)] {
    ClearTouch();
    Joystick* me = self.get();
    if (Canvas* c = me ? me->canvas.get() : nullptr) c->SetEnabled(false);
  };
  Transform* base = area.get();
  if (!base) {
    hidden();
    return;
  }
  tween::Kill(base);
  base->SetLocalScale(Vec3::One());
  Own(tween::Scale(base, 0.0f, duration)).SetEase(Ease::OutBack).OnComplete(hidden);
}

bool Joystick::stick() {
  Joystick* c = active();
  Canvas* cv = c ? c->canvas.get() : nullptr;
  return cv && cv->enabled();
}

void Joystick::SetStick(bool shown) {
  ClearTouch();
  Joystick* c = active();
  if (Canvas* cv = c ? c->canvas.get() : nullptr) cv->SetEnabled(shown);
}

}  // namespace hl
