// The camera rig: a scene object carrying the camera as a child. It glides after a
// target with critical damping, can turn towards a point of interest, zooms between the
// steps the settings choose, switches into close-up framings for the player at work,
// and can fly the camera over to something and back.
#pragma once

#include <functional>
#include <vector>

#include "platform/reflect.h"
#include "platform/render/render.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"

namespace hl {

class CameraRig : public Behaviour {
 public:
  Ref<Camera> cam;
  Ref<Transform> move;  // the follow target
  float moveTime = 0.25f;
  Ref<Transform> look;  // optional point to turn towards
  float lookTime = 0.5f;
  std::vector<int> zooms{18, 20, 22};  // indexed by the stored "Zoom"
  int creativeZoom = 16;

  static void Reflect(Fields<CameraRig>& f);
  static CameraRig* active();

  // The creative zoom in creative mode, else the step the stored "Zoom" picks.
  float zoom() const;

  // Follows `target`, jumping to it at once.
  void SetTarget(Transform* target);
  // Tweens the camera to the current zoom, on real time; 0 sets it at once.
  void UpdateZoom(float duration);
  // Framings: orthographic size zoom x factor and the rig turned to fixed angles.
  void PlayMode(float duration) { Frame(1.0f, {0, 0, 0}, duration); }
  void MilkMode(float duration) { Frame(0.4f, {0, 60, 0}, duration); }
  void BucketMode(float duration) { Frame(0.6f, {0, 70, 0}, duration); }
  void ZoomMilkMode(float duration) { Frame(0.3f, {-25, 180, 0}, duration); }
  // Flies to where `target` stands now, stays `duration`, flies back to where the
  // follow target stands now, then follows again and calls back.
  void Show(Transform* target, float flyTime, float duration,
            std::function<void()> onComplete = nullptr);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void Frame(float factor, Vec3 euler, float duration);
  Tween TweenCameraSize(float size, float duration);

  Vec3 moveVelocity_;
  Vec3 lookVelocity_;
  Vec3 forward_;
  static inline Ref<CameraRig> active_;
};

// The debug viewpoint, a marker placed in a level: on its debug command ("viewpoint") the
// camera follows it, and five seconds after the last command the player again.
class DebugViewpoint : public Behaviour {
 public:
  static void Reflect(Fields<DebugViewpoint>&) {}
  // Who the player is, when set (tests stand a plain object in); otherwise the level's
  // player. It outlives engines, so it should reach its object through a lookup
  // and capture nothing of one world.
  static inline std::function<Transform*()> player;

  void Jump();

 private:
  void FollowPlayer();
};

}  // namespace hl
