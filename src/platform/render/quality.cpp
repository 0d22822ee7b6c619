// The quality ladder's moves.
#include "platform/render/quality.h"

#include <algorithm>

namespace hl {

void QualityLadder::SetMode(QualityMode mode) {
  mode_ = mode;
  pinned_ = false;
  if (mode == QualityMode::High) Move(kTop);
  if (mode == QualityMode::Low) Move(kBottom);
  if (mode == QualityMode::Auto) Move(rung_);  // a fresh pause and window
  upWait_ = kUpWait;
  lastWasUp_ = false;
}

void QualityLadder::Pin(int rung) {
  Move(rung);
  pinned_ = true;
}

void QualityLadder::Move(int to) {
  rung_ = std::clamp(to, kTop, kBottom);
  sum_ = 0;
  frames_ = 0;
  sincePause_ = 0;
  roomFor_ = 0;
}

void QualityLadder::Feed(float seconds) {
  if (mode_ != QualityMode::Auto || pinned_ || !(seconds > 0)) return;
  // The frames of the pause are not judged: the move's own cost (new targets, a first
  // frame at the new size) would count against it.
  if (sincePause_ < kPause) {
    sincePause_ += seconds;
    return;
  }
  sum_ += seconds;
  if (++frames_ < kWindow) return;
  const float average = sum_ / static_cast<float>(frames_);
  const float windowTime = sum_;
  sum_ = 0;
  frames_ = 0;
  if (average > kBudget * kOver) {
    if (rung_ == kBottom) return;
    // An upward step taken back at once: wait twice as long before trying it again.
    if (lastWasUp_) upWait_ = std::min(upWait_ * 2, kLongestUpWait);
    lastWasUp_ = false;
    Move(rung_ + 1);
    return;
  }
  if (average < kBudget * kRoom && rung_ > kTop) {
    roomFor_ += windowTime;
    if (roomFor_ < upWait_) return;
    lastWasUp_ = true;
    Move(rung_ - 1);
    return;
  }
  roomFor_ = 0;
  // Frames that hold the budget without room for more settle a rung: the next upward
  // step that fails is no longer a swing back from it.
  if (average <= kBudget) lastWasUp_ = false;
}

}  // namespace hl
