#include "ui/rate.h"

#include "core/data.h"
#include "platform/engine.h"
#include "ui/settings.h"

namespace hl {

void Rate::Reflect(Fields<Rate>& f) {
  f("levels", &Rate::levels, Range::Positive())("reviewTimeout", &Rate::reviewTimeout,
                                                Range::Positive());
}

int Rate::rateShowed() { return Data::Get("RateShowed", 0); }

// Checked on game time, once a second as the clock itself advances: a paused game (an
// advertisement, the window in the background) asks nothing.
void Rate::Awake() {
  CurrentEngine().timers.Invoke(this, "Check", 1, 1, [this] { Check(); });
}

bool Rate::isDue() const {
  int now = Data::time(), last = rateShowed();
  for (int level : levels)
    if (now >= level && last < level) return true;
  return false;
}

void Rate::Check() {
  if (review_.isRunning() || !isDue()) return;
  if (Settings* s = Settings::active(); s && s->isOpen()) return;
  Show();
}

void Rate::Show() {
  Data::Set("RateShowed", Data::time());
  review_.Start(this, nullptr, reviewTimeout);
}

}  // namespace hl
