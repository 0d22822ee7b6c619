// An order truck: drives its station's route, brakes at the loading bay and shows an
// order board of a few lines (an item kind and how many), pulls the items from the bay's
// drop stacks line by line, and pays twice the cargo's value into the station's till.
// Once the player takes money it drives on, hands its cargo over at the drop-off and
// waits there until the station's gate is shut and its cool-down has passed; then it
// draws a new order from the kinds the level's built shops sell and comes round again.
// With no shop built there is nothing to order: it stands still and asks again later.
#pragma once

#include <vector>

#include "core/stack.h"
#include "core/types.h"
#include "platform/event.h"
#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/render/render.h"
#include "platform/tween/tween.h"
#include "town/character.h"

namespace hl {

class Store;
class TruckStore;

// One line of an order.
struct Order {
  ItemType type = ItemType::None;
  int count = 0;  // loaded so far
  int total = 0;  // required
};

class Truck : public Character {
 public:
  Ref<Transform> model;  // the body; it shakes while the engine runs
  Ref<ParticleSystem> smoke;
  Ref<Stack> money;     // counting stack: the payment on its way to the till
  Ref<Transform> list;  // the order board
  std::vector<Ref<SpriteRenderer>> icons;
  std::vector<Ref<TextLabel>> counts;
  // One per drop stack of the station; sized from them when the truck wakes.
  std::vector<Order> orders;
  Ref<MeshRenderer> car, driver, hat;
  Gradient colors;
  float delay = 30;  // seconds after leaving the bay before it may leave the drop-off
  int minTotal = 8;  // the smallest order

  // How long a truck with nothing to order waits before it asks the shops again.
  static constexpr float kRetry = 2.0f;

  static void Reflect(Fields<Truck>& f);

  TruckStore* store() const;
  // Whether it holds an order (none while no shop is built).
  bool hasOrder() const { return hasOrder_; }
  int orderSize() const;

  // Draws a new order and new colours.
  void Randomize();
  // The player has taken money: leave once the whole payment is in the till.
  void Get();
  // The bonus: four times the cargo's value more into the till.
  void More();
  // The engine on (shaking, smoking) or idling.
  void Toggle(bool on);

  bool canMove() override;
  bool needStop() override;
  void Move() override;
  void Stop() override;
  void EnterInput() override;
  void ExitInput() override;
  void EnterOutput() override;
  void ExitOutput() override;
  void OnFull() override;
  void OnEmpty() override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void FindStores();
  void LinePopped(size_t line);
  void CloseLine(size_t line);
  void ShowCount(size_t line);
  void MoneyEmpty();
  void TillFull();
  void ShowOptions(int paid);
  void ShowBoard(bool on);

  Tween tween_;  // the shake
  std::vector<Ref<Store>> stores_;
  int allCost_ = 0;
  float readyTime_ = 0;
  bool hasOrder_ = false;
  // Handlers stay on the stacks for the truck's life; these say whether they act.
  std::vector<bool> lineOpen_;
  std::vector<Stack*> lineStacks_;  // the drop stacks the handlers were added to
  std::vector<Event<>::Token> lineTokens_;
  Ref<Stack> till_;        // the till the full handler was added to
  bool paying_ = false;    // the order's payment is flowing into the till
  bool bonusing_ = false;  // the bonus is flowing into the till
  bool offered_ = false;   // this visit's options are shown
  int paidCost_ = 0;       // the value of the cargo paid for on this visit
};

// A stand-alone engine decoration: a body that shakes and an exhaust, like the truck's.
class Motor : public Behaviour {
 public:
  Ref<Transform> model;
  Ref<ParticleSystem> smoke;

  static void Reflect(Fields<Motor>& f);
  void Toggle(bool on);

 protected:
  void Awake() override;

 private:
  Tween tween_;
};

}  // namespace hl
