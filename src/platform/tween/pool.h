// Private to the tweening library (tween.cpp and build.cpp include it): the pooled nodes
// that hold tweens and sequences, their callbacks, sequence steps and paths, and the pool
// that owns them.
// Nodes live in fixed chunks, so a node keeps its address while a callback it is running
// makes new tweens; a killed node is marked at once and freed only when no callback runs.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/object.h"
#include "platform/tween/path.h"
#include "platform/tween/tween.h"

namespace hl::detail {

inline constexpr uint32_t kNoSlot = UINT32_MAX;
// Game time comes in float-sized steps: an end "at 0.5 s" must be reached in the frame whose
// clock reads 0.49999997.
inline constexpr double kTimeSlack = 1e-6;

// Hands out the lowest free slot first, so that live nodes stay packed at the front and a
// burst of new tweens fills memory in address order, whatever order the last ones died in:
// the cost of making a tween does not depend on what was freed before. Free slots are bits,
// one word per 64 slots and one summary bit per word.
template <class T, int Bits = 10>
class ChunkedPool {
  static_assert(Bits >= 6, "a chunk holds whole words of the free map");

 public:
  static constexpr uint32_t kChunk = 1u << Bits;

  T& operator[](uint32_t i) { return chunks_[i >> Bits][i & (kChunk - 1)]; }
  const T& operator[](uint32_t i) const { return chunks_[i >> Bits][i & (kChunk - 1)]; }
  // Slots ever handed out (the high-water mark); valid indices are below it.
  uint32_t size() const { return size_; }
  size_t freeCount() const { return freeCount_; }

  uint32_t Allocate() {
    if (freeCount_ == 0) {
      if (size_ == chunks_.size() * kChunk) AddChunk();
      return size_++;
    }
    // Every free slot lies at or past the hint, and one exists.
    while (summary_[summaryFrom_] == 0) ++summaryFrom_;
    const uint32_t w = summaryFrom_ * 64 + static_cast<uint32_t>(Lowest(summary_[summaryFrom_]));
    uint64_t& bits = free_[w];
    const uint32_t i = w * 64 + static_cast<uint32_t>(Lowest(bits));
    bits &= bits - 1;
    if (bits == 0) summary_[w >> 6] &= ~(uint64_t{1} << (w & 63));
    --freeCount_;
    return i;
  }
  void Free(uint32_t i) {
    assert(i < size_ && !(free_[i >> 6] >> (i & 63) & 1) && "slot freed twice");
    const uint32_t w = i >> 6;
    free_[w] |= uint64_t{1} << (i & 63);
    summary_[w >> 6] |= uint64_t{1} << (w & 63);
    if ((w >> 6) < summaryFrom_) summaryFrom_ = w >> 6;
    ++freeCount_;
  }
  void Reserve(size_t n) {
    while (chunks_.size() * kChunk < n) AddChunk();
  }

 private:
  static int Lowest(uint64_t bits) { return __builtin_ctzll(bits); }
  void AddChunk() {
    chunks_.push_back(std::make_unique<T[]>(kChunk));
    const size_t words = chunks_.size() * kChunk / 64;
    free_.resize(words, 0);
    summary_.resize((words + 63) / 64, 0);
  }

  std::vector<std::unique_ptr<T[]>> chunks_;
  std::vector<uint64_t> free_;     // bit i % 64 of word i / 64: slot i is free
  std::vector<uint64_t> summary_;  // bit w % 64 of word w / 64: free_[w] has a free slot
  uint32_t summaryFrom_ = 0;       // no summary word before this one has a bit set
  size_t freeCount_ = 0;
  uint32_t size_ = 0;
};

// Storage by index only, for records that live at the same index as a pool's slot and are
// handed out and given back with it.
template <class T, int Bits = 10>
class ChunkedArray {
 public:
  static constexpr uint32_t kChunk = 1u << Bits;

  T& operator[](uint32_t i) { return chunks_[i >> Bits][i & (kChunk - 1)]; }
  const T& operator[](uint32_t i) const { return chunks_[i >> Bits][i & (kChunk - 1)]; }
  // Makes index i valid.
  void Cover(uint32_t i) {
    while (chunks_.size() * kChunk <= i) chunks_.push_back(std::make_unique<T[]>(kChunk));
  }
  bool Covers(uint32_t i) const { return i < chunks_.size() * kChunk; }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
};

enum class Kind : uint8_t {
  Empty,  // timing and callbacks only
  Value,
  Alpha,
  Position,
  LocalPosition,
  MoveBy,
  LocalMoveBy,
  Scale,
  Rotation,
  LocalRotation,
  RotateWorld,
  RotateSelf,
  LookAt,
  Jump,
  LocalJump,
  PunchPosition,
  PunchScale,
  PunchRotation,
  Path,
  LocalPath,
  Sequence,
};

// Kinds whose target is the transform they move (the others may target any object).
inline bool IsTransformKind(Kind k) {
  return k != Kind::Empty && k != Kind::Value && k != Kind::Alpha && k != Kind::Sequence;
}

enum Flag : uint16_t {
  kStarted = 1 << 0,   // start values read, OnStart called
  kPlaying = 1 << 1,   // not paused
  kComplete = 1 << 2,  // finished, kept alive by SetKeepWhenDone()
  kUnscaled = 1 << 3,
  kSpeedBased = 1 << 4,  // `duration` holds a speed until the tween starts
  kRelative = 1 << 5,
  kAutoKill = 1 << 6,
  kHasTarget = 1 << 7,
  kEndReached = 1 << 8,    // a step at its end; cleared when the playhead moves it back
  kTargetGone = 1 << 9,    // a step whose target or owner died: skipped from then on
  kLocked = 1 << 10,       // a step (timing fixed), or a sequence that takes no more steps
  kFresh = 1 << 11,        // not yet updated
  kHasOwner = 1 << 12,     // owned by a behaviour besides its target (Behaviour::Own)
  kDelayed = 1 << 13,      // has a delay (NodeCold::delay holds it)
  kEventsReady = 1 << 14,  // a sequence's event times are sorted (SequenceData::events)
};

enum CallbackKind : uint8_t { kOnStart, kOnUpdate, kOnStep, kOnComplete, kOnKill };

enum class Pending : uint8_t { None, Complete, CompleteAndKill, Rewind, Restart };

// Kinds that keep something in the pool's side stores (SequenceData, PathData): NodeCold::data.
inline bool HasData(Kind k) {
  return k == Kind::Sequence || k == Kind::Path || k == Kind::LocalPath;
}

// What an update of a running tween does not read: kept apart, so that updates stream through
// the hot records one after another. A new tween writes only what it uses: a field here holds
// a value only while the flag or kind named beside it says so, and is stale otherwise. A plain
// value tween touches the first cache line alone.
struct alignas(64) NodeCold {
  ValueGetter getter;  // Value and Alpha; emptied when the node is freed
  double bornAt;       // unscaled clock when made (while kFresh)

  Ref<Object> target;  // kHasTarget
  Ref<Object> owner;   // kHasOwner: the behaviour whose destruction ends it
  double delay;        // kDelayed
  uint32_t data;       // HasData(kind): sequence steps or path

  // A blendable move's offset applied so far, as the transform really took it: each write
  // rounds to float, and measuring what it did lets the next write make up for it. Set when
  // it starts.
  double applied[3];
  float extra[4];  // jump power and count, punch vibrato and elasticity, look-at up: by builders
};
static_assert(offsetof(NodeCold, target) == 64, "a value tween's cold fields fill one line");

// One tween or sequence: two cache lines, the timing in the first and the values and the
// setter in the second. Its cold part sits at the same index of the cold store.
struct alignas(64) Node {
  uint32_t generation = 0;    // 0: free or dead
  uint32_t parent = kNoSlot;  // the sequence that owns this step
  uint16_t flags = 0;
  Kind kind = Kind::Empty;
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::Restart;
  uint8_t axes = 7;   // which of x, y, z a position or scale tween writes
  uint8_t count = 0;  // floats of a value tween
  uint8_t callbackMask = 0;
  uint8_t busy = 0;  // depth of playback of this node on the stack
  Pending pending = Pending::None;
  // One bit (IdBit) for each target and owner in this node's tree, itself and its steps: a
  // node without an id's bit holds nothing that by-target calls for that id find.
  uint16_t idFilter = 0;
  int32_t loops = 1;  // -1: endless
  int32_t loop = 0;   // current loop
  float timeScale = 1;
  double time = 0;  // within the current loop
  double duration = 0;
  double delayLeft = 0;
  NodeCold* cold = nullptr;

  float from[4] = {};
  float to[4] = {};
  ValueSetter setter;
  uint32_t firstCallback = kNoSlot;
  float overshoot = 0;
};
static_assert(sizeof(Node) == 128, "Node is meant to be two cache lines");

inline double DelayOf(const Node& n) { return (n.flags & kDelayed) ? n.cold->delay : 0; }

struct alignas(64) CallbackRecord {
  TweenCallback fn;
  uint32_t next = kNoSlot;
  CallbackKind kind = kOnStart;
};
static_assert(sizeof(CallbackRecord) == 64, "a callback is one cache line");

struct Step {
  double start = 0;
  double length = 0;  // delay and every loop
  // The step's last local time, -1 before the first: kept here, not in the step's node, so
  // that playing a sequence finds the steps that stay where they are without reading them.
  double lastLocal = -1;
  uint32_t ref = kNoSlot;  // a node, or a callback record
  bool isCallback = false;
};

struct alignas(64) SequenceData {
  std::vector<Step> steps;  // by start time; equal starts in the order added
  double lastAppend = 0;    // where Join puts a step
  double cursor = -1;       // playhead position last played; outside [0, length] at a pass start
  // Every time at which a step starts or ends or a callback sits, in order: made when first
  // played (the sequence's kEventsReady), when the steps are fixed.
  std::vector<double> events;
};
static_assert(sizeof(SequenceData) == 64, "a sequence's own record is one cache line");

struct PathData {
  std::vector<Vec3> waypoints;
  TweenPath path;
  PathType type = PathType::Linear;
  int resolution = 10;
};

struct Entry {
  uint32_t slot;
  uint32_t generation;
  uint16_t idFilter;  // the node's, so that by-target scans pass it without reading it
};

}  // namespace hl::detail

namespace hl {

struct Tweens::Impl {
  using Node = detail::Node;

  detail::ChunkedPool<Node> nodes;
  detail::ChunkedArray<detail::NodeCold> colds;  // at the index of their node in `nodes`
  detail::ChunkedPool<detail::CallbackRecord> callbacks;
  detail::ChunkedPool<detail::SequenceData, 6> sequences;
  detail::ChunkedPool<detail::PathData, 6> paths;
  std::vector<detail::Entry> active;  // tweens that run on their own, in the order made
  std::vector<uint32_t> deadNodes;
  std::vector<uint32_t> deadCallbacks;
  size_t alive = 0;
  int callDepth = 0;
  int iterating = 0;  // loops over `active` under way: it must not be compacted
  bool updating = false;
  bool needsSweep = false;

  // Whether by-target calls for the object with `id` find this node.
  static bool Owns(const Node& n, uint64_t id) {
    return ((n.flags & detail::kHasTarget) && n.cold->target.id() == id) ||
           ((n.flags & detail::kHasOwner) && n.cold->owner.id() == id);
  }
  static uint16_t IdBit(uint64_t id) {
    return static_cast<uint16_t>(1u << ((id * 0x9E3779B97F4A7C15ull) >> 60));
  }
  // Notes a target or owner of `slot` in its filter and in those of the sequences above it.
  void NoteId(uint32_t slot, uint64_t id) { NoteFilter(slot, IdBit(id)); }
  void NoteFilter(uint32_t slot, uint16_t bits) {
    uint32_t top = slot;
    for (uint32_t s = slot; s != detail::kNoSlot; s = nodes[s].parent) {
      nodes[s].idFilter |= bits;
      top = s;
    }
    // The top node's entry, most often the last one made.
    for (size_t i = active.size(); i-- > 0;) {
      if (active[i].slot == top && active[i].generation == nodes[top].generation) {
        active[i].idFilter = nodes[top].idFilter;
        break;
      }
    }
  }
  // Its target or its owner has been destroyed.
  static bool Orphaned(const Node& n) {
    return ((n.flags & detail::kHasTarget) && !n.cold->target.get()) ||
           ((n.flags & detail::kHasOwner) && !n.cold->owner.get());
  }

  Node* Find(uint32_t slot, uint32_t generation) {
    if (generation == 0 || slot >= nodes.size()) return nullptr;
    Node& n = nodes[slot];
    return n.generation == generation ? &n : nullptr;
  }
  bool IsStep(const Node& n) const { return n.parent != detail::kNoSlot; }

  // Making (build.cpp)
  uint32_t Create(detail::Kind kind, Object* target, double duration);
  void SetCallback(uint32_t slot, detail::CallbackKind kind, TweenCallback fn);
  void AddStep(uint32_t sequence, uint32_t step, double start, int placement);
  void AddCallbackStep(uint32_t sequence, double start, bool append, TweenCallback fn);

  // Playback (tween.cpp)
  void Update(float deltaTime, float unscaledDeltaTime);
  void Advance(uint32_t slot, double dt);
  void StartNode(uint32_t slot, bool silent);
  void MoveForward(uint32_t slot, double dt);
  void WalkTo(uint32_t slot, int loop, double time, bool silent);
  void RenderPass(uint32_t slot, double time, bool silent);
  void RenderTween(Node& n, double time);
  void CallGetter(Node& n, float* out);
  void CallSetter(Node& n, const float* v);
  void EnterPass(uint32_t slot, bool forward);
  void MoveSequence(uint32_t slot, double to, bool silent);
  void PlaySequence(uint32_t slot, double to, bool silent);
  // `entry`: the step's entry in its sequence's steps, when the caller has it at hand.
  void GotoStep(uint32_t slot, double local, bool silent, detail::Step* entry = nullptr);
  void PlaceStep(uint32_t slot, double local, bool silent, detail::Step* entry);
  void DropStep(uint32_t slot, bool complete);
  void SettleBlend(uint32_t slot);
  void Finish(uint32_t slot);
  void Fire(uint32_t slot, detail::CallbackKind kind);
  void ReadStart(Node& n);
  void Apply(Node& n, int loopOffset, float eased);
  double Measure(Node& n);

  // Control (tween.cpp)
  void Complete(uint32_t slot);
  void Kill(uint32_t slot, bool complete);
  void Rewind(uint32_t slot);
  void Restart(uint32_t slot);
  void Die(uint32_t slot, bool callOnKill);
  bool TargetGone(uint32_t slot);
  void MarkDead(uint32_t slot);
  void EndBusy(uint32_t slot, uint32_t generation);
  void Sweep();
  void Flush();
  void FreeNode(uint32_t slot);
  void FreeCallback(uint32_t record);
};

namespace detail {
// The door between handles, builders and the pool.
struct TweenAccess {
  static Tweens::Impl* Pool();  // the current engine's, or null without one
  static Tween Handle(uint32_t slot, uint32_t generation) { return Tween(slot, generation); }
  static Sequence SequenceHandle(uint32_t slot, uint32_t generation) {
    return Sequence(slot, generation);
  }
  static uint32_t Slot(const Tween& t) { return t.slot_; }
  static uint32_t Generation(const Tween& t) { return t.generation_; }
  static Tweens::Impl& Of(Tweens& t) { return *t.impl_; }
};
}  // namespace detail

}  // namespace hl
