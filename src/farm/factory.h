// The base of every building that produces: a repeating production timer, the test
// whether a step may start, and the common end of a step, a new item from the pool
// placed at `center` and pushed onto the output stack. Each kind supplies the animation
// of a step as a tween sequence. The timer does not wait for a sequence: it fires every
// `duration`, and the animal kinds' sequences last exactly that long.
//
// Pasture (a building that adds nothing) is here too: it is the kennel's base.
#pragma once

#include "building/building.h"
#include "farm/animal.h"
#include "farm/paddock.h"
#include "platform/reflect.h"
#include "platform/tween/tween.h"

namespace hl {

class Factory : public Building {
 public:
  Ref<Paddock> paddock;
  Ref<Transform> center;  // its local position is where a new item appears
  Ref<Transform> enter;   // where the animal (or input item) is brought
  Ref<Transform> exit;    // where the animal leaves from
  float duration = 1;     // period of the timer and length of one step, seconds
  Sequence seq;           // the production sequence that runs or ran last

  static void Reflect(Fields<Factory>& f);

  // (Re)starts the timer: first call after `delay`, then every `duration`. Unbuilt: no
  // timer. While `seq` runs the start waits for it to end; only the last wait counts.
  void RestartInvokes(float delay);

  void Upgrade(float delay) override;
  // Built by the cheat's unlock: produces from then on, as a paid one does.
  void ForceUpgrade() override;
  void Restart() override;

  // Built, room on the output stack, an animal in the paddock.
  virtual bool canMake() const;
  // The sequence of one step for the newest animal of the paddock; it sends the animal
  // home at its end. Called only when canMake holds.
  virtual Sequence StartStep() = 0;
  // One production attempt: the timer's target.
  virtual void MakeItem();
  // Extra animation started with each step.
  virtual void Animate() {}
  // The end of a completed step: a new item of the output's kind at `center`, pushed
  // onto the output stack (or back to the pool when it filled meanwhile).
  virtual void Deliver();

 protected:
  void Awake() override;
  void OnDestroy() override;

  // The newest animal of the paddock, taken out and no longer grazing; null if it is gone.
  Animal* TakeAnimal();
  // The transform an animal turns to face along: its model's, or null (the turn then only
  // keeps its time in the sequence).
  static Transform* Facing(Animal* animal);

 private:
  void StartTimer(float delay);
  void SequenceEnded(Sequence ended);

  // A timer start waiting for `waitFor_` to end (RestartInvokes while a sequence runs).
  Sequence waitFor_;
  float waitDelay_ = 0;
  bool waiting_ = false;
};

// A building kind that adds nothing of its own; the kennel builds on it.
class Pasture : public Building {
 public:
  static void Reflect(Fields<Pasture>& f) { f.Inherit<Building>(); }
};

}  // namespace hl
