// The picture's quality ladder: rungs from the full picture down, each a render scale,
// a multisampling and a shadow filter. Steps down trade the render scale first (the
// least seen), then multisampling, then the shadows' blur. In Auto the ladder watches the
// frame times it is fed and moves one rung at a time to hold the frame budget: down when
// frames run over it, up when they leave clear room, never sooner than a pause after the
// last move, and more slowly up again after an upward step had to be taken back, so it
// does not swing between two rungs. High and Low hold the top and the bottom rung.
#pragma once

#include <array>
#include <string_view>

#include "platform/enum_names.h"

namespace hl {

enum class QualityMode { Auto, High, Low };
inline constexpr std::string_view kQualityModeNames[] = {"Auto", "High", "Low"};
constexpr EnumTable EnumNames(QualityMode) { return {"QualityMode", kQualityModeNames}; }

struct QualityRung {
  float renderScale;  // of the target's width and height, shown stretched to the screen
  int msaa;           // samples at most (the renderer may have fewer)
  int shadowFilter;   // 1 the shadows blurred, 0 one filtered fetch
};

class QualityLadder {
 public:
  static constexpr std::array<QualityRung, 6> kRungs = {{
      {1.0f, 4, 1},
      {0.85f, 4, 1},
      {0.7f, 4, 1},
      {0.55f, 4, 1},
      {0.55f, 0, 1},
      {0.55f, 0, 0},
  }};
  static constexpr int kTop = 0, kBottom = static_cast<int>(kRungs.size()) - 1;
  // The frame budget (60 frames a second) and the ladder's thresholds around it.
  static constexpr float kBudget = 1.0f / 60;
  static constexpr float kOver = 1.12f;  // an average above budget * this steps down
  static constexpr float kRoom = 0.65f;  // an average below budget * this may step up
  static constexpr int kWindow = 30;     // frames averaged before a judgement
  static constexpr float kPause = 1.0f;  // seconds after a move before the next judgement
  static constexpr float kUpWait = 2.0f, kLongestUpWait = 32.0f;  // seconds of room

  QualityMode mode() const { return mode_; }
  // High and Low go to their rung at once; Auto starts from where the ladder stands.
  void SetMode(QualityMode mode);

  // Holds one rung whatever the frames, as High and Low hold theirs (benchmarks, tools);
  // SetMode lets go of it.
  void Pin(int rung);

  // One frame's time in seconds: the frame's work, without waiting for the display.
  void Feed(float seconds);

  int rung() const { return rung_; }
  const QualityRung& current() const { return kRungs[static_cast<size_t>(rung_)]; }
  float renderScale() const { return current().renderScale; }
  int msaa() const { return current().msaa; }
  int shadowFilter() const { return current().shadowFilter; }

 private:
  void Move(int to);

  QualityMode mode_ = QualityMode::Auto;
  int rung_ = kTop;
  float sum_ = 0;         // of the window's frames so far
  int frames_ = 0;        // in the window so far
  float sincePause_ = 0;  // seconds since the last move
  float roomFor_ = 0;     // seconds the frames have had room, running
  float upWait_ = kUpWait;
  bool lastWasUp_ = false;
  bool pinned_ = false;
};

}  // namespace hl
