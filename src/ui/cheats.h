// The hidden test menu. It opens after `maxCounter` presses on a hidden spot of the screen
// (any press in a development build) and from then on at every press for the rest of the
// run. Its buttons run entries of the game's table of debug commands (CommandButton), so
// a button, its desktop key and `hayloft --command` do one and the same thing; the
// operations below are what those commands call. Wiping the save asks first: the first
// request shows the prompt, only a second one while it shows wipes.
#pragma once

#include <string>

#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/ui/ui.h"

namespace hl {

class Cheats : public Behaviour {
 public:
  Ref<Transform> menu;     // the panel; hidden at start
  Ref<Label> fps;          // the frame-rate readout; off at start
  Ref<Label> creative;     // the creative-mode button's label
  Ref<Label> ads;          // the advertisements button's label
  Ref<Label> group;        // the test-group button's label
  Ref<Button> spot;        // the hidden spot
  Ref<Transform> confirm;  // the prompt that asks before the save is wiped
  Ref<Button> keep;        // its answer that keeps the save
  int maxCounter = 10;     // presses of the spot that open the menu the first time
  int zoomSize = 16;       // the camera's orthographic size as this menu last set it

  static void Reflect(Fields<Cheats>& f);
  static Cheats* active();

  bool isOpen() const;
  bool isAsking() const;
  int counter() const { return counter_; }

  // A press of the hidden spot.
  void Show();
  void Hide();
  // Opens a closed menu, closes an open one.
  void Toggle();
  void Fps();
  // The money cheat: adds `count` to the wallet, which sets the counter and the pile.
  void Money(int count);
  // Shows the prompt; the caller wipes only when it already showed.
  void AskReset();
  void KeepProgress();
  // Labels after the save was wiped: creative off, advertisements on, the new group.
  void ShowStored();
  void Creative();
  void Ads();
  void Group();
  void Rewarded();
  void Interstitial();
  // Completes the tutorial, then builds the whole level.
  void Unlock();
  // Completes the tutorial, then builds the next building of each open list.
  void NextBuilding();
  void SizeMinus();
  void SizePlus();
  void PrevSkin();
  void NextSkin();

 protected:
  void Start() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void ApplySize();
  void ShowCreative();
  int counter_ = 0;
  static inline Ref<Cheats> active_;
};

// A button that runs a debug command of the current table by name when clicked.
class CommandButton : public Behaviour {
 public:
  std::string command;

  static void Reflect(Fields<CommandButton>& f);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Clicked();
};

}  // namespace hl
