// A scripted thumb and keyboard for tests and the autoplay bot. It speaks through the
// same hooks a window backend fills, a frame at a time, so the game reads what a device
// would give: Hold puts the thumb down at the screen's centre and drags it from the next
// frame on, the way a floating joystick sees a thumb land and pull.
#pragma once

#include <vector>

#include "platform/input/input.h"

namespace hl {

class ScriptedInput : public InputSource {
 public:
  // Becomes `input`'s source until destroyed.
  explicit ScriptedInput(Input& input);
  ~ScriptedInput() override;
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;

  static constexpr int kThumb = 0;  // finger id of the thumb; taps use the ones after it

  // Pixels the thumb is dragged at full deflection: the joystick's default radius on the
  // reference screen, so a direction of length 1 reads as full deflection there.
  float reach = 200;
  // Where the thumb goes down, as fractions of the screen (x to the right, y up): the
  // centre unless a script wants it where a player's thumb rests, low on the screen.
  Vec2 landing{0.5f, 0.5f};

  // Thumb down at `landing` unless already down; from the next frame it is held
  // where it landed + direction * reach (x to the right, y up the screen) until told
  // otherwise.
  void Hold(Vec2 direction);
  // Lifts the thumb in the next frame. Hold then Release before a frame is a tap.
  void Release();
  // Another finger, down and up within the next frame.
  void Tap(Vec2 pixels);
  // Pressed and released within the next frame.
  void Key(KeyCode key);

  bool isHolding() const { return want_; }

  void Feed(Input& input) override;

 private:
  Input& input_;
  bool want_ = false;           // the script wants the thumb down
  bool down_ = false;           // the thumb is down as far as the input was told
  bool pressQueued_ = false;    // a Hold asked for a fresh press
  bool releaseQueued_ = false;  // a Release asked for a lift
  Vec2 offset_;
  Vec2 origin_, fed_;
  std::vector<Vec2> taps_;
  std::vector<KeyCode> keys_;
};

}  // namespace hl
