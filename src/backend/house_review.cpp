#include "backend/house_review.h"

#include <algorithm>
#include <string>

#include "platform/analytics.h"

namespace hl {

void HouseReview::RequestReviewFlow(RequestDone onComplete) {
  int error = !view_ ? kNoDialogue : open_ ? kAlreadyOpen : 0;
  ReviewInfo info{++asked_};
  due_.push_back([onComplete = std::move(onComplete), error, info] {
    if (onComplete) onComplete(error, info);
  });
}

void HouseReview::LaunchReviewFlow(ReviewInfo, LaunchDone onComplete) {
  if (!view_ || open_) {
    int error = !view_ ? kNoDialogue : kAlreadyOpen;
    due_.push_back([onComplete = std::move(onComplete), error] {
      if (onComplete) onComplete(error);
    });
    return;
  }
  open_ = true;
  launched_ = std::move(onComplete);
  view_->onAnswer = [this](int stars) { Answer(stars); };
  view_->Open();
}

void HouseReview::SetView(ReviewView* view) {
  if (view == view_) return;
  // A dialogue that goes away unanswered ends its flow as a store's would: done, no answer.
  if (open_ && !view) {
    open_ = false;
    if (launched_) due_.push_back([done = std::move(launched_)] { done(0); });
    launched_ = nullptr;
  }
  view_ = view;
}

void HouseReview::Answer(int stars) {
  if (!open_) return;
  open_ = false;
  stars = std::clamp(stars, 0, 5);
  analytics_.DesignEvent(
      stars > 0 ? "Review:Rated:Stars" + std::to_string(stars) : std::string("Review:Later"),
      static_cast<float>(stars));
  if (view_) {
    view_->Close();
    view_->onAnswer = nullptr;
  }
  if (launched_) due_.push_back([done = std::move(launched_)] { done(0); });
  launched_ = nullptr;
}

void HouseReview::Tick(float) {
  if (due_.empty()) return;
  // A completion may start the next step, whose own completion waits for the next Tick.
  std::vector<std::function<void()>> now;
  now.swap(due_);
  for (auto& call : now) call();
}

}  // namespace hl
