#include "platform/engine.h"

#include <atomic>

#include "platform/prefs.h"

namespace hl {
namespace detail {
Engine* currentEngine = nullptr;
}

namespace {
std::atomic<uint64_t> engineSerial{0};
}

Log& CurrentLog() {
  static Log fallback;
  return detail::currentEngine ? detail::currentEngine->log : fallback;
}

// The guard is the first member: it runs first on construction (making this engine
// current before any member is built) and last on teardown.
Engine::Engine(EngineOptions options)
    : guard_{detail::currentEngine, detail::currentObjects},
      prefs_(options.prefs ? std::move(options.prefs) : std::make_unique<MemoryPrefs>()),
      ads_(options.ads ? std::move(options.ads) : std::make_unique<NoAds>()),
      analytics_(options.analytics ? std::move(options.analytics)
                                   : std::make_unique<FakeAnalytics>()),
      social_(options.social ? std::move(options.social) : std::make_unique<FakeSocial>()),
      review_(options.review ? std::move(options.review) : std::make_unique<FakeReview>()),
      random(options.seed),
      haptics_(options.haptics ? std::move(options.haptics) : std::make_unique<DesktopHaptics>()),
      serial_(++engineSerial),
      developmentBuild_(options.developmentBuild) {
  detail::currentEngine = this;
  detail::currentObjects = &objects;
  SetActivePrefs(prefs_.get());
}

Engine::~Engine() = default;

Engine::CurrentGuard::~CurrentGuard() {
  detail::currentEngine = previous;
  detail::currentObjects = previousObjects;
  SetActivePrefs(previous ? &previous->prefs() : nullptr);
}

void Engine::Frame(float realSeconds) {
  clock.BeginFrame(realSeconds);
  // A delay asked for during this frame counts from this frame's time, not the last pass's.
  timers.SetNow(clock.time());

  // 1. Input for this frame.
  input.BeginFrame();
  ui.ProcessInput(input);  // before any Update, so the joystick sees this frame's selection
  // Services deliver what arrived since the last frame (remote values, completions).
  analytics_->Tick(clock.unscaledDeltaTime());
  social_->Tick(clock.unscaledDeltaTime());
  review_->Tick(clock.unscaledDeltaTime());

  // 2. Fixed steps. Behaviours made last frame Start before their first FixedUpdate.
  scene.RunPendingStarts();
  while (clock.NextFixedStep()) {
    scene.RunFixedUpdate();
    physics.Step(clock.fixedDeltaTime);
  }
  clock.EndFixedSteps();
  // How far this frame's time is past the last fixed step, for interpolated bodies.
  physics.AfterFixedSteps(
      static_cast<float>((clock.time() - clock.fixedTime()) / clock.fixedDeltaTime));

  // 3. First activations, then the per-frame step.
  scene.RunPendingStarts();
  scene.RunUpdate();

  // 4. Due timers, then tweens, then the ad network, which keeps real time because it
  // stops the game's clock while an advertisement covers the screen.
  timers.Fire(clock.time());
  tweens.Update(clock.deltaTime(), clock.unscaledDeltaTime());
  ads_->Update(clock.unscaledDeltaTime());

  // 5. Late step, hand goals, visibility.
  scene.RunLateUpdate();
  animation.Step(scene, clock.deltaTime());
  render.UpdateVisibility(scene);

  // 6. End-of-frame destroys; drawing follows in the backend.
  scene.ProcessDestroys();
  ui.Draw(render);  // the interface fills the screen overlay from what survived the frame
  prefs_->Tick(clock.unscaledDeltaTime());
  clock.EndFrame();
}

void Engine::SetPaused(PauseReason why, bool paused) {
  bool was = isPaused();
  pauses_ = paused ? (pauses_ | Bit(why)) : (pauses_ & ~Bit(why));
  if (isPaused() == was) return;
  if (paused) {
    unpausedTimeScale_ = clock.timeScale;
    unpausedVolume_ = audio.masterVolume();
    clock.timeScale = 0;
    audio.SetMasterVolume(0);
  } else {
    clock.timeScale = unpausedTimeScale_;
    audio.SetMasterVolume(unpausedVolume_);
  }
}

}  // namespace hl
