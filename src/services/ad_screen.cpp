/*
 * Draws the house advertisement for the engine's ad service, to which it registers itself as the
 * view. Open hides the game's canvases, shows the picture and starts the countdown; each
 * SetTimeLeft then updates the number until it reaches zero and the close button takes the badge's
 * place. Presses only go out through onClose and onClick: the screen stays up until Close is
 * called, which brings the hidden canvases back.
 */
#include "services/ad_screen.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/tween/tween.h"

namespace hl {

void AdScreen::Reflect(Fields<AdScreen>& f) {
  f("cover", &AdScreen::cover)("stage", &AdScreen::stage)("turntable", &AdScreen::turntable)(
      "banner", &AdScreen::banner)("timer", &AdScreen::timer)("time", &AdScreen::time)(
      "caption", &AdScreen::caption)("close", &AdScreen::close)("action", &AdScreen::action)(
      "turnSpeed", &AdScreen::turnSpeed);
}

void AdScreen::Awake() {
  CurrentEngine().ads().SetView(this);
  if (close) close->onClick.Add(this, &AdScreen::PressClose);
  if (action) action->onClick.Add(this, &AdScreen::PressAction);
  if (cover) cover->gameObject()->SetActive(false);
  if (stage) stage->gameObject()->SetActive(false);
}

void AdScreen::OnDestroy() { CurrentEngine().ads().SetView(nullptr); }

void AdScreen::SetText(Transform* group, std::string_view text) {
  if (!group) return;
  std::vector<Label*> labels;
  group->GetComponentsInChildren(labels, true);
  for (Label* l : labels) l->SetText(text);
}

// Pops on real time: the game's tweens stand still with its clock.
void AdScreen::Pop(Transform* t, float delay) {
  if (!t) return;
  // A tween left from an earlier opening would otherwise go on driving the same scale.
  tween::Kill(t);
  t->SetLocalScale({0, 0, 0});
  tween::Scale(t, 1.0f, 0.35f).SetEase(Ease::OutBack).SetDelay(delay).SetUnscaled();
}

void AdScreen::Open(AdFormat format, float countdown) {
  // Must come before SetTimeLeft at the end, which ignores calls while the screen is not open.
  open_ = true;
  closeable_ = false;
  format_ = format;
  // No countdown number equals -1, so the first one is written even if the labels still show it
  // from last time.
  shownSeconds_ = -1;
  HideGameInterface(true);
  if (stage) stage->gameObject()->SetActive(true);
  if (cover) cover->gameObject()->SetActive(true);
  if (close) close->gameObject()->SetActive(false);
  if (timer) timer->gameObject()->SetActive(true);
  SetText(caption, format == AdFormat::Rewarded ? "Watch to get your reward" : "Advertisement");
  Pop(banner.get(), 0);
  Pop(timer.get(), 0.1f);
  if (action) Pop(action->transform(), 0.2f);
  SetTimeLeft(countdown);
}

void AdScreen::SetTimeLeft(float seconds) {
  if (!open_) return;
  // Rounded up, so 4.2 and 4.9 both show 5, and zero is reached only when no time is left.
  int whole = static_cast<int>(std::ceil(seconds));
  if (whole != shownSeconds_ && whole > 0) {
    shownSeconds_ = whole;
    SetText(time, std::to_string(whole));
  }
  // closeable_ lets the switch to the close button happen once per opening, however many calls
  // follow at zero.
  if (whole > 0 || closeable_) return;
  closeable_ = true;
  if (timer) timer->gameObject()->SetActive(false);
  if (close) {
    close->gameObject()->SetActive(true);
    Pop(close->transform(), 0);
  }
  if (format_ == AdFormat::Rewarded) SetText(caption, "Reward earned!");
}

void AdScreen::Close() {
  open_ = false;
  if (cover) cover->gameObject()->SetActive(false);
  if (stage) stage->gameObject()->SetActive(false);
  HideGameInterface(false);
}

void AdScreen::HideGameInterface(bool hide) {
  if (!hide) {
    for (Ref<Canvas>& c : hidden_)
      if (c) c->SetEnabled(true);
    hidden_.clear();
    return;
  }
  Canvas* own = cover ? cover->GetComponent<Canvas>() : nullptr;
  // A copy: disabling a canvas takes it off the interface's list.
  std::vector<Canvas*> all = CurrentEngine().ui.canvases();
  for (Canvas* c : all) {
    // Canvases already off are skipped, so Close does not turn on one that the game itself had
    // disabled.
    if (c == own || !c->isRootCanvas() || !c->enabled()) continue;
    c->SetEnabled(false);
    hidden_.push_back(c);
  }
}

void AdScreen::PressClose() {
  if (open_ && onClose) onClose();
}

void AdScreen::PressAction() {
  if (open_ && onClick) onClick();
}

void AdScreen::Update() {
  if (!open_) return;
  const Engine& e = CurrentEngine();
  // At 12 degrees a second a full turn takes 30 seconds.
  if (turntable) turntable->Rotate({0, turnSpeed * e.clock.unscaledDeltaTime(), 0});
  if (e.input.GetKeyDown(KeyCode::Escape) && onClose) onClose();
}

}  // namespace hl
