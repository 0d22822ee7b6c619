// Replays: what the thumb (and the keyboard) did frame by frame, with the seed of the
// run, kept as text lines so that a run can be played again and looked into. Recording
// reads the input as the game read it in each frame; playing feeds the same events back
// through the input's hooks, so each frame reads as it did. A replay reproduces the run
// only from the same save: start both from an empty save folder.
//
// The file: a header, then one line per event, frames counted from 0:
//   hayloft-replay 1
//   seed 7
//   frames 600
//   12 down 0 540 960      (frame, event, finger or key, pixels x y)
//   13 move 0 740 960
//   50 up 0 740 960
//   80 press A
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input.h"

namespace hl {

struct InputRecording {
  enum class Kind : uint8_t { Down, Move, Up, Cancel, Press, Release };
  struct Event {
    long frame = 0;
    Kind kind = Kind::Down;
    int code = 0;  // the finger, or the KeyCode of a press or release
    Vec2 at;
  };
  unsigned seed = 1;
  long frames = 0;  // frames recorded (captured) so far
  std::vector<Event> events;

  // After each frame: what the input reported in it.
  void Capture(const Input& input);
  std::string Text() const;
  // False with `error` naming the line that is not a replay's.
  static bool Parse(std::string_view text, InputRecording& out, std::string& error);
  bool Save(const std::string& path, std::string& error) const;
  static bool Load(const std::string& path, InputRecording& out, std::string& error);
};

// Plays a recording into `input`, a frame per Feed, as its source until destroyed.
class InputReplay : public InputSource {
 public:
  InputReplay(Input& input, InputRecording recording);
  ~InputReplay() override;
  InputReplay(const InputReplay&) = delete;
  InputReplay& operator=(const InputReplay&) = delete;

  void Feed(Input& input) override;
  // Every recorded frame has been fed.
  bool finished() const { return frame_ >= recording_.frames; }

 private:
  Input& input_;
  InputRecording recording_;
  long frame_ = 0;
  size_t next_ = 0;
};

}  // namespace hl
