// The click of a button of the game's interface. The Button on the same object already
// shrinks under the thumb and springs back; this answers each press that fires it with
// the click feedback (sound and haptic, as the settings allow). Buttons whose handler
// decides about its own click (a switch that turns the sound off is heard after the
// change, a press the handler ignores stays silent) go without it.
#pragma once

#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class ButtonClick : public Behaviour {
 public:
  static void Reflect(Fields<ButtonClick>&) {}

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Click();
};

}  // namespace hl
