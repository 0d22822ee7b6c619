/*
 * Runs the tipping bonus on the events of its reward zone. A fresh reward and a resumed one both
 * end in StartTipping, which sets isTipping, starts the pulse and counts down once a second; the
 * zone's finish event, not the countdown, ends the bonus.
 */
#include "rewards/tip_box.h"

#include <algorithm>
#include <cstdio>

namespace hl {
namespace {
constexpr const char* kCountdown = "UpdateTimer";
}  // namespace

void TipBox::Reflect(Fields<TipBox>& f) {
  f("timer", &TipBox::timer)("reward", &TipBox::reward)("tipBoxModel", &TipBox::tipBoxModel)(
      "tippingPerCent", &TipBox::tippingPerCent, Range::NonNegative())(
      "positionInMarkedList", &TipBox::positionInMarkedList, Range::NonNegative());
}

void TipBox::Awake() {
  if (Transform* m = tipBoxModel.get()) m->gameObject()->SetActive(false);
  if (hl::Reward* r = reward.get()) {
    r->active = false;  // until the city says the box is reached
    r->onReceive.Add(this, &TipBox::ReceiveReward);
    r->onFinish.Add(this, &TipBox::FinishReward);
    r->onResume.Add(this, &TipBox::ResumeReward);
    listening_ = true;
  }
}

void TipBox::OnDestroy() {
  // Set only when Awake found a zone, so handlers that were never added are not removed.
  if (!listening_) return;
  if (hl::Reward* r = reward.get()) {
    r->onReceive.Remove(this, &TipBox::ReceiveReward);
    r->onFinish.Remove(this, &TipBox::FinishReward);
    r->onResume.Remove(this, &TipBox::ResumeReward);
  }
  listening_ = false;
}

void TipBox::OnEnable() {
  if (TextLabel* t = timer.get(); t && !isTipping) t->SetEnabled(false);
}

void TipBox::OnDisable() {
  // Killed before the reset, or the running tween would write its own scale over it.
  scaling_.Kill();
  if (Transform* m = tipBoxModel.get()) m->SetLocalScale(Vec3::One());
}

void TipBox::CheckAvailable(int marked) {
  bool available = marked >= positionInMarkedList;
  if (hl::Reward* r = reward.get()) r->active = available;
  if (Transform* m = tipBoxModel.get()) m->gameObject()->SetActive(available);
}

void TipBox::ReceiveReward() {
  hl::Reward* r = reward.get();
  if (!r) return;
  // Use counts the reward and schedules the finish, so it belongs here and not in ResumeReward,
  // where the bonus was already counted.
  r->Use();
  StartTipping(r->duration);
}

void TipBox::ResumeReward(float share) {
  hl::Reward* r = reward.get();
  if (!r) return;
  // The fraction is dropped: a duration of 10 with a share of 0.25 gives 2 seconds.
  StartTipping(static_cast<int>(static_cast<float>(r->duration) * share));
}

void TipBox::StartTipping(int seconds) {
  isTipping = true;
  if (TextLabel* t = timer.get()) t->SetEnabled(true);
  scaling_.Kill();
  if (Transform* m = tipBoxModel.get())
    scaling_ =
        Own(tween::Scale(m, 1.1f, 0.5f)).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
  timerValue_ = seconds;
  // Called once directly because the repeat first fires after a second: a bonus of 10 reads 0:10
  // at once, then 0:09.
  UpdateTimer();
  InvokeRepeating(kCountdown, 1, 1, [this] { UpdateTimer(); });
}

void TipBox::UpdateTimer() {
  // The finish comes from the zone; a frame late it must not read as "-1:-1".
  int shown = std::max(0, timerValue_);
  if (TextLabel* t = timer.get()) {
    // 125 seconds read 2:05, and even the largest 32-bit int needs only 12 characters with the
    // terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d", shown / 60, shown % 60);
    t->text = text;
  }
  --timerValue_;
}

void TipBox::FinishReward() {
  isTipping = false;
  if (TextLabel* t = timer.get()) t->SetEnabled(false);
  CancelInvoke(kCountdown);
  scaling_.Kill();  // the box keeps the size it had
}

}  // namespace hl
