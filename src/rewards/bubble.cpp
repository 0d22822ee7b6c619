/*
 * Pops the panel up and folds it away by tweening its scale, and fills the bar by tweening its x
 * scale. Show, Hide and Reset each kill the panel's running tween first, so the latest call
 * decides how it ends. The player's coming and going counts only while `active` is set; direct
 * calls to Show, Hide and SetProgress ignore it.
 */
#include "rewards/bubble.h"

#include <string>

namespace hl {
namespace {

constexpr float kPopTime = 0.25f;

void SetScaleX(Transform* t, float x) {
  Vec3 s = t->localScale();
  t->SetLocalScale({x, s.y, s.z});
}

}  // namespace

void Bubble::Reflect(Fields<Bubble>& f) {
  f("model", &Bubble::model)("progress", &Bubble::progress)("free", &Bubble::free)(
      "ad", &Bubble::ad)("duration", &Bubble::duration)("active", &Bubble::active);
}

void Bubble::Reset() {
  if (Transform* m = model.get()) {
    tween::Kill(m);
    m->gameObject()->SetActive(false);
    m->SetLocalScale(Vec3::Zero());
  }
  ClearProgress();
}

void Bubble::PlayerEnter() {
  if (active) Show();
}

void Bubble::PlayerExit() {
  if (active) Hide();
}

void Bubble::Show() {
  Transform* m = model.get();
  if (!m) return;
  m->gameObject()->SetActive(true);
  tween::Kill(m);
  tween::Scale(m, 1.0f, kPopTime).SetEase(Ease::OutBack);
}

// Without a panel the completion runs at once, so a caller that switches the bubble off in it
// still gets there.
void Bubble::Hide(std::function<void()> onComplete) {
  Transform* m = model.get();
  if (!m) {
    if (onComplete) onComplete();
    return;
  }
  tween::Kill(m);
  Own(tween::Scale(m, 0.0f, kPopTime).SetEase(Ease::InBack))
      .OnComplete([m, onComplete = std::move(onComplete)] {
        m->gameObject()->SetActive(false);
        if (onComplete) onComplete();
      });
}

// Starts from the bar's present scale, so Reward clears it first; without a bar onComplete never
// runs.
void Bubble::SetProgress(float value, float seconds, std::function<void()> onComplete) {
  Transform* p = progress.get();
  if (!p) return;
  Own(tween::ScaleX(p, value, seconds).SetEase(Ease::Linear))
      .OnComplete([onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
      });
}

void Bubble::ClearProgress() {
  if (Transform* p = progress.get()) {
    tween::Kill(p);
    SetScaleX(p, 0);
  }
}

void Bubble::SetFree(bool isFree) {
  if (Transform* t = free.get()) t->gameObject()->SetActive(isFree);
  if (Transform* t = ad.get()) t->gameObject()->SetActive(!isFree);
}

void Bubble::SetDuration(int seconds) {
  if (TextLabel* t = duration.get()) t->text = std::to_string(seconds / 60) + " min";
}

}  // namespace hl
