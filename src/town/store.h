// A shop: the player fills its shelf (`input`) with one kind of item; customers walking
// its road stop at the counter, take their wish from the shelf and pay its cost coin by
// coin into the till (`money`), which the player collects. While the tip box bonus runs,
// each sale also tips a share of its cost into `moneyTip`; the tip jar on the counter
// shows while it does. Shelf, till and tips are stored under the shop's name + "Input",
// "Money" and "Tip".
#pragma once

#include <vector>

#include "building/building.h"
#include "core/stack.h"
#include "platform/reflect.h"
#include "town/road.h"

namespace hl {

class Customer;
class TipBox;

class Store : public Building {
 public:
  Ref<Stack> money;     // the till
  Ref<Stack> moneyTip;  // the tips
  Ref<RoadPath> path;   // the customers' route, for the level data
  std::vector<Ref<Customer>> customers;
  Ref<TipBox> tipBox;
  Ref<Transform> tipBoxModel;  // the jar on the counter
  float salesForTip = 0;       // tip owed but not yet paid out, in fractions of a coin

  static void Reflect(Fields<Store>& f);

  // The whole coins of tip a sale of `cost` adds; fractions carry over to the next sale.
  int GetTip(int cost);
  bool isTipping() const;

  // The tip box reward's three hooks: received, resumed after a restart, finished.
  void TipBoxAppear();
  void TipBoxResume(float progress);
  void TipBoxDisappear();

 protected:
  void Awake() override;
  void OnDestroy() override;
  // The customers take room on the ground while they are seen (Customer::TakeRoom).
  void LateUpdate() override;

 private:
  bool listening_ = false;
};

}  // namespace hl
