/*
 * Keeps the money counter on screen in step with the stored sum and passes the settings button on
 * to the game. The label is a copy of Data::money(), so a change is stored first and written to
 * the label after. A change made here punches the label briefly; the check for an empty wallet
 * punches the panel around it for longer.
 */
#include "ui/info.h"

#include <string>

#include "core/data.h"
#include "core/game.h"
#include "platform/tween/tween.h"
#include "player/effect.h"

namespace hl {
namespace {

// Restarts from scale 1, so punches in quick succession do not stack.
void Punch(Transform* t, float duration, int vibrato) {
  tween::Kill(t);
  // Reset after the kill, since a punch still running would overwrite the scale.
  t->SetLocalScale(Vec3::One());
  tween::PunchScale(t, {0.25f, 0.25f, 0.25f}, duration, vibrato, 1);
}

}  // namespace

void Info::Reflect(Fields<Info>& f) {
  f("canvas", &Info::canvas)("money", &Info::money)("settings", &Info::settings)(
      "moneyBack", &Info::moneyBack)("build", &Info::build)("tutorial", &Info::tutorial)(
      "dog", &Info::dog)("truck", &Info::truck);
}

void Info::Awake() {
  UpdateMoney();
  if (Transform* s = settings.get())
    if (auto* b = s->GetComponent<Button>()) b->onClick.Add(this, &Info::Settings);
}

void Info::UpdateMoney() {
  if (Label* l = money.get()) l->text = "<sprite=0>" + std::to_string(Data::money());
}

void Info::AddMoney(int value) {
  // From 40, a value of 5 stores 45, which UpdateMoney then reads back.
  Data::SetMoney(Data::money() + value);
  if (Effect* e = Effect::active()) e->Money();
  UpdateMoney();
  if (Label* l = money.get()) Punch(l->transform(), 0.25f, 1);
}

void Info::CheckMoney() {
  // A single coin is enough to keep this silent.
  if (Data::money() > 0) return;
  if (Effect* e = Effect::active()) e->NoMoney();
  if (Label* l = money.get())
    if (Transform* panel = l->transform()->parent()) Punch(panel, 1.0f, 5);
}

void Info::Settings() {
  if (Effect* e = Effect::active()) e->Click();
  if (Game* g = Game::active()) g->Settings();
}

}  // namespace hl
