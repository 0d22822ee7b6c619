// The heads-up display: the money counter at the top of the screen, the settings button
// and the four screen markers other parts point at their targets. Every change of the stored money
// that the player sees goes through here: the counter is rewritten and punched with the money
// sound, or the panel shakes with the no-money sound when the player is broke.
#pragma once

#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/ui/ui.h"
#include "shared/mark.h"

namespace hl {

class Hud : public Behaviour {
 public:
  Ref<Canvas> canvas;
  Ref<Label> money;          // its parent object is the counter's panel
  Ref<Transform> settings;   // the settings button
  Ref<Transform> moneyBack;  // the counter's background
  Ref<Mark> build;           // the next building to buy (the city)
  Ref<Mark> tutorial;        // the tutorial's current goal
  Ref<Mark> dog;             // a dog that needs petting
  Ref<Mark> truck;           // a truck waiting at the station

  static void Reflect(Fields<Hud>& f);

  void UpdateMoney();
  // Adds `value` (negative to take) to the stored money and shows it.
  void AddMoney(int value);
  // The no-money feedback when the player has nothing.
  void CheckMoney();
  void Settings();

 protected:
  void Awake() override;
};

}  // namespace hl
