// The game stands still while the player looks away, as a phone game does when it goes
// to the background: the window has lost its focus, is minimised, or the page is hidden.
// The backends report what they see; the game is paused while any of it holds and runs on
// from where it was once none does. Going to the background also writes the save, since
// the next thing to happen may be the system ending the app.
#pragma once

namespace hl {

class Engine;

class FocusPause {
 public:
  explicit FocusPause(Engine& engine) : engine_(engine) {}

  void SetFocused(bool focused);
  void SetHidden(bool hidden);  // minimised, or the page hidden
  bool isAway() const { return !focused_ || hidden_; }

 private:
  void Apply();
  Engine& engine_;
  bool focused_ = true, hidden_ = false;
};

}  // namespace hl
