// The review service of the desktop and the web: there is no store to rate the game in,
// so the game asks its players itself. Asking for a flow succeeds when the game has given
// a dialogue to show (ReviewView) and fails otherwise; launching opens the dialogue, and
// the player's answer (the stars, or "not now") goes to the analytics log as an event.
// Every step completes on the next Tick, never inside the call.
#pragma once

#include <vector>

#include "platform/review.h"

namespace hl {

class AnalyticsService;

class HouseReview final : public ReviewService {
 public:
  // Error codes of the steps.
  static constexpr int kNoDialogue = 1;   // the game gave no view to show
  static constexpr int kAlreadyOpen = 2;  // a dialogue is up already

  explicit HouseReview(AnalyticsService& analytics) : analytics_(analytics) {}

  void RequestReviewFlow(RequestDone onComplete) override;
  void LaunchReviewFlow(ReviewInfo info, LaunchDone onComplete) override;
  void SetView(ReviewView* view) override;
  void Tick(float unscaledSeconds) override;

  bool isOpen() const { return open_; }
  // The player's answer, as the view reports it: 1 to 5 stars, 0 for "not now".
  void Answer(int stars);

 private:
  AnalyticsService& analytics_;
  ReviewView* view_ = nullptr;
  bool open_ = false;
  int asked_ = 0;
  LaunchDone launched_;                     // completes when the player answers
  std::vector<std::function<void()>> due_;  // completions for the next Tick
};

}  // namespace hl
