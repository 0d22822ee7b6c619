/*
 * Turns a walk written as text into legs and plays them in order through a scripted thumb. Awake
 * creates the thumb, which Update then holds and releases by game time, moving to the next leg
 * after each release.
 */
#include "app/walk.h"

#include <cstdio>
#include <string>

#include "platform/engine.h"

namespace hl {

std::vector<ScriptedWalk::Leg> ScriptedWalk::Parse(std::string_view text) {
  std::vector<Leg> legs;
  while (!text.empty()) {
    size_t end = text.find(';');
    std::string part(text.substr(0, end));
    Leg l;
    char extra = 0;
    // The trailing %c must match nothing: a fifth match means text is left over after the fourth
    // number, and the whole walk is refused.
    if (std::sscanf(part.c_str(), "%f,%f,%f,%f%c", &l.direction.x, &l.direction.y, &l.start,
                    &l.duration, &extra) != 4)
      return {};
    legs.push_back(l);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return legs;
}

void ScriptedWalk::Awake() { thumb_ = std::make_unique<ScriptedInput>(CurrentEngine().input); }

void ScriptedWalk::Update() {
  double now = CurrentEngine().clock.time() - base_;
  if (leg_ >= legs.size() && loop && !legs.empty()) {
    leg_ = 0;
    base_ += now;
    now = 0;
  }
  if (leg_ >= legs.size()) return;
  const Leg& l = legs[leg_];
  if (!holding_ && now >= l.start) {
    thumb_->Hold(l.direction);
    holding_ = true;
  } else if (holding_ && now >= l.start + l.duration) {
    thumb_->Release();
    holding_ = false;
    ++leg_;
  }
}

}  // namespace hl
