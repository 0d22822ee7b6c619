/*
 * Shows the star prompt for the review service and hands back the chosen number. Awake registers
 * this object as the service's view; a press then goes out through onAnswer, and Close hides the
 * canvas. Answers pass through Press, which ignores them unless open_ is set, so a closed dialogue
 * cannot answer.
 */
#include "ui/rate_dialog.h"

#include <vector>

#include "platform/engine.h"

namespace hl {

void RateDialog::Reflect(Fields<RateDialog>& f) {
  f("canvas", &RateDialog::canvas)("panel", &RateDialog::panel)("stars", &RateDialog::stars)(
      "later", &RateDialog::later);
}

void RateDialog::Awake() {
  if (Canvas* c = canvas.get()) c->SetEnabled(false);
  if (Transform* s = stars.get()) {
    // Children without a Button take no number: a Button, a picture and a Button give stars 1 and
    // 2.
    int n = 0;
    for (int i = 0; i < s->childCount(); ++i) {
      auto* b = s->GetChild(i)->GetComponent<Button>();
      if (!b) continue;
      int count = ++n;
      b->onClick.Add([this, count] { Press(count); }, this);
    }
  }
  if (Button* b = later.get()) b->onClick.Add(this, &RateDialog::PressLater);
  CurrentEngine().review().SetView(this);
}

void RateDialog::OnDestroy() {
  // At shutdown the engine may be gone before this object.
  if (HasEngine()) CurrentEngine().review().SetView(nullptr);
}

void RateDialog::Open() {
  open_ = true;
  if (Canvas* c = canvas.get()) c->SetEnabled(true);
  if (Transform* p = panel.get()) {
    // A pop still running would fight the reset to zero.
    pop_.Kill();
    p->SetLocalScale(Vec3::Zero());
    pop_ = tween::Scale(p, 1.0f, 0.25f).SetEase(Ease::OutBack).SetUnscaled();
  }
}

void RateDialog::Close() {
  open_ = false;
  pop_.Kill();
  if (Canvas* c = canvas.get()) c->SetEnabled(false);
}

void RateDialog::Press(int count) {
  if (!open_) return;
  // The service closes the dialogue; a copy, since it also clears the callback.
  auto answer = onAnswer;
  if (answer) answer(count);
}

void RateDialog::Update() {
  if (open_ && CurrentEngine().input.GetKeyDown(KeyCode::Escape)) Press(0);
}

}  // namespace hl
