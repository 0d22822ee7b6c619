#include "app/walk.h"

#include "platform/engine.h"

namespace hl {

void ScriptedWalk::Awake() { thumb_ = std::make_unique<ScriptedInput>(CurrentEngine().input); }

void ScriptedWalk::Update() {
  if (done_) return;
  double now = CurrentEngine().clock.time();
  if (!holding_ && now >= start) {
    thumb_->Hold(direction);
    holding_ = true;
  } else if (holding_ && now >= start + duration) {
    thumb_->Release();
    done_ = true;
  }
}

}  // namespace hl
