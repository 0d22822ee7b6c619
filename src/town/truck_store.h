// The truck station: a loading bay with one drop stack per order line, a till the truck
// pays into, a two-winged gate and a bonus zone. After each payment the bonus is offered
// (watching it pays four times the cargo's value more) and the gate opens; the player's
// first coin from the till sends the truck on; the gate shuts when the player walks out
// of it with the till empty. The till is stored under the station's name + "Money"; a
// till restored with money opens the gate at once.
#pragma once

#include <vector>

#include "building/building.h"
#include "core/stack.h"
#include "platform/reflect.h"
#include "platform/render/render.h"
#include "player/zone.h"
#include "town/road.h"

namespace hl {

class Reward;
class Truck;

class TruckStore : public Building {
 public:
  std::vector<Ref<Stack>> inputs;  // one drop stack per order line, in line order
  Ref<Stack> money;                // the till
  Ref<RoadPath> path;              // the trucks' route, for the level data
  Ref<hl::Truck> truck;
  Ref<Reward> factor;  // the bonus zone
  // What the bonus would bring the till to, over the bonus zone.
  Ref<TextLabel> factorText;
  Ref<Transform> gateLeft, gateRight;
  bool isGateClosed = true;

  static void Reflect(Fields<TruckStore>& f);

  // A payment has arrived (or filled the till): offer the bonus, open the gate in 2 s,
  // and send the truck on at the player's first coin. `paid`: what the till holds once
  // the payment is in; the bonus zone shows what it would hold with the bonus.
  void ShowOptions(int paid);
  void CloseGate();
  void OpenGate();
  // The bonus zone's reward was earned.
  void ReceiveReward();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void TillPopped();
  bool waitTill_ = false;  // the till-pop step is waiting for the player's first coin
  bool listening_ = false;
};

// The trigger at the station's gate: the player walking out of it with the till empty
// shuts the gate.
class CloseGate : public Zone {
 public:
  Ref<TruckStore> store;
  static void Reflect(Fields<CloseGate>& f);
  void PlayerExit() override;
};

}  // namespace hl
