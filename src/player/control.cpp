/*
 * Turns the first touch, or the left mouse button when nothing touches, into down, stay and up
 * flags and a steering direction, and moves an on-screen base and knob to match. Update refreshes
 * the flags each frame unless the UI holds a selection, and goes on to the stick only while the
 * canvas is enabled. Awake starts it hidden; ShowStick and HideStick animate it, SetStick switches
 * it at once.
 */
#include "player/control.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/tween.h"

namespace hl {

void Control::Reflect(Fields<Control>& f) {
  f("canvas", &Control::canvas)("area", &Control::area)("point", &Control::point)(
      "radius", &Control::radius);
}

Control* Control::active() { return FindInstance(active_); }

void Control::ResetShared() {
  ClearTouch();
  touch = canvasTouch = direction = Vec3::Zero();
}

void Control::Awake() {
  if (Transform* a = area.get()) initial_ = a->localPosition();
  const Input& in = CurrentEngine().input;
  center_ = {static_cast<float>(in.screenWidth()) * 0.5f,
             static_cast<float>(in.screenHeight()) * 0.5f, 0};
  ClearTouch();
  if (Canvas* c = canvas.get()) c->SetEnabled(false);
}

void Control::OnDisable() { ClearTouch(); }

// ScreenToCanvas divides by this, so a missing canvas or a factor not above 0 counts as 1.
float Control::scale() const {
  const Canvas* c = canvas.get();
  float s = c ? c->scaleFactor() : 1.0f;
  return s > 0 ? s : 1.0f;
}

// On a 1000 x 2000 screen at scale 2, a touch at (700, 1200) becomes (200, 200) / 2 = (100, 100).
Vec3 Control::ScreenToCanvas(Vec3 screen) const { return (screen - center_) / scale(); }

void Control::Update() {
  Engine& e = CurrentEngine();
  // A button or slider in use owns the touch; the direction stays as it was.
  if (e.ui.selected()) {
    ClearTouch();
    return;
  }
  const Input& in = e.input;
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
  if (down) {
    stay = up = false;
  } else if (up) {
    down = stay = false;
  }
  touch.x = std::clamp(touch.x, 0.0f, static_cast<float>(in.screenWidth()));
  touch.y = std::clamp(touch.y, 0.0f, static_cast<float>(in.screenHeight()));

  Canvas* c = canvas.get();
  if (!c || !c->enabled()) return;
  Transform* base = area.get();
  Transform* knob = point.get();
  if (!base || !knob) return;
  // The screen centre is read now rather than kept from creation: the window may have
  // been resized since.
  center_ = {static_cast<float>(in.screenWidth()) * 0.5f,
             static_cast<float>(in.screenHeight()) * 0.5f, 0};
  canvasTouch = ScreenToCanvas(touch);
  // A press only plants the base: stay is false on that frame, so direction keeps its value until
  // a held frame.
  if (down) {
    base->SetLocalPosition(canvasTouch);
    knob->SetLocalPosition(Vec3::Zero());
  }
  if (stay) {
    move = canvasTouch - base->localPosition();
    // Past the rim the base is pulled along: with radius 200 and a touch 300 to its right, move
    // becomes (200, 0), the base shifts by 100 and direction is (1, 0).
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

void Control::ShowStick(float duration) {
  ClearTouch();
  if (Canvas* c = canvas.get()) c->SetEnabled(true);
  if (Transform* knob = point.get()) knob->SetLocalPosition(Vec3::Zero());
  direction = Vec3::Zero();
  Transform* base = area.get();
  if (!base) return;
  base->SetLocalPosition(initial_);
  // Stops a HideStick still shrinking the base, whose end would switch the canvas off again.
  tween::Kill(base);
  base->SetLocalScale(Vec3::Zero());
  tween::Scale(base, 1.0f, duration).SetEase(Ease::OutBack);
}

void Control::HideStick(float duration) {
  Transform* base = area.get();
  if (!base) {
    SetStick(false);
    return;
  }
  tween::Kill(base);
  base->SetLocalScale(Vec3::One());
  // The canvas stays enabled until the shrink ends, so until then Update still steers and stick()
  // is true.
  tween::Scale(base, 0.0f, duration).SetEase(Ease::OutBack).OnComplete([this] {
    ClearTouch();
    if (Canvas* c = canvas.get()) c->SetEnabled(false);
  });
}

bool Control::stick() {
  Control* c = active();
  Canvas* cv = c ? c->canvas.get() : nullptr;
  return cv && cv->enabled();
}

void Control::SetStick(bool shown) {
  ClearTouch();
  Control* c = active();
  if (Canvas* cv = c ? c->canvas.get() : nullptr) cv->SetEnabled(shown);
}

}  // namespace hl
