// The visibility watcher's first check and its two transitions.
#include "shared/visibility_watcher.h"

#include <vector>

#include "platform/engine.h"
#include "platform/tween/tween.h"

namespace hl {

void VisibilityWatcher::Reflect(Fields<VisibilityWatcher>& f) {
  f("rend", &VisibilityWatcher::rend);
}

void VisibilityWatcher::Awake() {
  if (!rend) rend = GetComponent<MeshRenderer>();
  MeshRenderer* r = rend.get();
  if (!r || r->gameObject() == gameObject()) return;
  // A copy of the model brings a copy of its eye, already pointing at the copy.
  std::vector<VisibilityEye*> eyes;
  r->gameObject()->GetComponents(eyes);
  for (VisibilityEye* eye : eyes)
    if (eye->model.get() == this) return;
  r->gameObject()->AddComponent<VisibilityEye>()->model = this;
}

void VisibilityWatcher::Start() {
  // A renderer starts unseen and reports only changes, so one off screen from the start
  // says nothing: look once it has been measured. A tween made now first moves on in the
  // next frame, after this frame's visibility pass; a timer would count from the last
  // timer pass and could come due before it.
  Own(tween::After(CurrentEngine().clock.deltaTime(), [this] { Check(); }));
}

void VisibilityWatcher::Check() {
  const MeshRenderer* r = rend.get();
  if (!r || r->isVisible()) return;
  isVisible = false;
  tween::Pause(transform());
  onHide();
}

void VisibilityWatcher::OnBecameVisible() {
  isVisible = true;
  tween::Play(transform());
  onShow();
}

void VisibilityWatcher::OnBecameInvisible() {
  isVisible = false;
  tween::Pause(transform());
  onHide();
}

void VisibilityEye::Reflect(Fields<VisibilityEye>& f) { f("model", &VisibilityEye::model); }

void VisibilityEye::OnBecameVisible() {
  if (VisibilityWatcher* m = model.get(); m && m->rend && m->rend->gameObject() == gameObject())
    m->OnBecameVisible();
}

void VisibilityEye::OnBecameInvisible() {
  if (VisibilityWatcher* m = model.get(); m && m->rend && m->rend->gameObject() == gameObject())
    m->OnBecameInvisible();
}

}  // namespace hl
