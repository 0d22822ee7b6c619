// The small gauge over a worker: a bar that drains linearly, an indicator lit while any
// energy is left, and a minutes:seconds countdown. With doHide it hides when empty and
// pops in when used again.
#pragma once

#include <functional>

#include "platform/reflect.h"
#include "platform/render/render.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"

namespace hl {

class Energy : public Behaviour {
 public:
  Ref<Transform> on;        // the indicator: active exactly while energy is left
  Ref<Transform> progress;  // the bar: its local x scale is the fill
  Ref<TextLabel> timer;     // the countdown
  bool doHide = false;

  static void Reflect(Fields<Energy>& f);

  bool isEmpty() const;
  void SetValue(float value);
  // Fills the bar to 1 over maxTime; owners append the returned tween to their shows.
  Tween Max(float maxTime, std::function<void()> onComplete = nullptr);
  // Drains from `value` to 0, counting down; `duration` is how long a full bar lasts.
  void Play(float value, float duration);
  void Stop();

 protected:
  void Awake() override;

 private:
  void PopIn();
  void Tick();
  void SetFill(float value);

  int timerValue_ = 0;  // seconds still to show
  Tween popping_, hiding_;
};

}  // namespace hl
