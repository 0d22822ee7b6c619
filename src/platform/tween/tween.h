// The tweening library: timed animations of values and transforms, and sequences of them.
// Tweens update once per frame after the timers. A tween reads its start value when it starts
// (after its delay; inside a sequence, when the playhead first reaches it); end values are
// read when it is built. The default ease is OutQuad. Storage is pooled: once warmed up,
// making and finishing tweens allocates nothing, and neither does a frame that makes none.
//
// Handles (Tween, Sequence) are small values that stay safe after their tween is gone: every
// call on a dead handle does nothing and every query reads "not alive". A tween whose target
// or owner (Behaviour::Own) has been destroyed dies quietly, calling nothing. Callbacks may
// make, kill or complete any tween, the running one included.
//
//   tween::Scale(base, 1.0f, 0.25f).SetEase(Ease::OutBack).OnComplete([this] { Ready(); });
//   Sequence s = tween::NewSequence();
//   s.Append(tween::Move(t, door, 0.5f)).Join(tween::LookAt(model, door, 0.2f));
//   s.AppendInterval(1).AppendCall([this] { Next(); });
//   CurrentEngine().tweens.Kill(model, /*complete=*/true);  // or tween::Kill(model, true)
//
// Wrappers for other kinds of property (a camera's orthographic size, an image's alpha) are
// thin functions over the generic tweens: give a getter, a setter and the owning object as
// the target. The target makes the raw pointer in the lambdas safe (the tween dies before it
// could call them on a destroyed object) and lets kill, pause and complete by target find it:
//
//   inline Tween TweenOrthographicSize(Camera* c, float size, float duration) {
//     return tween::To([c] { return c->orthographicSize; },
//                      [c](float v) { c->orthographicSize = v; }, size, duration, c);
//   }
//   inline Tween Fade(Image* i, float alpha, float duration) {
//     return tween::Alpha([i] { return i->color; }, [i](Color c) { i->color = c; }, alpha,
//                         duration, i);
//   }
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

#include "platform/math.h"
#include "platform/tween/ease.h"
#include "platform/tween/function.h"
#include "platform/tween/path.h"

namespace hl {

class Object;
class Transform;

enum class LoopType : uint8_t {
  Restart,      // each loop starts again from the start value
  Yoyo,         // forward, then backward, and so on: one direction per loop
  Incremental,  // each loop carries on from where the last one ended (tweens; sequences restart)
};

// About which axes RotateBy turns: the world's, or the transform's own.
enum class RotateSpace : uint8_t { World, Self };

using TweenCallback = InlineFunction<void()>;

namespace detail {
struct TweenAccess;
// The generic value tween behind tween::To and tween::Alpha: `count` floats read by `get` and
// written by `set`.
using ValueGetter = InlineFunction<void(float*)>;
// Setters are called on every update, so they are kept small enough to sit beside the values.
using ValueSetter = InlineFunction<void(const float*), 16>;
}  // namespace detail

// A handle to a tween or a sequence. Settings return the handle, so they chain. Settings
// take effect at once; the delay only counts before the tween starts.
class Tween {
 public:
  Tween() = default;

  // Alive: made and not yet killed (a finished tween is killed unless SetKeepWhenDone()).
  bool IsAlive() const;
  explicit operator bool() const { return IsAlive(); }
  bool IsPlaying() const;   // alive, not paused, not complete
  bool IsComplete() const;  // alive and at its end (only with SetKeepWhenDone())
  bool IsSequence() const;
  // Seconds played, delay excluded, loops included.
  float Elapsed() const;
  // One loop's length, or all loops' (infinity for endless loops); delay excluded.
  float Duration(bool includeLoops = true) const;
  int CompletedLoops() const;

  Tween SetEase(Ease ease, float overshoot = 0) const;
  Tween SetDelay(float seconds) const;
  // count: -1 is endless. A step of a sequence needs a finite count.
  Tween SetLoops(int count, LoopType type = LoopType::Restart) const;
  // The duration given at build is read as units per second (degrees for rotations); the
  // real duration is measured when the tween starts. Not for steps of a sequence.
  Tween SetSpeedBased(bool on = true) const;
  // Runs on real time, whatever the game's time scale.
  Tween SetUnscaled(bool on = true) const;
  // Its own speed factor on top of the clock's; may change while it runs.
  Tween SetTimeScale(float scale) const;
  // The object that by-target calls find it by, and whose destruction ends it. For value
  // tweens and sequences; a transform tween's target is its transform.
  Tween SetTarget(Object* target) const;
  // The end is an offset from the start value, added when the tween starts. A relative move
  // (Move, LocalMove and their one-axis forms) blends as MoveBy does.
  Tween SetRelative(bool on = true) const;
  // Finishing kills a tween unless it is kept: then it stays, complete, for Rewind and Restart
  // until it is killed.
  Tween SetKeepWhenDone(bool keep = true) const;

  // One callback of each kind; setting one again replaces it.
  Tween OnStart(TweenCallback fn) const;   // when it starts, after its delay
  Tween OnUpdate(TweenCallback fn) const;  // after each frame's update
  Tween OnStep(TweenCallback fn) const;    // at the end of each loop
  Tween OnComplete(TweenCallback fn) const;
  Tween OnKill(TweenCallback fn) const;  // when it is killed, also after completing

  // Control. A step of a sequence belongs to the sequence: these do nothing on it.
  void Kill(bool complete = false) const;  // stops where it is (after completing, if asked)
  // Plays the rest in one go: everything it would call on the way runs, in order. An endless
  // tween ends at the close of its current loop (yoyo: back at the start).
  void Complete() const;
  void Rewind() const;   // back to the start state, paused; the start values it read stay
  void Restart() const;  // rewind and play
  void Pause() const;
  void Play() const;

  // Forget the tween without touching it.
  void Reset() { *this = Tween(); }
  bool operator==(const Tween&) const = default;

 protected:
  friend struct detail::TweenAccess;
  Tween(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;  // 0: no tween
};

// A timeline of tweens, calls and pauses, itself a tween (loops, delay, callbacks, time
// scale). Build it in one go, in the code that makes it: once it has started (at the next
// tween update) or been put into another sequence it takes no more steps. A step is a tween
// that has not started yet and is in no other sequence; speed-based and endless tweens cannot
// be steps. Everything on the timeline happens in time order, steps that start together in
// the order added. A call runs in the frame whose update crosses its time, once per pass
// (a yoyo pass crosses it going back too).
class Sequence : public Tween {
 public:
  Sequence() = default;
  Sequence Append(Tween step) const;              // after everything so far
  Sequence Join(Tween step) const;                // alongside the last appended step
  Sequence Insert(float time, Tween step) const;  // at an absolute time
  Sequence AppendInterval(float seconds) const;
  Sequence AppendCall(TweenCallback fn) const;
  Sequence InsertCall(float time, TweenCallback fn) const;

 private:
  friend struct detail::TweenAccess;
  Sequence(uint32_t slot, uint32_t generation) : Tween(slot, generation) {}
};

// The engine's tween pool (engine.tweens). By target means: the tweens and sequences given
// that target or owned by it (Behaviour::Own), and the steps of other sequences that are.
// A step found so goes quiet and its sequence plays on: killed, it stops where it is;
// completed (or killed with completion), it plays to its end first; paused, it holds until
// played, then the sequence puts it where its playhead is. Rewind and Restart leave steps
// to their sequence.
class Tweens {
 public:
  Tweens();
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // Engine use, once per frame after the timers. A tween made earlier in the same frame
  // starts here without moving on; one made later moves on from the next frame.
  void Update(float deltaTime, float unscaledDeltaTime);

  // Each returns how many tweens it touched.
  int Kill(const Object* target, bool complete = false);
  int Complete(const Object* target);
  int Pause(const Object* target);
  int Play(const Object* target);
  int Rewind(const Object* target);
  int Restart(const Object* target);
  // Tweens made by the callbacks that this runs are left alone.
  int KillAll(bool complete = false);
  int PauseAll();
  int PlayAll();

  bool IsTweening(const Object* target) const;
  size_t aliveCount() const;
  // Slots in the pool, in use or free: stays flat once warmed up.
  size_t capacity() const;
  void Reserve(size_t tweens);

  struct Impl;  // the library's own; defined in pool.h

 private:
  friend struct detail::TweenAccess;
  std::unique_ptr<Impl> impl_;
};

namespace detail {
Tween MakeValueTween(int count, ValueGetter get, ValueSetter set, const float* end, float duration,
                     Object* target, bool alphaOnly);
// Behind Behaviour::Own: `owner` ends the tween when it goes and by-target calls find it by it.
Tween SetOwner(Tween t, Object* owner);
}  // namespace detail

// Builders. A null transform gives a tween that changes nothing but keeps its timing and its
// callbacks, so a sequence with a missing part still runs on time.
namespace tween {

// Values through a getter and a setter; `target` (optional) owns what they touch. A setter
// runs on every update and sits beside the values, so it may capture at most 16 bytes (a
// pointer and a number, or a Ref); getters and callbacks may capture up to 48.
template <class Get, class Set>
Tween To(Get get, Set set, float end, float duration, Object* target = nullptr) {
  return hl::detail::MakeValueTween(
      1, [get](float* v) mutable { v[0] = get(); }, [set](const float* v) mutable { set(v[0]); },
      &end, duration, target, false);
}
template <class Get, class Set>
Tween To(Get get, Set set, Vec3 end, float duration, Object* target = nullptr) {
  float e[3] = {end.x, end.y, end.z};
  return hl::detail::MakeValueTween(
      3,
      [get](float* v) mutable {
        Vec3 p = get();
        v[0] = p.x;
        v[1] = p.y;
        v[2] = p.z;
      },
      [set](const float* v) mutable {
        set(Vec3{v[0], v[1], v[2]});
      },
      e, duration, target, false);
}
namespace detail {
template <class Get, class Set>
Tween ColorTween(Get get, Set set, const float* end, float duration, Object* target,
                 bool alphaOnly) {
  return hl::detail::MakeValueTween(
      4,
      [get](float* v) mutable {
        Color c = get();
        v[0] = c.r;
        v[1] = c.g;
        v[2] = c.b;
        v[3] = c.a;
      },
      [set](const float* v) mutable {
        set(Color{v[0], v[1], v[2], v[3]});
      },
      end, duration, target, alphaOnly);
}
}  // namespace detail
template <class Get, class Set>
Tween To(Get get, Set set, Color end, float duration, Object* target = nullptr) {
  float e[4] = {end.r, end.g, end.b, end.a};
  return detail::ColorTween(get, set, e, duration, target, false);
}
// Only the alpha of a colour; the other channels are left as they are at each update.
template <class Get, class Set>
Tween Alpha(Get get, Set set, float end, float duration, Object* target = nullptr) {
  return detail::ColorTween(get, set, &end, duration, target, true);
}

// Positions: world (Move) and local (LocalMove), whole or one axis (the other axes stay free
// for other tweens).
Tween Move(Transform* t, Vec3 end, float duration);
Tween MoveX(Transform* t, float end, float duration);
Tween MoveY(Transform* t, float end, float duration);
Tween MoveZ(Transform* t, float end, float duration);
Tween LocalMove(Transform* t, Vec3 end, float duration);
Tween LocalMoveX(Transform* t, float end, float duration);
Tween LocalMoveY(Transform* t, float end, float duration);
Tween LocalMoveZ(Transform* t, float end, float duration);
// Blendable moves: add `offset` over the duration on top of whatever else moves the transform.
// Several on one transform add up; alone they land exactly on start + offset (a yoyo exactly
// back on its start at every other loop end), and together on start + the sum of offsets. A
// plain move of the same axis sets the position outright, wiping what the blends added.
Tween MoveBy(Transform* t, Vec3 offset, float duration);
Tween LocalMoveBy(Transform* t, Vec3 offset, float duration);

// Local scale: per axis, uniform, or one axis.
Tween Scale(Transform* t, Vec3 end, float duration);
Tween Scale(Transform* t, float end, float duration);
Tween ScaleX(Transform* t, float end, float duration);
Tween ScaleY(Transform* t, float end, float duration);
Tween ScaleZ(Transform* t, float end, float duration);

// Rotations to Euler angles (degrees), the shortest way: world (Rotate) or local.
Tween Rotate(Transform* t, Vec3 eulerAngles, float duration);
Tween LocalRotate(Transform* t, Vec3 eulerAngles, float duration);
// Turns by `eulerDelta` about the world's or the transform's own axes, added to the rotation
// it has when it starts, the long way round if asked (-1080 about z is three turns).
Tween RotateBy(Transform* t, Vec3 eulerDelta, float duration,
               RotateSpace space = RotateSpace::Self);
// Turns the transform's forward towards `point`, the shortest way; the direction is taken
// when the tween starts.
Tween LookAt(Transform* t, Vec3 point, float duration, Vec3 up = Vec3::Up());

// Moves to `end` while rising and falling `count` times, each arc peaking `power` above the
// straight line (along world y for Jump, local y for LocalJump); lands exactly on `end`.
Tween Jump(Transform* t, Vec3 end, float power, int count, float duration);
Tween LocalJump(Transform* t, Vec3 end, float power, int count, float duration);

// A decaying swing from the start value towards start + `punch` and back, `vibrato` swings,
// the swings past the start `elasticity` (0 to 1) times as large; ends exactly at the start.
// Position and scale are local; rotation adds Euler angles about the transform's own axes.
Tween PunchPosition(Transform* t, Vec3 punch, float duration, int vibrato = 10,
                    float elasticity = 1);
Tween PunchScale(Transform* t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween PunchRotation(Transform* t, Vec3 punch, float duration, int vibrato = 10,
                    float elasticity = 1);

// From the position at the start through `points`, at constant speed along the path.
Tween Path(Transform* t, std::span<const Vec3> points, float duration,
           PathType type = PathType::Linear, int resolution = 10);
Tween Path(Transform* t, std::initializer_list<Vec3> points, float duration,
           PathType type = PathType::Linear, int resolution = 10);
Tween LocalPath(Transform* t, std::span<const Vec3> points, float duration,
                PathType type = PathType::Linear, int resolution = 10);
Tween LocalPath(Transform* t, std::initializer_list<Vec3> points, float duration,
                PathType type = PathType::Linear, int resolution = 10);

// A call after `delay` seconds of game time, as a tween (so it can be killed by target).
Tween After(float delay, TweenCallback fn, Object* target = nullptr);

Sequence NewSequence();

// Shorthands for CurrentEngine().tweens.
int Kill(const Object* target, bool complete = false);
int Complete(const Object* target);
int Pause(const Object* target);
int Play(const Object* target);
int KillAll(bool complete = false);

}  // namespace tween
}  // namespace hl
