// The visibility watcher's first check and its two transitions.
#include "player/model.h"

#include <vector>

#include "platform/engine.h"
#include "platform/tween/tween.h"

namespace hl {

void Model::Reflect(Fields<Model>& f) { f("rend", &Model::rend); }

void Model::Awake() {
  if (!rend) rend = GetComponent<MeshRenderer>();
  MeshRenderer* r = rend.get();
  if (!r || r->gameObject() == gameObject()) return;
  // A copy of the model brings a copy of its eye, already pointing at the copy.
  std::vector<ModelEye*> eyes;
  r->gameObject()->GetComponents(eyes);
  for (ModelEye* eye : eyes)
    if (eye->model.get() == this) return;
  r->gameObject()->AddComponent<ModelEye>()->model = this;
}

void Model::Start() {
  // A renderer starts unseen and reports only changes, so one off screen from the start
  // says nothing: look once it has been measured. A tween made now first moves on in the
  // next frame, after this frame's visibility pass; a timer would count from the last
  // timer pass and could come due before it.
  Own(tween::After(CurrentEngine().clock.deltaTime(), [this] { Check(); }));
}

void Model::Check() {
  const MeshRenderer* r = rend.get();
  if (!r || r->isVisible()) return;
  isVisible = false;
  tween::Pause(transform());
  onHide();
}

void Model::OnBecameVisible() {
  isVisible = true;
  tween::Play(transform());
  onShow();
}

void Model::OnBecameInvisible() {
  isVisible = false;
  tween::Pause(transform());
  onHide();
}

void ModelEye::Reflect(Fields<ModelEye>& f) { f("model", &ModelEye::model); }

void ModelEye::OnBecameVisible() {
  if (Model* m = model.get(); m && m->rend && m->rend->gameObject() == gameObject())
    m->OnBecameVisible();
}

void ModelEye::OnBecameInvisible() {
  if (Model* m = model.get(); m && m->rend && m->rend->gameObject() == gameObject())
    m->OnBecameInvisible();
}

}  // namespace hl
