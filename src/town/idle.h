// Idle life for level furniture: a windmill's sails turn, trees lean in the wind. Both
// move only their own object's local rotation, relative to how it was authored, and
// both read game time, so a headless run is the same every time.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "shared/visibility_watcher.h"

namespace hl {

// Turns steadily about a local axis.
class Spin : public Behaviour {
 public:
  Vec3 axis{0, 0, 1};
  float speed = 30;  // degrees per second
  static void Reflect(Fields<Spin>& f);

 protected:
  void Awake() override;
  void Update() override;

 private:
  Quat base_;
  float angle_ = 0;
};

// Leans back and forth by a few degrees about x and z, out of step with its neighbours:
// the phase comes from where it stands. Parts below it with a VisibilityWatcher are what
// is seen of it: while none is on screen it holds still, and the moment one comes into
// view the lean is set from the clock again, so it is drawn where it would have been.
class Sway : public Behaviour {
 public:
  float angle = 2;      // degrees at the furthest lean
  float period = 3.5f;  // seconds for one lean and back
  static void Reflect(Fields<Sway>& f);

 protected:
  void Awake() override;
  // The phase is read here, not at Awake: a copy placed right after it is made (a
  // scattered tree) stands where it belongs only by then.
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Lean();
  void Shown();
  void Hidden();
  Quat base_;
  float phase_ = 0;
  bool seen_ = true;  // a part is on screen, or it has none that is watched
  std::vector<Ref<VisibilityWatcher>> parts_;
};

}  // namespace hl
