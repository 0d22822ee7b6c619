// The heads-up display: the money counter at the top of the screen, the settings button
// and the four screen markers other parts point at their targets. The counter shows the
// wallet: it is rewritten at every change, punched with the money sound for a coin and
// set quietly for a lump; the panel shakes with the no-money sound when the player is
// broke.
#pragma once

#include "core/wallet.h"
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
  static Hud* active();

  // The no-money feedback when the player has nothing.
  void CheckMoney();
  // The settings button: tells whoever opens the settings panel (the game).
  void Settings();
  Event<> onSettings;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void ShowMoney(int value);
  void MoneyChanged(int money, int delta, MoneyChange kind);
  static inline Ref<Hud> active_;
};

}  // namespace hl
