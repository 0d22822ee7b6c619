// A pay zone: a pulsing pad with a cost label in front of an unbuilt building. Half a
// second after the player steps on it, coins fly one every 0.1 s from the player's money
// into the zone's counting stack, each carrying one or more units; the amount paid is
// stored, so a half-paid building keeps its progress. When the stack is full the building
// is bought. Each coin is counted by the one zone it flies into, however many pads the
// player stands on. The pad's icon shows what it builds: the picture on its building's
// sign, where the building has one.
#pragma once

#include <string>

#include "core/stack.h"
#include "platform/reflect.h"
#include "platform/render/render.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"
#include "player/zone.h"

namespace hl {

class Building;

class PayPad : public Zone {
 public:
  Ref<Transform> model;     // the pad
  Ref<Stack> money;         // counting stack: capacity = cost, count = paid
  Ref<Transform> costRect;  // the label's frame, punched on each arrival
  Ref<TextLabel> costText;
  Ref<SpriteRenderer> icon;  // on the pad's sign, under the cost
  Ref<Transform> sign;       // turned to the camera at its near edge, however the pad turns
  Ref<Building> building;    // empty: the building it stands in
  float delay = 0.5f;
  int perPush = 1;
  Tween scaling;  // the pad's pulse

  static void Reflect(Fields<PayPad>& f);

  // Stored under the building's name + "Paid".
  int paid() const;
  void SetPaid(int value);
  // What is left to pay: the stack's capacity minus its count.
  int cost() const;
  Building* owner() const;

  // From the building's UpdateCost only. Never less than 1, and a stored payment never
  // completes the building by itself: the pad shows at most the cost less one, while the
  // stored payment stays whole for a later, higher price.
  void SetCost(int value);
  void PlayerEnter() override;
  void PlayerExit() override;
  // The pad's own trigger and its coin stack's, which is where the player steps.
  bool Claims(const Collider& trigger) const override;
  void OnBuy();

  bool isPaying() const { return payer_.get() != nullptr; }
  // The coin units a flying item carries for a remaining cost.
  static int PerPushFor(int remaining);

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void StartPay();
  void StopPay();
  void Popped();
  void Arrived();
  void WriteCost();
  void ShowWhatItBuilds();
  void TurnSignToCamera();
  std::string paidKey() const;

  Ref<Stack> payer_;  // the player's money stack while paying
};

}  // namespace hl
