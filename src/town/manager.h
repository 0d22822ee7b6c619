// A manager: a worker beside a money pile who earns `factor` coins a second of play while
// his boost runs. The boost comes from the reward zone beside him; the player hands him
// the zone's item, his gauge fills and then drains over the boost. Earnings count on the
// stored play-time clock from `start` and are paid into the pile when the boost ends, or
// up to now when a running boost resumes after a restart, or at creation when it ran out
// while this level was not loaded. Each payment covers only seconds inside the boost.
#pragma once

#include "platform/anim/animator.h"
#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/render/render.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"

namespace hl {

class Energy;
class HandIK;
class Reward;
class Stack;

class Manager : public Behaviour {
 public:
  Ref<Stack> money;   // a counting stack: earnings on their way to the pile
  Ref<Stack> output;  // the money pile, stored under name + "Money"
  Ref<hl::Reward> reward;
  Ref<Energy> energy;
  Ref<Animator> animator;  // its transform is the body that turns
  Ref<HandIK> ik;
  int factor = 1;  // coins per second of boost
  Ref<Renderer> skin, hat;
  Color color = Color::White(), hatColor = Color::White();

  static void Reflect(Fields<Manager>& f);

  // The play time earnings count from, or 0 while nothing is being earned. Stored under
  // name + "Start".
  int start() const;
  void SetStart(int value);

  // The reward zone's hooks.
  void ReceiveReward();
  void FinishReward();
  void ResumeReward(float fraction);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  // Pays the seconds of [from, to] that lie inside the boost ending at the zone's finish
  // time, on top of coins still waiting for room on the pile.
  void Pay(int from, int to);
  void Paid();
  // The end of the hand-over: the gauge runs, the boost is used and starts earning.
  void Charged();
  void GiveBack();

  // The hand-over's state, kept between its steps.
  Ref<Transform> itemParent_;
  Vec3 itemPosition_;
  Quat itemRotation_;
  bool holding_ = false;  // the hand-over has the player's controls
  bool paying_ = false;   // `money` is a source of the pile
};

}  // namespace hl
