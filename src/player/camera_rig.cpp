// The camera rig's follow, zoom, framings and fly-over, and the debug viewpoint.
#include "player/camera_rig.h"

#include <algorithm>
#include <limits>

#include "core/data.h"
#include "platform/engine.h"
#include "player/player.h"

namespace hl {

void CameraRig::Reflect(Fields<CameraRig>& f) {
  f("cam", &CameraRig::cam)("move", &CameraRig::move)(
      "moveTime", &CameraRig::moveTime, Range::NonNegative())("look", &CameraRig::look)(
      "lookTime", &CameraRig::lookTime, Range::NonNegative())(
      "zooms", &CameraRig::zooms, Range::Positive())("creativeZoom", &CameraRig::creativeZoom,
                                                     Range::Positive());
}

CameraRig* CameraRig::active() { return FindInstance(active_); }

float CameraRig::zoom() const {
  // A stored step past the authored ones (fewer steps in a new build) takes the nearest.
  if (Data::creative() || zooms.empty()) return static_cast<float>(creativeZoom);
  int i = std::clamp(Data::Get("Zoom", 1, 0, std::numeric_limits<int>::max()), 0,
                     static_cast<int>(zooms.size()) - 1);
  return static_cast<float>(zooms[static_cast<size_t>(i)]);
}

void CameraRig::Awake() { UpdateZoom(0); }

// Late: the player and the tweens have moved this frame before the camera follows.
void CameraRig::LateUpdate() {
  float dt = CurrentEngine().clock.deltaTime();
  Transform* t = transform();
  if (Transform* target = move.get())
    t->SetPosition(SmoothDamp(t->position(), target->position(), moveVelocity_, moveTime, dt));
  if (Transform* l = look.get()) {
    Vec3 d = l->position() - t->position();
    forward_ = d.Length() > 1e-5f ? d.Normalized() : Vec3::Zero();
    Vec3 f = SmoothDamp(t->forward(), forward_, lookVelocity_, lookTime, dt);
    if (f.SqrLength() > 1e-10f) t->SetForward(f);
  }
}

void CameraRig::SetTarget(Transform* target) {
  move = target;
  if (target) transform()->SetPosition(target->position());
  moveVelocity_ = Vec3::Zero();
}

Tween CameraRig::TweenCameraSize(float size, float duration) {
  Camera* c = cam.get();
  return tween::To([c] { return c->orthographicSize; }, [c](float v) { c->orthographicSize = v; },
                   size, duration, c);
}

void CameraRig::UpdateZoom(float duration) {
  Camera* c = cam.get();
  if (!c) return;
  tween::Kill(c);
  float z = zoom();
  if (duration <= 0) {
    // At once: not even the first frame may show the old size.
    (c->orthographic ? c->orthographicSize : c->fieldOfView) = z;
    return;
  }
  Tween t = c->orthographic ? TweenCameraSize(z, duration)
                            : tween::To([c] { return c->fieldOfView; },
                                        [c](float v) { c->fieldOfView = v; }, z, duration, c);
  // The settings panel may pause the game; the zoom still follows its slider.
  t.SetUnscaled();
}

void CameraRig::Frame(float factor, Vec3 euler, float duration) {
  if (Camera* c = cam.get()) {
    tween::Kill(c);
    TweenCameraSize(zoom() * factor, duration).SetEase(Ease::InOutSine);
  }
  tween::Kill(transform());
  tween::Rotate(transform(), euler, duration).SetEase(Ease::InOutSine);
}

void CameraRig::Show(Transform* target, float flyTime, float duration,
                     std::function<void()> onComplete) {
  SetEnabled(false);
  Transform* t = transform();
  // Both ends are taken now: the rig comes back to where the player stood, not to where
  // it has walked meanwhile.
  Vec3 there = target ? target->position() : t->position();
  Vec3 back = move ? move->position() : t->position();
  // Owned, so the call never reaches a destroyed rig.
  NewSequence()
      .Append(tween::Move(t, there, flyTime).SetEase(Ease::InOutSine))
      .AppendInterval(duration)
      .Append(tween::Move(t, back, flyTime).SetEase(Ease::InOutSine))
      .AppendCall([this, done = std::move(onComplete)] {
        SetEnabled(true);
        if (done) done();
      });
}

void DebugViewpoint::Jump() {
  if (CameraRig* v = CameraRig::active()) v->SetTarget(transform());
  CancelInvoke("FollowPlayer");
  Invoke("FollowPlayer", 5, [this] { FollowPlayer(); });
}

void DebugViewpoint::FollowPlayer() {
  Transform* p = nullptr;
  if (player) {
    p = player();
  } else if (Player* pl = Player::active()) {
    p = pl->transform();
  }
  CameraRig* v = CameraRig::active();
  if (v && p) v->SetTarget(p);
}

}  // namespace hl
