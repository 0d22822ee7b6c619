#include "platform/input/input.h"

#include <algorithm>
#include <cassert>

namespace hl {

KeyCode KeyFromChar(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a'));
  if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
  if (c == ' ') return KeyCode::Space;
  if (c == '\x1b') return KeyCode::Escape;
  return KeyCode::None;
}

Input::Input() {
  // Room for a busy frame's events and all ten fingers, so frames do not allocate.
  pending_.reserve(64);
  records_.reserve(10);
  touches_.reserve(10);
}

const Touch& Input::GetTouch(int index) const {
  assert(index >= 0 && index < touchCount() && "GetTouch index out of range; check touchCount()");
  return touches_[static_cast<size_t>(index)];
}

void Input::OnTouch(int fingerId, TouchEvent event, Vec2 pixels) {
  pending_.push_back({Event::kTouch, static_cast<uint8_t>(event), false, fingerId, pixels});
}
void Input::OnMouseMove(Vec2 pixels) {
  pending_.push_back({Event::kMouseMove, 0, false, 0, pixels});
}
void Input::OnMouseButton(MouseButton button, bool pressed) {
  pending_.push_back({Event::kMouseButton, static_cast<uint8_t>(button), pressed, 0, {}});
}
void Input::OnKey(KeyCode key, bool pressed) {
  if (key == KeyCode::None) return;
  pending_.push_back({Event::kKey, static_cast<uint8_t>(key), pressed, 0, {}});
}
void Input::OnFocusLost() { pending_.push_back({Event::kFocusLost, 0, false, 0, {}}); }

void Input::SetScreenSize(int width, int height) {
  assert(width > 0 && height > 0 && "The screen needs a positive size");
  screenWidth_ = width;
  screenHeight_ = height;
}

void Input::Press(Button& b, bool pressed) {
  if (pressed && !b.physical) b.pressedSince = true;
  b.physical = pressed;
}

// One report per frame. A press since the last frame always reads as down, even when
// its release came too; the game then still believes the button held, so the next
// frame reads as up.
void Input::Settle(Button& b) {
  if (b.pressedSince) {
    b.report = kDown;
    b.logical = true;
  } else if (b.logical && !b.physical) {
    b.report = kUp;
    b.logical = false;
  } else {
    b.report = b.logical ? kHeld : kNone;
  }
  b.pressedSince = false;
}

Input::TouchRecord* Input::FindTouch(int finger) {
  for (TouchRecord& r : records_)
    if (r.touch.fingerId == finger) return &r;
  return nullptr;
}

void Input::ApplyTouch(const Event& e) {
  auto kind = static_cast<TouchEvent>(e.code);
  TouchRecord* r = FindTouch(e.finger);
  if (kind == TouchEvent::Down) {
    if (r && r->physical) {  // a repeated down: the finger is simply still there
      r->touch.position = e.position;
      return;
    }
    if (r) {
      // The finger lifted and came down again within one frame: a new touch, reported
      // as Began; the lift in between is not seen.
      records_.erase(records_.begin() + (r - records_.data()));
    }
    TouchRecord fresh;
    fresh.touch.fingerId = e.finger;
    fresh.touch.position = e.position;
    records_.push_back(fresh);
    return;
  }
  if (!r || !r->physical) return;  // moves and lifts of a finger we never saw go down
  r->touch.position = e.position;
  if (kind == TouchEvent::Up || kind == TouchEvent::Cancel) {
    r->physical = false;
    r->canceled = kind == TouchEvent::Cancel;
  }
}

void Input::BeginFrame() {
  if (source_) source_->Feed(*this);

  // Touches that reported their end last frame are gone now.
  records_.erase(std::remove_if(records_.begin(), records_.end(),
                                [](const TouchRecord& r) { return r.endReported; }),
                 records_.end());

  for (const Event& e : pending_) {
    switch (e.kind) {
      case Event::kTouch:
        ApplyTouch(e);
        break;
      case Event::kMouseMove:
        mousePosition_ = e.position;
        break;
      case Event::kMouseButton:
        if (e.code < 3) Press(mouse_[e.code], e.pressed);
        break;
      case Event::kKey:
        if (e.code < kKeyCodeCount) Press(keys_[e.code], e.pressed);
        break;
      case Event::kFocusLost:
        for (Button& b : mouse_) b.physical = false;
        for (Button& b : keys_) b.physical = false;
        for (TouchRecord& r : records_)
          if (r.physical) r.physical = false, r.canceled = true;
        break;
    }
  }
  pending_.clear();

  for (Button& b : mouse_) Settle(b);
  for (Button& b : keys_) Settle(b);

  touches_.clear();
  for (TouchRecord& r : records_) {
    Touch& t = r.touch;
    if (r.began) {
      t.phase = TouchPhase::Began;
      t.deltaPosition = {};
      r.began = false;
    } else {
      t.deltaPosition = t.position - r.reported;
      if (!r.physical) {
        t.phase = r.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        r.endReported = true;
      } else {
        t.phase = t.deltaPosition == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved;
      }
    }
    r.reported = t.position;
    touches_.push_back(t);
  }
}

}  // namespace hl
