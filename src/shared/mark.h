// The off-screen pointer: while its target is well inside the screen nothing is drawn;
// once the target leaves the inner rectangle, the marker sits on that rectangle's edge
// on the line from the screen centre to the target, its arrow turned towards it, and
// pulses. A target behind the camera counts as off screen; a hidden one draws nothing.
#pragma once

#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace hl {

class Camera;

class Mark : public Behaviour {
 public:
  Ref<Canvas> canvas;     // the marker's own canvas, enabled only while it is drawn
  Ref<Transform> arrow;   // a child, turned about its z axis
  Ref<Transform> target;  // nothing while idle
  // Margins of the inner rectangle, x left and right, y bottom and top: pixels of the
  // 1080 x 1920 reference screen, scaled with the interface on other screens.
  Vec3 padding{100, 300, 0};

  static void Reflect(Fields<Mark>& f);

  void Show(Transform* target);
  void Hide();

 protected:
  void Awake() override;
  void Update() override;

 private:
  // The inner rectangle and the centre, from the screen as it is now (a desktop window
  // can be resized while the marker is shown).
  void Measure();
  // The target's screen point, turned the right way round when it is behind the camera.
  Vec3 Project(const Camera& cam, Vec3 world) const;
  void SetCanvas(bool on);

  Rect rect_;
  Vec3 center_;
  Vec3 angles_;  // the arrow's authored angles; z is computed
  Vec3 point_;
  Tween pulse_;
};

}  // namespace hl
