// The physics step. Phases, in order:
//   1. bodies: read poses (a transform moved by hand wins), apply drag, integrate;
//   2. colliders: which are live, which body each belongs to, world shapes, grid boxes;
//   3. broad phase: pairs from the grid, filtered by the reporting rules and the matrix;
//   4. solve: push dynamic bodies out of solids, removing velocity into the contact;
//   5. write the poses back to the transforms;
//   6. triggers: exact overlaps at the final poses, compared with the last step's;
//   7. dispatch: exits, then enters, each ordered by the colliders' creation.
// Nothing of the game runs before phase 7, so handlers see a finished step and may do
// anything to colliders; the slots are re-read by index and id after every handler.
#include "platform/physics/physics.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "platform/engine.h"
#include "platform/physics/geometry.h"
#include "platform/physics/grid.h"

namespace hl {

using physics::Aabb;
using physics::WorldShape;

namespace {

constexpr int kMaxChain = 8;
// Dynamic boxes in the grid are grown by this much, so the pairs still hold after the
// solver has nudged the bodies.
constexpr float kDynamicMargin = 0.1f;

enum : uint8_t { kLive = 1, kTrigger = 2, kHasBody = 4, kDynamic = 8 };

bool ObjectLive(const GameObject* g) { return g && g->activeInHierarchy() && !g->isDestroyed(); }

}  // namespace

struct Physics::State {
  struct Body {
    Rigidbody* body = nullptr;
    Vec3 pose, prevPose;
    Vec3 velocity;        // the body's, held here from integration until the poses go back
    bool pushed = false;  // the solver changed `velocity`
    Vec3 transformPos;    // the transform's world position when this step read it
    Vec3 writtenLocal;    // the local position we last gave the transform
    Vec3 contact;         // summed normals of the solids that pushed it this step
    bool hasPose = false, live = false, dynamic = false;
  };
  struct Slot {
    // What the pair filter reads comes first, to share a cache line.
    Collider* collider = nullptr;
    uint64_t id = 0;
    int32_t body = -1;
    uint8_t layer = 0;
    uint8_t flags = 0;
    uint32_t epoch = 0;  // the collider's, this step
    WorldShape shape;    // centre at the body's pose after integration (static: absolute)
    Vec3 rel;            // centre minus the body's pose, for colliders on a body
    // What the shape was made from. On a transform without a parent the world matrix is
    // its local position, rotation and scale, so the shape is kept while the rotation,
    // scale, centre and size stay, and only moved to the position: `offset` is the centre
    // before the position is added, which is how the matrix adds it. Elsewhere the shape
    // of a collider without a body is kept while the world matrix's version stays.
    enum class Cache : uint8_t { None, Root, Version };
    Cache cache = Cache::None;
    uint32_t cachedVersion = 0;
    Vec3 cachedCenter, cachedSize;  // the collider's local centre, and its size (or radius)
    Vec3 cachedPos, cachedScale;
    Quat cachedRot;
    Vec3 offset;
    Aabb cachedBox;        // without a body
    bool boxKept = false;  // shape.center and cachedBox are the ones without a body at cachedPos
  };
  // Which body a collider belongs to, with the transforms walked to find it: while
  // neither the chain nor the set of bodies changes, the answer stands.
  struct Link {
    Transform* chain[kMaxChain] = {};
    int32_t len = -1;  // -1: not cached (new, or deeper than kMaxChain)
    uint64_t bodyEpoch = 0;
    int32_t body = -1;
  };
  struct Pair {
    uint32_t a, b;
  };
  // A solid pair as the solver reads it, packed in its order: two spheres are settled from
  // here and the bodies' poses alone.
  struct Solid {
    int32_t bodyA, bodyB;  // -1: a collider without a body
    uint32_t slotA, slotB;
    Vec3 offsetA, offsetB;  // the centre minus the body's pose, or the centre without a body
    float radiusA, radiusB;
    bool dynamicA, dynamicB, spheres;
  };
  // What the pair filter reads of a slot, packed apart so the broad phase's pairs stay in
  // cache.
  struct Filter {
    int32_t body;
    uint8_t layer, flags;
  };
  struct Contact {
    uint64_t lo, hi;  // instance ids, lo < hi: the order events go out in
    uint32_t slotLo, slotHi;
    uint32_t epochLo, epochHi;
    bool operator<(const Contact& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
    bool SamePair(const Contact& o) const { return lo == o.lo && hi == o.hi; }
  };
  struct Event {
    Contact contact;
    bool enter;
  };

  std::vector<Body> bodies;
  std::vector<int32_t> freeBodies;
  std::vector<Slot> slots;
  std::vector<Link> links;
  std::vector<Filter> filters;  // by slot, this step
  std::vector<int32_t> freeSlots;
  uint64_t bodyEpoch = 1;  // changes whenever a body is added or removed

  physics::BroadPhaseGrid grid;
  std::vector<Solid> solids;
  std::vector<Pair> triggers;
  std::vector<physics::BroadPhaseGrid::OrderedPair> solidRefs;
  std::vector<Contact> contacts, current, spare;
  std::vector<Event> events;

  Vec3 Center(const Slot& s) const {
    return s.body >= 0 ? bodies[s.body].pose + s.rel : s.shape.center;
  }
  Vec3 PrevCenter(const Slot& s) const {
    return s.body >= 0 ? bodies[s.body].prevPose + s.rel : s.shape.center;
  }
  WorldShape ShapeNow(const Slot& s) const {
    WorldShape w = s.shape;
    w.center = Center(s);
    return w;
  }
};

namespace {

// Bit for bit: a cached shape must be the one the matrix would give, signed zeros included.
template <class T>
bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The collider's shape under the world matrix `m`.
WorldShape ShapeOf(const Collider& c, const Mat4& m, bool sphere) {
  WorldShape s;
  s.center = m.MultiplyPoint(c.center);
  Vec3 column[3];
  float length[3];
  for (int i = 0; i < 3; ++i) {
    column[i] = {m.m[i][0], m.m[i][1], m.m[i][2]};
    length[i] = column[i].Length();
  }
  if (sphere) {
    float r = static_cast<const SphereCollider&>(c).radius;
    s.radius = std::fabs(r) * std::max(length[0], std::max(length[1], length[2]));
    return s;
  }
  s.kind = physics::ShapeKind::Box;
  Vec3 size = static_cast<const BoxCollider&>(c).size;
  for (int i = 0; i < 3; ++i) {
    if (length[i] > 1e-12f) s.axis[i] = column[i] / length[i];  // else keep the unit axis
    s.half[i] = std::fabs(size[i]) * 0.5f * length[i];
  }
  return s;
}

// Into the order events go out in: by the lower id, then the higher. Hundreds of contacts a
// step, whose comparisons the predictor cannot guess, sort faster by radix on the two ids
// packed into one key, eight bits a pass.
template <class Contact>
void SortContacts(std::vector<Contact>& v, std::vector<Contact>& spare) {
  uint64_t any = 0;
  for (const Contact& c : v) any |= c.hi;  // hi > lo: its bits cover both
  const int bits = std::bit_width(any);
  if (v.size() < 64 || 2 * bits > 64) {
    std::sort(v.begin(), v.end());
    return;
  }
  spare.resize(v.size());
  auto key = [bits](const Contact& c) { return c.lo << bits | c.hi; };
  for (int shift = 0; shift < 2 * bits; shift += 8) {
    uint32_t start[257] = {};
    for (const Contact& c : v) ++start[((key(c) >> shift) & 255) + 1];
    for (int d = 1; d < 257; ++d) start[d] += start[d - 1];
    for (const Contact& c : v) spare[start[(key(c) >> shift) & 255]++] = c;
    v.swap(spare);
  }
}

// The collider's shape where its transform is now.
WorldShape ShapeOf(const Collider& c, bool sphere) {
  return ShapeOf(c, c.transform()->localToWorldMatrix(), sphere);
}

}  // namespace

// ---- Rigidbody, Collider ----

Rigidbody::Rigidbody() : physics_(&CurrentEngine().physics) { index_ = physics_->AddBody(this); }
Rigidbody::~Rigidbody() { physics_->RemoveBody(index_); }
Vec3 Rigidbody::position() const { return physics_->BodyPosition(index_); }
Vec3 Rigidbody::contactNormal() const { return physics_->BodyContact(index_); }

Collider::Collider(Kind kind) : physics_(&CurrentEngine().physics), kind_(kind) {
  index_ = physics_->AddCollider(this);
}
Collider::~Collider() { physics_->RemoveCollider(index_); }

void Collider::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!on) ++epoch_;
}

bool Collider::isLive() const { return enabled_ && ObjectLive(gameObject()); }

Rigidbody* Collider::attachedRigidbody() const {
  return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>(true) : nullptr;
}

// ---- Physics: registration ----

Physics::Physics() : state_(std::make_unique<State>()) {
  std::fill(std::begin(layerMasks_), std::end(layerMasks_), kAllLayers);
}
Physics::~Physics() = default;

int32_t Physics::AddBody(Rigidbody* body) {
  State& s = *state_;
  ++s.bodyEpoch;
  int32_t i;
  if (!s.freeBodies.empty()) {
    i = s.freeBodies.back();
    s.freeBodies.pop_back();
  } else {
    i = static_cast<int32_t>(s.bodies.size());
    s.bodies.emplace_back();
  }
  s.bodies[static_cast<size_t>(i)] = State::Body{};
  s.bodies[static_cast<size_t>(i)].body = body;
  return i;
}

void Physics::RemoveBody(int32_t index) {
  assert(!stepping_ && "A rigid body was freed during a physics step; destroy it instead");
  State& s = *state_;
  ++s.bodyEpoch;
  s.bodies[static_cast<size_t>(index)] = State::Body{};
  s.freeBodies.push_back(index);
}

int32_t Physics::AddCollider(Collider* collider) {
  State& s = *state_;
  int32_t i;
  if (!s.freeSlots.empty()) {
    i = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    i = static_cast<int32_t>(s.slots.size());
    s.slots.emplace_back();
    s.links.emplace_back();
  }
  auto u = static_cast<size_t>(i);
  s.slots[u] = State::Slot{};
  s.slots[u].collider = collider;
  s.slots[u].id = collider->instanceId();
  s.links[u] = State::Link{};
  return i;
}

void Physics::RemoveCollider(int32_t index) {
  assert(!stepping_ && "A collider was freed during a physics step; destroy it instead");
  State& s = *state_;
  // Its contacts stay in the list until the next step finds the slot's id changed, and
  // drops them without an exit.
  s.slots[static_cast<size_t>(index)] = State::Slot{};
  s.links[static_cast<size_t>(index)] = State::Link{};
  s.freeSlots.push_back(index);
}

Vec3 Physics::BodyPosition(int32_t index) const {
  const State::Body& b = state_->bodies[static_cast<size_t>(index)];
  return b.hasPose ? b.pose : b.body->transform()->position();
}

Vec3 Physics::BodyContact(int32_t index) const {
  Vec3 n = state_->bodies[static_cast<size_t>(index)].contact;
  float length = n.Length();
  return length > 1e-6f ? n / length : Vec3{};
}

// ---- Physics: settings ----

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  assert(a >= 0 && a < 32 && b >= 0 && b < 32 && "Layers are 0..31");
  if (ignore) {
    layerMasks_[a] &= ~(1u << b);
    layerMasks_[b] &= ~(1u << a);
  } else {
    layerMasks_[a] |= 1u << b;
    layerMasks_[b] |= 1u << a;
  }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) const {
  assert(a >= 0 && a < 32 && b >= 0 && b < 32 && "Layers are 0..31");
  return (layerMasks_[a] & (1u << b)) == 0;
}

void Physics::SetCellSize(float size) {
  assert(size > 0 && "The grid's cells need a positive size");
  cellSize_ = size;
}

// ---- Physics: the step ----

void Physics::Step(float dt) {
  assert(!stepping_ && !dispatching_ && "Physics::Step ran inside a trigger handler");
  stepping_ = true;
  stats_ = PhysicsStats{};
  SyncBodies(dt);
  UpdateColliders();
  FindPairs();
  Solve();
  WriteBodies();
  UpdateContacts();
  stepping_ = false;
  dispatching_ = true;
  Dispatch();
  dispatching_ = false;
}

void Physics::SyncBodies(float dt) {
  for (State::Body& b : state_->bodies) {
    b.live = false;
    if (!b.body || !ObjectLive(b.body->gameObject())) continue;
    b.live = true;
    ++stats_.bodies;
    Rigidbody& rb = *b.body;
    Transform* t = rb.transform();
    Vec3 local = t->localPosition();
    // Without a parent the world position is the local one, and the matrix need not be made.
    b.transformPos = t->parent() ? t->position() : local;
    b.dynamic = !rb.isKinematic;
    // Kinematic bodies go where their transform is; so does a dynamic body that is new or
    // whose transform someone moved since we last wrote it.
    if (!b.dynamic || !b.hasPose || local != b.writtenLocal) b.pose = b.transformPos;
    b.prevPose = b.pose;
    b.contact = {};
    b.hasPose = true;
    b.writtenLocal = local;
    if (b.dynamic) {
      rb.velocity.y = 0;
      rb.velocity *= std::max(0.0f, 1.0f - rb.drag * dt);
      b.pose += rb.velocity * dt;
      b.velocity = rb.velocity;
      b.pushed = false;
    }
  }
}

int32_t Physics::ResolveBody(uint32_t slot) {
  State& s = *state_;
  State::Link& l = s.links[slot];
  Transform* t = s.slots[slot].collider->transform();
  if (l.len >= 0 && l.bodyEpoch == s.bodyEpoch) {
    Transform* u = t;
    int k = 0;
    for (; k < l.len && u == l.chain[k]; ++k) u = u->parent();
    // Same chain; without a body it must still end at a root.
    if (k == l.len && (l.body >= 0 || u == nullptr)) return l.body;
  }
  l.body = -1;
  int len = 0;
  for (Transform* u = t; u; u = u->parent()) {
    if (len < kMaxChain) l.chain[len] = u;
    ++len;
    if (auto* rb = u->gameObject()->GetComponent<Rigidbody>()) {
      l.body = rb->index_;
      break;
    }
  }
  l.len = len <= kMaxChain ? len : -1;
  l.bodyEpoch = s.bodyEpoch;
  return l.body;
}

void Physics::UpdateColliders() {
  State& s = *state_;
  s.grid.Clear(cellSize_);
  s.filters.resize(s.slots.size());
  for (uint32_t i = 0; i < s.slots.size(); ++i) {
    State::Slot& slot = s.slots[i];
    slot.flags = 0;
    Collider* c = slot.collider;
    if (!c || !c->isLive()) continue;
    GameObject* g = c->gameObject();
    assert(g->layer >= 0 && g->layer < 32 && "An object's layer must be 0..31");
    slot.layer = static_cast<uint8_t>(g->layer & 31);
    slot.body = ResolveBody(i);
    const bool sphere = c->kind_ == Collider::Kind::Sphere;
    uint8_t flags = kLive | (c->isTrigger ? kTrigger : 0);
    Aabb box;
    const Transform* t = c->transform();
    const Vec3 size = sphere ? Vec3{static_cast<const SphereCollider*>(c)->radius, 0, 0}
                             : static_cast<const BoxCollider*>(c)->size;
    const bool sameLocal = Same(slot.cachedCenter, c->center) && Same(slot.cachedSize, size);
    if (!t->parent()) {
      const Vec3 pos = t->localPosition();
      const Quat rot = t->localRotation();
      const Vec3 scale = t->localScale();
      const bool same = slot.cache == State::Slot::Cache::Root && sameLocal &&
                        Same(slot.cachedRot, rot) && Same(slot.cachedScale, scale);
      if (!same) {
        slot.shape = ShapeOf(*c, Mat4::TRS(Vec3{}, rot, scale), sphere);
        slot.offset = slot.shape.center;
        slot.cache = State::Slot::Cache::Root;
        slot.cachedRot = rot;
        slot.cachedScale = scale;
        slot.cachedCenter = c->center;
        slot.cachedSize = size;
      }
      const bool moved = !same || !slot.boxKept || !Same(slot.cachedPos, pos);
      if (slot.body >= 0 || moved)
        slot.shape.center = {slot.offset.x + pos.x, slot.offset.y + pos.y, slot.offset.z + pos.z};
      if (slot.body < 0 && moved) slot.cachedBox = physics::BoundsOf(slot.shape);
      slot.cachedPos = pos;
      slot.boxKept = slot.body < 0;
    } else if (slot.body < 0) {
      t->localToWorldMatrix();  // brings the version up to date
      const uint32_t version = t->worldVersion();
      if (slot.cache != State::Slot::Cache::Version || slot.cachedVersion != version ||
          !sameLocal) {
        slot.shape = ShapeOf(*c, sphere);
        slot.cachedBox = physics::BoundsOf(slot.shape);
        slot.cache = State::Slot::Cache::Version;
        slot.cachedVersion = version;
        slot.cachedCenter = c->center;
        slot.cachedSize = size;
      }
    } else {
      slot.cache = State::Slot::Cache::None;
      slot.shape = ShapeOf(*c, sphere);
    }
    if (slot.body < 0) {
      box = slot.cachedBox;
    } else {
      const State::Body& b = s.bodies[static_cast<size_t>(slot.body)];
      flags |= kHasBody | (b.dynamic ? kDynamic : 0);
      slot.rel = slot.shape.center - b.transformPos;
      slot.shape.center = b.pose + slot.rel;
      box = physics::BoundsOf(slot.shape);
      if (b.dynamic) {
        // Swept: the box covers the whole move, so a fast body still meets a thin wall.
        Vec3 back = b.prevPose - b.pose;
        box = box.Union({box.min + back, box.max + back}).Grown(kDynamicMargin);
      }
    }
    slot.flags = flags;
    slot.epoch = c->epoch_;
    s.filters[i] = {slot.body, slot.layer, flags};
    s.grid.Insert(i, box, slot.body >= 0);
    ++stats_.colliders;
  }
  s.grid.Build();
}

void Physics::FindPairs() {
  State& s = *state_;
  s.solids.clear();
  s.triggers.clear();
  s.solidRefs.clear();
  int candidates = 0;
  s.grid.ForEachPair([&](uint32_t ia, uint32_t ib, physics::BroadPhaseGrid::PairRef ref) {
    const State::Filter& a = s.filters[ia];
    const State::Filter& b = s.filters[ib];
    if (a.body >= 0 && a.body == b.body) return;  // one body's colliders never meet
    if (!(layerMasks_[a.layer] & (1u << b.layer))) return;
    uint8_t either = a.flags | b.flags;
    bool trigger = either & kTrigger;
    // A trigger pair reports when either side has a body, kinematic or not; a solid pair
    // matters only when there is a dynamic body to push.
    if (!(either & (trigger ? kHasBody : kDynamic))) return;
    ++candidates;
    if (trigger)
      s.triggers.push_back({ia, ib});
    else
      s.solidRefs.push_back(s.grid.Ordered(ref));
  });
  stats_.candidatePairs = candidates;
  // The solver pushes one pair after the other, so its results depend on their order: the
  // grid's, not the order the search happened to meet them in. Trigger contacts are sorted
  // by the colliders later.
  s.grid.SortInOrder(s.solidRefs);
  for (const auto& r : s.solidRefs) {
    const uint32_t ia = s.grid.IdOf(r.pair.a), ib = s.grid.IdOf(r.pair.b);
    const State::Slot& a = s.slots[ia];
    const State::Slot& b = s.slots[ib];
    s.solids.push_back(
        {a.body, b.body, ia, ib, a.body >= 0 ? a.rel : a.shape.center,
         b.body >= 0 ? b.rel : b.shape.center, a.shape.radius, b.shape.radius,
         (a.flags & kDynamic) != 0, (b.flags & kDynamic) != 0,
         a.shape.kind == physics::ShapeKind::Sphere && b.shape.kind == physics::ShapeKind::Sphere});
  }
}

void Physics::Solve() {
  State& s = *state_;
  for (int iteration = 0; iteration < solverIterations; ++iteration) {
    for (const State::Solid& p : s.solids) {
      physics::Separation sep;
      bool touching;
      if (p.spheres) {
        // The commonest pair, without reading the slots.
        Vec3 ca = p.offsetA, pa = p.offsetA, cb = p.offsetB, pb = p.offsetB;
        if (p.bodyA >= 0) {
          const State::Body& body = s.bodies[static_cast<size_t>(p.bodyA)];
          ca = body.pose + p.offsetA;
          pa = body.prevPose + p.offsetA;
        }
        if (p.bodyB >= 0) {
          const State::Body& body = s.bodies[static_cast<size_t>(p.bodyB)];
          cb = body.pose + p.offsetB;
          pb = body.prevPose + p.offsetB;
        }
        touching = physics::SeparateSpheres(ca, p.radiusA, pa, cb, p.radiusB, pb, sep);
      } else {
        const State::Slot& a = s.slots[p.slotA];
        const State::Slot& b = s.slots[p.slotB];
        // A collider without a body is where its shape says.
        physics::WorldShape nowA, nowB;
        const physics::WorldShape& sa = a.body >= 0 ? (nowA = s.ShapeNow(a)) : a.shape;
        const physics::WorldShape& sb = b.body >= 0 ? (nowB = s.ShapeNow(b)) : b.shape;
        touching = physics::Separate(sa, s.PrevCenter(a), sb, s.PrevCenter(b), sep);
      }
      if (!touching) continue;
      if (iteration == 0) ++stats_.solidContacts;
      State::Body* ba = p.dynamicA ? &s.bodies[static_cast<size_t>(p.bodyA)] : nullptr;
      State::Body* bb = p.dynamicB ? &s.bodies[static_cast<size_t>(p.bodyB)] : nullptr;
      // Equal shares between two dynamic bodies; all of it to the one that can move.
      float share = ba && bb ? 0.5f : 1.0f;
      Vec3 push = sep.direction * (sep.distance * share);
      if (ba) ba->pose -= push;
      if (bb) bb->pose += push;
      // Only what stands for good is worth steering round: another dynamic body is shoved
      // aside, a kinematic one goes its own way.
      if (ba && p.bodyB < 0) ba->contact -= sep.direction;
      if (bb && p.bodyA < 0) bb->contact += sep.direction;
      Vec3 va = ba ? ba->velocity : Vec3{};
      Vec3 vb = bb ? bb->velocity : Vec3{};
      float closing = Vec3::Dot(vb - va, sep.direction);
      if (closing < 0) {
        Vec3 impulse = sep.direction * (closing * share);
        if (ba) ba->velocity += impulse, ba->pushed = true;
        if (bb) bb->velocity -= impulse, bb->pushed = true;
      }
    }
  }
}

void Physics::WriteBodies() {
  for (State::Body& b : state_->bodies) {
    if (!b.live || !b.dynamic) continue;
    if (b.pushed) b.body->velocity = b.velocity;
    if (b.pose == b.transformPos) continue;
    Transform* t = b.body->transform();
    t->SetPosition(b.pose);
    b.writtenLocal = t->localPosition();
  }
}

void Physics::UpdateContacts() {
  State& s = *state_;
  s.current.clear();
  for (const State::Pair& p : s.triggers) {
    const State::Slot& a = s.slots[p.a];
    const State::Slot& b = s.slots[p.b];
    if (!physics::Overlap(s.ShapeNow(a), s.ShapeNow(b))) continue;
    bool aFirst = a.id < b.id;
    const State::Slot& lo = aFirst ? a : b;
    const State::Slot& hi = aFirst ? b : a;
    s.current.push_back({lo.id, hi.id, aFirst ? p.a : p.b, aFirst ? p.b : p.a, lo.epoch, hi.epoch});
  }
  SortContacts(s.current, s.spare);

  // A side of an old contact still counts if its slot holds the same collider, live, not
  // switched off since; otherwise the contact is dropped without an exit.
  auto holds = [&](uint32_t slot, uint64_t id, uint32_t epoch) {
    const State::Slot& x = s.slots[slot];
    return x.id == id && (x.flags & kLive) && x.epoch == epoch;
  };
  s.events.clear();
  size_t i = 0, j = 0;
  const std::vector<State::Contact>& old = s.contacts;
  while (i < old.size() || j < s.current.size()) {
    if (j == s.current.size() || (i < old.size() && old[i] < s.current[j])) {
      const State::Contact& c = old[i++];
      if (holds(c.slotLo, c.lo, c.epochLo) && holds(c.slotHi, c.hi, c.epochHi))
        s.events.push_back({c, false});
    } else if (i == old.size() || s.current[j] < old[i]) {
      s.events.push_back({s.current[j++], true});
    } else {
      // Still touching; but a side switched off and on again since counts as new.
      const State::Contact& c = s.current[j++];
      const State::Contact& o = old[i++];
      if (c.epochLo != o.epochLo || c.epochHi != o.epochHi) s.events.push_back({c, true});
    }
  }
  s.contacts.swap(s.current);
  stats_.triggerContacts = static_cast<int>(s.contacts.size());
}

void Physics::Dispatch() {
  State& s = *state_;
  // Exits first: a body that moved from one trigger into another leaves before it arrives.
  for (bool enter : {false, true}) {
    for (size_t k = 0; k < s.events.size(); ++k) {
      const State::Event e = s.events[k];
      if (e.enter != enter) continue;
      const State::Contact& c = e.contact;
      Collider* lo = s.slots[c.slotLo].collider;
      Collider* hi = s.slots[c.slotHi].collider;
      // A handler earlier in this dispatch may have switched either side off.
      auto on = [&] {
        return lo->isLive() && hi->isLive() && lo->epoch_ == c.epochLo && hi->epoch_ == c.epochHi;
      };
      if (!on()) continue;
      enter ? ++stats_.enters : ++stats_.exits;
      Deliver(lo, hi, enter, c.slotLo);
      if (on()) Deliver(hi, lo, enter, c.slotHi);
    }
  }
}

// To every behaviour of the collider's object, then of its body's object when that is
// another one; switched-off behaviours included, so a behaviour always hears the exit of
// a contact whose enter it heard. Stops as soon as a handler ends the contact.
void Physics::Deliver(Collider* self, Collider* other, bool enter, uint32_t selfSlot) {
  State& s = *state_;
  const uint32_t selfEpoch = self->epoch_, otherEpoch = other->epoch_;
  GameObject* own = self->gameObject();
  int32_t body = s.slots[selfSlot].body;
  Rigidbody* rb = body >= 0 ? s.bodies[static_cast<size_t>(body)].body : nullptr;
  GameObject* bodyObject = rb ? rb->gameObject() : nullptr;
  GameObject* receivers[2] = {own, bodyObject != own ? bodyObject : nullptr};
  for (GameObject* g : receivers) {
    if (!g) continue;
    // By index: a handler may add components to this very object.
    for (size_t i = 0; i < g->components().size(); ++i) {
      if (!self->isLive() || !other->isLive() || self->epoch_ != selfEpoch ||
          other->epoch_ != otherEpoch)
        return;
      auto* b = dynamic_cast<Behaviour*>(g->components()[i].get());
      if (!b) continue;
      if (enter)
        b->OnTriggerEnter(other);
      else
        b->OnTriggerExit(other);
    }
  }
}

void Physics::AfterFixedSteps(float alpha) {
  alpha = Clamp01(alpha);
  for (State::Body& b : state_->bodies) {
    if (!b.body || !b.hasPose || !b.body->interpolate || b.body->isKinematic) continue;
    if (!ObjectLive(b.body->gameObject())) continue;
    Transform* t = b.body->transform();
    if (t->localPosition() != b.writtenLocal) {
      // Placed by hand since the last step: start again from there, with nothing to blend.
      b.pose = b.prevPose = t->position();
      b.writtenLocal = t->localPosition();
      continue;
    }
    t->SetPosition(Vec3::LerpUnclamped(b.prevPose, b.pose, alpha));
    b.writtenLocal = t->localPosition();
  }
}

// ---- Physics: queries ----

template <class Test>
int Physics::Query(std::vector<Collider*>& out, uint32_t layerMask, Triggers triggers,
                   Test&& test) const {
  out.clear();
  for (const State::Slot& slot : state_->slots) {
    Collider* c = slot.collider;
    if (!c || !c->isLive() || (triggers == Triggers::Ignore && c->isTrigger)) continue;
    if (!(layerMask & (1u << (static_cast<uint32_t>(c->gameObject()->layer) & 31u)))) continue;
    if (test(ShapeOf(*c, c->kind_ == Collider::Kind::Sphere))) out.push_back(c);
  }
  std::sort(out.begin(), out.end(),
            [](Collider* a, Collider* b) { return a->instanceId() < b->instanceId(); });
  return static_cast<int>(out.size());
}

int Physics::OverlapPoint(Vec3 point, std::vector<Collider*>& out, uint32_t layerMask,
                          Triggers triggers) const {
  return Query(out, layerMask, triggers,
               [&](const WorldShape& shape) { return physics::Contains(shape, point); });
}

int Physics::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out,
                           uint32_t layerMask, Triggers triggers) const {
  WorldShape probe = WorldShape::Sphere(center, radius);
  return Query(out, layerMask, triggers,
               [&](const WorldShape& shape) { return physics::Overlap(shape, probe); });
}

}  // namespace hl
