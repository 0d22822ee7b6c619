// The engine context: every piece of engine state hangs off one Engine, and the static
// facades of the game reach the current one, so each test builds a fresh engine and
// starts from a clean world. Frame() is the one frame function; its phases, in order:
//   1. input, services  2. fixed steps (FixedUpdate, physics, trigger events)
//   3. Start, Update    4. timers, tweens, the ad network (on real time)
//   5. LateUpdate, hand goals, visibility
//   6. end-of-frame destroys (drawing follows, in the backend)
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/physics/physics.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/render/render.h"
#include "platform/review.h"
#include "platform/scene.h"
#include "platform/timers.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace hl {

class Prefs;

struct EngineOptions {
  uint32_t seed = 1;
  // The settings store; null gives an in-memory store.
  std::unique_ptr<Prefs> prefs;
  bool developmentBuild = true;
  // Null gives the desktop's, which does nothing; the web app passes the browser's.
  std::unique_ptr<Haptics> haptics;
  // Null gives NoAds; the app passes the house network, tests a FakeAds.
  std::unique_ptr<Ads> ads;
  // Null gives the fakes, which keep every call in memory; the apps pass the backend's.
  std::unique_ptr<AnalyticsService> analytics;
  std::unique_ptr<SocialService> social;
  // Null gives the fake, which completes only when a test says; the apps pass the backend's.
  std::unique_ptr<ReviewService> review;
};

// Why the game stands still. Each reason is held and let go on its own; the game runs
// again only once none is held, so an advertisement that closes while the window is in
// the background does not start the game behind the player's back.
enum class PauseReason : uint8_t { Advertisement, Background };

class Engine {
  // Declared first so it is torn down last: restores the previous engine as current
  // only after every member (and every object) of this one is gone.
  struct CurrentGuard {
    Engine* previous = nullptr;
    ObjectTable* previousObjects = nullptr;
    ~CurrentGuard();
  } guard_;
  std::unique_ptr<Prefs> prefs_;
  // Before the scene, so objects that unsubscribe from it on destroy still find it.
  std::unique_ptr<Ads> ads_;
  // Before the scene, so objects that report as they are destroyed still reach them.
  std::unique_ptr<AnalyticsService> analytics_;
  std::unique_ptr<SocialService> social_;
  std::unique_ptr<ReviewService> review_;

 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Declaration order is construction order; the scene goes first on teardown, while
  // the services its objects unregister from still exist, and the object table last.
  ObjectTable objects;
  Log log;
  Clock clock;
  Random random;
  Timers timers;
  Input input;
  Tweens tweens;
  Physics physics;
  Animation animation;
  Audio audio;
  RenderWorld render;
  UI ui;
  Scene scene;

  Prefs& prefs() { return *prefs_; }
  Haptics& haptics() { return *haptics_; }
  void SetHaptics(std::unique_ptr<Haptics> h) { haptics_ = std::move(h); }
  Ads& ads() { return *ads_; }
  void SetAds(std::unique_ptr<Ads> a) { ads_ = std::move(a); }
  AnalyticsService& analytics() { return *analytics_; }
  SocialService& social() { return *social_; }
  ReviewService& review() { return *review_; }
  void SetReview(std::unique_ptr<ReviewService> r) { review_ = std::move(r); }
  bool developmentBuild() const { return developmentBuild_; }
  // Process-wide count of engines made so far; lets static caches notice a new world.
  uint64_t serial() const { return serial_; }

  // Runs one frame of `realSeconds` of real time.
  void Frame(float realSeconds);

  // Holds or lets go of one reason to pause. While any is held the game's clock stands
  // (time scale 0: game time, timers and game-time tweens stop; real-time ones run on)
  // and its sound is muted; when the last goes, the time scale and volume from before
  // the first come back.
  void SetPaused(PauseReason why, bool paused);
  bool isPaused() const { return pauses_ != 0; }
  bool isPaused(PauseReason why) const { return (pauses_ & Bit(why)) != 0; }

 private:
  static uint8_t Bit(PauseReason why) { return static_cast<uint8_t>(1u << static_cast<int>(why)); }
  uint8_t pauses_ = 0;
  float unpausedTimeScale_ = 1, unpausedVolume_ = 1;
  std::unique_ptr<Haptics> haptics_;
  uint64_t serial_ = 0;
  bool developmentBuild_ = true;
};

namespace detail {
extern Engine* currentEngine;
}

inline Engine& CurrentEngine() {
  assert(detail::currentEngine && "No engine: create an hl::Engine first");
  return *detail::currentEngine;
}
inline bool HasEngine() { return detail::currentEngine != nullptr; }

// Single-instance lookup: the remembered instance while it lives, else the first object
// of the class in the scene (active ones only unless `includeInactive`), remembered
// (even when there is none). Never creates anything.
template <class T>
T* FindInstance(Ref<T>& remembered, bool includeInactive = false) {
  if (T* t = remembered.get()) return t;
  T* found = CurrentEngine().scene.FindObjectOfType<T>(includeInactive);
  remembered = found;
  return found;
}

// Shorthands that read as the game talks.
inline Scene& CurrentScene() { return CurrentEngine().scene; }
inline void Destroy(Object* o) { CurrentEngine().scene.Destroy(o); }

}  // namespace hl
