// A worker who hauls one kind of item from the factories that make it to the shop that
// sells it: to the factory whose output holds the most, back to the shop's shelf when its
// stack is full or nothing is left to fetch, home when there is no work. It walks freely,
// not on roads. Its reward zone offers a boost while it works: the player hands it the
// reward's item in a short scene, and it walks at double speed for the reward's duration,
// shown on its gauge.
#pragma once

#include <vector>

#include "core/stack.h"
#include "core/types.h"
#include "platform/anim/animator.h"
#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"

namespace hl {

class Energy;
class Factory;
class HandIK;
class MeshRenderer;
class Reward;
class Store;

class Carrier : public Behaviour {
 public:
  Ref<Stack> stack;        // what it carries; takes the carrier's `type`
  Ref<Animator> animator;  // "Run"; its transform is the body that turns
  Ref<HandIK> ik;
  float run = 0;
  float baseSpeed = 5;
  ItemType type = ItemType::Egg;
  // The body and the hat; left empty they are found by name in the humanoid the
  // animator builds ("Body" and the hat's "Crown").
  Ref<MeshRenderer> skin;
  Color color = Color::White();
  Ref<MeshRenderer> hat;
  Color hatColor = Color::White();
  Ref<Energy> energy;   // the boost gauge
  Ref<Reward> reward;   // the boost offer
  Ref<Transform> item;  // what the player hands over (the reward zone's item)

  static void Reflect(Fields<Carrier>& f);

  // The reward zone's hooks: the boost scene, the boost's end, a boost resumed after a
  // restart with the share `value` of its time left.
  void ReceiveReward();
  void FinishReward();
  void ResumeReward(float value);

  // Fetch, deliver or go home: the end of every walk asks again.
  void NextTarget();
  // The factory with the most items of its kind on its output (the nearer on a tie), or
  // null when none has any.
  Factory* FindFactory() const;

  float speed() const { return speed_; }
  Vec3 home() const { return home_; }
  Store* store() const;
  const std::vector<Ref<Factory>>& factories() const { return factories_; }

  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Walk(Vec3 to);
  void SetRun(float value);
  void Emptied();
  void Pushed();
  void FindLooks();
  // The stack on the other side of a contact, if the carrier trades with it.
  Stack* Partner(Collider* other) const;
  void Hands(bool up);

  Sequence moving_;
  Vec3 home_;
  std::vector<Ref<Factory>> factories_;
  Ref<Store> store_;
  float speed_ = 5;
  // The item's place before the boost scene, where it goes back after.
  Ref<Transform> itemParent_;
  Vec3 itemPosition_;
  Quat itemRotation_;
  bool holdOnPush_ = false;
  bool hooked_ = false;
};

}  // namespace hl
