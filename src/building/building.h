// The base of everything the player pays for. A building's level is stored under its
// scene-object name (so equal names share one level); level 0 is unbuilt: the building
// stays hidden until the city shows it, and then only its pay zone is seen. Paying the
// first cost raises it to level 1, shows the model and advances the city's list.
// The building's other parts (a pen, a pallet, a shelf: children beside the model and the
// pay zone) stand and fall with the model, so an unbuilt building shows its pay zone alone.
// Subclasses extend the virtual steps and call the base first.
#pragma once

#include <string>
#include <vector>

#include "core/stack.h"
#include "core/types.h"
#include "platform/event.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Renderer;
class PayPad;

class Building : public Behaviour {
 public:
  Ref<Transform> model;
  Ref<PayPad> payPad;
  Ref<Stack> input;
  Ref<Stack> output;
  std::vector<int> costs{10};  // per level; only the first is ever charged in money
  FactorType factorType = FactorType::NoFactor;
  // The list of the city it belongs to; the city sets it from its lists.
  IndexType type = IndexType::marked;
  // Built from level 0 to 1: (the building, after how many seconds its list moves on).
  Event<Building*, float> onBuilt;

  static void Reflect(Fields<Building>& f);

  int level() const;
  void SetLevel(int value);
  int maxLevel() const { return static_cast<int>(costs.size()); }

  // Builds (from level 0) or raises the building; onBuilt is told, with `delay`, only
  // when the new level is exactly 1.
  virtual void Upgrade(float delay);
  // One level up and shown at once: no effect, the city is not advanced.
  virtual void ForceUpgrade();
  virtual void Restart();

  // Reveals an unbuilt building; an active building is left exactly as it is.
  void Show();
  // Prices and shows the pay zone for an unbuilt building, hides it for a built one.
  void UpdateCost();
  // The factor that multiplies the first cost: the remote one for factorType, 1 for none.
  float factor() const;
  // Where the purchase puff plays; the pay zone's own position unless a kind says better.
  virtual Vec3 PurchasePoint(Vec3 zonePoint) const { return zonePoint; }
  void SetColor(Renderer* renderer, Color color);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void ConfigLoaded();
  // Shows or hides the parts beside the model; a shown part pops in when `pop` is set.
  // Only for a building with a model: one without shows what it offers as it likes.
  void SetParts(bool on, bool pop);
  bool listening_ = false;
};

}  // namespace hl
