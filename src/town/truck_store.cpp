/*
 * Takes the station from a truck's payment to its departure. ShowOptions turns the bonus zone on
 * and sets waitTill_; the next pop from the till clears both and calls the truck's Get. Earning
 * the bonus calls More instead and leaves waitTill_ set, so the truck still waits for that pop.
 * The gate opens on a timer and shuts through the CloseGate zone.
 */
#include "town/truck_store.h"

#include <string>

#include "platform/tween/tween.h"
#include "rewards/reward.h"
#include "town/truck.h"

namespace hl {
namespace {

constexpr const char* kOpenTimer = "OpenGate";
constexpr float kGateTime = 0.5f;

void Swing(Transform* wing, Vec3 angles) {
  if (!wing) return;
  // A gate reversed halfway drops its running swing, so two tweens never pull one wing.
  tween::Kill(wing);
  tween::LocalRotate(wing, angles, kGateTime).SetEase(Ease::InOutSine);
}

}  // namespace

void TruckStore::Reflect(Fields<TruckStore>& f) {
  f.Inherit<Building>()("inputs", &TruckStore::inputs)("money", &TruckStore::money)(
      "path", &TruckStore::path)("truck", &TruckStore::truck)("factor", &TruckStore::factor)(
      "factorText", &TruckStore::factorText)("gateLeft", &TruckStore::gateLeft)(
      "gateRight", &TruckStore::gateRight);
}

void TruckStore::Awake() {
  Building::Awake();
  isGateClosed = true;
  if (Reward* r = factor.get()) {
    r->active = false;
    r->onReceive.Add(this, &TruckStore::ReceiveReward);
    listening_ = true;
  }
  // No truck at the bay: the drop stacks take nothing until one asks for its lines.
  for (const Ref<Stack>& drop : inputs)
    if (Stack* s = drop.get()) s->SetCount(0, 0);
  // Load comes before the empty test, which needs the stored count. Restored coins open the gate
  // but leave waitTill_ false, so taking them does not call Get.
  if (Stack* till = money.get()) {
    till->Load(name() + "Money");
    till->onPop.Add(this, &TruckStore::TillPopped);
    if (!till->isEmpty()) OpenGate();
  }
}

void TruckStore::OnDestroy() {
  Building::OnDestroy();
  if (Stack* till = money.get()) till->onPop.Remove(this, &TruckStore::TillPopped);
  if (!listening_) return;
  if (Reward* r = factor.get()) r->onReceive.Remove(this, &TruckStore::ReceiveReward);
  listening_ = false;
}

void TruckStore::ShowOptions(int paid) {
  if (Reward* r = factor.get()) r->active = true;
  // Into an empty till, a cargo worth 10 pays 20 and its bonus adds 40: 60, or three times what
  // was paid.
  if (TextLabel* label = factorText.get()) label->text = "<sprite=0>" + std::to_string(3 * paid);
  waitTill_ = true;
  Invoke(kOpenTimer, 2.0f, [this] { OpenGate(); });
}

void TruckStore::TillPopped() {
  // Later pops of the same payment end here until ShowOptions sets the flag again.
  if (!waitTill_) return;
  waitTill_ = false;
  if (Reward* r = factor.get()) r->active = false;
  if (Truck* t = truck.get()) t->Get();
}

void TruckStore::ReceiveReward() {
  if (Reward* r = factor.get()) {
    r->Use();  // the zone counts it; the bonus belongs to this cargo alone
    r->active = false;
  }
  if (Truck* t = truck.get()) t->More();
}

void TruckStore::OpenGate() {
  isGateClosed = false;
  Swing(gateLeft.get(), {0, 90, 0});
  Swing(gateRight.get(), {0, 90, 0});
}

void TruckStore::CloseGate() {
  isGateClosed = true;
  Swing(gateLeft.get(), {0, 180, 0});
  Swing(gateRight.get(), {0, 0, 0});
}

void CloseGate::Reflect(Fields<CloseGate>& f) { f("store", &CloseGate::store); }

void CloseGate::PlayerExit() {
  TruckStore* s = store.get();
  Stack* till = s ? s->money.get() : nullptr;
  // A missing till counts as empty, and a gate already shut is not swung again.
  if (s && !s->isGateClosed && (!till || till->isEmpty())) s->CloseGate();
}

}  // namespace hl
