#include "building/pay_pad.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "building/building.h"
#include "core/data.h"
#include "core/wallet.h"
#include "player/player.h"
#include "services/analytics.h"
#include "shared/feedback.h"
#include "shared/hud.h"

namespace hl {
namespace {

constexpr const char* kStartPay = "StartPay";
constexpr float kPullTime = 0.1f;

}  // namespace

void PayPad::Reflect(Fields<PayPad>& f) {
  f("model", &PayPad::model)("money", &PayPad::money)("costRect", &PayPad::costRect)(
      "costText", &PayPad::costText)("icon", &PayPad::icon)("sign", &PayPad::sign)(
      "building", &PayPad::building)("delay", &PayPad::delay, Range::NonNegative())(
      "perPush", &PayPad::perPush, Range::Positive());
}

Building* PayPad::owner() const {
  // A pad authored inside its building needs no reference back to it.
  if (Building* b = building.get()) return b;
  return GetComponentInParent<Building>(true);
}

std::string PayPad::paidKey() const {
  const Building* b = owner();
  return (b ? b->name() : name()) + "Paid";
}

int PayPad::paid() const { return Data::Get(paidKey(), 0, 0, std::numeric_limits<int>::max()); }
void PayPad::SetPaid(int value) { Data::Set(paidKey(), value); }

bool PayPad::Claims(const Collider& trigger) const {
  const Stack* s = money.get();
  return Zone::Claims(trigger) || (s && trigger.gameObject() == s->gameObject());
}

int PayPad::cost() const {
  const Stack* s = money.get();
  return s ? s->maxCount() - s->count() : 0;
}

// Bigger coins for bigger sums, so that paying never drags: up to 150 left, a payment
// flies in at most 20 coins (two seconds at a coin every 0.1 s); above that, coins of 20.
int PayPad::PerPushFor(int remaining) {
  if (remaining <= 20) return 1;
  if (remaining <= 40) return 2;
  if (remaining <= 80) return 4;
  if (remaining <= 150) return 10;
  return 20;
}

void PayPad::Start() {
  ShowWhatItBuilds();
  TurnSignToCamera();
  if (Stack* s = money.get()) {
    s->onPush.Add(this, &PayPad::Arrived);
    s->onFull.Add(this, &PayPad::OnBuy);
  }
}

void PayPad::ShowWhatItBuilds() {
  SpriteRenderer* shown = icon.get();
  Building* b = owner();
  if (!shown || !b) return;
  // The model is hidden while unbuilt, so its sign is looked for among inactive objects.
  Transform* root = b->model.get() ? b->model.get() : b->transform();
  std::vector<SpriteRenderer*> sprites;
  root->gameObject()->GetComponentsInChildren(sprites, true);
  for (SpriteRenderer* s : sprites) {
    if (s == shown || s->name() != "Icon" || s->spriteName().empty()) continue;
    if (s->transform()->IsChildOf(transform())) continue;  // the pad's own
    shown->SetSprite(s->spriteName());
    return;
  }
}

void PayPad::TurnSignToCamera() {
  Transform* s = sign.get();
  Camera* cam = Camera::main();
  if (!s || !cam) return;
  Vec3 ahead = cam->transform()->forward();
  ahead.y = 0;
  if (ahead.SqrLength() < 1e-6f) return;
  ahead = ahead.Normalized();
  Vec3 local = s->localPosition();
  float reach = Vec3{local.x, 0, local.z}.Length();
  Vec3 centre = s->parent() ? s->parent()->position() : transform()->position();
  s->SetPosition(Vec3{centre.x, s->position().y, centre.z} - ahead * reach);
  s->SetRotation(Quat::Euler(0, std::atan2(ahead.x, ahead.z) * kRad2Deg, 0));
}

void PayPad::OnEnable() {
  if (Transform* m = model.get())
    scaling = tween::Scale(m, 0.9f, 0.5f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
}

void PayPad::OnDisable() {
  if (Transform* m = model.get()) tween::Kill(m, true);
  // Switched off under the player (bought, or re-priced when remote factors arrive): no
  // pull and no pop handler may outlive it, and a pending start must not revive them.
  // Switched on again, the player's trigger reports a fresh entry.
  StopPay();
  CancelInvoke(kStartPay);
}

void PayPad::SetCost(int value) {
  value = std::max(1, value);
  // The stored payment is what the player handed over and is never written down here: a
  // cost priced low before the remote factors arrive would otherwise eat into it for good.
  // Only what the pad shows stops one short of the cost.
  if (Stack* s = money.get()) s->SetCount(std::min(paid(), value - 1), value);
  WriteCost();
}

void PayPad::WriteCost() {
  if (TextLabel* t = costText.get()) t->text = "<sprite=0>\n" + std::to_string(cost());
}

void PayPad::PlayerEnter() {
  scaling.Rewind();
  if (!IsInvoking(kStartPay)) Invoke(kStartPay, delay, [this] { StartPay(); });
  if (Stack* s = money.get()) s->popTime = kPullTime;
  perPush = PerPushFor(cost());
}

void PayPad::PlayerExit() {
  scaling.Play();
  StopPay();
  CancelInvoke(kStartPay);
}

void PayPad::StartPay() {
  // A second contact, or a pad switched off and on under the player, must not pull or
  // listen twice.
  if (isPaying()) return;
  Stack* s = money.get();
  Player* p = Player::active();
  Stack* wallet = p ? p->money.get() : nullptr;
  if (Hud* h = Hud::active()) h->CheckMoney();
  if (!s || !wallet) return;
  payer_ = wallet;
  s->AddSource(wallet);
  wallet->onPop.Add(this, &PayPad::Popped);
}

void PayPad::StopPay() {
  Stack* wallet = payer_.get();
  payer_.Reset();
  if (!wallet) return;
  if (Stack* s = money.get()) s->RemoveSource(wallet);
  wallet->onPop.Remove(this, &PayPad::Popped);
}

void PayPad::Popped() {
  // The player's own handler has already taken one unit for this coin. Another pad the
  // player stands on pulls its own coins: only the one flying here carries our extra units.
  Stack* wallet = payer_.get();
  Stack* s = money.get();
  if (!wallet || !s || wallet->taker() != s) return;
  int n = std::min({Wallet::money() + 1, perPush, cost()});
  if (n < 1) n = 1;
  if (n > 1) {
    Wallet::Add(-(n - 1), MoneyChange::Lump, {MoneySource::Paid, s});
    s->SetCount(s->count() + n - 1, -1);
  }
  // A stored payment may stand above the shown cost (see SetCost): saturate, never wrap.
  int before = paid();
  SetPaid(before > std::numeric_limits<int>::max() - n ? std::numeric_limits<int>::max()
                                                       : before + n);
}

void PayPad::Arrived() {
  Stack* s = money.get();
  if (Transform* r = costRect.get()) {
    tween::Kill(r, true);
    tween::PunchScale(r, {0.25f, 0.25f, 0.25f}, s ? s->popTime : kPullTime, 10, 1);
  }
  WriteCost();
}

void PayPad::OnBuy() {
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
  if (Feedback* e = Feedback::active()) e->Puff(point, 6);
}

}  // namespace hl
