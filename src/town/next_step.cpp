/*
 * Gathers the level's buildings, stacks, rewards and bins once, then answers on demand which
 * single step helps most now. Next tries the tutorial, the open gate and a payable building before
 * it falls back to Earning, which asks the step finders in a fixed order and returns the first
 * result that is not None. The finders scan their lists and keep the best candidate by distance or
 * score. No plan is held between calls, so the answer follows the current state; the animal list
 * alone is read again, at most every two seconds.
 */
#include "town/next_step.h"

#include <algorithm>
#include <limits>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/item.h"
#include "core/stack.h"
#include "core/wallet.h"
#include "farm/animal.h"
#include "farm/dog.h"
#include "farm/factory.h"
#include "farm/family.h"
#include "farm/paddock.h"
#include "farm/shepherd.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "player/player.h"
#include "player/trash.h"
#include "rewards/reward.h"
#include "town/character.h"
#include "town/city.h"
#include "town/next_level.h"
#include "town/tutorial.h"
#include "town/unlock_level.h"

namespace hl {
namespace {

constexpr float kHerdReach = 9;      // how far a round-up goes for one more animal
constexpr double kAnimalsEvery = 2;  // seconds between fresh looks at the animals

float Flat(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  d.y = 0;
  return d.Length();
}

Vec3 OnGround(Vec3 p) { return {p.x, 0, p.z}; }

bool Shown(const Behaviour* b) { return b && b->gameObject()->activeInHierarchy(); }

// A stack that trades: shown, and its building (if it has one) built.
bool Open(const Stack* s) {
  if (!Shown(s)) return false;
  const Building* b = s->GetComponentInParent<Building>();
  return !b || b->level() > 0;
}

// The middle of the first trigger box on `t`'s object, else its position.
Vec3 TriggerPoint(const Transform& t) {
  std::vector<BoxCollider*> boxes;
  t.gameObject()->GetComponentsInChildren(boxes, true);
  // The search also returns boxes on child objects; the test below keeps to the object's own.
  for (BoxCollider* box : boxes)
    if (box->isTrigger && box->gameObject() == t.gameObject())
      return OnGround(t.TransformPoint(box->center));
  return OnGround(t.position());
}

bool PadShown(const Building& b) {
  const PayPad* pad = b.payPad.get();
  return b.level() <= 0 && pad && Shown(pad);
}

Family FactoryFamily(const Factory& f) {
  const Stack* out = f.output.get();
  return out ? FamilyOf(out->type) : Family::None;
}

}  // namespace

const char* StepName(StepKind kind) {
  switch (kind) {
    case StepKind::Tutorial:
      return "tutorial";
    case StepKind::Pay:
      return "pay";
    case StepKind::Deliver:
      return "deliver";
    case StepKind::Pen:
      return "pen";
    case StepKind::Collect:
      return "collect";
    case StepKind::Fetch:
      return "fetch";
    case StepKind::Catch:
      return "catch";
    case StepKind::Reward:
      return "reward";
    case StepKind::Leave:
      return "leave";
    case StepKind::None:
      break;
  }
  return "none";
}

Vec3 StandPoint(const Stack& stack) { return TriggerPoint(*stack.transform()); }

FarmReading::FarmReading(City& city) : city_(city) {
  tutorial_ = city.tutorial.get();
  city.GetComponentsInChildren(buildings_, true);
  for (Building* b : buildings_)
    if (auto* f = dynamic_cast<Factory*>(b); f && f->paddock.get()) factories_.push_back(f);
  std::vector<Stack*> stacks;
  city.GetComponentsInChildren(stacks, true);
  for (Stack* s : stacks) {
    // The player's own piles, the pads' coin counters and what walkers carry are no
    // places to go to.
    if (s->mode == Mode::None || s->isPool) continue;
    if (s->GetComponentInParent<Player>(true) || s->GetComponentInParent<PayPad>(true) ||
        s->GetComponentInParent<Character>(true))
      continue;
    // Goods taken in make a sink, money given out a till and other output a source. A stack that
    // takes money in lands in no list.
    if (s->mode == Mode::In && s->type != ItemType::Money)
      sinks_.push_back(s);
    else if (s->mode == Mode::Out)
      (s->type == ItemType::Money ? tills_ : sources_).push_back(s);
  }
  city.GetComponentsInChildren(rewards_, true);
  city.GetComponentsInChildren(bins_, true);
}

Player* FarmReading::player() const { return city_.player.get(); }

// The start value of -1 forces the first read. Later calls within two seconds reuse the list, so a
// new animal can go unseen for that long.
void FarmReading::Refresh() const {
  double now = CurrentEngine().clock.time();
  if (animalsRead_ >= 0 && now - animalsRead_ < kAnimalsEvery) return;
  animalsRead_ = now;
  animals_.clear();
  std::vector<Animal*> all;
  city_.GetComponentsInChildren(all, false);
  for (Animal* a : all)
    if (!a->isSkin && !a->isBaby && !dynamic_cast<Dog*>(a)) animals_.push_back(a);
}

// Walks the four chains in order and looks at just the building each index points to. A zone whose
// building is not showing is passed over, while a marked one in that state ends the search. The
// unlock building comes after the chains.
Building* FarmReading::NextPurchase() const {
  for (IndexType kind : {IndexType::marked, IndexType::zone1, IndexType::zone2, IndexType::zone3}) {
    const std::vector<Ref<Building>>& list = city_.List(kind);
    int at = city_.Index(kind);
    if (at < static_cast<int>(list.size())) {
      Building* b = list[static_cast<size_t>(at)].get();
      if (b && PadShown(*b)) return b;
      // The main chain goes first: while its building waits to show, nothing else is next.
      if (kind == IndexType::marked) return nullptr;
    }
  }
  if (UnlockLevel* u = city_.unlockLevel.get(); u && PadShown(*u)) return u;
  return nullptr;
}

bool FarmReading::Affordable(const Building& b) {
  const PayPad* pad = b.payPad.get();
  return pad && Wallet::money() >= pad->cost();
}

// When the next purchase costs too much or is missing, any payable pad will do, so the result can
// lie outside the chain order.
Building* FarmReading::AffordablePurchase() const {
  if (Building* next = NextPurchase(); next && Affordable(*next)) return next;
  for (Building* b : buildings_)
    if (PadShown(*b) && Affordable(*b)) return b;
  return nullptr;
}

bool FarmReading::isComplete() const {
  for (Building* b : buildings_)
    if (PadShown(*b)) return false;
  for (IndexType kind : {IndexType::marked, IndexType::zone1, IndexType::zone2, IndexType::zone3})
    if (city_.Index(kind) < static_cast<int>(city_.List(kind).size())) return false;
  UnlockLevel* u = city_.unlockLevel.get();
  return !u || u->level() > 0;
}

Step FarmReading::Next() const {
  if (Tutorial* t = tutorial_; t && !t->isComplete() && Shown(t))
    if (Collider* c = t->coll.get(); c && c->enabled()) {
      Step s;
      s.kind = StepKind::Tutorial;
      s.target = t->transform();
      s.where = OnGround(t->transform()->position());
      return s;
    }
  // An unlocked gate outranks purchases that are still open: the step is to leave, not to pay.
  if (UnlockLevel* u = city_.unlockLevel.get(); u && u->level() > 0)
    if (NextLevel* gate = u->nextLevel.get(); gate && gate->unlocked()) {
      Step s;
      s.kind = StepKind::Leave;
      s.target = gate->transform();
      // Through the trigger, not onto its edge.
      s.where = TriggerPoint(*gate->transform()) + gate->transform()->forward() * 1.5f;
      return s;
    }
  if (Building* b = AffordablePurchase()) {
    Step s;
    s.kind = StepKind::Pay;
    s.building = b;
    s.target = b->payPad->transform();
    s.where = OnGround(s.target->position());
    return s;
  }
  return Earning();
}

bool FarmReading::Carries(const Player& p) const {
  const Stack* carry = p.stack.get();
  return carry && !carry->isEmpty();
}

// Looks for one open sink with room that accepts the kind; type None accepts all kinds. Urgent
// asks for less than half full: on a shelf for 10, 4 items pass (8 < 10) and 5 do not.
bool FarmReading::Wanted(int kind, bool urgent) const {
  for (Stack* s : sinks_) {
    if (!Open(s) || s->isFull()) continue;
    if (s->type != ItemType::None && static_cast<int>(s->type) != kind) continue;
    if (!urgent || s->count() * 2 < s->maxCount()) return true;
  }
  return false;
}

// Lists built factories of the family whose shown pen has free slots. A pen for 6 holding 4 gives
// room 2; a full one is left out.
std::vector<FarmReading::Pen> FarmReading::Pens(int family) const {
  std::vector<Pen> out;
  for (Factory* f : factories_) {
    Paddock* pen = f->paddock.get();
    if (f->level() <= 0 || !Shown(pen) || static_cast<int>(FactoryFamily(*f)) != family) continue;
    if (pen->maxCount - pen->count() > 0) out.push_back({f, pen->maxCount - pen->count()});
  }
  return out;
}

Step FarmReading::DeliverStep(const Player& p, Vec3 from) const {
  Step best;
  float nearest = std::numeric_limits<float>::max();
  // Not tested for null: Earning calls this after Carries has found the stack with goods on it.
  const Stack* carry = p.stack.get();
  for (Stack* s : sinks_) {
    if (!Open(s) || s->isFull()) continue;
    bool takes = false;
    for (const Ref<Item>& r : carry->items)
      if (const Item* it = r.get(); it && (s->type == ItemType::None || s->type == it->type))
        takes = true;
    if (!takes) continue;
    // An open order line pays twice what a shelf does: it goes first.
    float d = Flat(from, StandPoint(*s)) - (s->maxCount() == 1 ? 100.0f : 0.0f);
    // Less is better: a one-slot stack 30 away scores -70 and beats a shelf 2 away, while two
    // one-slot stacks still compare by distance.
    if (d < nearest) {
      nearest = d;
      best.kind = StepKind::Deliver;
      best.stack = s;
      best.target = s->transform();
      best.where = StandPoint(*s);
    }
  }
  return best;
}

Step FarmReading::CatchStep(const Player& p, Vec3 from) const {
  Refresh();
  Step best;
  float nearest = std::numeric_limits<float>::max();
  const Shepherd* ring = p.GetComponentInChildren<Shepherd>(true);
  int caught = ring ? static_cast<int>(ring->animals.size()) : 0;
  for (Animal* a : animals_) {
    if (!Shown(a) || a->caught || a->isWalkingHome()) continue;
    if (const Collider* c = a->coll.get(); !c || !c->isLive()) continue;
    int room = 0;
    // Room is summed over the family's pens, and a buffalo pen counts for a buffalo alone. Animals
    // already in the ring need slots too: with two free and two caught, a further catch is
    // refused.
    for (const Pen& pen : Pens(static_cast<int>(FamilyOf(a->type)))) {
      bool buffaloOnly = dynamic_cast<BuffaloPaddock*>(pen.factory->paddock.get()) != nullptr;
      if (!buffaloOnly || a->type == AnimalType::Buffalo) room += pen.room;
    }
    if (room <= caught) continue;
    float d = Flat(from, a->transform()->position());
    if (d < nearest) {
      nearest = d;
      best.kind = StepKind::Catch;
      best.animal = a;
      best.target = a->transform();
      best.where = OnGround(a->transform()->position());
    }
  }
  return best;
}

// The first caught animal decides for the whole ring which pens fit. The result is None when the
// ring is empty or no such pen has room.
Step FarmReading::PenStep(const Player& p, Vec3 from) const {
  const Shepherd* ring = p.GetComponentInChildren<Shepherd>(true);
  if (!ring || ring->isEmpty()) return {};
  const Animal* first = ring->animals.front().get();
  if (!first) return {};
  Step best;
  float nearest = std::numeric_limits<float>::max();
  for (const Pen& pen : Pens(static_cast<int>(FamilyOf(first->type)))) {
    Paddock* paddock = pen.factory->paddock.get();
    if (dynamic_cast<BuffaloPaddock*>(paddock) && first->type != AnimalType::Buffalo) continue;
    Vec3 at = TriggerPoint(*paddock->transform());
    float d = Flat(from, at);
    if (d < nearest) {
      nearest = d;
      best.kind = StepKind::Pen;
      best.factory = pen.factory;
      best.building = pen.factory;
      best.target = paddock->transform();
      best.where = at;
    }
  }
  return best;
}

// Weighs coins against the walk: 20 coins 10 away score 17 and beat 12 coins 2 away at 11.4. Tills
// holding fewer than `least` are left out. Unlike FetchStep, this asks that the stack is shown,
// not that its building is built.
Step FarmReading::CollectStep(Vec3 from, int least) const {
  Step best;
  float score = -std::numeric_limits<float>::max();
  for (Stack* s : tills_) {
    if (!Shown(s) || s->count() < least) continue;
    // The fuller till is worth the longer walk, a few coins a step.
    float v = static_cast<float>(s->count()) - 0.3f * Flat(from, StandPoint(*s));
    if (v > score) {
      score = v;
      best.kind = StepKind::Collect;
      best.stack = s;
      best.target = s->transform();
      best.where = StandPoint(*s);
    }
  }
  return best;
}

// Picks goods that some sink wants at this moment, and gives None when the carry stack is full.
// Six items 20 away score 2; four items 5 away score 3 and win.
Step FarmReading::FetchStep(const Player& p, Vec3 from, bool urgent) const {
  const Stack* carry = p.stack.get();
  if (!carry || carry->isFull()) return {};
  Step best;
  float score = -std::numeric_limits<float>::max();
  for (Stack* s : sources_) {
    if (!Open(s) || s->isEmpty() || !Wanted(static_cast<int>(s->type), urgent)) continue;
    float v = static_cast<float>(s->count()) - 0.2f * Flat(from, StandPoint(*s));
    if (v > score) {
      score = v;
      best.kind = StepKind::Fetch;
      best.stack = s;
      best.target = s->transform();
      best.where = StandPoint(*s);
    }
  }
  return best;
}

Step FarmReading::RewardStep(Vec3 from) const {
  Step best;
  float nearest = std::numeric_limits<float>::max();
  for (Reward* r : rewards_) {
    if (!Shown(r) || !r->isOffered() || !r->isFree()) continue;
    if (std::find(skipRewards.begin(), skipRewards.end(), r) != skipRewards.end()) continue;
    Vec3 at = TriggerPoint(*r->transform());
    float d = Flat(from, at);
    if (d < nearest) {
      nearest = d;
      best.kind = StepKind::Reward;
      best.reward = r;
      best.target = r->transform();
      best.where = at;
    }
  }
  return best;
}

// Tells waiting from having nothing at all: animals in a built pen, or goods on a shown sink or
// source, can still become money.
bool FarmReading::Pending() const {
  for (Factory* f : factories_)
    if (f->level() > 0 && f->paddock.get() && !f->paddock->isEmpty()) return true;
  for (Stack* s : sinks_)
    if (Shown(s) && !s->isEmpty()) return true;
  for (Stack* s : sources_)
    if (Shown(s) && !s->isEmpty()) return true;
  return false;
}

// The order of the blocks is the policy: empty the hands, house the herd, then go for coins, goods
// and animals by need. A block falls through when its finder returns None, so moving one changes
// what the walker prefers. Without a player the result is None with `pending` false.
Step FarmReading::Earning() const {
  Player* p = player();
  if (!p) return {};
  Vec3 from = p->transform()->position();
  if (Carries(*p)) {
    if (Step s = DeliverStep(*p, from); s.kind != StepKind::None) return s;
    // A full pile that nobody takes blocks every fetch: into the bin with it.
    if (p->stack->isFull())
      for (Trash* t : bins_)
        if (Shown(t)) {
          Step s;
          s.kind = StepKind::Deliver;
          s.stack = t->stack.get();
          s.target = t->transform();
          s.where = TriggerPoint(*t->transform());
          return s;
        }
  }
  // A close animal of the same family is added before penning; from 9 units on, the herd goes to
  // the pen first. If no pen has room, the steps below are tried with the herd still in the ring.
  if (const Shepherd* ring = p->GetComponentInChildren<Shepherd>(true); ring && !ring->isEmpty()) {
    // A round-up goes on while another animal is close and the pens have room for it.
    if (Step s = CatchStep(*p, from);
        s.kind != StepKind::None && Flat(from, s.where) < kHerdReach &&
        FamilyOf(s.animal->type) == FamilyOf(ring->animals.front()->type))
      return s;
    if (Step s = PenStep(*p, from); s.kind != StepKind::None) return s;
  }
  // The coins that make the next purchase are worth fetching first.
  if (Building* next = NextPurchase()) {
    // Counts what lies in shown tills as well as the wallet: with 70 in hand, 35 in tills and a
    // cost of 100, the sum of 105 makes even a till with one coin worth a visit.
    int there = Wallet::money();
    for (Stack* s : tills_)
      if (Shown(s)) there += s->count();
    if (there >= next->payPad->cost())
      if (Step s = CollectStep(from, 1); s.kind != StepKind::None) return s;
  }
  if (Step s = FetchStep(*p, from, true); s.kind != StepKind::None) return s;
  // An empty pen makes nothing: keep one fed.
  bool hungry = false;
  // A pen is hungry with one animal or none, but not while its factory's output is full.
  for (Factory* f : factories_)
    if (f->level() > 0 && Shown(f->paddock.get()) && f->paddock->count() <= 1 && f->output.get() &&
        !f->output->isFull())
      hungry = true;
  // CatchStep takes the nearest animal that has room in some fitting pen, so the catch need not
  // feed the hungry pen itself.
  if (hungry)
    if (Step s = CatchStep(*p, from); s.kind != StepKind::None) return s;
  // Tills of four coins or more come first, then goods for sinks that are half full or more, then
  // further animals, and after them the tills with one to three coins.
  if (Step s = CollectStep(from, 4); s.kind != StepKind::None) return s;
  if (Step s = FetchStep(*p, from, false); s.kind != StepKind::None) return s;
  if (Step s = CatchStep(*p, from); s.kind != StepKind::None) return s;
  if (Step s = CollectStep(from, 1); s.kind != StepKind::None) return s;
  if (useRewards)
    if (Step s = RewardStep(from); s.kind != StepKind::None) return s;
  Step none;
  none.pending = Pending();
  return none;
}

}  // namespace hl
