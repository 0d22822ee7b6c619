/*
 * Keeps a gate's open state in stored data and moves the player between levels through it. Waking
 * restores the state at once, unlocking stores it and animates the change, and entering steps the
 * stored level and tells the enclosing level that the player leaves.
 */
#include "town/next_level.h"

#include "core/data.h"
#include "core/level.h"
#include "platform/tween/tween.h"
#include "player/joystick.h"

namespace hl {

void NextLevel::Reflect(Fields<NextLevel>& f) {
  f("isNext", &NextLevel::isNext)("fenceLeft", &NextLevel::fenceLeft)(
      "fenceRight", &NextLevel::fenceRight)("leftRotation", &NextLevel::leftRotation)(
      "rightRotation", &NextLevel::rightRotation)("manager", &NextLevel::manager);
}

bool NextLevel::unlocked() const { return Data::Get(name(), false); }
void NextLevel::SetUnlocked(bool value) { Data::Set(name(), value); }

void NextLevel::Awake() {
  bool open = unlocked();
  if (GameObject* m = manager.get()) m->SetActive(open);
  // A gate back keeps its wings as the scene placed them; the manager above still follows the
  // stored state.
  if (!open || !isNext) return;
  if (Transform* l = fenceLeft.get()) l->SetLocalEulerAngles(leftRotation);
  if (Transform* r = fenceRight.get()) r->SetLocalEulerAngles(rightRotation);
}

void NextLevel::Unlock() {
  SetUnlocked(true);
  if (Transform* l = fenceLeft.get()) tween::LocalRotate(l, leftRotation, 0.5f);
  if (Transform* r = fenceRight.get()) tween::LocalRotate(r, rightRotation, 0.5f);
  if (GameObject* m = manager.get()) m->SetActive(true);
}

void NextLevel::PlayerEnter() {
  if (entered_) return;
  entered_ = true;
  // A step below the first level is clamped back by the game when it loads.
  Data::SetLevel(Data::level() + (isNext ? 1 : -1));
  if (Joystick* c = Joystick::active()) c->HideStick(0.5f);
  // The stored level has changed by now, so listeners that read it get the new one.
  if (Level* level = GetComponentInParent<Level>()) level->onLeave.Invoke();
}

}  // namespace hl
