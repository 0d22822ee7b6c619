/*
 * Turns a script's requests into raw touch and key events. Hold, Release, Tap and Key just record
 * what is wanted; Feed compares that with what the input was last told, sends the difference and
 * empties the queues. The thumb's state carries over between feeds.
 */
#include "platform/input/script.h"

#include <cassert>

namespace hl {

ScriptedInput::ScriptedInput(Input& input) : input_(input) {
  assert(!input.source() && "The input already has a source; use that one");
  input.SetSource(this);
  taps_.reserve(8);
  keys_.reserve(8);
}

ScriptedInput::~ScriptedInput() {
  if (input_.source() == this) input_.SetSource(nullptr);
}

void ScriptedInput::Hold(Vec2 direction) {
  want_ = true;
  offset_ = direction * reach;
  if (!down_ || releaseQueued_) pressQueued_ = true;
}

void ScriptedInput::Release() {
  want_ = false;
  if (down_) releaseQueued_ = true;
}

void ScriptedInput::Tap(Vec2 pixels) { taps_.push_back(pixels); }
void ScriptedInput::Key(KeyCode key) {
  assert(key != KeyCode::None && "Key() needs a letter, space or escape");
  keys_.push_back(key);
}

void ScriptedInput::Feed(Input& input) {
  using E = Input::TouchEvent;
  if (down_ && (releaseQueued_ || !want_)) {
    input.OnTouch(kThumb, E::Up, fed_);
    down_ = false;
  }
  // This runs after the lift above, so Release then Hold yields Up and Down in one feed. The drag
  // sits in the else branch and so waits for the next feed.
  if (!down_ && (want_ || pressQueued_)) {
    origin_ = fed_ = {static_cast<float>(input.screenWidth()) * landing.x,
                      static_cast<float>(input.screenHeight()) * landing.y};
    input.OnTouch(kThumb, E::Down, origin_);
    down_ = true;
    if (!want_) {
      input.OnTouch(kThumb, E::Up, fed_);
      down_ = false;
    }
  } else if (down_ && want_ && origin_ + offset_ != fed_) {
    fed_ = origin_ + offset_;
    input.OnTouch(kThumb, E::Move, fed_);
  }
  pressQueued_ = releaseQueued_ = false;

  // Each tap gets its own finger id, so several taps in one feed stay separate touches.
  int finger = kThumb + 1;
  for (Vec2 p : taps_) {
    input.OnTouch(finger, E::Down, p);
    input.OnTouch(finger++, E::Up, p);
  }
  taps_.clear();
  for (KeyCode k : keys_) {
    input.OnKey(k, true);
    input.OnKey(k, false);
  }
  keys_.clear();
}

}  // namespace hl
