#include "town/upgrade.h"

#include <algorithm>
#include <limits>

#include "core/data.h"
#include "core/game.h"
#include "player/effect.h"
#include "player/player.h"
#include "services/analytics.h"
#include "town/building.h"
#include "ui/info.h"

namespace hl {
namespace {

constexpr const char* kStartPay = "StartPay";
constexpr float kPullTime = 0.1f;

}  // namespace

void Upgrade::Reflect(Fields<Upgrade>& f) {
  f("model", &Upgrade::model)("money", &Upgrade::money)("costRect", &Upgrade::costRect)(
      "costText", &Upgrade::costText)("building", &Upgrade::building)(
      "delay", &Upgrade::delay, Range::NonNegative())("perPush", &Upgrade::perPush,
                                                      Range::Positive());
}

Building* Upgrade::owner() const {
  // A pad authored inside its building needs no reference back to it.
  if (Building* b = building.get()) return b;
  return GetComponentInParent<Building>(true);
}

std::string Upgrade::paidKey() const {
  const Building* b = owner();
  return (b ? b->name() : name()) + "Paid";
}

int Upgrade::paid() const { return Data::Get(paidKey(), 0, 0, std::numeric_limits<int>::max()); }
void Upgrade::SetPaid(int value) { Data::Set(paidKey(), value); }

int Upgrade::cost() const {
  const Stack* s = money.get();
  return s ? s->maxCount() - s->count() : 0;
}

Player* Upgrade::player() {
  Game* g = Game::active();
  return g ? g->player() : nullptr;
}

int Upgrade::PerPushFor(int remaining) {
  if (remaining <= 20) return 1;
  if (remaining <= 40) return 2;
  if (remaining <= 80) return 4;
  if (remaining <= 150) return 10;
  return 20;
}

void Upgrade::Start() {
  if (Stack* s = money.get()) {
    s->onPush.Add(this, &Upgrade::Arrived);
    s->onFull.Add(this, &Upgrade::OnBuy);
  }
}

void Upgrade::OnEnable() {
  if (Transform* m = model.get())
    scaling = tween::Scale(m, 0.9f, 0.5f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
}

void Upgrade::OnDisable() {
  if (Transform* m = model.get()) tween::Kill(m, true);
  // Switched off under the player (bought, or re-priced when remote factors arrive): no
  // pull and no pop handler may outlive it, and a pending start must not revive them.
  // Switched on again, the player's trigger reports a fresh entry.
  StopPay();
  CancelInvoke(kStartPay);
}

void Upgrade::SetCost(int value) {
  value = std::max(1, value);
  if (paid() >= value) SetPaid(value - 1);
  if (Stack* s = money.get()) s->SetCount(paid(), value);
  WriteCost();
}

void Upgrade::WriteCost() {
  if (TextLabel* t = costText.get()) t->text = "<sprite=0>\n" + std::to_string(cost());
}

void Upgrade::PlayerEnter() {
  scaling.Rewind();
  if (!IsInvoking(kStartPay)) Invoke(kStartPay, delay, [this] { StartPay(); });
  if (Stack* s = money.get()) s->popTime = kPullTime;
  perPush = PerPushFor(cost());
}

void Upgrade::PlayerExit() {
  scaling.Play();
  StopPay();
  CancelInvoke(kStartPay);
}

void Upgrade::StartPay() {
  // A second contact, or a pad switched off and on under the player, must not pull or
  // listen twice.
  if (isPaying()) return;
  Stack* s = money.get();
  Player* p = player();
  Stack* wallet = p ? p->money.get() : nullptr;
  if (Game* g = Game::active())
    if (Info* i = g->info.get()) i->CheckMoney();
  if (!s || !wallet) return;
  payer_ = wallet;
  s->AddSource(wallet);
  wallet->onPop.Add(this, &Upgrade::Popped);
}

void Upgrade::StopPay() {
  Stack* wallet = payer_.get();
  payer_.Reset();
  if (!wallet) return;
  if (Stack* s = money.get()) s->RemoveSource(wallet);
  wallet->onPop.Remove(this, &Upgrade::Popped);
}

void Upgrade::Popped() {
  // The player's own handler has already taken one unit for this coin. Another pad the
  // player stands on pulls its own coins: only the one flying here carries our extra units.
  Stack* wallet = payer_.get();
  Stack* s = money.get();
  if (!wallet || !s || wallet->taker() != s) return;
  int n = std::min({Data::money() + 1, perPush, cost()});
  if (n < 1) n = 1;
  if (n > 1) {
    if (Player* p = player()) p->RemoveMoney(n - 1);
    s->SetCount(s->count() + n - 1, -1);
  }
  SetPaid(paid() + n);
}

void Upgrade::Arrived() {
  Stack* s = money.get();
  if (Transform* r = costRect.get()) {
    tween::Kill(r, true);
    tween::PunchScale(r, {0.25f, 0.25f, 0.25f}, s ? s->popTime : kPullTime, 10, 1);
  }
  WriteCost();
}

void Upgrade::OnBuy() {
  Building* b = owner();
  std::string id = b ? b->name() : name();
  int level = b ? b->level() : 0;
  // Reported before the level changes, so a first purchase is a build at level 0.
  if (level != 0)
    Analytics::Upgrade(id, level);
  else
    Analytics::Build(id, 0);
  if (Stack* s = money.get())
    if (Transform* m = s->model.get()) {
      tween::Kill(m);
      m->SetLocalScale(Vec3::One());
    }
  StopPay();
  Vec3 point = transform()->position();
  gameObject()->SetActive(false);
  if (b) {
    point = b->PurchasePoint(point);
    b->Upgrade(1);
  }
  if (Effect* e = Effect::active()) e->Puff(point, 6);
}

}  // namespace hl
