// The in-app review service, as the game reaches it: ask for a review flow, then launch
// it with what the ask returned. Each step completes later, on the main thread (from
// Tick, never inside the call), with an error code, 0 for none. The players' backend
// (src/backend) shows the game's own "rate us" dialogue through a ReviewView the game
// supplies and records the answer; the fake below records every call and completes only
// when the test says. The engine holds the current one (Engine::review).
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace hl {

// What a successful ask hands to the launch.
struct ReviewInfo {
  int id = 0;
};

// The dialogue a backend draws with the game's interface. The backend sets onAnswer
// before Open; the view reports the stars given, 1 to 5, or 0 for "not now".
class ReviewView {
 public:
  virtual ~ReviewView() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;

  std::function<void(int stars)> onAnswer;
};

class ReviewService {
 public:
  using RequestDone = std::function<void(int error, ReviewInfo info)>;
  using LaunchDone = std::function<void(int error)>;

  virtual ~ReviewService() = default;
  virtual void RequestReviewFlow(RequestDone onComplete) = 0;
  virtual void LaunchReviewFlow(ReviewInfo info, LaunchDone onComplete) = 0;
  // The view to draw with; null when there is none. The view clears it before it goes.
  virtual void SetView(ReviewView* view) {}
  // Once per frame with its real time: a backend completes its steps from here.
  virtual void Tick(float unscaledSeconds) {}
};

// Records the calls; CompleteRequest and CompleteLaunch answer the oldest waiting one.
class FakeReview final : public ReviewService {
 public:
  int requests = 0, launches = 0;
  ReviewView* view = nullptr;

  void RequestReviewFlow(RequestDone onComplete) override {
    ++requests;
    pendingRequests_.push_back(std::move(onComplete));
  }
  void LaunchReviewFlow(ReviewInfo, LaunchDone onComplete) override {
    ++launches;
    pendingLaunches_.push_back(std::move(onComplete));
  }
  void SetView(ReviewView* v) override { view = v; }

  bool CompleteRequest(int error = 0) {
    if (pendingRequests_.empty()) return false;
    RequestDone done = std::move(pendingRequests_.front());
    pendingRequests_.erase(pendingRequests_.begin());
    if (done) done(error, ReviewInfo{requests});
    return true;
  }
  bool CompleteLaunch(int error = 0) {
    if (pendingLaunches_.empty()) return false;
    LaunchDone done = std::move(pendingLaunches_.front());
    pendingLaunches_.erase(pendingLaunches_.begin());
    if (done) done(error);
    return true;
  }

 private:
  std::vector<RequestDone> pendingRequests_;
  std::vector<LaunchDone> pendingLaunches_;
};

}  // namespace hl
