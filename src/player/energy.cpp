#include "player/energy.h"

#include <cstdio>

namespace hl {
namespace {
constexpr const char* kCountdown = "Countdown";
}

void Energy::Reflect(Fields<Energy>& f) {
  f("on", &Energy::on)("progress", &Energy::progress)("timer", &Energy::timer)(
      "doHide", &Energy::doHide);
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

void Energy::SetValue(float value) {
  if (Transform* p = progress.get()) {
    Vec3 s = p->localScale();
    p->SetLocalScale({value, s.y, s.z});
  }
  if (Transform* o = on.get()) o->gameObject()->SetActive(value > 0);
}

void Energy::PopIn() {
  if (!doHide || gameObject()->activeSelf()) return;
  gameObject()->SetActive(true);
  transform()->SetLocalScale(Vec3::Zero());
  tween::Scale(transform(), 1.0f, 0.25f).SetEase(Ease::OutBack);
}

Tween Energy::BarTo(float end, float duration) {
  Transform* p = progress.get();
  if (!p) return tween::After(duration, [] {}, this);
  return tween::ScaleX(p, end, duration).SetEase(Ease::Linear);
}

Tween Energy::Max(float maxTime, std::function<void()> onComplete) {
  PopIn();
  maxDone_ = std::move(onComplete);
  return BarTo(1, maxTime)
      .OnStart([this] {
        if (Transform* o = on.get()) o->gameObject()->SetActive(true);
      })
      .OnComplete([this] {
        std::function<void()> done = std::move(maxDone_);
        if (done) done();
      });
}

void Energy::Play(float value, float duration) {
  PopIn();
  if (Transform* o = on.get()) o->gameObject()->SetActive(true);
  if (Transform* p = progress.get()) {
    Vec3 s = p->localScale();
    p->SetLocalScale({value, s.y, s.z});
  }
  BarTo(0, value * duration).OnComplete([this] { Stop(); });
  if (TextLabel* t = timer.get()) t->gameObject()->SetActive(true);
  timerValue_ = RoundToEvenInt(value * duration);
  Tick();
  InvokeRepeating(kCountdown, 1, 1, [this] { Tick(); });
}

void Energy::Tick() {
  if (TextLabel* t = timer.get()) {
    char text[32];
    int v = timerValue_;
    std::snprintf(text, sizeof text, "%d:%02d", v / 60, v % 60);
    t->text = text;
  }
  --timerValue_;
}

void Energy::Stop() {
  if (TextLabel* t = timer.get()) t->gameObject()->SetActive(false);
  CancelInvoke(kCountdown);
  if (Transform* o = on.get()) o->gameObject()->SetActive(false);
  if (doHide)
    tween::Scale(transform(), 0.0f, 0.25f).SetEase(Ease::InBack).OnComplete([this] {
      gameObject()->SetActive(false);
    });
}

}  // namespace hl
