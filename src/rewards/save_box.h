// The money box: a safe whose reward swings its door open and pours a gift of money onto
// a pile (`moneyStack`, stored under the box's name + "Money") that the player collects.
// The first gift is offer[0], every later one offer[1]; the label shows the next. The
// gift counts as used the moment its coins start to pour, so a restart in the middle
// neither keeps the coins and offers the same gift again nor loses the zone's wait.
// A gift that comes while the last one still pours adds its coins to what is still owed.
#pragma once

#include <vector>

#include "core/stack.h"
#include "platform/reflect.h"
#include "platform/render/render.h"
#include "platform/scene.h"
#include "rewards/reward.h"

namespace hl {

class SaveBox : public Behaviour {
 public:
  Ref<Transform> door;  // closed at local rotation (0, 0, 0), open at (0, 180, 0)
  Ref<TextLabel> text;  // "+N", the next gift
  Ref<hl::Reward> reward;
  Ref<Stack> moneyPocket;  // hidden counting stack the gift pours from; not stored
  Ref<Stack> moneyStack;   // the pile the player collects
  std::vector<int> offer{100, 40};
  int positionInMarkedList = 10;

  static void Reflect(Fields<SaveBox>& f);

  // The next gift: offer[0] until the zone has been used, offer[1] after.
  int currentOffer() const;
  void CheckAvailable(int marked);

  void ReceiveReward();
  void FinishReward();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void GiveMoney(int amount);
  void OnMoneyEmpty();
  void UseReward();
  void ShowOffer();

  bool pouring_ = false;  // OnMoneyEmpty is subscribed and the pocket is a source
  bool listening_ = false;
};

}  // namespace hl
