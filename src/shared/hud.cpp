/*
 * Keeps the money label in step with the wallet: Awake writes the balance and subscribes,
 * MoneyChanged rewrites the text, and OnDestroy unsubscribes. CheckMoney reads the wallet itself
 * instead of waiting for a change. Sounds go through Feedback, and without an active one the text
 * and punches still work.
 */
#include "shared/hud.h"

#include <string>

#include "platform/engine.h"
#include "platform/tween/tween.h"
#include "shared/feedback.h"

namespace hl {
namespace {

// Restarts from scale 1, so punches in quick succession do not stack.
void Punch(Transform* t, float duration, int vibrato) {
  // Killed before the reset, or a running punch would go on writing its own scale over it.
  tween::Kill(t);
  t->SetLocalScale(Vec3::One());
  tween::PunchScale(t, {0.25f, 0.25f, 0.25f}, duration, vibrato, 1);
}

}  // namespace

void Hud::Reflect(Fields<Hud>& f) {
  f("canvas", &Hud::canvas)("money", &Hud::money)("settings", &Hud::settings)(
      "moneyBack", &Hud::moneyBack)("build", &Hud::build)("tutorial", &Hud::tutorial)(
      "dog", &Hud::dog)("truck", &Hud::truck);
}

Hud* Hud::active() { return FindInstance(active_); }

void Hud::Awake() {
  // The event reports only changes, so the starting balance has to be written here.
  ShowMoney(Wallet::money());
  if (Wallet* w = Wallet::active()) w->onChange.Add(this, &Hud::MoneyChanged);
  if (Transform* s = settings.get())
    if (auto* b = s->GetComponent<Button>()) b->onClick.Add(this, &Hud::Settings);
}

void Hud::OnDestroy() {
  if (Wallet* w = Wallet::active()) w->onChange.Remove(this, &Hud::MoneyChanged);
}

void Hud::ShowMoney(int value) {
  if (Label* l = money.get()) l->text = "<sprite=0>" + std::to_string(value);
}

void Hud::MoneyChanged(int value, int, MoneyChange kind) {
  if (kind == MoneyChange::Coin)
    if (Feedback* e = Feedback::active()) e->Money();
  ShowMoney(value);
  if (kind == MoneyChange::Coin)
    if (Label* l = money.get()) Punch(l->transform(), 0.25f, 1);
}

void Hud::CheckMoney() {
  if (Wallet::money() > 0) return;
  if (Feedback* e = Feedback::active()) e->NoMoney();
  // The panel is punched, not the label, so the whole counter moves; a label without a parent gets
  // none.
  if (Label* l = money.get())
    if (Transform* panel = l->transform()->parent()) Punch(panel, 1.0f, 5);
}

// The button's click comes from its ButtonClick.
void Hud::Settings() { onSettings(); }

}  // namespace hl
