#include "ui/review_request.h"

#include "platform/engine.h"

namespace hl {

void ReviewRequest::Start(Object* owner, std::function<void()> onDone, float timeout) {
  Cancel();
  auto run = std::make_shared<Run>();
  run->onDone = std::move(onDone);
  run_ = run;
  // Real time: the flow runs over a game that may be paused.
  run->timeout = tween::After(
                     timeout, [run] { Finish(run); }, owner)
                     .SetUnscaled();
  Ref<Object> alive(owner);
  ReviewService& service = CurrentEngine().review();
  service.RequestReviewFlow([run, alive](int error, ReviewInfo info) {
    if (!run->running || !alive.get()) return;
    if (error != 0) {
      Finish(run);
      return;
    }
    // Whether the player rated or not is not for the game to know; done is done.
    CurrentEngine().review().LaunchReviewFlow(info, [run, alive](int) {
      if (run->running && alive.get()) Finish(run);
    });
  });
}

void ReviewRequest::Cancel() {
  if (!run_) return;
  run_->running = false;
  run_->timeout.Kill();
  run_->onDone = nullptr;
  run_.reset();
}

void ReviewRequest::Finish(const std::shared_ptr<Run>& run) {
  if (!run->running) return;
  run->running = false;
  run->timeout.Kill();
  std::function<void()> done = std::move(run->onDone);
  run->onDone = nullptr;
  if (done) done();
}

}  // namespace hl
