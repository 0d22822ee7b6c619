// Touches, the mouse and keys as the game reads them in one frame. A window backend (or
// a script, see script.h) reports raw events through the On... hooks at any time;
// BeginFrame, the first phase of a frame, turns the events since the last frame into
// this frame's state. A button or key is at most one of down, held or up in a frame; a
// press and release within one frame reads as down, then as up in the next frame, and
// a touch that begins and ends within one frame reads Began, then Ended. Positions are
// pixels from the bottom-left corner of the screen, y up.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace hl {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

// clang-format off
enum class KeyCode : uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Space, Escape,
};
// clang-format on
inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Escape) + 1;

// 'a' and 'A' give KeyCode::A, ' ' gives Space, '\x1b' gives Escape; anything else None.
KeyCode KeyFromChar(char c);

enum class MouseButton : uint8_t { Left, Right, Middle };

class Input;

// Something that feeds raw events just before each BeginFrame turns them into a frame:
// the scripted thumb of tests and of the autoplay bot.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Feed(Input& input) = 0;
};

class Input {
 public:
  Input();

  // ---- this frame ----
  // Touches in the order they began; the first is the oldest still on the screen.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const;
  Vec2 mousePosition() const { return mousePosition_; }
  // At most one of Down, held (no suffix) and Up per button per frame: held means pressed
  // in an earlier frame and not yet released.
  bool GetMouseButtonDown(MouseButton b) const { return mouse_[Index(b)].report == kDown; }
  bool GetMouseButton(MouseButton b) const { return mouse_[Index(b)].report == kHeld; }
  bool GetMouseButtonUp(MouseButton b) const { return mouse_[Index(b)].report == kUp; }
  bool GetKeyDown(KeyCode k) const { return keys_[Index(k)].report == kDown; }
  bool GetKey(KeyCode k) const { return keys_[Index(k)].report == kHeld; }
  bool GetKeyUp(KeyCode k) const { return keys_[Index(k)].report == kUp; }
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }

  // ---- backend hooks: raw events, taken in at the next BeginFrame ----
  enum class TouchEvent : uint8_t { Down, Move, Up, Cancel };
  void OnTouch(int fingerId, TouchEvent event, Vec2 pixels);
  void OnMouseMove(Vec2 pixels);
  void OnMouseButton(MouseButton button, bool pressed);
  void OnKey(KeyCode key, bool pressed);
  // The window lost focus: whatever is held is let go (touches are canceled), since the
  // releases will never arrive.
  void OnFocusLost();
  void SetScreenSize(int width, int height);

  // Fed at the start of every BeginFrame; null for none. The source must outlive its
  // registration (ScriptedInput removes itself when it goes).
  void SetSource(InputSource* source) { source_ = source; }
  InputSource* source() const { return source_; }

  // Engine use: phase 1 of a frame.
  void BeginFrame();

 private:
  enum Report : uint8_t { kNone, kDown, kHeld, kUp };
  struct Button {
    bool physical = false;      // as the device last said
    bool logical = false;       // as the game was last told
    bool pressedSince = false;  // a press arrived since the last frame
    Report report = kNone;
  };
  struct TouchRecord {
    Touch touch;
    Vec2 reported;         // the position the game was last told
    bool physical = true;  // still on the screen
    bool began = true;     // Began not yet reported
    bool canceled = false;
    bool endReported = false;  // Ended or Canceled reported: gone next frame
  };
  struct Event {
    enum Kind : uint8_t { kTouch, kMouseMove, kMouseButton, kKey, kFocusLost } kind;
    uint8_t code;  // touch event, button or key
    bool pressed;
    int finger;
    Vec2 position;
  };

  static int Index(MouseButton b) { return static_cast<int>(b); }
  static int Index(KeyCode k) { return static_cast<int>(k); }
  static void Press(Button& b, bool pressed);
  static void Settle(Button& b);
  void ApplyTouch(const Event& e);
  TouchRecord* FindTouch(int finger);

  std::vector<Event> pending_;
  std::vector<TouchRecord> records_;
  std::vector<Touch> touches_;
  Button mouse_[3];
  Button keys_[kKeyCodeCount];
  Vec2 mousePosition_;
  int screenWidth_ = 1080, screenHeight_ = 1920;
  InputSource* source_ = nullptr;
};

}  // namespace hl
