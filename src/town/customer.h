// A shop's customer: walks the shop's looping road queueing one per segment, brakes at
// the counter (pick-up) to take its wish from the shelf, pays the items' cost coin by coin
// into the till (and a tip while the tip bonus runs), and at the drop-off hands its goods
// over, then comes round again in new colours with a new wish. It holds what it carries.
#pragma once

#include "core/stack.h"
#include "platform/anim/animator.h"
#include "platform/math.h"
#include "platform/physics/physics.h"
#include "platform/reflect.h"
#include "platform/tween/tween.h"
#include "shared/hand_ik.h"
#include "town/character.h"

namespace hl {

class MeshRenderer;
class SkinnedMeshRenderer;
class Store;

class Customer : public Character {
 public:
  Ref<Stack> money;  // counting stack: the payment on its way to the till
  Ref<Stack> tip;    // counting stack: the tip on its way to the tip stack
  Ref<Animator> animator;
  Ref<HandIK> ik;
  float run = 0;  // running speed fed to the animator's "Run"
  // The body and the hat. Left empty they are found by name in a body the animator's
  // humanoid builds at creation ("Body" and the hat's "Crown").
  Ref<MeshRenderer> skin;
  Ref<MeshRenderer> hat;
  Gradient colors;
  int minCount = 1, maxCount = 3;  // the wish, both ends included
  // The room a customer takes on the ground: about a farmer's width.
  static constexpr float kBodyRadius = 0.6f;
  // Each frame, from its store: the customer takes room on the ground only while it is
  // seen. Off screen nobody would see it shoulder anything aside, and a shop's worth of
  // colliders walking the roads would cost the physics more than the shops themselves.
  void TakeRoom();

  static void Reflect(Fields<Customer>& f);

  Store* store() const;
  // New colours and a new wish: an empty stack with room for minCount to maxCount items.
  // Shirt and hat are two different keys of `colors`, each one no other customer of the
  // shop wears in that place, nor this one wore last round.
  void Randomize();
  // A wish of `count` items, or of what it already holds if that is more. At the counter
  // a wish so met ends the purchase at once: no further item would arrive to report it.
  void SetWish(int count);

  // A segment holds one customer: go on only while the next is free; stop at every
  // pick-up and drop-off.
  bool canMove() override;
  bool needStop() override;
  void Move() override;
  void Stop() override;
  void EnterInput() override;
  void EnterOutput() override;
  void ExitOutput() override;
  void OnFull() override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void SetRun(float value);
  void TweenRun(float to, float duration, Ease ease);
  void Pushed();
  void MoneyEmpty();
  void TipEmpty();
  void FindLooks();

  Tween running_;
  Ref<Collider> room_;
  // Which of the palette's keys the shirt and the hat wear; -1 before the first pick.
  int shirt_ = -1, hatKey_ = -1;
  // Handlers stay on the stacks; these say whether they are waiting.
  bool holdOnPush_ = false;
  bool atCounter_ = false;  // taking its wish from the shelf
  bool waitMoney_ = false;
  bool waitTip_ = false;
};

}  // namespace hl
