// One run of the in-app review flow: ask the review service for a flow, launch it unless
// the ask failed, then call back. A service that never answers cannot hold the caller:
// the run gives up after `timeout` seconds of real time and calls back all the same. A
// cancelled run (or one whose owner is gone) calls back nothing, whatever arrives later.
#pragma once

#include <functional>
#include <memory>

#include "platform/tween/tween.h"

namespace hl {

class Object;

class ReviewRequest {
 public:
  static constexpr float kTimeout = 10;

  ReviewRequest() = default;
  ReviewRequest(const ReviewRequest&) = delete;
  ReviewRequest& operator=(const ReviewRequest&) = delete;
  ~ReviewRequest() { Cancel(); }

  // `owner`'s destruction cancels the run. Starting while a run is under way cancels it.
  void Start(Object* owner, std::function<void()> onDone, float timeout = kTimeout);
  void Cancel();
  bool isRunning() const { return run_ && run_->running; }

 private:
  struct Run {
    bool running = true;
    std::function<void()> onDone;
    Tween timeout;
  };
  static void Finish(const std::shared_ptr<Run>& run);
  std::shared_ptr<Run> run_;
};

}  // namespace hl
