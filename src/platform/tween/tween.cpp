// Playback and control of tweens and sequences.
//
// A node's clock is (loop, time within the loop). A tween on its own moves forward by each
// frame's delta; a step inside a sequence is placed by its sequence at a local time and walks
// there from where it was, forward or back, so a yoyo sequence plays its steps backwards.
// A sequence plays its steps in time order going forward and in reverse order going back, so
// that of two steps on one property the later one wins forward and the earlier one back.
//
// Re-entrancy: callbacks run in the middle of all this and may do anything. A killed node is
// marked dead at once (generation 0) and every loop checks for that after each call; its
// memory is freed only when no callback is running. Complete, Rewind and Restart asked of a
// node that is being played are queued and run as soon as its playback unwinds.
//
// Sections, in order:
//   curves and conversions   mixing, the unclamped slerp, the jump and punch curves, eases
//   the frame                Update over the tweens that run on their own: delay, start, move
//   loops                    walking between loops, drawing within one, entering one
//   sequences                a sequence's playhead moved in stages through its timeline
//   steps                    a step placed at its sequence's local time, or dropped by target
//   ends                     a run's end, and blended moves handing on their rounding
//   calling the game         callbacks, getters and setters, with the node kept alive
//   values                   start values read, speed-based lengths, values written
//   control                  Complete, Kill, Rewind and Restart, queued while a node plays
//   killing and freeing      nodes marked dead, the active list swept, memory freed
//   Tweens                   the service: control by target, counts and reserve
//   control through handles  a Tween handle's calls, and the free functions
#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <type_traits>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/tween/pool.h"

namespace hl {

using detail::CallbackKind;
using detail::Entry;
using detail::Kind;
using detail::kNoSlot;
using detail::kTimeSlack;
using detail::Pending;
using detail::SequenceData;
using detail::Step;
using detail::TweenAccess;
using Node = detail::Node;

// ---- curves and conversions ----

namespace {

// Exact at both ends: 0 gives a, 1 gives b, bit for bit.
float Mix(float a, float b, float x) { return a * (1 - x) + b * x; }
Vec3 Mix(Vec3 a, Vec3 b, float x) { return a * (1 - x) + b * x; }

Vec3 V3(const float* f) { return {f[0], f[1], f[2]}; }
void Put(float* f, Vec3 v) {
  f[0] = v.x;
  f[1] = v.y;
  f[2] = v.z;
}
Quat Q(const float* f) { return {f[0], f[1], f[2], f[3]}; }
void Put(float* f, Quat q) {
  f[0] = q.x;
  f[1] = q.y;
  f[2] = q.z;
  f[3] = q.w;
}

// Unlike Quat::Slerp this does not clamp t: Back and Elastic eases swing past the end.
Quat SlerpUnclamped(Quat a, Quat b, float t) {
  float d = Quat::Dot(a, b);
  if (d > 0.9995f)
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .Normalized();
  float theta = std::acos(Clamp(d, -1.0f, 1.0f));
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// Height of the jump arcs at progress t in [0, 1]: `count` parabolas, each peaking at 1.
float JumpArc(float t, int count) {
  float x = t * static_cast<float>(std::max(1, count));
  float u = x - std::floor(x);
  return 4 * u * (1 - u);
}

// The punch curve at progress t in [0, 1]: `vibrato` half-swings, alternately towards the
// punch (+) and past the start (-), the i-th of k at (k - i) / k of full size and the ones
// past the start scaled by elasticity. The envelope reaches 0 exactly at t = 1.
float PunchShape(float t, int vibrato, float elasticity) {
  int k = std::max(1, vibrato);
  float x = t * static_cast<float>(k);
  float swing = std::floor(x);
  float envelope = (static_cast<float>(k) - swing) / static_cast<float>(k);
  if (envelope <= 0) return 0;
  float s = std::sin(kPi * x);
  if (s < 0) s *= elasticity;
  return s * envelope;
}

// The default and the plainest curves inline; the rest through the table of eases.
float Eased(const Node& n, float t) {
  t = Clamp01(t);
  if (n.ease == Ease::OutQuad) return t * (2 - t);
  if (n.ease == Ease::Linear) return t;
  return EaseValue(n.ease, t, n.overshoot);
}

// Only for the kinds that move a transform: other tweens may target any kind of object.
Transform* TransformOf(const Node& n) {
  assert(detail::IsTransformKind(n.kind) && "Not a transform tween");
  return static_cast<Transform*>(n.cold->target.get());
}

bool IsYoyoBack(const Node& n) { return n.loopType == LoopType::Yoyo && (n.loop & 1); }

}  // namespace

// ---- the frame ----

void Tweens::Impl::Update(float deltaTime, float unscaledDeltaTime) {
  updating = true;
  ++iterating;
  const double now = HasEngine() ? CurrentEngine().clock.unscaledTime() : 0;
  // Tweens made by callbacks during this pass land past `count` and wait for the next frame.
  const size_t count = active.size();
  for (size_t i = 0; i < count; ++i) {
    Entry e = active[i];
    Node& n = nodes[e.slot];
    if (n.generation != e.generation || IsStep(n)) {
      needsSweep = true;
      continue;
    }
    const float scale =
        ((n.flags & detail::kUnscaled) ? unscaledDeltaTime : deltaTime) * n.timeScale;
    // Most updates: a started tween without a target to check, in the middle of a loop, with
    // no OnUpdate to call.
    constexpr uint16_t kQuick = detail::kStarted | detail::kPlaying;
    constexpr uint16_t kQuickMask =
        kQuick | detail::kComplete | detail::kHasTarget | detail::kHasOwner | detail::kFresh;
    if ((n.flags & kQuickMask) == kQuick && n.kind != Kind::Sequence && n.delayLeft <= 0 &&
        !(n.callbackMask & (1u << detail::kOnUpdate)) && n.time + scale < n.duration - kTimeSlack) {
      n.time += scale;
      if (n.kind == Kind::Value && n.loopType != LoopType::Incremental) {
        // RenderTween for the commonest case, written out so the loop makes no call of its
        // own; during the update the setter needs no guard (nothing is freed until the end).
        float t = static_cast<float>(n.time) / static_cast<float>(n.duration);
        const float eased = Eased(n, IsYoyoBack(n) ? 1 - t : t);
        float v[4];
        for (int k = 0; k < n.count; ++k) v[k] = Mix(n.from[k], n.to[k], eased);
        n.setter(v);
      } else {
        RenderTween(n, n.time);
      }
      continue;
    }
    if (Orphaned(n)) {
      Die(e.slot, false);
      continue;
    }
    if ((n.flags & (detail::kPlaying | detail::kComplete)) != detail::kPlaying) continue;
    double dt = scale;
    if (n.flags & detail::kFresh) {
      // Made earlier in this very frame: it starts now and moves on from the next frame, as
      // a timer made now with delay d fires when the clock has moved on by d.
      if (n.cold->bornAt == now) dt = 0;
      n.flags &= ~detail::kFresh;
    }
    if ((n.flags & detail::kStarted) && n.kind != Kind::Sequence && n.delayLeft <= 0 &&
        !(n.callbackMask & (1u << detail::kOnUpdate)) && n.time + dt < n.duration - kTimeSlack) {
      n.time += dt;
      RenderTween(n, n.time);
      continue;
    }
    Advance(e.slot, dt);
  }
  --iterating;
  updating = false;
  if (needsSweep) Sweep();
  Flush();
}

void Tweens::Impl::Advance(uint32_t slot, double dt) {
  Node& n = nodes[slot];
  const uint32_t gen = n.generation;
  ++n.busy;
  if (n.delayLeft > 0) {
    n.delayLeft -= dt;
    if (n.delayLeft > kTimeSlack) {
      EndBusy(slot, gen);
      return;
    }
    dt = std::max(0.0, -n.delayLeft);
    n.delayLeft = 0;
  }
  if (!(n.flags & detail::kStarted)) StartNode(slot, false);
  if (n.generation == gen) MoveForward(slot, dt);
  EndBusy(slot, gen);
}

void Tweens::Impl::StartNode(uint32_t slot, bool silent) {
  Node& n = nodes[slot];
  if (n.kind != Kind::Sequence) ReadStart(n);
  n.flags |= detail::kStarted;
  if (!silent) Fire(slot, detail::kOnStart);
}

// A node that runs on its own: forward by dt, through as many loop ends as dt covers.
void Tweens::Impl::MoveForward(uint32_t slot, double dt) {
  Node& n = nodes[slot];
  const uint32_t gen = n.generation;
  const double length = n.duration;
  const int last = n.loops < 0 ? INT32_MAX : std::max(0, n.loops - 1);
  if (length <= 0) {
    // Nothing to play (an endless zero-length loop too): it ends at once.
    if (n.loops > 0) n.loop = last;
    RenderPass(slot, 0, false);
    if (n.generation != gen) return;
    Fire(slot, detail::kOnStep);
    if (n.generation != gen) return;
    Fire(slot, detail::kOnUpdate);
    if (n.generation == gen) Finish(slot);
    return;
  }
  n.time += dt;
  while (n.time >= length - kTimeSlack) {
    const double over = n.time - length;
    n.time = length;
    RenderPass(slot, length, false);
    if (n.generation != gen) return;
    Fire(slot, detail::kOnStep);
    if (n.generation != gen) return;
    if (n.loop >= last) {
      Fire(slot, detail::kOnUpdate);
      if (n.generation == gen) Finish(slot);
      return;
    }
    ++n.loop;
    n.time = std::max(0.0, over);
    EnterPass(slot, true);
    if (n.generation != gen) return;
  }
  RenderPass(slot, n.time, false);
  if (n.generation == gen) Fire(slot, detail::kOnUpdate);
}

// ---- loops ----

// A step: walks from its current (loop, time) to the target one, forward or back, calling
// OnStep at every loop end it passes going forward.
void Tweens::Impl::WalkTo(uint32_t slot, int loop, double time, bool silent) {
  Node& n = nodes[slot];
  const uint32_t gen = n.generation;
  const double length = n.duration;
  // Only a sequence has anything to do at the loop ends it passes on the way; a tween is
  // drawn where it lands.
  const bool isSequence = n.kind == Kind::Sequence;
  if (loop > n.loop || (loop == n.loop && time >= n.time)) {
    while (n.loop < loop) {
      if (isSequence) RenderPass(slot, length, silent);
      if (n.generation != gen) return;
      if (!silent) Fire(slot, detail::kOnStep);
      if (n.generation != gen) return;
      ++n.loop;
      n.time = 0;
      EnterPass(slot, true);
      if (n.generation != gen) return;
    }
  } else {
    while (n.loop > loop) {
      if (isSequence) RenderPass(slot, 0, silent);
      if (n.generation != gen) return;
      --n.loop;
      n.time = length;
      EnterPass(slot, false);
      if (n.generation != gen) return;
    }
  }
  n.time = time;
  RenderPass(slot, time, silent);
}

// Draws the node at `time` of its current loop; a sequence on a yoyo's way back plays
// its timeline from the end.
void Tweens::Impl::RenderPass(uint32_t slot, double time, bool silent) {
  Node& n = nodes[slot];
  const double length = n.duration;
  if (n.kind == Kind::Sequence) {
    MoveSequence(slot, IsYoyoBack(n) ? length - time : time, silent);
    return;
  }
  RenderTween(n, time);
}

void Tweens::Impl::RenderTween(Node& n, double time) {
  const double length = n.duration;
  float t = length > 0 ? static_cast<float>(time) / static_cast<float>(length) : 1.0f;
  if (IsYoyoBack(n)) t = 1 - t;
  const float e = Eased(n, t);
  const int loopOffset = n.loopType == LoopType::Incremental ? n.loop : 0;
  if (n.kind == Kind::Value) {
    // The commonest kind, kept out of Apply's large frame.
    const float x = e + static_cast<float>(loopOffset);
    float v[4];
    v[0] = Mix(n.from[0], n.to[0], x);
    for (int i = 1; i < n.count; ++i) v[i] = Mix(n.from[i], n.to[i], x);
    CallSetter(n, v);
    return;
  }
  Apply(n, loopOffset, e);
}

// Entering a new loop of a restarting sequence jumps its steps to the other end without
// calling anything (a yoyo carries on from where it is).
void Tweens::Impl::EnterPass(uint32_t slot, bool forward) {
  Node& n = nodes[slot];
  if (n.kind != Kind::Sequence || n.loopType == LoopType::Yoyo) return;
  SequenceData& d = sequences[n.cold->data];
  MoveSequence(slot, forward ? 0 : n.duration, true);
  // Outside the timeline, so that callbacks at the very start (or end) run in the new loop.
  d.cursor = forward ? -1 : n.duration + 1;
}

// ---- sequences ----

namespace {
// The nearest time strictly between `from` and `to` at which a step starts or ends or a
// callback sits; `to` if there is none.
double NextEvent(SequenceData& d, uint16_t& flags, double from, double to) {
  const bool forward = to > from;
  if (!(flags & detail::kEventsReady)) {
    // Written in one pass, noting on the way whether a time is not a number.
    d.events.resize(2 * d.steps.size());
    double* times = d.events.data();
    size_t count = 0;
    bool unordered = false;
    for (const Step& st : d.steps) {
      times[count++] = st.start;
      unordered |= st.start != st.start;
      if (st.isCallback) continue;
      const double end = st.start + st.length;
      times[count++] = end;
      unordered |= end != end;
    }
    d.events.resize(count);
    // A time that is not a number cannot be sorted: then every move searches.
    if (unordered) {
      d.events.clear();
    } else if (d.events.size() <= 16) {
      // A few times, most of them in order already: sorted in place.
      for (size_t i = 1; i < d.events.size(); ++i) {
        const double t = d.events[i];
        size_t j = i;
        for (; j > 0 && t < d.events[j - 1]; --j) d.events[j] = d.events[j - 1];
        d.events[j] = t;
      }
    } else {
      std::sort(d.events.begin(), d.events.end());
    }
    flags |= detail::kEventsReady;
  }
  // Most moves (a frame's) pass no time of the timeline: then the answer is `to`, as the
  // search below finds it. The nearest time past `from` tells.
  if (!d.events.empty() || d.steps.empty()) {  // empty with steps: a NaN time, search
    if (forward) {
      auto next = std::upper_bound(d.events.begin(), d.events.end(), from + kTimeSlack);
      if (next == d.events.end() || !(*next < to - kTimeSlack)) return to;
    } else {
      auto next = std::lower_bound(d.events.begin(), d.events.end(), from - kTimeSlack);
      if (next == d.events.begin() || !(*(next - 1) > to + kTimeSlack)) return to;
    }
  }
  double best = to;
  for (const Step& st : d.steps) {
    const double times[2] = {st.start, st.start + st.length};
    for (int k = 0; k < (st.isCallback ? 1 : 2); ++k) {
      double t = times[k];
      if (forward ? t > from + kTimeSlack && t < best - kTimeSlack
                  : t < from - kTimeSlack && t > best + kTimeSlack)
        best = t;
    }
  }
  return best;
}
}  // namespace

// Moves a sequence's playhead from its cursor to `to`. Steps and callbacks change things at
// their own times, so a long move (a long frame, or Complete) goes in stages through each of
// those times on the way: everything on the timeline happens in time order.
void Tweens::Impl::MoveSequence(uint32_t slot, double to, bool silent) {
  Node& s = nodes[slot];
  const uint32_t gen = s.generation;
  SequenceData& d = sequences[s.cold->data];
  if (!(s.flags & detail::kEventsReady)) {
    // Its first move reads each step it reaches for the first time: asked for all at once,
    // their records arrive together instead of one after another.
    for (const Step& st : d.steps) {
      if (st.isCallback) continue;
      const char* hot = reinterpret_cast<const char*>(&nodes[st.ref]);
      __builtin_prefetch(hot);
      __builtin_prefetch(hot + 64);
      __builtin_prefetch(&colds[st.ref]);
    }
  }
  while (s.generation == gen && d.cursor != to)
    PlaySequence(slot, silent ? to : NextEvent(d, s.flags, d.cursor, to), silent);
}

// One stage: plays every step the move from the cursor to `to` touches and calls every
// callback it crosses, in time order going forward and in reverse order going back.
void Tweens::Impl::PlaySequence(uint32_t slot, double to, bool silent) {
  Node& s = nodes[slot];
  const uint32_t gen = s.generation;
  SequenceData& d = sequences[s.cold->data];
  const double from = d.cursor;
  const bool forward = to > from;
  const size_t count = d.steps.size();
  for (size_t j = 0; j < count; ++j) {
    Step& entry = d.steps[forward ? j : count - 1 - j];
    const Step st = entry;
    if (st.isCallback) {
      bool crossed = forward ? st.start > from + kTimeSlack && st.start <= to + kTimeSlack
                             : st.start < from - kTimeSlack && st.start >= to - kTimeSlack;
      if (crossed && !silent) {
        ++callDepth;
        callbacks[st.ref].fn();
        --callDepth;
        if (s.generation != gen) return;
      }
      continue;
    }
    // A step not yet reached is left alone: it has not read its start value.
    if (st.lastLocal < 0 && to + kTimeSlack < st.start) continue;
    const double local = std::clamp(to - st.start, 0.0, st.length);
    // Already there (most steps, most frames): placing it again would change nothing.
    if (local == st.lastLocal) continue;
    GotoStep(st.ref, local, silent, &entry);
    if (s.generation != gen) return;
  }
  d.cursor = to;
}

// ---- steps ----

// Places a step at `local` seconds from its start in its sequence (delay included). A step
// killed or paused by target, or whose target or owner died, is left where it is.
void Tweens::Impl::GotoStep(uint32_t slot, double local, bool silent, Step* entry) {
  Node& n = nodes[slot];
  const uint32_t gen = n.generation;
  if (gen == 0 || (n.flags & detail::kTargetGone) || !(n.flags & detail::kPlaying)) return;
  if (Orphaned(n)) {
    // The step goes quiet and the sequence plays on without it.
    n.flags |= detail::kTargetGone;
    return;
  }
  ++n.busy;
  PlaceStep(slot, local, silent, entry);
  if (n.generation != gen || --n.busy > 0 || n.pending != Pending::CompleteAndKill) return;
  // Killed with completion by target while it was being placed: done now.
  n.pending = Pending::None;
  DropStep(slot, true);
}

void Tweens::Impl::PlaceStep(uint32_t slot, double local, bool silent, Step* entry) {
  Node& n = nodes[slot];
  const uint32_t gen = n.generation;
  if (!entry) {
    // Only a step dropped by target comes without its entry: found by a search, then.
    for (Step& st : sequences[nodes[n.parent].cold->data].steps) {
      if (!st.isCallback && st.ref == slot) {
        entry = &st;
        break;
      }
    }
  }
  if (local == entry->lastLocal) return;
  entry->lastLocal = local;
  double t = local - detail::DelayOf(n);
  if (t < 0) {
    if (!(n.flags & detail::kStarted)) return;
    t = 0;  // back inside its delay: shown at its start
  }
  if (!(n.flags & detail::kStarted)) {
    StartNode(slot, silent);
    if (n.generation != gen) return;
  }
  const double length = n.duration;
  const int last = std::max(0, n.loops - 1);
  int loop = last;
  double time = length;
  if (length > 0 && t < length * (last + 1) - kTimeSlack) {
    // One loop (most steps) needs no division: loop 0, at t.
    loop = last == 0 ? 0 : std::min(last, static_cast<int>(t / length));
    time = std::min(length, t - length * loop);
  }
  const bool atEnd = loop == last && time >= length;
  const bool newlyEnded = atEnd && !(n.flags & detail::kEndReached);
  WalkTo(slot, loop, time, silent);
  if (n.generation != gen) return;
  if (!atEnd) n.flags &= ~detail::kEndReached;
  if (silent) {
    if (atEnd) n.flags |= detail::kEndReached;
    return;
  }
  if (newlyEnded) {
    SettleBlend(slot);
    Fire(slot, detail::kOnStep);
    if (n.generation != gen) return;
  }
  Fire(slot, detail::kOnUpdate);
  if (n.generation != gen || !newlyEnded) return;
  n.flags |= detail::kEndReached;
  Fire(slot, detail::kOnComplete);
}

// A step found by target: killed where it is, or first played to its end (calling what it
// would on the way); the sequence plays on without it. Its memory goes with the sequence.
void Tweens::Impl::DropStep(uint32_t slot, bool complete) {
  Node& n = nodes[slot];
  const uint32_t gen = n.generation;
  if (gen == 0) return;
  if (complete) {
    if (n.busy > 0) {
      n.pending = Pending::CompleteAndKill;
      return;
    }
    n.flags |= detail::kPlaying;  // a paused step completes too
    if (!Orphaned(n)) GotoStep(slot, detail::DelayOf(n) + n.duration * std::max(1, n.loops), false);
    if (n.generation != gen) return;
  }
  MarkDead(slot);
  if (!Orphaned(n)) Fire(slot, detail::kOnKill);
}

namespace {
// Calls `f(slot)` for every live node of a step tree, sequences nested in sequences too,
// until it returns true; true if one did.
template <class F>
bool AnyStep(Tweens::Impl& p, uint32_t sequence, F&& f) {
  const uint32_t gen = p.nodes[sequence].generation;
  if (gen == 0) return false;  // killed on the way: its steps are dead too
  const uint32_t data = p.nodes[sequence].cold->data;
  // By index: a callback run by `f` may add steps to a sequence that has not started.
  for (size_t j = 0; p.nodes[sequence].generation == gen && j < p.sequences[data].steps.size();
       ++j) {
    const Step st = p.sequences[data].steps[j];
    if (st.isCallback || p.nodes[st.ref].generation == 0) continue;
    if (f(st.ref)) return true;
    if (p.nodes[st.ref].kind == Kind::Sequence && AnyStep(p, st.ref, f)) return true;
  }
  return false;
}
}  // namespace

// ---- ends ----

void Tweens::Impl::Finish(uint32_t slot) {
  Node& n = nodes[slot];
  const uint32_t gen = n.generation;
  SettleBlend(slot);
  n.flags |= detail::kComplete;
  Fire(slot, detail::kOnComplete);
  if (n.generation == gen && (n.flags & detail::kAutoKill)) Die(slot, true);
}

namespace {
bool IsBlend(Kind k) { return k == Kind::MoveBy || k == Kind::LocalMoveBy; }
}  // namespace

// A blendable move at its end has applied its offset but for the rounding of its last write.
// When another blendable move of the same transform is still under way, it takes that
// rounding over and makes up for it with its next write, so that moves that add up land
// exactly on the sum of their offsets.
void Tweens::Impl::SettleBlend(uint32_t slot) {
  Node& n = nodes[slot];
  if (!IsBlend(n.kind)) return;
  const float x = (IsYoyoBack(n) ? 0.0f : 1.0f) +
                  static_cast<float>(n.loopType == LoopType::Incremental ? n.loop : 0);
  double rest[3];
  bool any = false;
  for (int i = 0; i < 3; ++i) {
    rest[i] = n.cold->applied[i] - static_cast<double>(n.to[i]) * static_cast<double>(x);
    any |= rest[i] != 0;
  }
  if (!any) return;
  const uint64_t id = n.cold->target.id();
  auto takeOver = [&](uint32_t other) {
    Node& o = nodes[other];
    if (other == slot || o.kind != n.kind || o.generation == 0 || o.cold->target.id() != id ||
        (o.flags & (detail::kComplete | detail::kEndReached)) || !(o.flags & detail::kStarted))
      return false;
    for (int i = 0; i < 3; ++i) {
      o.cold->applied[i] += rest[i];
      n.cold->applied[i] -= rest[i];
    }
    return true;
  };
  const uint16_t bit = IdBit(id);
  for (const Entry& e : active) {
    if (!(e.idFilter & bit)) continue;
    const Node& o = nodes[e.slot];
    if (o.generation != e.generation || IsStep(o)) continue;
    if (takeOver(e.slot) || (o.kind == Kind::Sequence && AnyStep(*this, e.slot, takeOver))) return;
  }
}

// ---- calling the game ----

// Getters and setters are the game's code, as callbacks are: they may do anything, so the
// node must not be freed under them. During the update nothing is freed anyway, and counting
// there would chain every setter call to the one before through memory.
void Tweens::Impl::CallGetter(Node& n, float* out) {
  ++callDepth;
  n.cold->getter(out);
  --callDepth;
}
void Tweens::Impl::CallSetter(Node& n, const float* v) {
  if (updating) {
    n.setter(v);
    return;
  }
  ++callDepth;
  n.setter(v);
  --callDepth;
}

void Tweens::Impl::Fire(uint32_t slot, CallbackKind kind) {
  Node& n = nodes[slot];
  if (!(n.callbackMask & (1u << kind))) return;
  for (uint32_t r = n.firstCallback; r != kNoSlot; r = callbacks[r].next) {
    detail::CallbackRecord& c = callbacks[r];
    if (c.kind != kind) continue;
    // The record stays put until no callback runs, even if this call replaces or kills it.
    ++callDepth;
    c.fn();
    --callDepth;
    return;
  }
}

// ---- values ----

void Tweens::Impl::ReadStart(Node& n) {
  const bool relative = n.flags & detail::kRelative;
  Transform* t = detail::IsTransformKind(n.kind) ? TransformOf(n) : nullptr;
  if (detail::IsTransformKind(n.kind) && !t) return;  // gone: the caller drops the tween
  auto readVec = [&](Vec3 v) {
    Put(n.from, v);
    if (relative) Put(n.to, V3(n.to) + v);
  };
  auto readQuat = [&](Quat q) {
    Put(n.from, q);
    // The shortest way: of the two quaternions for the end rotation, the one nearer the start.
    Quat end = Q(n.to);
    if (Quat::Dot(q, end) < 0) Put(n.to, Quat{-end.x, -end.y, -end.z, -end.w});
  };
  switch (n.kind) {
    case Kind::Empty:
    case Kind::Sequence:
      break;
    case Kind::Value:
      CallGetter(n, n.from);
      if (relative)
        for (int i = 0; i < n.count; ++i) n.to[i] += n.from[i];
      break;
    case Kind::Alpha: {
      float c[4];
      CallGetter(n, c);
      n.from[0] = c[3];
      if (relative) n.to[0] += c[3];
      break;
    }
    case Kind::Position:
    case Kind::LocalPosition:
      if (relative) {
        // A relative move blends: it adds its offset to whatever else moves the transform.
        n.kind = n.kind == Kind::Position ? Kind::MoveBy : Kind::LocalMoveBy;
        std::fill(std::begin(n.cold->applied), std::end(n.cold->applied), 0.0);
        break;
      }
      readVec(n.kind == Kind::Position ? t->position() : t->localPosition());
      break;
    case Kind::Jump:
      readVec(t->position());
      break;
    case Kind::LocalJump:
      readVec(t->localPosition());
      break;
    case Kind::MoveBy:
    case Kind::LocalMoveBy:
      std::fill(std::begin(n.cold->applied), std::end(n.cold->applied), 0.0);
      break;
    case Kind::Scale:
      readVec(t->localScale());
      break;
    case Kind::Rotation:
      readQuat(t->rotation());
      break;
    case Kind::LocalRotation:
      readQuat(t->localRotation());
      break;
    case Kind::RotateWorld:
      Put(n.from, t->rotation());
      break;
    case Kind::RotateSelf:
      Put(n.from, t->localRotation());
      break;
    case Kind::LookAt: {
      Quat q = t->rotation();
      Vec3 dir = V3(n.to) - t->position();
      Put(n.to, dir.SqrLength() > 1e-12f ? Quat::LookRotation(dir, V3(n.cold->extra)) : q);
      readQuat(q);
      break;
    }
    case Kind::PunchPosition:
      Put(n.from, t->localPosition());
      break;
    case Kind::PunchScale:
      Put(n.from, t->localScale());
      break;
    case Kind::PunchRotation:
      Put(n.from, t->localRotation());
      break;
    case Kind::Path:
    case Kind::LocalPath: {
      detail::PathData& p = paths[n.cold->data];
      p.path.Build(n.kind == Kind::Path ? t->position() : t->localPosition(), p.waypoints.data(),
                   p.waypoints.size(), p.type, p.resolution);
      break;
    }
  }
  if (n.flags & detail::kSpeedBased) {
    double speed = n.duration;
    n.duration = speed > 0 ? Measure(n) / speed : 0;
  }
}

// How far a speed-based tween goes: units, or degrees for rotations.
double Tweens::Impl::Measure(Node& n) {
  auto masked = [&](Vec3 d) {
    for (int i = 0; i < 3; ++i)
      if (!(n.axes & (1 << i))) d[i] = 0;
    return static_cast<double>(d.Length());
  };
  switch (n.kind) {
    case Kind::Value:
    case Kind::Alpha: {
      double s = 0;
      for (int i = 0; i < (n.kind == Kind::Alpha ? 1 : n.count); ++i)
        s += static_cast<double>(n.to[i] - n.from[i]) * (n.to[i] - n.from[i]);
      return std::sqrt(s);
    }
    case Kind::Position:
    case Kind::LocalPosition:
    case Kind::Scale:
      return masked(V3(n.to) - V3(n.from));
    case Kind::Jump:
    case Kind::LocalJump:
      return Vec3::Distance(V3(n.to), V3(n.from));
    case Kind::MoveBy:
    case Kind::LocalMoveBy:
    case Kind::RotateWorld:
    case Kind::RotateSelf:
      return V3(n.to).Length();
    case Kind::Rotation:
    case Kind::LocalRotation:
    case Kind::LookAt:
      return Quat::Angle(Q(n.from), Q(n.to));
    case Kind::Path:
    case Kind::LocalPath:
      return paths[n.cold->data].path.length();
    case Kind::Empty:
    case Kind::Sequence:
    case Kind::PunchPosition:
    case Kind::PunchScale:
    case Kind::PunchRotation:
      break;
  }
  return 0;
}

// Writes the value at eased progress `e` (outside [0, 1] for overshooting eases), plus
// `loopOffset` whole runs for incremental loops.
void Tweens::Impl::Apply(Node& n, int loopOffset, float e) {
  const float x = e + static_cast<float>(loopOffset);
  if (n.kind == Kind::Value) {
    float v[4];
    for (int i = 0; i < n.count; ++i) v[i] = Mix(n.from[i], n.to[i], x);
    CallSetter(n, v);
    return;
  }
  if (n.kind == Kind::Alpha) {
    float c[4];
    CallGetter(n, c);
    c[3] = Mix(n.from[0], n.to[0], x);
    CallSetter(n, c);
    return;
  }
  if (n.kind == Kind::Empty || n.kind == Kind::Sequence) return;
  Transform* t = TransformOf(n);
  if (!t) return;
  // Position and scale tweens of some axes leave the others to whatever else moves them.
  auto keepOtherAxes = [&](Vec3 v, Vec3 current) {
    for (int i = 0; i < 3; ++i)
      if (!(n.axes & (1 << i))) v[i] = current[i];
    return v;
  };
  switch (n.kind) {
    case Kind::Position: {
      Vec3 p = Mix(V3(n.from), V3(n.to), x);
      t->SetPosition(n.axes == 7 ? p : keepOtherAxes(p, t->position()));
      break;
    }
    case Kind::LocalPosition: {
      Vec3 p = Mix(V3(n.from), V3(n.to), x);
      t->SetLocalPosition(n.axes == 7 ? p : keepOtherAxes(p, t->localPosition()));
      break;
    }
    case Kind::MoveBy:
    case Kind::LocalMoveBy: {
      // Adds what its offset should be by now less what it has applied so far, so other
      // moves add up with it. The sum is taken in double and rounded once, and what the
      // transform really took is measured: rounding never builds up, and a write at an
      // exact offset (the end, a yoyo back at its start) lands exactly.
      const bool world = n.kind == Kind::MoveBy;
      const Vec3 before = world ? t->position() : t->localPosition();
      double* applied = n.cold->applied;
      Vec3 p = before;
      for (int i = 0; i < 3; ++i) {
        if (n.to[i] == 0 && applied[i] == 0) continue;
        const double want = static_cast<double>(n.to[i]) * static_cast<double>(x);
        p[i] = static_cast<float>(static_cast<double>(before[i]) + (want - applied[i]));
      }
      if (p == before) break;
      if (world)
        t->SetPosition(p);
      else
        t->SetLocalPosition(p);
      // A parent's matrix may round the world position it is given.
      const Vec3 after = world && t->parent() ? t->position() : p;
      for (int i = 0; i < 3; ++i)
        applied[i] += static_cast<double>(after[i]) - static_cast<double>(before[i]);
      break;
    }
    case Kind::Scale: {
      Vec3 s = Mix(V3(n.from), V3(n.to), x);
      t->SetLocalScale(n.axes == 7 ? s : keepOtherAxes(s, t->localScale()));
      break;
    }
    case Kind::Rotation:
    case Kind::LookAt:
      t->SetRotation(SlerpUnclamped(Q(n.from), Q(n.to), x));
      break;
    case Kind::LocalRotation:
      t->SetLocalRotation(SlerpUnclamped(Q(n.from), Q(n.to), x));
      break;
    case Kind::RotateWorld:
      t->SetRotation(Quat::Euler(V3(n.to) * x) * Q(n.from));
      break;
    case Kind::RotateSelf:
      t->SetLocalRotation(Q(n.from) * Quat::Euler(V3(n.to) * x));
      break;
    case Kind::Jump:
    case Kind::LocalJump: {
      Vec3 p = Mix(V3(n.from), V3(n.to), x);
      p.y += n.cold->extra[0] * JumpArc(Clamp01(e), static_cast<int>(n.cold->extra[1]));
      if (n.kind == Kind::Jump)
        t->SetPosition(p);
      else
        t->SetLocalPosition(p);
      break;
    }
    case Kind::PunchPosition:
    case Kind::PunchScale:
    case Kind::PunchRotation: {
      float f = PunchShape(Clamp01(e), static_cast<int>(n.cold->extra[0]), n.cold->extra[1]);
      Vec3 swing = V3(n.to) * f;
      if (n.kind == Kind::PunchPosition)
        t->SetLocalPosition(V3(n.from) + swing);
      else if (n.kind == Kind::PunchScale)
        t->SetLocalScale(V3(n.from) + swing);
      else
        t->SetLocalRotation(Q(n.from) * Quat::Euler(swing));
      break;
    }
    case Kind::Path:
    case Kind::LocalPath: {
      Vec3 p = paths[n.cold->data].path.At(e);
      if (n.kind == Kind::Path)
        t->SetPosition(p);
      else
        t->SetLocalPosition(p);
      break;
    }
    default:
      break;
  }
}

// ---- control ----

void Tweens::Impl::EndBusy(uint32_t slot, uint32_t gen) {
  Node& n = nodes[slot];
  if (n.generation != gen || --n.busy > 0) return;
  while (n.generation == gen && n.pending != Pending::None) {
    Pending p = n.pending;
    n.pending = Pending::None;
    switch (p) {
      case Pending::Complete:
        Complete(slot);
        break;
      case Pending::CompleteAndKill:
        Kill(slot, true);
        break;
      case Pending::Rewind:
        Rewind(slot);
        break;
      case Pending::Restart:
        Restart(slot);
        break;
      case Pending::None:
        break;
    }
  }
}

// Between its target's destruction and the next update, a tween may still be asked to do
// things; it dies quietly then instead.
bool Tweens::Impl::TargetGone(uint32_t slot) {
  Node& n = nodes[slot];
  if (!Orphaned(n)) return false;
  Die(slot, false);
  return true;
}

void Tweens::Impl::Complete(uint32_t slot) {
  Node& n = nodes[slot];
  const uint32_t gen = n.generation;
  if (gen == 0 || (n.flags & detail::kComplete) || TargetGone(slot)) return;
  if (n.busy > 0) {
    if (n.pending != Pending::CompleteAndKill) n.pending = Pending::Complete;
    return;
  }
  ++n.busy;
  n.delayLeft = 0;
  if (!(n.flags & detail::kStarted)) StartNode(slot, false);
  if (n.generation == gen) {
    // An endless tween ends with its current loop; a yoyo ends back at its start.
    if (n.loops < 0) n.loops = n.loop + 1 + (n.loopType == LoopType::Yoyo && !(n.loop & 1) ? 1 : 0);
    double rest = (n.loops - 1 - n.loop) * n.duration + (n.duration - n.time) + 1;
    MoveForward(slot, rest);
  }
  EndBusy(slot, gen);
}

void Tweens::Impl::Kill(uint32_t slot, bool complete) {
  Node& n = nodes[slot];
  const uint32_t gen = n.generation;
  if (gen == 0 || TargetGone(slot)) return;
  if (complete) {
    if (n.busy > 0) {
      n.pending = Pending::CompleteAndKill;
      return;
    }
    Complete(slot);
    if (n.generation != gen) return;
  }
  Die(slot, true);
}

void Tweens::Impl::Rewind(uint32_t slot) {
  Node& n = nodes[slot];
  if (n.generation == 0 || TargetGone(slot)) return;
  if (n.busy > 0) {
    n.pending = Pending::Rewind;
    return;
  }
  n.flags &= ~(detail::kPlaying | detail::kComplete);
  n.delayLeft = detail::DelayOf(n);
  if (n.flags & detail::kStarted) {
    n.loop = 0;
    n.time = 0;
    RenderPass(slot, 0, true);
    if (n.kind == Kind::Sequence) sequences[n.cold->data].cursor = -1;
  }
  n.loop = 0;
  n.time = 0;
}

void Tweens::Impl::Restart(uint32_t slot) {
  Node& n = nodes[slot];
  if (n.generation == 0) return;
  if (n.busy > 0) {
    n.pending = Pending::Restart;
    return;
  }
  Rewind(slot);
  if (n.generation != 0) n.flags |= detail::kPlaying;
}

// ---- killing and freeing ----

// Kills a node: it and its steps can no longer be found; memory waits for Flush. Only the
// node itself calls OnKill, and only if asked: a tween whose target is gone calls nothing.
void Tweens::Impl::Die(uint32_t slot, bool callOnKill) {
  if (nodes[slot].generation == 0) return;
  MarkDead(slot);
  needsSweep = true;
  if (callOnKill) Fire(slot, detail::kOnKill);
  deadNodes.push_back(slot);  // its steps are freed with it
}

void Tweens::Impl::MarkDead(uint32_t slot) {
  Node& n = nodes[slot];
  if (n.generation == 0) return;  // a step dropped earlier
  n.generation = 0;
  --alive;
  if (n.kind != Kind::Sequence) return;
  for (const Step& st : sequences[n.cold->data].steps)
    if (!st.isCallback) MarkDead(st.ref);
}

void Tweens::Impl::Sweep() {
  size_t w = 0;
  for (const Entry& e : active) {
    const Node& n = nodes[e.slot];
    if (n.generation == e.generation && !IsStep(n)) active[w++] = e;
  }
  active.resize(w);
  needsSweep = false;
}

void Tweens::Impl::Flush() {
  if (updating || callDepth > 0) return;
  // Freeing runs the destructors of captures, which could in principle kill more tweens.
  for (size_t i = 0; i < deadNodes.size(); ++i) FreeNode(deadNodes[i]);
  deadNodes.clear();
  for (size_t i = 0; i < deadCallbacks.size(); ++i) FreeCallback(deadCallbacks[i]);
  deadCallbacks.clear();
}

void Tweens::Impl::FreeNode(uint32_t slot) {
  Node& n = nodes[slot];
  for (uint32_t r = n.firstCallback; r != kNoSlot;) {
    uint32_t next = callbacks[r].next;
    FreeCallback(r);
    r = next;
  }
  n.firstCallback = kNoSlot;
  if (detail::HasData(n.kind)) {
    if (n.kind == Kind::Sequence) {
      SequenceData& d = sequences[n.cold->data];
      for (const Step& st : d.steps) {
        if (st.isCallback)
          FreeCallback(st.ref);
        else
          FreeNode(st.ref);
      }
      d.steps.clear();  // keeps its capacity for the next sequence
      d.events.clear();
      d.lastAppend = 0;
      d.cursor = -1;
      sequences.Free(n.cold->data);
    } else {
      paths[n.cold->data].waypoints.clear();
      paths[n.cold->data].path.Clear();
      paths.Free(n.cold->data);
    }
  }
  n.setter = nullptr;
  if (n.kind == Kind::Value || n.kind == Kind::Alpha) n.cold->getter = nullptr;
  n.kind = Kind::Empty;
  n.generation = 0;
  nodes.Free(slot);
}

void Tweens::Impl::FreeCallback(uint32_t record) {
  callbacks[record].fn = nullptr;
  callbacks[record].next = kNoSlot;
  callbacks.Free(record);
}

// ---- Tweens ----

Tweens::Tweens() : impl_(std::make_unique<Impl>()) {}
Tweens::~Tweens() = default;

void Tweens::Update(float deltaTime, float unscaledDeltaTime) {
  impl_->Update(deltaTime, unscaledDeltaTime);
}

namespace {

struct NoStepOp {
  void operator()(uint32_t) const {}
};

// Runs `op` on every tween that runs on its own (and has `target` or is owned by it, unless
// null), as they were when the call began, and `stepOp` on every step of a sequence found that
// way inside sequences that are not; returns how many.
template <class Op, class StepOp = NoStepOp>
int ForEach(Tweens::Impl& p, const Object* target, bool everyTween, Op op, StepOp stepOp = {}) {
  if (!everyTween && !target) return 0;
  const uint64_t id = target ? target->instanceId() : 0;
  const uint16_t bit = Tweens::Impl::IdBit(id);
  const size_t count = p.active.size();
  int hits = 0;
  ++p.iterating;
  for (size_t i = 0; i < count; ++i) {
    Entry e = p.active[i];
    if (!everyTween && !(e.idFilter & bit)) continue;  // nothing in its tree has `target`
    Node& n = p.nodes[e.slot];
    if (n.generation != e.generation || p.IsStep(n)) continue;
    if (everyTween || Tweens::Impl::Owns(n, id)) {
      ++hits;
      op(e.slot);
    } else if (n.kind == Kind::Sequence && !std::is_same_v<StepOp, NoStepOp>) {
      AnyStep(p, e.slot, [&](uint32_t s) {
        if (!Tweens::Impl::Owns(p.nodes[s], id)) return false;
        ++hits;
        stepOp(s);
        return false;
      });
    }
  }
  --p.iterating;
  p.Flush();
  return hits;
}

}  // namespace

int Tweens::Kill(const Object* target, bool complete) {
  return ForEach(
      *impl_, target, false, [&](uint32_t s) { impl_->Kill(s, complete); },
      [&](uint32_t s) { impl_->DropStep(s, complete); });
}
int Tweens::Complete(const Object* target) {
  return ForEach(
      *impl_, target, false, [&](uint32_t s) { impl_->Complete(s); },
      [&](uint32_t s) { impl_->DropStep(s, true); });
}
int Tweens::Pause(const Object* target) {
  auto pause = [&](uint32_t s) { impl_->nodes[s].flags &= ~detail::kPlaying; };
  return ForEach(*impl_, target, false, pause, pause);
}
int Tweens::Play(const Object* target) {
  auto play = [&](uint32_t s) { impl_->nodes[s].flags |= detail::kPlaying; };
  return ForEach(*impl_, target, false, play, play);
}
int Tweens::Rewind(const Object* target) {
  return ForEach(*impl_, target, false, [&](uint32_t s) { impl_->Rewind(s); });
}
int Tweens::Restart(const Object* target) {
  return ForEach(*impl_, target, false, [&](uint32_t s) { impl_->Restart(s); });
}
int Tweens::KillAll(bool complete) {
  return ForEach(*impl_, nullptr, true, [&](uint32_t s) { impl_->Kill(s, complete); });
}
int Tweens::PauseAll() {
  return ForEach(*impl_, nullptr, true,
                 [&](uint32_t s) { impl_->nodes[s].flags &= ~detail::kPlaying; });
}
int Tweens::PlayAll() {
  return ForEach(*impl_, nullptr, true,
                 [&](uint32_t s) { impl_->nodes[s].flags |= detail::kPlaying; });
}

bool Tweens::IsTweening(const Object* target) const {
  if (!target) return false;
  Impl& p = *impl_;
  const uint64_t id = target->instanceId();
  const uint16_t bit = Impl::IdBit(id);
  for (const Entry& e : p.active) {
    if (!(e.idFilter & bit)) continue;
    const Node& n = p.nodes[e.slot];
    if (n.generation != e.generation || p.IsStep(n)) continue;
    if (Impl::Owns(n, id)) return true;
    if (n.kind == Kind::Sequence &&
        AnyStep(p, e.slot, [&](uint32_t s) { return Impl::Owns(p.nodes[s], id); }))
      return true;
  }
  return false;
}
size_t Tweens::aliveCount() const { return impl_->alive; }
size_t Tweens::capacity() const { return impl_->nodes.size(); }
void Tweens::Reserve(size_t tweens) {
  impl_->nodes.Reserve(tweens);
  if (tweens > 0) impl_->colds.Cover(static_cast<uint32_t>(tweens - 1));
  impl_->callbacks.Reserve(tweens);
  impl_->active.reserve(tweens);
  impl_->deadNodes.reserve(tweens);
  impl_->deadCallbacks.reserve(tweens);
}

// ---- control through handles ----

namespace {
// The pool and slot of a live tween that runs on its own; null for a step or a dead handle.
Tweens::Impl* Controllable(const Tween& t, uint32_t& slot) {
  Tweens::Impl* p = TweenAccess::Pool();
  if (!p) return nullptr;
  slot = TweenAccess::Slot(t);
  Node* n = p->Find(slot, TweenAccess::Generation(t));
  return n && !p->IsStep(*n) ? p : nullptr;
}
}  // namespace

void Tween::Kill(bool complete) const {
  uint32_t s;
  if (Tweens::Impl* p = Controllable(*this, s)) {
    p->Kill(s, complete);
    p->Flush();
  }
}
void Tween::Complete() const {
  uint32_t s;
  if (Tweens::Impl* p = Controllable(*this, s)) {
    p->Complete(s);
    p->Flush();
  }
}
void Tween::Rewind() const {
  uint32_t s;
  if (Tweens::Impl* p = Controllable(*this, s)) p->Rewind(s);
}
void Tween::Restart() const {
  uint32_t s;
  if (Tweens::Impl* p = Controllable(*this, s)) p->Restart(s);
}
void Tween::Pause() const {
  uint32_t s;
  if (Tweens::Impl* p = Controllable(*this, s)) p->nodes[s].flags &= ~detail::kPlaying;
}
void Tween::Play() const {
  uint32_t s;
  if (Tweens::Impl* p = Controllable(*this, s)) p->nodes[s].flags |= detail::kPlaying;
}

Tweens::Impl* detail::TweenAccess::Pool() {
  return HasEngine() ? CurrentEngine().tweens.impl_.get() : nullptr;
}

namespace tween {
int Kill(const Object* target, bool complete) {
  return HasEngine() ? CurrentEngine().tweens.Kill(target, complete) : 0;
}
int Complete(const Object* target) {
  return HasEngine() ? CurrentEngine().tweens.Complete(target) : 0;
}
int Pause(const Object* target) { return HasEngine() ? CurrentEngine().tweens.Pause(target) : 0; }
int Play(const Object* target) { return HasEngine() ? CurrentEngine().tweens.Play(target) : 0; }
int KillAll(bool complete) { return HasEngine() ? CurrentEngine().tweens.KillAll(complete) : 0; }
}  // namespace tween

}  // namespace hl
