// The tip box at a shop: after its reward, a tipping bonus runs for the zone's
// `duration`, during which customers of the shop add `tippingPerCent` of each sale as a
// tip (the shop reads isTipping), and a minutes:seconds countdown on the pulsing box
// shows the time left. The box is offered once the city's main chain has reached
// `positionInMarkedList`.
#pragma once

#include "platform/reflect.h"
#include "platform/render/render.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"
#include "rewards/reward.h"

namespace hl {

class TipBox : public Behaviour {
 public:
  Ref<TextLabel> timer;  // the countdown
  Ref<hl::Reward> reward;
  Ref<Transform> tipBoxModel;
  bool isTipping = false;
  float tippingPerCent = 20;
  int positionInMarkedList = 2;

  static void Reflect(Fields<TipBox>& f);

  // The city's main chain stands at `marked`: offer the box from its place on.
  void CheckAvailable(int marked);

  void ReceiveReward();
  void ResumeReward(float share);
  void FinishReward();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void StartTipping(int seconds);
  void UpdateTimer();

  Tween scaling_;       // the pulse while tipping
  int timerValue_ = 0;  // seconds the countdown shows next
  bool listening_ = false;
};

}  // namespace hl
