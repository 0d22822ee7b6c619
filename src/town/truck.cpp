#include "town/truck.h"

#include <algorithm>
#include <string>

#include "core/pool.h"
#include "platform/engine.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "town/store.h"
#include "town/truck_store.h"

namespace hl {
namespace {

constexpr const char* kGetTimer = "Get";
constexpr const char* kEmptyTimer = "OnEmpty";
constexpr const char* kOrderTimer = "Randomize";

int ItemCost(ItemType kind) {
  Pool* pool = Pool::active();
  const Item* item = pool ? pool->GetPrefab(kind) : nullptr;
  return item ? item->cost : 0;
}

// The engine's shake: the body bobs a tenth of a unit, endlessly; at normal speed while
// driving, at half speed while idling.
Tween StartShake(Behaviour* owner, Transform* body) {
  if (!body) return {};
  return owner->Own(
      tween::LocalMoveY(body, 0.1f, 0.1f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo));
}

void SetEngine(Tween shake, ParticleSystem* smoke, bool on) {
  if (shake) shake.SetTimeScale(on ? 1.0f : 0.5f);
  if (!smoke) return;
  if (on && !smoke->isPlaying()) smoke->Play();
  if (!on && smoke->isPlaying()) smoke->Stop();
}

}  // namespace

void Truck::Reflect(Fields<Truck>& f) {
  f.Inherit<Character>()("model", &Truck::model)("smoke", &Truck::smoke)("money", &Truck::money)(
      "list", &Truck::list)("icons", &Truck::icons)("counts", &Truck::counts)("car", &Truck::car)(
      "driver", &Truck::driver)("hat", &Truck::hat)("colors", &Truck::colors)(
      "delay", &Truck::delay, Range::NonNegative())("minTotal", &Truck::minTotal,
                                                    Range::NonNegative());
}

TruckStore* Truck::store() const { return dynamic_cast<TruckStore*>(building.get()); }

int Truck::orderSize() const {
  int n = 0;
  for (const Order& o : orders) n += o.total;
  return n;
}

void Truck::Awake() {
  tween_ = StartShake(this, model.get());
  TruckStore* station = store();
  size_t lines = station ? station->inputs.size() : 0;
  orders.assign(lines, Order{});
  lineOpen_.assign(lines, false);
  lineStacks_.assign(lines, nullptr);
  lineTokens_.assign(lines, 0);
  // One pop handler per line, added once: it counts only items the truck itself pulls.
  for (size_t i = 0; i < lines; ++i)
    if (Stack* drop = station->inputs[i].get()) {
      lineStacks_[i] = drop;
      lineTokens_[i] = drop->onPop.Add([this, i] { LinePopped(i); }, this);
    }
  if (Stack* m = money.get()) m->onEmpty.Add(this, &Truck::MoneyEmpty);
  if (Stack* till = station ? station->money.get() : nullptr) {
    till->onFull.Add(this, &Truck::TillFull);
    till_ = till;
  }
  if (Transform* board = list.get()) board->gameObject()->SetActive(false);
}

void Truck::Start() {
  // The segment it starts on is taken, as a customer's is.
  if (Road* r = road.get()) r->isOccupied = true;
  FindStores();
  Randomize();
}

void Truck::OnDestroy() {
  Character::OnDestroy();
  for (size_t i = 0; i < lineStacks_.size(); ++i)
    if (Stack* drop = lineStacks_[i]) drop->onPop.Remove(lineTokens_[i]);
  if (Stack* m = money.get()) m->onEmpty.Remove(this, &Truck::MoneyEmpty);
  if (Stack* till = till_.get()) till->onFull.Remove(this, &Truck::TillFull);
}

void Truck::FindStores() {
  // Every shop of the level, built or not, shown or not: an unbuilt shop's goods count
  // towards the sizes of the orders from the start, so they do not jump as shops open.
  Transform* top = transform();
  while (top->parent()) top = top->parent();
  std::vector<Store*> all;
  top->GetComponentsInChildren(all, true);
  stores_.clear();
  allCost_ = 0;
  for (Store* s : all) {
    stores_.emplace_back(s);
    if (Stack* shelf = s->input.get()) allCost_ += ItemCost(shelf->type);
  }
}

void Truck::Randomize() {
  CancelInvoke(kOrderTimer);
  Random& random = CurrentEngine().random;
  std::vector<ItemType> kinds;
  for (const Ref<Store>& r : stores_)
    if (Store* s = r.get(); s && s->level() >= 1)
      if (Stack* shelf = s->input.get()) kinds.push_back(shelf->type);

  const size_t lines = orders.size();
  if (kinds.empty() || lines == 0) {
    // Nothing sells yet: no order, and the truck stays where it is until one can be drawn.
    hasOrder_ = false;
    for (Order& o : orders) o = Order{};
    if (Stack* s = stack.get()) s->SetCount(0, 0);
    Invoke(kOrderTimer, kRetry, [this] { Randomize(); });
    return;
  }
  while (kinds.size() > lines)
    kinds.erase(kinds.begin() + random.Range(0, static_cast<int>(kinds.size())));
  while (kinds.size() < lines)
    kinds.push_back(kinds[static_cast<size_t>(random.Range(0, static_cast<int>(kinds.size())))]);
  std::sort(kinds.begin(), kinds.end());

  int n = 0;
  for (size_t i = 0; i < lines; ++i) {
    Order& o = orders[i];
    o.type = kinds[i];
    o.count = 0;
    int cost = ItemCost(o.type);
    int c = cost > 0 ? allCost_ / cost : 0;
    if (c < 4) {
      o.total = 2;
    } else {
      int d = std::min(c / 2, 10);
      int lo = d >= 4 ? d / 2 : 2;
      o.total = random.Range(lo, d + 1);
    }
    n += o.total;
  }
  // Whole layers of four on the truck's bed, and never less than minTotal.
  int m = std::max(4 * ((n + 3) / 4), minTotal);
  if (m > n) {
    orders[0].total += m - n;
    n = m;
  }
  if (Stack* s = stack.get()) {
    s->SetCount(0, n);
    // A bed that holds less than the order takes the shortfall off the lines in turn,
    // never below one item a line.
    int shortfall = n - s->maxCount();
    while (shortfall > 0) {
      bool took = false;
      for (size_t i = 0; i < lines && shortfall > 0; ++i)
        if (orders[i].total > 1) {
          --orders[i].total;
          --shortfall;
          took = true;
        }
      if (!took) break;
    }
  }
  for (size_t i = 0; i < lines; ++i) {
    if (i < icons.size())
      if (SpriteRenderer* icon = icons[i].get()) {
        Pool* pool = Pool::active();
        const Item* item = pool ? pool->GetPrefab(orders[i].type) : nullptr;
        if (item) icon->SetSprite(item->icon);
      }
    ShowCount(i);
  }

  if (!colors.colorKeys.empty()) {
    float t = random.Value();
    Color opposite = colors.Evaluate(t > 0.5f ? t - 0.5f : t + 0.5f);
    if (MeshRenderer* d = driver.get()) d->SetColor(colors.Evaluate(t));
    if (MeshRenderer* c = car.get()) c->SetColor(opposite);
    if (MeshRenderer* h = hat.get()) h->SetColor(opposite);
  }
  paidCost_ = 0;
  hasOrder_ = true;
}

void Truck::ShowCount(size_t line) {
  if (line >= counts.size() || line >= orders.size()) return;
  if (TextLabel* label = counts[line].get())
    label->text = std::to_string(orders[line].count) + "/" + std::to_string(orders[line].total);
}

bool Truck::canMove() {
  Road* r = road.get();
  Road* ahead = r ? r->next.get() : nullptr;
  return hasOrder_ && ahead && !ahead->isOccupied;
}

bool Truck::needStop() {
  Road* r = road.get();
  return r && r->mode != Mode::None;
}

void Truck::Toggle(bool on) { SetEngine(tween_, smoke.get(), on); }

void Truck::Move() {
  Toggle(true);
  if (Road* r = road.get()) r->isOccupied = false;
  Character::Move();
  if (Road* now = road.get()) now->isOccupied = true;
}

void Truck::Stop() { Toggle(false); }

void Truck::ShowBoard(bool on) {
  Transform* board = list.get();
  if (!board) return;
  tween::Kill(board);
  if (on) {
    board->gameObject()->SetActive(true);
    board->SetLocalScale(Vec3::Zero());
    tween::Scale(board, 1.0f, 0.25f).SetEase(Ease::OutBack);
    return;
  }
  Ref<GameObject> hide = board->gameObject();
  Own(tween::Scale(board, 0.0f, 0.25f).SetEase(Ease::InBack)).OnComplete([hide] {
    if (GameObject* g = hide.get()) g->SetActive(false);
  });
}

void Truck::EnterInput() {
  offered_ = false;
  if (Hud* h = Hud::active())
    if (Mark* m = h->truck.get()) m->Show(transform());
  ShowBoard(true);
  TruckStore* station = store();
  Stack* s = stack.get();
  if (!station || !s) return;
  for (size_t i = 0; i < orders.size(); ++i) {
    Stack* drop = station->inputs[i].get();
    if (!drop || orders[i].count >= orders[i].total) continue;
    drop->type = orders[i].type;
    drop->SetCount(0, 1);
    s->AddSource(drop);
    lineOpen_[i] = true;
  }
}

void Truck::LinePopped(size_t line) {
  if (line >= orders.size() || !lineOpen_[line]) return;
  Stack* drop = lineStacks_[line];
  // Only what the truck pulls is loaded; the player's own items never leave this way.
  if (!drop || drop->taker() != stack.get()) return;
  Order& o = orders[line];
  ++o.count;
  ShowCount(line);
  if (o.count >= o.total) CloseLine(line);
}

void Truck::CloseLine(size_t line) {
  lineOpen_[line] = false;
  Stack* drop = lineStacks_[line];
  if (!drop) return;
  drop->SetCount(0, 0);
  if (Stack* s = stack.get()) s->RemoveSource(drop);
}

void Truck::ExitInput() {
  for (size_t i = 0; i < lineOpen_.size(); ++i)
    if (lineOpen_[i]) CloseLine(i);
  if (Hud* h = Hud::active())
    if (Mark* m = h->truck.get()) m->Hide();
  ShowBoard(false);
}

void Truck::OnFull() {
  ListenFull(false);
  ExitInput();
  TruckStore* station = store();
  Stack* s = stack.get();
  Stack* pay = money.get();
  Stack* till = station ? station->money.get() : nullptr;
  paidCost_ = s ? s->GetCost() : 0;
  int payment = 2 * paidCost_;
  if (!pay || !till || payment <= 0) {
    ShowOptions(till ? till->count() : 0);
    return;
  }
  // Added to what may still be in the purse: nothing paid is ever written over.
  pay->SetCount(pay->count() + payment, -1);
  paying_ = true;
  till->AddSource(pay);
  // A till with no room left would never take the payment in: the options (and the gate)
  // come now, and the rest flows in as the player takes coins out.
  if (till->isFull()) TillFull();
}

void Truck::TillFull() {
  if (!paying_) return;
  TruckStore* station = store();
  Stack* till = station ? station->money.get() : nullptr;
  if (till) ShowOptions(till->count() + money->count());
}

void Truck::ShowOptions(int paid) {
  if (offered_) return;
  offered_ = true;
  if (TruckStore* station = store()) station->ShowOptions(paid);
}

void Truck::MoneyEmpty() {
  if (!paying_ && !bonusing_) return;
  bool paid = paying_;
  paying_ = bonusing_ = false;
  TruckStore* station = store();
  Stack* till = station ? station->money.get() : nullptr;
  if (till) till->RemoveSource(money.get());
  // The purse empties as its last coin leaves: that coin is still on its way in.
  if (paid && till) ShowOptions(till->count() + 1);
}

void Truck::More() {
  TruckStore* station = store();
  Stack* pay = money.get();
  Stack* till = station ? station->money.get() : nullptr;
  int bonus = 4 * paidCost_;
  paidCost_ = 0;  // one bonus per cargo
  if (!pay || !till || bonus <= 0) return;
  pay->SetCount(pay->count() + bonus, -1);
  bonusing_ = true;
  till->AddSource(pay);
}

void Truck::Get() {
  CancelInvoke(kGetTimer);
  if (Stack* pay = money.get(); pay && !pay->isEmpty()) {
    Invoke(kGetTimer, 0.5f, [this] { Get(); });
    return;
  }
  Next();
  readyTime_ = static_cast<float>(CurrentEngine().clock.time()) + delay;
}

void Truck::EnterOutput() {
  Character::EnterOutput();
  Stack* s = stack.get();
  if (!s || s->isEmpty()) OnEmpty();
}

void Truck::OnEmpty() {
  CancelInvoke(kEmptyTimer);
  TruckStore* station = store();
  bool closed = !station || station->isGateClosed;
  if (closed && static_cast<float>(CurrentEngine().clock.time()) > readyTime_) {
    Character::OnEmpty();
    return;
  }
  Invoke(kEmptyTimer, 1.0f, [this] { OnEmpty(); });
}

void Truck::ExitOutput() {
  Character::ExitOutput();
  Randomize();
}

// ---- the engine decoration ----

void Motor::Reflect(Fields<Motor>& f) { f("model", &Motor::model)("smoke", &Motor::smoke); }

void Motor::Awake() { tween_ = StartShake(this, model.get()); }

void Motor::Toggle(bool on) { SetEngine(tween_, smoke.get(), on); }

}  // namespace hl
