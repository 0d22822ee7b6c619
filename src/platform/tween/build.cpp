// Making tweens and sequences, their settings and their queries. End values are stored here,
// when the tween is built; start values wait for the tween to start (tween.cpp).
#include <algorithm>
#include <limits>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/tween/pool.h"

namespace hl {

using detail::CallbackKind;
using detail::IsTransformKind;
using detail::Kind;
using detail::kNoSlot;
using detail::SequenceData;
using detail::Step;
using detail::TweenAccess;
using Node = detail::Node;

namespace {

// Generations are unique across every pool of the process, so a handle kept from an engine
// that is gone never matches a tween of the next one.
uint32_t NextGeneration() {
  // Zero is never handed out: the first call gives 1, and when the counter wraps from 4294967295
  // to 0 it is stepped on to 1.
  static uint32_t last = 0;
  if (++last == 0) ++last;
  return last;
}

void Put(float* f, Vec3 v) {
  f[0] = v.x;
  f[1] = v.y;
  f[2] = v.z;
}
void Put(float* f, Quat q) {
  f[0] = q.x;
  f[1] = q.y;
  f[2] = q.z;
  f[3] = q.w;
}

// How AddStep finds a step's start: kAppend and kJoin replace the start passed in, and kInsert
// alone uses it.
enum Placement { kAppend, kJoin, kInsert };

// The node behind a handle, live or not; null for a dead handle or without an engine.
Node* Resolve(const Tween& t) {
  Tweens::Impl* p = TweenAccess::Pool();
  return p ? p->Find(TweenAccess::Slot(t), TweenAccess::Generation(t)) : nullptr;
}

}  // namespace

// ---- the pool side ----

uint32_t Tweens::Impl::Create(Kind kind, Object* target, double duration) {
  // A node and its cold part share one index, so the cold pool has to reach this slot before its
  // address is taken below.
  uint32_t s = nodes.Allocate();
  if (!colds.Covers(s)) colds.Cover(s);
  // A freed slot holds nothing to release (FreeNode emptied its functions), so the new node
  // is built over it without reading the old one. Of the cold part only what this node uses
  // is written: the rest stays stale until a setting that needs it writes it. Nothing just
  // written is read back: a read across the fresh stores would wait for them to reach memory.
  const uint32_t generation = NextGeneration();
  // A filter of 0 stands for no id. The same bits go into the node and into its entry in `active`.
  const uint16_t idFilter = target ? IdBit(target->instanceId()) : 0;
  Node& n = *::new (&nodes[s]) Node;
  n.cold = &colds[s];
  n.generation = generation;
  n.kind = kind;
  // With 0.0 as the first argument a NaN duration also becomes 0, since the comparison with NaN is
  // false and max then returns its first argument.
  n.duration = std::max(0.0, duration);
  n.flags =
      detail::kPlaying | detail::kAutoKill | detail::kFresh | (target ? detail::kHasTarget : 0);
  n.idFilter = idFilter;
  // Without a target the cold field keeps whatever the slot's last user left there, so kHasTarget
  // has to be checked before cold->target is read.
  if (target) n.cold->target = target;
  n.cold->bornAt = HasEngine() ? CurrentEngine().clock.unscaledTime() : 0;
  // Killed tweens leave stale entries until the next update; reuse their room rather than
  // grow, so that killing and making many tweens between two frames allocates nothing.
  if (needsSweep && iterating == 0 && active.size() == active.capacity()) Sweep();
  // The entry carries the generation as well as the slot, because it can outlive its node: once
  // the slot is reused, the two generations differ and the entry is known to be stale.
  active.push_back({s, generation, idFilter});
  ++alive;
  return s;
}

// Keeps at most one record per kind in the node's linked list, with one bit of callbackMask per
// kind present. Setting a kind again unlinks the old record and puts the new one at the head;
// setting an empty function only removes. List and mask have to change together.
void Tweens::Impl::SetCallback(uint32_t slot, CallbackKind kind, TweenCallback fn) {
  Node& n = nodes[slot];
  // The old record may be running right now (a callback replacing itself): it is unlinked
  // and freed later, never overwritten.
  for (uint32_t* link = &n.firstCallback; *link != kNoSlot; link = &callbacks[*link].next) {
    if (callbacks[*link].kind != kind) continue;
    uint32_t old = *link;
    *link = callbacks[old].next;
    deadCallbacks.push_back(old);
    // One match is enough: a record is linked below only after the earlier one of its kind has
    // been taken out.
    break;
  }
  n.callbackMask &= static_cast<uint8_t>(~(1u << kind));
  if (fn) {
    uint32_t r = callbacks.Allocate();
    detail::CallbackRecord& c = callbacks[r];
    // A free record's function is empty (FreeCallback): built over it, without reading it.
    ::new (&c.fn) TweenCallback(std::move(fn));
    c.kind = kind;
    c.next = n.firstCallback;
    n.firstCallback = r;
    n.callbackMask |= static_cast<uint8_t>(1u << kind);
  }
  Flush();
}

namespace {
// Whether `seq` can still take steps; asserts with the reason when it cannot.
bool CanTakeSteps(const Node& seq) {
  // Where asserts are compiled out, the false result makes the callers leave the sequence as it
  // was.
  if (seq.kind != Kind::Sequence) {
    assert(false && "Append, Join and Insert are for sequences; make one with tween::NewSequence");
    return false;
  }
  // A locked sequence has already had its length copied into its parent's step and duration.
  // Growing it now would leave the parent with a length that is too short.
  if (seq.flags & (detail::kStarted | detail::kLocked)) {
    assert(false &&
           "This sequence has started or sits in another sequence: build a sequence "
           "completely before the tweens next update");
    return false;
  }
  return true;
}

// Inserts by start time. Built in place: a step assembled on the stack and copied in whole
// would be read across the stores that just made it.
void InsertSorted(std::vector<Step>& steps, double start, double length, uint32_t ref,
                  bool isCallback) {
  // The negated test also sends equal starts to the end, so steps that begin at the same time stay
  // in the order they were added.
  if (steps.empty() || !(start < steps.back().start)) {
    // Appended and joined steps land at the end.
    Step& st = steps.emplace_back();
    st.start = start;
    st.length = length;
    // For a tween step this is a slot in `nodes`, for a call it is a record in `callbacks`;
    // isCallback says which pool to look in.
    st.ref = ref;
    st.isCallback = isCallback;
    return;
  }
  // upper_bound finds the first step that starts later, which again places a new step after its
  // equals: with starts 0, 1 and 2, a new step at 1 goes just before the 2.
  auto at = steps.insert(std::upper_bound(steps.begin(), steps.end(), start,
                                          [](double t, const Step& s) { return t < s.start; }),
                         Step{});
  at->start = start;
  at->length = length;
  at->ref = ref;
  at->isCallback = isCallback;
}
}  // namespace

// Makes every check before the first write, so a refused step leaves both tweens unchanged.
// Appending A (2 s) and B (1 s) puts them at 0 and 2, for a duration of 3; joining C (3 s) then
// starts it at 2 beside B and stretches the duration to 5.
void Tweens::Impl::AddStep(uint32_t sequence, uint32_t step, double start, int placement) {
  Node& s = nodes[sequence];
  Node& c = nodes[step];
  if (!CanTakeSteps(s)) return;
  // Refusing the sequence itself, together with the refusal of locked sequences above, keeps
  // parent links free of cycles. IsPlaying climbs those links until there is no parent, and would
  // not return from a cycle.
  if (step == sequence || IsStep(c)) {
    assert(false && "A tween can be a step of one sequence only, once");
    return;
  }
  if (c.flags & detail::kStarted) {
    assert(false &&
           "This tween has started: add tweens to a sequence before the tweens next "
           "update, in the frame they are made");
    return;
  }
  if (c.loops < 0) {
    assert(false && "An endless tween would never let its sequence end; give it a loop count");
    return;
  }
  if (c.flags & detail::kSpeedBased) {
    assert(false &&
           "A speed-based tween's length is known only when it starts, too late for a "
           "sequence; give it the duration distance / speed instead");
    return;
  }
  SequenceData& d = sequences[s.cold->data];
  if (placement == kAppend) start = s.duration;
  if (placement == kJoin) start = d.lastAppend;
  // A negative insert time becomes 0: no step starts before its sequence does.
  start = std::max(0.0, start);
  // The step takes up its delay and all its loops: a delay of 0.5 with 3 loops of 2 s gives 6.5.
  // The figure is fixed here, which is why SetDelay and SetLoops refuse a tween that has a parent.
  const double length = detail::DelayOf(c) + c.duration * std::max(1, c.loops);
  InsertSorted(d.steps, start, length, step, false);
  // Join and Insert leave lastAppend alone, so several joins in a row all line up with the same
  // appended step, even with an insert between them.
  if (placement == kAppend) d.lastAppend = start;
  // Only a step that ends after the current end lengthens the sequence: 1 s inserted at time 1 of
  // a 5 s sequence leaves it at 5.
  s.duration = std::max(s.duration, start + length);
  c.parent = sequence;
  c.flags |= detail::kLocked;
  // A step no longer runs on its own. Most often it was the last tween made: its entry
  // goes now rather than at the next sweep (not while a loop over the entries runs).
  if (iterating == 0 && !active.empty() && active.back().slot == step &&
      active.back().generation == c.generation)
    active.pop_back();
  else
    needsSweep = true;
  // The step's own entry is gone or about to go, so its id bits are passed on to the sequence that
  // now holds it.
  if (c.idFilter) NoteFilter(sequence, c.idFilter);
}

// Adds a call as a step of length 0. An appended call also becomes the point that the next Join
// lines up with: after 3 s of steps, AppendCall followed by Join starts the joined tween at 3.
void Tweens::Impl::AddCallbackStep(uint32_t sequence, double start, bool append, TweenCallback fn) {
  Node& s = nodes[sequence];
  if (!CanTakeSteps(s)) return;
  SequenceData& d = sequences[s.cold->data];
  if (append) {
    start = s.duration;
    d.lastAppend = start;
  }
  start = std::max(0.0, start);
  // A call placed past the end moves the end: InsertCall at 5 in a 3 s sequence makes it last 5 s.
  s.duration = std::max(s.duration, start);
  if (!fn) return;  // an empty call still marks the time
  uint32_t r = callbacks.Allocate();
  ::new (&callbacks[r].fn) TweenCallback(std::move(fn));  // empty while free, as above
  // This record is reached only through the step's ref. It is not linked into the node's callback
  // list and sets no bit in callbackMask, so SetCallback cannot find or replace it.
  InsertSorted(d.steps, start, 0, r, true);
}

// ---- settings ----

Tween Tween::SetEase(Ease ease, float overshoot) const {
  // As in the other settings, a dead handle changes nothing and the same handle is returned, so a
  // chain of calls can simply run on.
  if (Node* n = Resolve(*this)) {
    assert(n->kind != Kind::Sequence && "A sequence plays at an even pace: ease its steps");
    if (n->kind != Kind::Sequence) {
      n->ease = ease;
      n->overshoot = overshoot;
    }
  }
  return *this;
}

Tween Tween::SetDelay(float seconds) const {
  if (Node* n = Resolve(*this)) {
    // The delay was already counted in the step's length when it was added; changing it now would
    // make the step outgrow its place in the sequence.
    bool step = n->parent != kNoSlot;
    assert(!step && "Set a step's delay before adding it to a sequence");
    if (step) return *this;
    n->cold->delay = std::max(0.0f, seconds);
    // Create does not write cold->delay, so this flag marks that the field now holds a real value
    // and not a leftover of the slot's last user.
    n->flags |= detail::kDelayed;
    // The countdown is reloaded only before the start; on a tween that has started, only the
    // stored delay changes.
    if (!(n->flags & detail::kStarted)) n->delayLeft = n->cold->delay;
  }
  return *this;
}

Tween Tween::SetLoops(int count, LoopType type) const {
  if (Node* n = Resolve(*this)) {
    bool step = n->parent != kNoSlot;
    assert(!step && "Set a step's loops before adding it to a sequence");
    if (step) return *this;
    // Any negative count becomes -1, the endless mark that AddStep and Duration test for, and 0 is
    // raised to 1: -5 gives -1, 0 gives 1, 3 gives 3.
    n->loops = count < 0 ? -1 : std::max(1, count);
    n->loopType = type;
  }
  return *this;
}

Tween Tween::SetSpeedBased(bool on) const {
  if (Node* n = Resolve(*this)) {
    assert(n->kind != Kind::Sequence && "A sequence cannot be speed-based; its steps neither");
    assert(n->parent == kNoSlot && "A step of a sequence cannot be speed-based");
    assert(!(n->flags & detail::kStarted) && "Make a tween speed-based before it starts");
    // Repeats the asserted conditions, so that a build without asserts ignores the call instead of
    // changing the tween.
    if (n->kind == Kind::Sequence || n->parent != kNoSlot || (n->flags & detail::kStarted))
      return *this;
    if (on)
      n->flags |= detail::kSpeedBased;
    else
      n->flags &= ~detail::kSpeedBased;
  }
  return *this;
}

Tween Tween::SetUnscaled(bool on) const {
  if (Node* n = Resolve(*this)) {
    if (on)
      n->flags |= detail::kUnscaled;
    else
      n->flags &= ~detail::kUnscaled;
  }
  return *this;
}

Tween Tween::SetTimeScale(float scale) const {
  // A negative scale becomes 0, so a tween's time can stand still but not be made to run
  // backwards.
  if (Node* n = Resolve(*this)) n->timeScale = std::max(0.0f, scale);
  return *this;
}

Tween Tween::SetTarget(Object* target) const {
  if (Node* n = Resolve(*this)) {
    assert(!IsTransformKind(n->kind) && "A transform tween's target is its transform");
    // For these kinds cold->target is the transform the tween was built on, put there by
    // MakeTransformTween. Another kind of Object in its place would be taken for a transform.
    if (IsTransformKind(n->kind)) return *this;
    n->cold->target = target;
    if (target) {
      n->flags |= detail::kHasTarget;
      TweenAccess::Pool()->NoteId(TweenAccess::Slot(*this), target->instanceId());
    } else {
      // Only the flag and the pointer are cleared. Id bits noted for an earlier target are not
      // withdrawn here, so a filter match alone does not prove that the tween has that target.
      n->flags &= ~detail::kHasTarget;
    }
  }
  return *this;
}

Tween Tween::SetRelative(bool on) const {
  if (Node* n = Resolve(*this)) {
    // Empty is allowed because a move, scale or jump built on a null transform turns into that
    // kind, and the same chain of settings must still go through. MoveBy and LocalMoveBy are left
    // out, as their end values are offsets already.
    bool fits = n->kind == Kind::Value || n->kind == Kind::Alpha || n->kind == Kind::Position ||
                n->kind == Kind::LocalPosition || n->kind == Kind::Scale || n->kind == Kind::Jump ||
                n->kind == Kind::LocalJump || n->kind == Kind::Empty;
    assert(fits && "SetRelative is for values, moves, scales and jumps; turn with RotateBy");
    assert(!(n->flags & detail::kStarted) && "Make a tween relative before it starts");
    if (!fits || (n->flags & detail::kStarted)) return *this;
    if (on)
      n->flags |= detail::kRelative;
    else
      n->flags &= ~detail::kRelative;
  }
  return *this;
}

Tween Tween::SetKeepWhenDone(bool keep) const {
  if (Node* n = Resolve(*this)) {
    if (keep)
      n->flags &= ~detail::kAutoKill;
    else
      n->flags |= detail::kAutoKill;
  }
  return *this;
}

namespace {
// On a dead handle the function is dropped without being called, and that includes an OnKill set
// after the tween is gone.
Tween SetCallbackOf(const Tween& t, CallbackKind kind, TweenCallback&& fn) {
  Tweens::Impl* p = TweenAccess::Pool();
  if (p && p->Find(TweenAccess::Slot(t), TweenAccess::Generation(t)))
    p->SetCallback(TweenAccess::Slot(t), kind, std::move(fn));
  return t;
}
}  // namespace

Tween Tween::OnStart(TweenCallback fn) const {
  return SetCallbackOf(*this, detail::kOnStart, std::move(fn));
}
Tween Tween::OnUpdate(TweenCallback fn) const {
  return SetCallbackOf(*this, detail::kOnUpdate, std::move(fn));
}
Tween Tween::OnStep(TweenCallback fn) const {
  return SetCallbackOf(*this, detail::kOnStep, std::move(fn));
}
Tween Tween::OnComplete(TweenCallback fn) const {
  return SetCallbackOf(*this, detail::kOnComplete, std::move(fn));
}
Tween Tween::OnKill(TweenCallback fn) const {
  return SetCallbackOf(*this, detail::kOnKill, std::move(fn));
}

// ---- queries ----

bool Tween::IsAlive() const { return Resolve(*this) != nullptr; }

bool Tween::IsPlaying() const {
  Tweens::Impl* p = TweenAccess::Pool();
  const Node* n = Resolve(*this);
  if (!n) return false;
  // A step plays while the sequence that owns it does.
  while (n->parent != kNoSlot) n = &p->nodes[n->parent];
  // The loop above has climbed to the outermost sequence, so a step's own flags have no say. Both
  // bits are tested at once: playing must be set and complete must be clear.
  return (n->flags & (detail::kPlaying | detail::kComplete)) == detail::kPlaying;
}

bool Tween::IsComplete() const {
  const Node* n = Resolve(*this);
  return n && (n->flags & (detail::kComplete | detail::kEndReached));
}

bool Tween::IsSequence() const {
  const Node* n = Resolve(*this);
  return n && n->kind == Kind::Sequence;
}

float Tween::Elapsed() const {
  const Node* n = Resolve(*this);
  if (!n || !(n->flags & detail::kStarted)) return 0;
  // Whole loops done plus the time within the current one: loop 2 of a 1.5 s tween at 0.5 gives
  // 3.5.
  return static_cast<float>(n->loop * n->duration + n->time);
}

// The tween's own delay is not included, unlike in the length AddStep computes: 2 s with 3 loops
// gives 2, or 6 with loops, whatever its delay. In a sequence the delays of its steps do count, as
// they went into its duration.
float Tween::Duration(bool includeLoops) const {
  const Node* n = Resolve(*this);
  if (!n) return 0;
  if (!includeLoops) return static_cast<float>(n->duration);
  if (n->loops < 0) return std::numeric_limits<float>::infinity();
  return static_cast<float>(n->duration * n->loops);
}

int Tween::CompletedLoops() const {
  const Node* n = Resolve(*this);
  if (!n) return 0;
  // `loop` counts from 0 and does not include the loop it stands in, so an ended tween adds its
  // last one: with loop at 2, a running tween reports 2 and an ended one 3.
  bool ended = n->flags & (detail::kComplete | detail::kEndReached);
  return n->loop + (ended ? 1 : 0);
}

// ---- sequences ----

Sequence Sequence::Append(Tween step) const {
  Tweens::Impl* p = TweenAccess::Pool();
  // If the sequence is gone the step is left untouched, so it goes on as a tween of its own. The 0
  // passed as the start is replaced in AddStep.
  if (p && p->Find(slot_, generation_)) {
    if (p->Find(TweenAccess::Slot(step), TweenAccess::Generation(step)))
      p->AddStep(slot_, TweenAccess::Slot(step), 0, kAppend);
    else
      assert(false && "Appending a tween that is gone");
  }
  return *this;
}

Sequence Sequence::Join(Tween step) const {
  Tweens::Impl* p = TweenAccess::Pool();
  if (p && p->Find(slot_, generation_)) {
    if (p->Find(TweenAccess::Slot(step), TweenAccess::Generation(step)))
      p->AddStep(slot_, TweenAccess::Slot(step), 0, kJoin);
    else
      assert(false && "Joining a tween that is gone");
  }
  return *this;
}

Sequence Sequence::Insert(float time, Tween step) const {
  Tweens::Impl* p = TweenAccess::Pool();
  if (p && p->Find(slot_, generation_)) {
    if (p->Find(TweenAccess::Slot(step), TweenAccess::Generation(step)))
      p->AddStep(slot_, TweenAccess::Slot(step), time, kInsert);
    else
      assert(false && "Inserting a tween that is gone");
  }
  return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
  Tweens::Impl* p = TweenAccess::Pool();
  Node* s = p ? p->Find(slot_, generation_) : nullptr;
  if (s && CanTakeSteps(*s)) {
    // The gap counts as the last appended item, so a Join after it starts with the gap and an
    // Append starts after it: 2 s of steps and an interval of 1 put the join at 2 and the append
    // at 3.
    p->sequences[s->cold->data].lastAppend = s->duration;
    s->duration += std::max(0.0f, seconds);
  }
  return *this;
}

Sequence Sequence::AppendCall(TweenCallback fn) const {
  Tweens::Impl* p = TweenAccess::Pool();
  if (p && p->Find(slot_, generation_)) p->AddCallbackStep(slot_, 0, true, std::move(fn));
  return *this;
}

Sequence Sequence::InsertCall(float time, TweenCallback fn) const {
  Tweens::Impl* p = TweenAccess::Pool();
  if (p && p->Find(slot_, generation_)) p->AddCallbackStep(slot_, time, false, std::move(fn));
  return *this;
}

// ---- builders ----

namespace detail {
Tween MakeValueTween(int count, ValueGetter get, ValueSetter set, const float* end, float duration,
                     Object* target, bool alphaOnly) {
  Tweens::Impl* p = TweenAccess::Pool();
  if (!p) return {};
  uint32_t s = p->Create(alphaOnly ? Kind::Alpha : Kind::Value, target, duration);
  Node& n = p->nodes[s];
  n.count = static_cast<uint8_t>(count);
  // Both empty in a new node (FreeNode empties a freed one's getter): built over them, so that
  // the cold line is written without first being read.
  ::new (&n.cold->getter) detail::ValueGetter(std::move(get));
  ::new (&n.setter) detail::ValueSetter(std::move(set));
  // The numbers are copied, so the caller's array need not outlive this call. An alpha tween takes
  // a single end number, in to[0], although count keeps the value passed in.
  for (int i = 0; i < (alphaOnly ? 1 : count); ++i) n.to[i] = end[i];
  return TweenAccess::Handle(s, n.generation);
}
Tween SetOwner(Tween t, Object* owner) {
  if (Node* n = Resolve(t)) {
    n->cold->owner = owner;
    if (owner) {
      // As with the target, the flag says whether cold->owner has been written for this tween;
      // Create leaves that field as it found it.
      n->flags |= kHasOwner;
      TweenAccess::Pool()->NoteId(TweenAccess::Slot(t), owner->instanceId());
    } else {
      n->flags &= ~kHasOwner;
    }
  }
  return t;
}
}  // namespace detail

namespace {

// A transform tween, or, without a transform, one that only keeps time.
Node* MakeTransformTween(Transform* t, Kind kind, float duration, Tween& out) {
  Tweens::Impl* p = TweenAccess::Pool();
  if (!p) return nullptr;
  // A null transform still gives a live tween with the full duration, so its callbacks and its
  // place in a sequence work as usual. The callers' writes to `to` and `extra` go through for it
  // too.
  uint32_t s = p->Create(t ? kind : Kind::Empty, t, duration);
  Node& n = p->nodes[s];
  out = TweenAccess::Handle(s, n.generation);
  return &n;
}

// `axes` has one bit per component, 1 for x, 2 for y and 4 for z, so 7 means the whole vector.
Tween MakeVector(Transform* t, Kind kind, uint8_t axes, Vec3 end, float duration) {
  Tween h;
  if (Node* n = MakeTransformTween(t, kind, duration, h)) {
    n->axes = axes;
    Put(n->to, end);
  }
  return h;
}

Tween MakeAxis(Transform* t, Kind kind, int axis, float end, float duration) {
  Vec3 v;
  v[axis] = end;
  // Only the chosen axis gets its bit: axis 1 gives 1 << 1 = 2. The other components of `v` are
  // just filler and no end values.
  return MakeVector(t, kind, static_cast<uint8_t>(1 << axis), v, duration);
}

Tween MakePunch(Transform* t, Kind kind, Vec3 punch, float duration, int vibrato,
                float elasticity) {
  Tween h;
  if (Node* n = MakeTransformTween(t, kind, duration, h)) {
    Put(n->to, punch);
    // Punches keep vibrato and elasticity in `extra`, while jumps keep power and count in the same
    // two places, so the numbers mean nothing without the node's kind.
    n->cold->extra[0] = static_cast<float>(std::max(1, vibrato));
    n->cold->extra[1] = std::max(0.0f, elasticity);
  }
  return h;
}

Tween MakeJump(Transform* t, Kind kind, Vec3 end, float power, int count, float duration) {
  Tween h;
  if (Node* n = MakeTransformTween(t, kind, duration, h)) {
    Put(n->to, end);
    n->cold->extra[0] = power;
    n->cold->extra[1] = static_cast<float>(std::max(1, count));
  }
  return h;
}

Tween MakePath(Transform* t, Kind kind, std::span<const Vec3> points, float duration, PathType type,
               int resolution) {
  Tween h;
  Node* n = MakeTransformTween(t, kind, duration, h);
  // A tween without a transform gets no path record, and its cold->data stays unwritten. Code that
  // reads that index has to check the kind first.
  if (!n || n->kind == Kind::Empty) return h;
  Tweens::Impl* p = TweenAccess::Pool();
  n->cold->data = p->paths.Allocate();
  detail::PathData& d = p->paths[n->cold->data];
  // The points are copied into the pooled record, so the caller's span, or the initializer list
  // behind it, only has to last for this call.
  d.waypoints.assign(points.begin(), points.end());
  d.type = type;
  d.resolution = std::max(1, resolution);
  return h;
}

}  // namespace

namespace tween {

Tween Move(Transform* t, Vec3 end, float duration) {
  return MakeVector(t, Kind::Position, 7, end, duration);
}
Tween MoveX(Transform* t, float end, float duration) {
  return MakeAxis(t, Kind::Position, 0, end, duration);
}
Tween MoveY(Transform* t, float end, float duration) {
  return MakeAxis(t, Kind::Position, 1, end, duration);
}
Tween MoveZ(Transform* t, float end, float duration) {
  return MakeAxis(t, Kind::Position, 2, end, duration);
}
Tween LocalMove(Transform* t, Vec3 end, float duration) {
  return MakeVector(t, Kind::LocalPosition, 7, end, duration);
}
Tween LocalMoveX(Transform* t, float end, float duration) {
  return MakeAxis(t, Kind::LocalPosition, 0, end, duration);
}
Tween LocalMoveY(Transform* t, float end, float duration) {
  return MakeAxis(t, Kind::LocalPosition, 1, end, duration);
}
Tween LocalMoveZ(Transform* t, float end, float duration) {
  return MakeAxis(t, Kind::LocalPosition, 2, end, duration);
}
Tween MoveBy(Transform* t, Vec3 offset, float duration) {
  // Has a kind of its own instead of Position with kRelative set, so the offset is stored as given
  // and SetRelative refuses the tween.
  return MakeVector(t, Kind::MoveBy, 7, offset, duration);
}
Tween LocalMoveBy(Transform* t, Vec3 offset, float duration) {
  return MakeVector(t, Kind::LocalMoveBy, 7, offset, duration);
}

Tween Scale(Transform* t, Vec3 end, float duration) {
  return MakeVector(t, Kind::Scale, 7, end, duration);
}
Tween Scale(Transform* t, float end, float duration) {
  return MakeVector(t, Kind::Scale, 7, {end, end, end}, duration);
}
Tween ScaleX(Transform* t, float end, float duration) {
  return MakeAxis(t, Kind::Scale, 0, end, duration);
}
Tween ScaleY(Transform* t, float end, float duration) {
  return MakeAxis(t, Kind::Scale, 1, end, duration);
}
Tween ScaleZ(Transform* t, float end, float duration) {
  return MakeAxis(t, Kind::Scale, 2, end, duration);
}

Tween Rotate(Transform* t, Vec3 eulerAngles, float duration) {
  Tween h;
  // The angles become one quaternion, which holds only the final orientation: a full turn ends
  // where 0 does. RotateBy stores the angles themselves, so turns beyond a full circle are not
  // lost when it is built.
  if (Node* n = MakeTransformTween(t, Kind::Rotation, duration, h))
    Put(n->to, Quat::Euler(eulerAngles));
  return h;
}
Tween LocalRotate(Transform* t, Vec3 eulerAngles, float duration) {
  Tween h;
  if (Node* n = MakeTransformTween(t, Kind::LocalRotation, duration, h))
    Put(n->to, Quat::Euler(eulerAngles));
  return h;
}
Tween RotateBy(Transform* t, Vec3 eulerDelta, float duration, RotateSpace space) {
  return MakeVector(t, space == RotateSpace::World ? Kind::RotateWorld : Kind::RotateSelf, 7,
                    eulerDelta, duration);
}
Tween LookAt(Transform* t, Vec3 point, float duration, Vec3 up) {
  Tween h;
  if (Node* n = MakeTransformTween(t, Kind::LookAt, duration, h)) {
    Put(n->to, point);  // becomes the end rotation when the tween starts
    Put(n->cold->extra, up);
  }
  return h;
}

Tween Jump(Transform* t, Vec3 end, float power, int count, float duration) {
  return MakeJump(t, Kind::Jump, end, power, count, duration);
}
Tween LocalJump(Transform* t, Vec3 end, float power, int count, float duration) {
  return MakeJump(t, Kind::LocalJump, end, power, count, duration);
}

Tween PunchPosition(Transform* t, Vec3 punch, float duration, int vibrato, float elasticity) {
  return MakePunch(t, Kind::PunchPosition, punch, duration, vibrato, elasticity);
}
Tween PunchScale(Transform* t, Vec3 punch, float duration, int vibrato, float elasticity) {
  return MakePunch(t, Kind::PunchScale, punch, duration, vibrato, elasticity);
}
Tween PunchRotation(Transform* t, Vec3 punch, float duration, int vibrato, float elasticity) {
  return MakePunch(t, Kind::PunchRotation, punch, duration, vibrato, elasticity);
}

Tween Path(Transform* t, std::span<const Vec3> points, float duration, PathType type,
           int resolution) {
  return MakePath(t, Kind::Path, points, duration, type, resolution);
}
Tween Path(Transform* t, std::initializer_list<Vec3> points, float duration, PathType type,
           int resolution) {
  return MakePath(t, Kind::Path, {points.begin(), points.size()}, duration, type, resolution);
}
Tween LocalPath(Transform* t, std::span<const Vec3> points, float duration, PathType type,
                int resolution) {
  return MakePath(t, Kind::LocalPath, points, duration, type, resolution);
}
Tween LocalPath(Transform* t, std::initializer_list<Vec3> points, float duration, PathType type,
                int resolution) {
  return MakePath(t, Kind::LocalPath, {points.begin(), points.size()}, duration, type, resolution);
}

Tween After(float delay, TweenCallback fn, Object* target) {
  Tweens::Impl* p = TweenAccess::Pool();
  if (!p) return {};
  // The wait is the tween's duration, not a delay, so completing it is what calls `fn`. In a
  // sequence it takes up that much time like any other step.
  uint32_t s = p->Create(Kind::Empty, target, delay);
  p->nodes[s].ease = Ease::Linear;
  Tween h = TweenAccess::Handle(s, p->nodes[s].generation);
  return h.OnComplete(std::move(fn));
}

Sequence NewSequence() {
  Tweens::Impl* p = TweenAccess::Pool();
  if (!p) return {};
  uint32_t s = p->Create(Kind::Sequence, nullptr, 0);
  Node& n = p->nodes[s];
  // A sequence's time runs evenly, so the default ease is replaced here; SetEase refuses sequences
  // and cannot change it back.
  n.ease = Ease::Linear;
  n.cold->data = p->sequences.Allocate();
  SequenceData& d = p->sequences[n.cold->data];
  // A pooled record may still hold the steps of an earlier sequence. Clearing keeps the vectors'
  // memory, and the reserve calls allocate only where a record has less room than that.
  d.steps.clear();
  if (d.steps.capacity() < 8) d.steps.reserve(8);
  d.events.clear();
  if (d.events.capacity() < 16) d.events.reserve(16);
  // With 0 here, a Join made before any Append starts at the beginning of the sequence.
  d.lastAppend = 0;
  d.cursor = -1;
  return TweenAccess::SequenceHandle(s, n.generation);
}

}  // namespace tween
}  // namespace hl
