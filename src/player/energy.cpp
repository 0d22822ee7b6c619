// The gauge's fill, drain and countdown, and its pop-in and hide.
#include "player/energy.h"

#include <cstdio>

namespace hl {
namespace {
constexpr const char* kCountdown = "Countdown";
constexpr float kPopTime = 0.25f;
}  // namespace

void Energy::Reflect(Fields<Energy>& f) {
  f("on", &Energy::on)("progress", &Energy::progress)("timer", &Energy::timer)("doHide",
                                                                               &Energy::doHide);
}

void Energy::Awake() {
  SetValue(0);
  if (doHide) gameObject()->SetActive(false);
  if (TextLabel* t = timer.get()) t->gameObject()->SetActive(false);
}

bool Energy::isEmpty() const {
  const Transform* o = on.get();
  return !o || !o->gameObject()->activeSelf();
}

void Energy::SetFill(float value) {
  if (Transform* p = progress.get()) {
    Vec3 s = p->localScale();
    p->SetLocalScale({value, s.y, s.z});
  }
}

void Energy::SetValue(float value) {
  SetFill(value);
  if (Transform* o = on.get()) o->gameObject()->SetActive(value > 0);
}

void Energy::PopIn() {
  if (!doHide) return;
  bool hidden = !gameObject()->activeSelf();
  // Used again while the shrink after a Stop is still running: left alone, that shrink
  // would end by hiding a gauge in use, so it grows back from where it is instead.
  if (!hidden && !hiding_.IsAlive()) return;
  hiding_.Kill();
  if (hidden) {
    gameObject()->SetActive(true);
    transform()->SetLocalScale(Vec3::Zero());
  }
  popping_ = tween::Scale(transform(), 1.0f, kPopTime).SetEase(Ease::OutBack);
}

Tween Energy::Max(float maxTime, std::function<void()> onComplete) {
  PopIn();
  // A missing bar still gives a tween of the right length, for the owner's sequence.
  Tween fill =
      progress ? tween::ScaleX(progress.get(), 1, maxTime) : tween::After(maxTime, nullptr, this);
  return Own(fill)
      .SetEase(Ease::Linear)
      .OnStart([this] {
        if (Transform* o = on.get()) o->gameObject()->SetActive(true);
      })
      .OnComplete([done = std::move(onComplete)] {
        if (done) done();
      });
}

void Energy::Play(float value, float duration) {
  PopIn();
  if (Transform* o = on.get()) o->gameObject()->SetActive(true);
  SetFill(value);
  Tween drain = progress ? tween::ScaleX(progress.get(), 0, value * duration)
                         : tween::After(value * duration, nullptr, this);
  Own(drain).SetEase(Ease::Linear).OnComplete([this] { Stop(); });
  if (TextLabel* t = timer.get()) t->gameObject()->SetActive(true);
  timerValue_ = RoundToEvenInt(value * duration);
  // The first step shows at once, the rest once a second.
  Tick();
  InvokeRepeating(kCountdown, 1, 1, [this] { Tick(); });
}

void Energy::Tick() {
  if (TextLabel* t = timer.get()) {
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d", timerValue_ / 60, timerValue_ % 60);
    t->text.assign(text);  // keeps the string's storage: no allocation once a second
  }
  --timerValue_;
}

void Energy::Stop() {
  if (TextLabel* t = timer.get()) t->gameObject()->SetActive(false);
  CancelInvoke(kCountdown);
  if (Transform* o = on.get()) o->gameObject()->SetActive(false);
  if (!doHide) return;
  popping_.Kill();
  hiding_ = Own(tween::Scale(transform(), 0.0f, kPopTime))
                .SetEase(Ease::InBack)
                .OnComplete([this] { gameObject()->SetActive(false); });
}

}  // namespace hl
