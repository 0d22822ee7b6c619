#include "game/bot.h"

#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "core/item.h"
#include "core/stack.h"
#include "farm/animal.h"
#include "farm/factory.h"
#include "farm/paddock.h"
#include "farm/shepherd.h"
#include "game/game.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "player/joystick.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "town/character.h"
#include "town/city.h"
#include "town/tutorial.h"
#include "town/unlock_level.h"

namespace hl {
namespace {

constexpr double kDecideEvery = 0.25;  // seconds between fresh readings while walking
constexpr float kCell = 0.5f;          // the planner's grid, world units
constexpr float kGirth = 0.7f;         // how far from a wall the way keeps
constexpr float kMargin = 12;          // how far the grid reaches past both ends
constexpr double kStuckAfter = 1.2;    // seconds without headway before a sidestep
constexpr double kRewardPatience = 8;  // seconds in a reward zone before giving up on it

float Flat(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  d.y = 0;
  return d.Length();
}

Vec3 OnGate(const Paddock& pen, Vec3 at) {
  Vec3 g = pen.gate->position();
  g.y = at.y;
  return g;
}

double Share(double part, double whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

}  // namespace

std::string FormatBotStats(const BotLevelStats& s) {
  char line[320];
  double all = s.walking + s.waiting + s.trading + s.idle;
  std::snprintf(line, sizeof line,
                "level %d: %s in %.1f s, first purchase %.1f s, first earned purchase %.1f s, "
                "longest idle %.1f s, walking %.0f%% waiting %.0f%% trading %.0f%%",
                s.level, s.finished ? "finished" : "stopped", s.seconds, s.firstPurchase,
                s.firstEarnedPurchase, s.longestIdle, Share(s.walking, all), Share(s.waiting, all),
                Share(s.trading, all));
  return line;
}

void Bot::Awake() {
  // What the wallet holds when the bot starts was given, not earned.
  given_ = Wallet::money();
  if (Wallet* w = Wallet::active()) {
    w->onChange.Add(this, &Bot::MoneyChanged);
    listening_ = true;
  }
}

void Bot::OnDestroy() {
  if (Wallet* w = Wallet::active(); w && listening_) w->onChange.Remove(this, &Bot::MoneyChanged);
  ownThumb_.reset();
}

void Bot::MoneyChanged(int, int delta, MoneyChange kind) {
  if (delta < 0)
    spent_ -= delta;
  else if (kind == MoneyChange::Lump)
    given_ += delta;
}

void Bot::Arrive(City* city) {
  city_ = city;
  reading_ = std::make_unique<FarmReading>(*city);
  boxes_.clear();
  boxesRead_ = -1;
  step_ = {};
  stepTarget_ = nullptr;
  trading_ = false;
  stats_ = {};
  stats_.level = Data::level() + 1;
  arrived_ = CurrentEngine().clock.time();
  idleSince_ = -1;
  built_ = 0;
  // Each level counts its own: what the wallet holds on arrival was earned elsewhere.
  given_ = Wallet::money();
  spent_ = 0;
  std::vector<Building*> all;
  city->GetComponentsInChildren(all, true);
  buildings_.assign(all.begin(), all.end());
  for (Building* b : all)
    if (b->level() > 0) ++built_;
}

void Bot::Finish(bool finished) {
  if (!city_.get() && arrived_ < 0) return;
  stats_.seconds = CurrentEngine().clock.time() - arrived_;
  stats_.finished = finished;
  done_.push_back(stats_);
  onLevel(stats_);
  arrived_ = -1;
}

void Bot::Count(float dt) {
  switch (activity_) {
    case BotActivity::Walking:
      stats_.walking += dt;
      break;
    case BotActivity::Waiting:
      stats_.waiting += dt;
      break;
    case BotActivity::Trading:
      stats_.trading += dt;
      break;
    case BotActivity::Idle:
      stats_.idle += dt;
      break;
  }
  double now = CurrentEngine().clock.time();
  stats_.seconds = now - arrived_;
  if (activity_ == BotActivity::Idle) {
    if (idleSince_ < 0) idleSince_ = now - dt;
    stats_.longestIdle = std::max(stats_.longestIdle, now - idleSince_);
  } else {
    idleSince_ = -1;
  }
}

void Bot::CheckPurchases(double now) {
  int built = 0;
  for (const Ref<Building>& r : buildings_)
    if (const Building* b = r.get(); b && b->level() > 0) ++built;
  if (built > built_) {
    double at = now - arrived_;
    if (stats_.firstPurchase < 0) stats_.firstPurchase = at;
    // Paid with earned coins once more has gone out than was ever given.
    if (stats_.firstEarnedPurchase < 0 && spent_ > given_) stats_.firstEarnedPurchase = at;
  }
  built_ = built;
}

void Bot::Update() {
  if (!thumb_) {
    if (!thumb) {
      ownThumb_ = std::make_unique<ScriptedInput>(CurrentEngine().input);
      thumb = ownThumb_.get();
    }
    thumb_ = thumb;
  }
  if (stopped_) return;
  Engine& e = CurrentEngine();
  double now = e.clock.time();
  float dt = e.clock.deltaTime();
  Game* game = Game::active();
  City* city = game ? game->city.get() : nullptr;
  if (city != city_.get()) {
    // Through a gate (or a reload): the level left behind is finished.
    if (city_.get() || arrived_ >= 0) Finish(true);
    city_ = nullptr;
    reading_.reset();
    if (isDone()) {
      thumb_->Release();
      stopped_ = true;
      return;
    }
    if (city) Arrive(city);
  }
  Player* p = city ? city->player.get() : nullptr;
  if (!city || !p || !reading_ || (game && game->isLoading()) || !p->enabled() ||
      p->isControlled()) {
    // Behind the cover or in a scripted show: nothing to steer.
    thumb_->Release();
    activity_ = BotActivity::Waiting;
    if (arrived_ >= 0 && city) Count(dt);
    return;
  }
  CheckPurchases(now);
  if (reading_->isComplete() && !city->unlockLevel.get()) {
    // The last level: everything bought and no gate beyond.
    thumb_->Release();
    Finish(true);
    stopped_ = true;
    return;
  }
  if (!Holds(now) || (!trading_ && now - decided_ >= kDecideEvery)) Decide(now);

  Vec3 at = p->transform()->position();
  if (step_.kind == StepKind::None) {
    thumb_->Release();
    activity_ = step_.pending ? BotActivity::Waiting : BotActivity::Idle;
    Count(dt);
    return;
  }
  Vec3 where = step_.kind == StepKind::Catch && step_.animal ? step_.animal->transform()->position()
                                                             : step_.where;
  float near = step_.kind == StepKind::Pay ? 0.35f : step_.kind == StepKind::Catch ? 0.6f : 0.7f;
  const Paddock* pen =
      step_.kind == StepKind::Pen && step_.factory ? step_.factory->paddock.get() : nullptr;
  bool fenced = pen && pen->gate.get();
  // On the gate itself, outside the yard: the line follows him straight onto the gate's
  // trigger rather than waiting a step short of it.
  if (fenced) where = OnGate(*pen, at);
  if (fenced && trading_ && now - tradingSince_ > 6) {
    // One of the line stuck behind the pen: fetch it and lead the line round again.
    trading_ = false;
    led_ = false;
    atGateSince_ = -1;
    straggler_ = true;
  }
  if (fenced && straggler_) {
    const Animal* far = nullptr;
    float farthest = 3.5f;
    if (const Shepherd* ring = p->GetComponentInChildren<Shepherd>(true))
      for (const Ref<Animal>& r : ring->animals)
        if (const Animal* a = r.get()) {
          float d = Flat(a->transform()->position(), pen->Entrance());
          if (d > farthest) {
            farthest = d;
            far = a;
          }
        }
    if (far && Flat(at, far->transform()->position()) > 1.5f) {
      activity_ = BotActivity::Walking;
      Steer(far->transform()->position(), 0);
      Count(dt);
      return;
    }
    straggler_ = false;
  }
  if (fenced && !led_ && !pen->InYard(at)) {
    // A fenced pen takes its animals by the gate only: bring the line before the gate,
    // then step over the fence and let them walk in.
    Vec3 gateAt = pen->Entrance();
    bool there = Flat(at, gateAt) <= 1.0f;
    // Once there, a while at most: the line pushing him off the spot does not start it again.
    if (there && atGateSince_ < 0) atGateSince_ = now;
    if (atGateSince_ >= 0 && now - atGateSince_ > 8) there = true;
    // The whole line round the fence first, or as many as come in a while.
    bool gathered = true;
    if (const Shepherd* ring = p->GetComponentInChildren<Shepherd>(true))
      for (const Ref<Animal>& r : ring->animals)
        if (const Animal* a = r.get(); a && Flat(a->transform()->position(), gateAt) > 3.5f)
          gathered = false;
    if (!there || (!gathered && now - atGateSince_ < 8)) {
      activity_ = there ? BotActivity::Trading : BotActivity::Walking;
      Steer(gateAt, 0.5f);
      Count(dt);
      return;
    }
    led_ = true;
  }
  if (fenced && !trading_ && Flat(at, where) < 6.0f) {
    // Over the fence: the way round sees the fence as a wall, so straight in.
    Vec3 d = where - at;
    d.y = 0;
    if (d.Length() > near) {
      activity_ = BotActivity::Walking;
      thumb_->Hold({d.x / d.Length(), d.z / d.Length()});
      Count(dt);
      return;
    }
  }
  if (!trading_ && Flat(at, where) <= near && step_.kind != StepKind::Catch) {
    trading_ = true;
    tradingSince_ = now;
  }
  if (trading_) {
    activity_ = BotActivity::Trading;
    if (step_.kind == StepKind::Pen) {
      // The ring pulls its animals only while the thumb steers: circle the pen's middle.
      circle_ += dt * 3.0f;
      float r = fenced ? 0.6f : 1.5f;
      Vec3 round{where.x + r * std::cos(circle_), 0, where.z + r * std::sin(circle_)};
      if (fenced) {
        // Inside the fence the way round would lead back out of the yard.
        Vec3 d = round - at;
        d.y = 0;
        if (d.Length() > 0.05f) thumb_->Hold({d.x / d.Length(), d.z / d.Length()});
      } else {
        Steer(round, 0.05f);
      }
    } else if (Flat(at, where) > near * 2.5f) {
      Steer(where, near);  // pushed off (an animal, a customer): back onto the spot
    } else {
      thumb_->Release();
    }
  } else {
    activity_ = BotActivity::Walking;
    Steer(where, 0);
  }
  Count(dt);
}

bool Bot::Holds(double now) const {
  if (step_.kind == StepKind::None) return now - decided_ < kDecideEvery;
  if (step_.target && !stepTarget_.get()) return false;  // gone with its level
  Player* p = city_->player.get();
  switch (step_.kind) {
    case StepKind::Tutorial: {
      Tutorial* t = city_->tutorial.get();
      return t && t->coll.get() && t->coll->enabled() && now - stepSince_ < 20;
    }
    case StepKind::Pay: {
      Building* b = step_.building;
      if (b->level() > 0) return false;
      if (!trading_) return true;
      const PayPad* pad = b->payPad.get();
      // A pad starts after half a second; one that has stopped with money left is done.
      return now - tradingSince_ < 1.0 ||
             (pad && pad->isPaying() && Wallet::money() > 0 && now - tradingSince_ < 12);
    }
    case StepKind::Deliver: {
      Stack* s = step_.stack;
      if (s->isFull() || p->stack->isEmpty()) return false;
      if (!trading_) return true;
      bool takes = false;
      for (const Ref<Item>& r : p->stack->items)
        if (const Item* it = r.get(); it && (s->type == ItemType::None || s->type == it->type))
          takes = true;
      return takes && now - tradingSince_ < 8;
    }
    case StepKind::Collect:
      return !step_.stack->isEmpty() && (!trading_ || now - tradingSince_ < 10);
    case StepKind::Fetch:
      return !step_.stack->isEmpty() && !p->stack->isFull() &&
             (!trading_ || now - tradingSince_ < 8);
    case StepKind::Pen: {
      const Shepherd* ring = p->GetComponentInChildren<Shepherd>(true);
      return ring && !ring->isEmpty() && (!trading_ || now - tradingSince_ < 5);
    }
    case StepKind::Catch:
      // The herd moves: read again often, and at once when this one is caught.
      return !step_.animal->caught && now - decided_ < kDecideEvery;
    case StepKind::Leave:
      return true;
    case StepKind::Reward: {
      Reward* r = step_.reward;
      if (!r->isOffered()) return false;
      return !trading_ || now - tradingSince_ < kRewardPatience;
    }
    case StepKind::None:
      break;
  }
  return false;
}

void Bot::Decide(double now) {
  if (step_.kind == StepKind::Reward && trading_ && step_.reward && stepTarget_.get() &&
      step_.reward->isOffered())
    reading_->skipRewards.push_back(step_.reward);  // it never came: leave it be
  Step next = reading_->Next();
  bool same = next.kind == step_.kind && next.target == step_.target && stepTarget_.get();
  decided_ = now;
  if (same && next.kind != StepKind::Catch) return;
  if (!same) {
    trading_ = false;
    led_ = false;
    straggler_ = false;
    atGateSince_ = -1;
    stepSince_ = now;
  }
  step_ = next;
  stepTarget_ = next.target;
}

void Bot::ReadBoxes() {
  double now = CurrentEngine().clock.time();
  if (boxesRead_ >= 0 && now - boxesRead_ < 3) return;
  boxesRead_ = now;
  boxes_.clear();
  std::vector<BoxCollider*> all;
  city_->GetComponentsInChildren(all, false);
  const Physics& physics = CurrentEngine().physics;
  const int walker = city_->player.get() ? city_->player->gameObject()->layer : 0;
  for (BoxCollider* box : all) {
    if (box->isTrigger || !box->isLive()) continue;
    // What the farmer walks through (a pen's fence he steps over) is no wall to plan round.
    if (physics.GetIgnoreLayerCollision(box->gameObject()->layer, walker)) continue;
    if (box->GetComponentInParent<Player>() || box->GetComponentInParent<Animal>() ||
        box->GetComponentInParent<Character>())
      continue;
    Vec3 s = box->transform()->lossyScale();
    // The level's outer fence and the ground are walked inside of, never round.
    if (std::fabs(box->size.x * s.x) > 25 && std::fabs(box->size.z * s.z) > 25) continue;
    boxes_.push_back(box);
  }
}

void Bot::Plan(Vec3 from, Vec3 to) {
  ReadBoxes();
  path_.clear();
  plannedTo_ = to;
  planned_ = CurrentEngine().clock.time();
  // A grid over the ground round both ends, walls grown by the player's girth.
  float minX = std::min(from.x, to.x) - kMargin, maxX = std::max(from.x, to.x) + kMargin;
  float minZ = std::min(from.z, to.z) - kMargin, maxZ = std::max(from.z, to.z) + kMargin;
  int w = static_cast<int>((maxX - minX) / kCell) + 1,
      h = static_cast<int>((maxZ - minZ) / kCell) + 1;
  std::vector<uint8_t> wall(static_cast<size_t>(w * h), 0);
  for (const BoxCollider* box : boxes_) {
    if (!box->isLive()) continue;
    const Transform* t = box->transform();
    Vec3 s = t->lossyScale();
    float hx = std::fabs(box->size.x * 0.5f * s.x) + kGirth,
          hz = std::fabs(box->size.z * 0.5f * s.z) + kGirth;
    Vec3 c = t->TransformPoint(box->center);
    float reach = std::sqrt(hx * hx + hz * hz);
    int x0 = std::max(0, static_cast<int>((c.x - reach - minX) / kCell)),
        x1 = std::min(w - 1, static_cast<int>((c.x + reach - minX) / kCell)),
        z0 = std::max(0, static_cast<int>((c.z - reach - minZ) / kCell)),
        z1 = std::min(h - 1, static_cast<int>((c.z + reach - minZ) / kCell));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        Vec3 p{minX + (x + 0.5f) * kCell, 0, minZ + (z + 0.5f) * kCell};
        Vec3 l = t->InverseTransformPoint(p) - box->center;
        if (std::fabs(l.x * s.x) < hx && std::fabs(l.z * s.z) < hz)
          wall[static_cast<size_t>(z * w + x)] = 1;
      }
  }
  blocked_.erase(std::remove_if(blocked_.begin(), blocked_.end(),
                                [&](const Blocked& b) { return b.until < planned_; }),
                 blocked_.end());
  for (const Blocked& b : blocked_)
    for (int z = 0; z < h; ++z)
      for (int x = 0; x < w; ++x)
        if (Flat({minX + (x + 0.5f) * kCell, 0, minZ + (z + 0.5f) * kCell}, b.at) < 0.9f)
          wall[static_cast<size_t>(z * w + x)] = 1;
  auto cell = [&](Vec3 p) {
    int x = std::clamp(static_cast<int>((p.x - minX) / kCell), 0, w - 1);
    int z = std::clamp(static_cast<int>((p.z - minZ) / kCell), 0, h - 1);
    return z * w + x;
  };
  int start = cell(from), goal = cell(to);
  // Breadth first from the start (the grid is small); the goal, or the free cell nearest
  // it when it stands inside a wall's margin (a shelf inside its counter).
  std::vector<int> came(static_cast<size_t>(w * h), -1);
  std::vector<int> queue{start};
  came[static_cast<size_t>(start)] = start;
  int best = start;
  float bestDist = 1e9f;
  for (size_t head = 0; head < queue.size(); ++head) {
    int c = queue[head];
    int cx = c % w, cz = c / w;
    Vec3 p{minX + (cx + 0.5f) * kCell, 0, minZ + (cz + 0.5f) * kCell};
    float d = Flat(p, to);
    if (d < bestDist) {
      bestDist = d;
      best = c;
    }
    if (c == goal) break;
    static const int kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                     {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& st : kSteps) {
      int nx = cx + st[0], nz = cz + st[1];
      if (nx < 0 || nz < 0 || nx >= w || nz >= h) continue;
      int n = nz * w + nx;
      if (came[static_cast<size_t>(n)] >= 0) continue;
      // Out of a wall's margin (brushing a fence) any way; else round the walls, no
      // corner cut past one.
      bool escaping = wall[static_cast<size_t>(c)] != 0;
      if (!escaping && wall[static_cast<size_t>(n)]) continue;
      if (!escaping && st[0] && st[1] &&
          (wall[static_cast<size_t>(cz * w + nx)] || wall[static_cast<size_t>(nz * w + cx)]))
        continue;
      came[static_cast<size_t>(n)] = c;
      queue.push_back(n);
    }
  }
  for (int c = best; c != start; c = came[static_cast<size_t>(c)])
    path_.push_back({minX + (c % w + 0.5f) * kCell, 0, minZ + (c / w + 0.5f) * kCell});
  std::reverse(path_.begin(), path_.end());
}

Vec3 Bot::Waypoint(Vec3 from, Vec3 to) {
  double now = CurrentEngine().clock.time();
  if (path_.empty() || Flat(plannedTo_, to) > 1.5f || now - planned_ > 1.0) Plan(from, to);
  // Past the cells already reached, a few cells on.
  while (!path_.empty() && Flat(path_.front(), from) < kCell * 1.5f) path_.erase(path_.begin());
  if (path_.empty()) return to;
  size_t ahead = std::min<size_t>(path_.size() - 1, 2);
  return path_.size() <= 3 ? to : path_[ahead];
}

void Bot::Steer(Vec3 to, float near) {
  Player* p = city_->player.get();
  Vec3 at = p->transform()->position();
  double now = CurrentEngine().clock.time();
  if (Flat(at, lastPos_) > 0.4f) {
    lastPos_ = at;
    movedAt_ = now;
  }
  if (now < sidestepUntil_) {
    thumb_->Hold(sidestep_);
    return;
  }
  if (Flat(at, to) <= near) {
    thumb_->Release();
    movedAt_ = now;
    return;
  }
  // Held, but the stick does not answer: something covers the screen (a dialogue, an
  // advertisement). The back button, as a player would press it, and a fresh touch.
  if (thumb_->isHolding() && Joystick::direction.SqrLength() < 1e-6f) {
    if (deafSince_ < 0) deafSince_ = now;
    if (now - deafSince_ > 0.5) {
      thumb_->Key(KeyCode::Escape);
      thumb_->Release();
      deafSince_ = -1;
      return;
    }
  } else {
    deafSince_ = -1;
  }
  Vec3 way = Waypoint(at, to);
  Vec3 d = way - at;
  d.y = 0;
  if (d.Length() < 1e-4f) return;
  Vec3 n = d.Normalized();
  if (now - movedAt_ > kStuckAfter && thumb_->isHolding()) {
    // Held against something the way round did not see: a step to one side.
    float side = (static_cast<int>(now) % 2) ? 1.0f : -1.0f;
    sidestep_ = {-n.z * side, n.x * side};
    sidestepUntil_ = now + 0.6;
    movedAt_ = now;
    // Whatever stopped him (a customer at the counter, a wall the boxes do not show) is
    // walked round for a while.
    blocked_.push_back({at + n * 0.9f, now + 6});
    path_.clear();
    thumb_->Hold(sidestep_);
    return;
  }
  thumb_->Hold({n.x, n.z});
}

}  // namespace hl
