/*
 * Turns live input into a list of frame-stamped events, the list into text and back, and the list
 * into input again. Capture appends to the recording, Text and Save write it, and Load hands a
 * file's content to Parse, which checks it before InputReplay plays it. Writer and parser share
 * the name helpers, so both follow one format. Events stay sorted by frame, and both the last
 * check in Parse and the single cursor in Feed rely on that.
 */
#include "game/replay.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace hl {
namespace {

constexpr const char* kMagic = "hayloft-replay 1";

// These words are the file format: renaming one makes existing recordings unreadable.
const char* KindName(InputRecording::Kind k) {
  switch (k) {
    case InputRecording::Kind::Down:
      return "down";
    case InputRecording::Kind::Move:
      return "move";
    case InputRecording::Kind::Up:
      return "up";
    case InputRecording::Kind::Cancel:
      return "cancel";
    case InputRecording::Kind::Press:
      return "press";
    case InputRecording::Kind::Release:
      return "release";
  }
  return "?";
}

// Searches through KindName, so reading can't drift from writing; a new kind must also join this
// list or Parse refuses it. `out` is untouched when nothing matches.
bool KindFrom(std::string_view name, InputRecording::Kind& out) {
  for (auto k :
       {InputRecording::Kind::Down, InputRecording::Kind::Move, InputRecording::Kind::Up,
        InputRecording::Kind::Cancel, InputRecording::Kind::Press, InputRecording::Kind::Release})
    if (name == KindName(k)) {
      out = k;
      return true;
    }
  return false;
}

// Decides the shape of an event's line in both Text and Parse: a key has a name and no position, a
// touch has a finger and x y.
bool IsKey(InputRecording::Kind k) {
  return k == InputRecording::Kind::Press || k == InputRecording::Kind::Release;
}

std::string KeyName(int code) {
  auto k = static_cast<KeyCode>(code);
  if (k == KeyCode::Space) return "Space";
  if (k == KeyCode::Escape) return "Escape";
  // Letters are mapped by their distance from A, so KeyCode must keep A to Z contiguous: A + 2
  // gives "C".
  if (k >= KeyCode::A && k <= KeyCode::Z)
    return std::string(1, static_cast<char>('A' + (code - static_cast<int>(KeyCode::A))));
  return "None";
}

bool KeyFrom(const std::string& name, int& code) {
  KeyCode k = name == "Space"    ? KeyCode::Space
              : name == "Escape" ? KeyCode::Escape
              : name.size() == 1 ? KeyFromChar(name[0])
                                 : KeyCode::None;
  code = static_cast<int>(k);
  return k != KeyCode::None;
}

}  // namespace

// Call once per frame, even without input, because the call count is the clock that stamps the
// events. Touches go before keys, and a key pressed and released within one frame is stored in
// that order.
void InputRecording::Capture(const Input& input) {
  for (int i = 0; i < input.touchCount(); ++i) {
    const Touch& t = input.GetTouch(i);
    Kind k;
    switch (t.phase) {
      case TouchPhase::Began:
        k = Kind::Down;
        break;
      case TouchPhase::Moved:
        k = Kind::Move;
        break;
      case TouchPhase::Ended:
        k = Kind::Up;
        break;
      case TouchPhase::Canceled:
        k = Kind::Cancel;
        break;
      case TouchPhase::Stationary:
      // A resting finger adds no event; this `continue` skips the push below and moves on to the
      // next touch.
      default:
        continue;
    }
    events.push_back({frames, k, t.fingerId, t.position});
  }
  for (int c = static_cast<int>(KeyCode::A); c < kKeyCodeCount; ++c) {
    auto key = static_cast<KeyCode>(c);
    if (input.GetKeyDown(key)) events.push_back({frames, Kind::Press, c, {}});
    if (input.GetKeyUp(key)) events.push_back({frames, Kind::Release, c, {}});
  }
  ++frames;
}

std::string InputRecording::Text() const {
  std::string out = std::string(kMagic) + "\nseed " + std::to_string(seed) + "\nframes " +
                    std::to_string(frames) + "\n";
  // The longest touch line takes about 72 characters with a 64-bit frame number, so nothing is cut
  // off.
  char line[96];
  for (const Event& e : events) {
    if (IsKey(e.kind))
      std::snprintf(line, sizeof line, "%ld %s %s\n", e.frame, KindName(e.kind),
                    KeyName(e.code).c_str());
    else  // %.9g gives a float back bit for bit
      std::snprintf(line, sizeof line, "%ld %s %d %.9g %.9g\n", e.frame, KindName(e.kind), e.code,
                    static_cast<double>(e.at.x), static_cast<double>(e.at.y));
    out += line;
  }
  return out;
}

// Clears `out` first and fills it as it reads, so after a failure it may hold part of a recording.
// The seed and frames lines may stand anywhere after the header.
bool InputRecording::Parse(std::string_view text, InputRecording& out, std::string& error) {
  out = {};
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  bool header = false, seeded = false, counted = false;
  while (std::getline(in, line)) {
    ++number;
    // Lines are split at \n alone, so a file with Windows line ends would otherwise fail the exact
    // header match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto bad = [&](const char* why) {
      error = "line " + std::to_string(number) + ": " + why + ": " + line;
      return false;
    };
    if (!header) {
      if (line != kMagic) return bad("not a replay (it starts with \"hayloft-replay 1\")");
      header = true;
      continue;
    }
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "seed") {
      if (!(words >> out.seed)) return bad("a seed is a number");
      seeded = true;
      continue;
    }
    if (first == "frames") {
      if (!(words >> out.frames) || out.frames < 0) return bad("frames is a count");
      counted = true;
      continue;
    }
    Event e;
    std::string kind;
    char* end = nullptr;
    e.frame = std::strtol(first.c_str(), &end, 10);
    // A line of only spaces leaves `first` empty, which strtol would turn into frame 0 with
    // nothing left over; `*end` catches the likes of "12x".
    if (first.empty() || *end || e.frame < 0) return bad("an event starts with its frame");
    // Several events may share a frame; only a step backwards is refused.
    if (!out.events.empty() && e.frame < out.events.back().frame)
      return bad("events go in frame order");
    if (!(words >> kind) || !KindFrom(kind, e.kind)) return bad("unknown event");
    if (IsKey(e.kind)) {
      std::string key;
      if (!(words >> key) || !KeyFrom(key, e.code)) return bad("unknown key");
    } else if (!(words >> e.code >> e.at.x >> e.at.y)) {
      return bad("a touch needs its finger and x y");
    }
    std::string extra;
    if (words >> extra) return bad("more than an event");
    out.events.push_back(e);
  }
  if (!header) {
    error = "empty: not a replay";
    return false;
  }
  if (!seeded || !counted) {
    error = "the seed or the frame count is missing";
    return false;
  }
  // Frames count from 0, so with "frames 600" the last valid event is in frame 599. Checking the
  // last event covers them all, since they are in order.
  if (!out.events.empty() && out.events.back().frame >= out.frames) {
    error = "an event after the last frame";
    return false;
  }
  return true;
}

bool InputRecording::Save(const std::string& path, std::string& error) const {
  std::ofstream f(path, std::ios::binary);
  f << Text();
  // A failed open, write or flush all leave the stream in a failed state, so this one test covers
  // them.
  if (!f.flush()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool InputRecording::Load(const std::string& path, InputRecording& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot read " + path;
    return false;
  }
  std::stringstream all;
  // An empty file yields empty text here, which Parse then reports as not a replay.
  all << f.rdbuf();
  if (!Parse(all.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

InputReplay::InputReplay(Input& input, InputRecording recording)
    : input_(input), recording_(std::move(recording)) {
  // The input now refers to this object, so the replay must stay at one address while it is the
  // source.
  input_.SetSource(this);
}

InputReplay::~InputReplay() {
  // Another source may have taken over since, and it must not be unhooked.
  if (input_.source() == this) input_.SetSource(nullptr);
}

void InputReplay::Feed(Input& input) {
  using E = Input::TouchEvent;
  // Delivers every event due by this frame and leaves the cursor on the first later one. An event
  // of frame 12 goes out on the 13th Feed, as `frame_` rises only at the end.
  for (; next_ < recording_.events.size() && recording_.events[next_].frame <= frame_; ++next_) {
    const InputRecording::Event& e = recording_.events[next_];
    switch (e.kind) {
      case InputRecording::Kind::Down:
        input.OnTouch(e.code, E::Down, e.at);
        break;
      case InputRecording::Kind::Move:
        input.OnTouch(e.code, E::Move, e.at);
        break;
      case InputRecording::Kind::Up:
        input.OnTouch(e.code, E::Up, e.at);
        break;
      case InputRecording::Kind::Cancel:
        input.OnTouch(e.code, E::Cancel, e.at);
        break;
      case InputRecording::Kind::Press:
        input.OnKey(static_cast<KeyCode>(e.code), true);
        break;
      case InputRecording::Kind::Release:
        input.OnKey(static_cast<KeyCode>(e.code), false);
        break;
    }
  }
  ++frame_;
}

}  // namespace hl
