// Watches whether a model's renderer is seen by any camera. Off screen, the tweens of the
// model's transform are paused and owners hear onHide (animals then skip their per-frame
// work); back on screen the tweens resume and owners hear onShow. The renderer may sit on
// a child (an animal's body under its turning model): a VisibilityEye on the renderer's object
// passes its visibility up.
#pragma once

#include "platform/event.h"
#include "platform/reflect.h"
#include "platform/render/render.h"
#include "platform/scene.h"

namespace hl {

class VisibilityWatcher : public Behaviour {
 public:
  Ref<MeshRenderer> rend;  // the renderer watched: on this object or one below it
  Event<> onShow;
  Event<> onHide;
  // Seen until the first check says otherwise, so nothing holds still by mistake.
  bool isVisible = true;

  static void Reflect(Fields<VisibilityWatcher>& f);

  void OnBecameVisible() override;
  void OnBecameInvisible() override;

 protected:
  void Awake() override;  // an unset `rend` means the renderer on this object
  void Start() override;

 private:
  void Check();
};

// Hears the visibility of the renderer beside it for a Model on another object. Model adds
// it; it is a component of its own so that copies of the model keep their eye.
class VisibilityEye : public Behaviour {
 public:
  Ref<VisibilityWatcher> model;
  static void Reflect(Fields<VisibilityEye>& f);
  void OnBecameVisible() override;
  void OnBecameInvisible() override;
};

}  // namespace hl
