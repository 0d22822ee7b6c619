#include "backend/focus_pause.h"

#include "platform/engine.h"

namespace hl {

void FocusPause::SetFocused(bool focused) {
  focused_ = focused;
  Apply();
}

void FocusPause::SetHidden(bool hidden) {
  hidden_ = hidden;
  Apply();
}

void FocusPause::Apply() {
  bool away = isAway();
  if (away == engine_.isPaused(PauseReason::Background)) return;
  if (away) {
    // Whatever is held is let go: its release will not come to this window.
    engine_.input.OnFocusLost();
    engine_.prefs().Save();
  }
  engine_.SetPaused(PauseReason::Background, away);
}

}  // namespace hl
