// The tip box: while its reward's bonus runs, customers of the shop it stands at add a
// tip of `tippingPerCent` of each sale. This holds the tipping state the shop reads; the
// box's countdown and pulse grow here with the reward zones.
#pragma once

#include "platform/reflect.h"
#include "platform/scene.h"
#include "rewards/reward.h"

namespace hl {

class TipBox : public Behaviour {
 public:
  Ref<hl::Reward> reward;
  bool isTipping = false;
  float tippingPerCent = 20;

  static void Reflect(Fields<TipBox>& f) {
    f("reward", &TipBox::reward)("tippingPerCent", &TipBox::tippingPerCent, Range::NonNegative());
  }

  void ReceiveReward() { isTipping = true; }
  void ResumeReward(float) { isTipping = true; }
  void FinishReward() { isTipping = false; }

 protected:
  void Awake() override {
    if (hl::Reward* r = reward.get()) {
      r->onReceive.Add(this, &TipBox::ReceiveReward);
      r->onFinish.Add(this, &TipBox::FinishReward);
      r->onResume.Add(this, &TipBox::ResumeReward);
    }
  }
};

}  // namespace hl
