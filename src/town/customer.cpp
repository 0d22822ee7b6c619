#include "town/customer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "rewards/tip_box.h"
#include "town/store.h"

namespace hl {
namespace {}  // namespace

void Customer::Reflect(Fields<Customer>& f) {
  f.Inherit<Character>()("money", &Customer::money)("tip", &Customer::tip)(
      "animator", &Customer::animator)("ik", &Customer::ik)("skin", &Customer::skin)(
      "hat", &Customer::hat)("colors", &Customer::colors)(
      "minCount", &Customer::minCount, Range::NonNegative())("maxCount", &Customer::maxCount,
                                                             Range::NonNegative());
}

Store* Customer::store() const { return dynamic_cast<Store*>(building.get()); }

// A solid round collider, so the farmer and the animals are pushed out of its way
// instead of walking through it; without a body of its own it moves with the road's
// tweens like a wall the physics re-reads each step. "Walker" meets only the farmer and
// the animals, so the shop's triggers never hear it. It starts off: the store switches it
// on while the customer is seen.
void Customer::Awake() {
  GameObject* g = gameObject();
  int walker = g->scene().layers.NameToLayer("Walker");
  if (walker >= 0) g->layer = walker;
  room_ = GetComponent<Collider>();
  if (!room_) {
    auto* c = g->AddComponent<SphereCollider>();
    c->radius = kBodyRadius;
    c->center = {0, kBodyRadius, 0};
    room_ = c;
  }
  room_->SetEnabled(false);
  // The handlers stay for the customer's life; flags say when they act.
  if (Stack* s = stack.get()) s->onPush.Add(this, &Customer::Pushed);
  if (Stack* m = money.get()) m->onEmpty.Add(this, &Customer::MoneyEmpty);
  if (Stack* t = tip.get()) t->onEmpty.Add(this, &Customer::TipEmpty);
}

void Customer::TakeRoom() {
  Collider* c = room_.get();
  if (!c) return;
  const MeshRenderer* body = skin.get();
  bool seen = !body || body->isVisible();
  if (c->enabled() != seen) c->SetEnabled(seen);
}

void Customer::Start() {
  if (HandIK* h = ik.get()) h->SetEnabled(false);
  // The segment it starts on is taken, so the customer behind queues from the first frame.
  if (Road* r = road.get()) r->isOccupied = true;
  FindLooks();
  Randomize();
}

void Customer::OnDestroy() {
  Character::OnDestroy();
  running_.Kill();
}

void Customer::FindLooks() {
  Transform* body = animator ? animator->transform() : transform();
  if (!skin) skin = FindRenderer(body, "Body");
  if (!hat) hat = FindRenderer(body, "Crown");
}

namespace {

// A key of `n` (at most 32) that is not in `taken`, at random; `fallback` when all are.
int PickFree(int n, uint32_t taken, int fallback) {
  int free = 0;
  for (int i = 0; i < n; ++i) free += (taken >> i & 1u) == 0;
  if (free == 0) return fallback;
  int k = CurrentEngine().random.Range(0, free);
  for (int i = 0; i < n; ++i)
    if ((taken >> i & 1u) == 0 && k-- == 0) return i;
  return fallback;
}

}  // namespace

void Customer::Randomize() {
  const std::vector<Gradient::ColorKey>& keys = colors.colorKeys;
  if (!keys.empty()) {
    const int n = std::min(static_cast<int>(keys.size()), 32);
    // Neighbours in one queue in the same colour read as one blob: keys the shop's other
    // customers wear are taken, and so is what this one wore, for a visible change.
    uint32_t shirts = 0, hats = 0;
    auto take = [n](uint32_t& set, int key) {
      if (key >= 0 && key < n) set |= 1u << key;
    };
    if (Store* shop = store())
      for (const Ref<Customer>& r : shop->customers)
        if (const Customer* c = r.get(); c && c != this) {
          take(shirts, c->shirt_);
          take(hats, c->hatKey_);
        }
    take(shirts, shirt_);
    take(hats, hatKey_);
    shirt_ = PickFree(n, shirts, CurrentEngine().random.Range(0, n));
    take(hats, shirt_);  // a hat of its own colour would vanish into the shirt
    hatKey_ = PickFree(n, hats, (shirt_ + n / 2) % n);
    Color bodyColor = keys[static_cast<size_t>(shirt_)].color;
    Color hatColor = keys[static_cast<size_t>(hatKey_)].color;
    // Per renderer, as a property block: the shared material stays as it is.
    if (MeshRenderer* s = skin.get()) s->SetColor(bodyColor);
    if (MeshRenderer* h = hat.get()) {
      h->SetColor(hatColor);
      // A brim is part of the hat.
      if (Transform* parent = h->transform()->parent())
        if (MeshRenderer* brim = FindRenderer(parent, "Brim")) brim->SetColor(hatColor);
    }
  }
  if (Stack* s = stack.get()) {
    int wish = CurrentEngine().random.Range(minCount, maxCount + 1);
    if (maxCount <= minCount) wish = minCount;
    s->SetCount(0, wish);
  }
}

void Customer::SetWish(int count) {
  Stack* s = stack.get();
  if (!s) return;
  // Room for less than it holds would leave it over-full, and full without a report.
  s->SetCount(0, std::max(count, s->count()));
  if (atCounter_ && s->isFull()) OnFull();
}

bool Customer::canMove() {
  Road* r = road.get();
  Road* ahead = r ? r->next.get() : nullptr;
  return ahead && !ahead->isOccupied;
}

bool Customer::needStop() {
  Road* r = road.get();
  return r && r->mode != Mode::None;
}

void Customer::SetRun(float value) {
  run = value;
  if (Animator* a = animator.get()) a->SetFloat(Animator::kRun, value);
}

void Customer::TweenRun(float to, float duration, Ease ease) {
  running_.Kill();
  running_ =
      Own(tween::To([this] { return run; }, [this](float v) { SetRun(v); }, to, duration, this))
          .SetEase(ease);
}

void Customer::Move() {
  running_.Kill();
  if (Road* r = road.get()) r->isOccupied = false;
  Character::Move();
  Road* now = road.get();
  TweenRun(speed, SegmentTime(now), Ease::InSine);
  if (now) now->isOccupied = true;
}

void Customer::Stop() { TweenRun(0, SegmentTime(road.get()), Ease::OutSine); }

void Customer::EnterInput() {
  Character::EnterInput();
  atCounter_ = true;
  holdOnPush_ = true;  // the first item received raises the hands
}

void Customer::Pushed() {
  if (!holdOnPush_) return;
  holdOnPush_ = false;
  if (HandIK* h = ik.get()) h->Toggle(true);
}

void Customer::OnFull() {
  ListenFull(false);
  ExitInput();
  atCounter_ = false;
  holdOnPush_ = false;
  Store* shop = store();
  Stack* s = stack.get();
  int cost = s ? s->GetCost() : 0;
  Stack* pay = money.get();
  Stack* till = shop ? shop->money.get() : nullptr;
  if (pay && till && cost > 0) {
    pay->SetCount(cost, -1);
    waitMoney_ = true;
    till->AddSource(pay);
  } else {
    // Nothing to pay (an empty wish, or goods that cost nothing): the till would find
    // nothing to pull and the customer would wait for ever.
    Next();
  }
  if (shop && shop->isTipping()) {
    int given = shop->GetTip(cost);
    Stack* tips = shop->moneyTip.get();
    if (given > 0 && tip && tips) {
      // Added to a tip still pouring from the last visit (the tip jar full or slow):
      // each tip given reaches the jar in full.
      tip->SetCount(tip->count() + given, -1);
      waitTip_ = true;
      tips->AddSource(tip.get());
    }
  }
}

void Customer::MoneyEmpty() {
  if (!waitMoney_) return;
  waitMoney_ = false;
  Store* shop = store();
  if (Stack* till = shop ? shop->money.get() : nullptr) till->RemoveSource(money.get());
  Next();
}

void Customer::TipEmpty() {
  if (!waitTip_) return;
  waitTip_ = false;
  Store* shop = store();
  if (Stack* tips = shop ? shop->moneyTip.get() : nullptr) tips->RemoveSource(tip.get());
}

void Customer::EnterOutput() {
  Character::EnterOutput();
  Stack* s = stack.get();
  if (!s || s->isEmpty()) OnEmpty();
}

void Customer::ExitOutput() {
  Character::ExitOutput();
  if (HandIK* h = ik.get()) h->Toggle(false);
  Randomize();
}

}  // namespace hl
