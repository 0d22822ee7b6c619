// Input: raw events in, one frame's state out (buttons and keys, touch phases, focus
// loss), and the scripted thumb and keys of the test world.
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/world.h"

namespace hl {
namespace {

using Lines = std::vector<std::string>;

// ---- buttons and keys ----

// Frames of events ('P' press, 'R' release, in order) and what each frame then reads.
struct ButtonRow {
  const char* what;
  // Events are fed before the frame begins and the state is read after, so frames and reads pair
  // up one to one. An empty string is a frame without events.
  Lines frames;
  Lines reads;  // "down", "held", "up" or "-"
};

// A press is not lost when its release comes in the same frame: down is read first and up is put
// off to the next frame. In the PRP row the button ends pressed, so the release in the middle
// gives no up and the next frame reads held.
const ButtonRow kButtonRows[] = {
    {"press, hold, release", {"P", "", "", "R", ""}, {"down", "held", "held", "up", "-"}},
    {"press and release in one frame", {"PR", "", ""}, {"down", "up", "-"}},
    {"release and press again in one frame", {"P", "RP", ""}, {"down", "down", "held"}},
    {"a second press while held is no new press", {"P", "PR", ""}, {"down", "up", "-"}},
    {"press, release, press in one frame", {"PRP", "", "R"}, {"down", "held", "up"}},
    {"release without a press", {"R", ""}, {"-", "-"}},
};

// Wraps a mouse button or a key in the same two calls, so one table of rows tests both.
struct Device {
  const char* name;
  std::function<void(Input&, bool)> press;
  std::function<std::string(const Input&)> read;
};

// Down, held and up must exclude one another. If more than one is set the result is "several",
// which no row expects, so the comparison fails.
std::string Reading(bool down, bool held, bool up) {
  int set = int(down) + int(held) + int(up);
  if (set > 1) return "several";
  return down ? "down" : held ? "held" : up ? "up" : "-";
}

TEST(InputButtons, AtMostOneOfDownHeldUpAndATapReadsDownThenUp) {
  const Device devices[] = {
      {"left mouse button", [](Input& in, bool p) { in.OnMouseButton(MouseButton::Left, p); },
       [](const Input& in) {
         return Reading(in.GetMouseButtonDown(MouseButton::Left),
                        in.GetMouseButton(MouseButton::Left),
                        in.GetMouseButtonUp(MouseButton::Left));
       }},
      {"key R", [](Input& in, bool p) { in.OnKey(KeyCode::R, p); },
       [](const Input& in) {
         return Reading(in.GetKeyDown(KeyCode::R), in.GetKey(KeyCode::R), in.GetKeyUp(KeyCode::R));
       }},
  };
  for (const Device& device : devices)
    for (const ButtonRow& row : kButtonRows) {
      SCOPED_TRACE(std::string(device.name) + ": " + row.what);
      // A fresh Input for each row, since several rows end with the button still held or with an
      // up just read.
      Input in;
      Lines reads;
      for (const std::string& frame : row.frames) {
        for (char c : frame) device.press(in, c == 'P');
        in.BeginFrame();
        reads.push_back(device.read(in));
      }
      EXPECT_EQ(reads, row.reads);
    }
}

TEST(InputButtons, OtherButtonsAndKeysAreTheirOwn) {
  Input in;
  // One key and one button go down together; their neighbours must stay unaffected in the same
  // frame.
  in.OnKey(KeyCode::Space, true);
  in.OnMouseButton(MouseButton::Right, true);
  in.BeginFrame();
  EXPECT_TRUE(in.GetKeyDown(KeyCode::Space));
  EXPECT_FALSE(in.GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(in.GetMouseButtonDown(MouseButton::Right));
  EXPECT_FALSE(in.GetMouseButtonDown(MouseButton::Left));
}

TEST(InputButtons, KeysFromCharacters) {
  // Letters give the same key in either case. '[' lies just after 'Z' in ASCII and so tests the
  // edge of the letter range; it and the digit have no key.
  const std::pair<char, KeyCode> rows[] = {
      {'a', KeyCode::A},         {'R', KeyCode::R},    {'z', KeyCode::Z},   {' ', KeyCode::Space},
      {'\x1b', KeyCode::Escape}, {'1', KeyCode::None}, {'[', KeyCode::None}};
  for (auto [c, key] : rows) EXPECT_EQ(KeyFromChar(c), key) << "'" << c << "'";
}

// ---- touches ----

struct TouchStep {
  Input::TouchEvent event;
  int finger;
  Vec2 at;
};
using E = Input::TouchEvent;

// Writes the touches in their order as finger:phase@x,y, with +dx,dy added when the touch moved,
// or "-" when there are none. Two touches may read "5:Ended@1,1 2:Stationary@2,2". The plus is a
// fixed separator, so a move to the left prints as "+-200,0". Coordinates are cut to whole
// numbers.
std::string Describe(const Input& in) {
  // Indexed by the numeric value of the phase, so the names must stay in the order of that enum.
  static const char* kPhase[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
  std::string s;
  for (int i = 0; i < in.touchCount(); ++i) {
    const Touch& t = in.GetTouch(i);
    char part[80];
    // n is the length written so far, and the movement is appended from there over the terminating
    // zero. Text longer than the buffer would make n point past its end, so a longer format needs
    // a larger array.
    int n = std::snprintf(part, sizeof part, "%s%d:%s@%d,%d", s.empty() ? "" : " ", t.fingerId,
                          kPhase[static_cast<int>(t.phase)], int(t.position.x), int(t.position.y));
    if (t.deltaPosition != Vec2{})
      std::snprintf(part + n, sizeof part - size_t(n), "+%d,%d", int(t.deltaPosition.x),
                    int(t.deltaPosition.y));
    s += part;
  }
  return s.empty() ? "-" : s;
}

TEST(InputTouches, PhasesFrameByFrame) {
  struct Row {
    const char* what;
    // The outer list holds frames and the inner one the events that arrive before that frame
    // begins.
    std::vector<std::vector<TouchStep>> frames;
    Lines reads;
  };
  // Movement is measured between frames, not events: 10 to 15 to 30 reads as +20. A lift and a new
  // press in one frame skip Ended and read Began at the new place. Touches are ordered by age and
  // not by number, so finger 5 stays ahead of finger 2. An ended or canceled touch is reported for
  // one frame and is then gone.
  const Row rows[] = {
      {"down, still, drag, still, lift",
       {{{E::Down, 0, {10, 10}}}, {}, {{E::Move, 0, {20, 15}}}, {}, {{E::Up, 0, {20, 15}}}, {}},
       {"0:Began@10,10", "0:Stationary@10,10", "0:Moved@20,15+10,5", "0:Stationary@20,15",
        "0:Ended@20,15", "-"}},
      {"down and up in one frame",
       {{{E::Down, 0, {5, 5}}, {E::Up, 0, {5, 5}}}, {}, {}},
       {"0:Began@5,5", "0:Ended@5,5", "-"}},
      {"canceled",
       {{{E::Down, 0, {5, 5}}}, {{E::Cancel, 0, {5, 5}}}, {}},
       {"0:Began@5,5", "0:Canceled@5,5", "-"}},
      {"two moves in a frame add up",
       {{{E::Down, 0, {10, 0}}}, {{E::Move, 0, {15, 0}}, {E::Move, 0, {30, 0}}}},
       {"0:Began@10,0", "0:Moved@30,0+20,0"}},
      {"lifted and down again in one frame is a new touch",
       {{{E::Down, 0, {10, 0}}}, {{E::Up, 0, {10, 0}}, {E::Down, 0, {50, 50}}}, {}},
       {"0:Began@10,0", "0:Began@50,50", "0:Stationary@50,50"}},
      {"the oldest touch stays first",
       {{{E::Down, 5, {1, 1}}}, {{E::Down, 2, {2, 2}}}, {{E::Up, 5, {1, 1}}}, {}},
       {"5:Began@1,1", "5:Stationary@1,1 2:Began@2,2", "5:Ended@1,1 2:Stationary@2,2",
        "2:Stationary@2,2"}},
      {"moves and lifts of an unknown finger are ignored",
       {{{E::Move, 3, {1, 1}}, {E::Up, 3, {1, 1}}}, {}},
       {"-", "-"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Made anew for each row, because some rows leave a finger down.
    Input in;
    Lines reads;
    for (const auto& frame : row.frames) {
      for (const TouchStep& s : frame) in.OnTouch(s.finger, s.event, s.at);
      in.BeginFrame();
      reads.push_back(Describe(in));
    }
    EXPECT_EQ(reads, row.reads);
  }
}

TEST(InputFocus, LosingFocusLetsGoOfEverything) {
  Input in;
  in.OnKey(KeyCode::W, true);
  in.OnMouseButton(MouseButton::Left, true);
  in.OnTouch(0, E::Down, {3, 4});
  in.BeginFrame();
  // The second frame is needed because GetKey is false on the frame that reads down; the key
  // counts as held from the next one.
  in.BeginFrame();
  ASSERT_TRUE(in.GetKey(KeyCode::W));
  // Losing focus acts like a release of the key and the button, but the touch is canceled, not
  // ended, at its last position. As with other events, this shows once the next frame begins.
  in.OnFocusLost();
  in.BeginFrame();
  EXPECT_TRUE(in.GetKeyUp(KeyCode::W));
  EXPECT_TRUE(in.GetMouseButtonUp(MouseButton::Left));
  EXPECT_EQ(Describe(in), "0:Canceled@3,4");
  // The up and the canceled touch last one frame, after which nothing remains.
  in.BeginFrame();
  EXPECT_FALSE(in.GetKey(KeyCode::W));
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputMouse, PositionIsTheLastMoveOfTheFrame) {
  Input in;
  // Moves are held back until BeginFrame, which takes the last one, so the position cannot change
  // in the middle of a frame.
  in.OnMouseMove({1, 2});
  in.OnMouseMove({30, 40});
  EXPECT_EQ(in.mousePosition(), (Vec2{0, 0})) << "not before the frame begins";
  in.BeginFrame();
  EXPECT_EQ(in.mousePosition(), (Vec2{30, 40}));
}

// ---- the scripted thumb ----

TEST(InputScript, HoldPressesAtTheCentreThenDrags) {
  test::World w;
  w.engine.input.SetScreenSize(1000, 2000);
  // Runs one frame and returns its touches, so the order of the checks below is the order of the
  // frames.
  auto frame = [&] {
    w.Frame();
    return Describe(w.engine.input);
  };
  // The press and the drag take a frame each: first Began at the centre, then a move of 200
  // pixels, the full reach at this screen size.
  w.Hold({0, 1});
  EXPECT_EQ(frame(), "0:Began@500,1000");
  EXPECT_EQ(frame(), "0:Moved@500,1200+0,200");
  EXPECT_EQ(frame(), "0:Stationary@500,1200");
  // The target is 500 + 0.6 * 200 = 620 and 1000 - 0.8 * 200 = 840. The movement is counted from
  // the previous place, 500,1200, which gives +120 and -360.
  w.Hold({0.6f, -0.8f});  // the knob follows, measured from where the thumb went down
  EXPECT_EQ(frame(), "0:Moved@620,840+120,-360");
  // The tap gets a finger of its own, so the held thumb stays down and is not disturbed.
  w.Tap(10, 20);
  EXPECT_EQ(frame(), "0:Stationary@620,840 1:Began@10,20");
  EXPECT_EQ(frame(), "0:Stationary@620,840 1:Ended@10,20");
  w.Release();
  EXPECT_EQ(frame(), "0:Ended@620,840");
  EXPECT_EQ(frame(), "-");
  // The direction is not seen here: the thumb is let go before the frame in which it would have
  // been dragged.
  w.Hold({1, 0});
  w.Release();
  EXPECT_EQ(frame(), "0:Began@500,1000") << "held and let go before a frame: a tap";
  EXPECT_EQ(frame(), "0:Ended@500,1000");
  w.Hold({1, 0});
  EXPECT_EQ(frame(), "0:Began@500,1000");
  // Lift and press fall into one frame, so Ended is skipped. The drag of the new touch starts from
  // the centre again, and -200 brings it to 300.
  w.Release();
  w.Hold({-1, 0});
  EXPECT_EQ(frame(), "0:Began@500,1000") << "let go and pressed again: a fresh touch";
  EXPECT_EQ(frame(), "0:Moved@300,1000+-200,0");
}

TEST(InputScript, TheThumbLandsWhereTheScriptSays) {
  test::World w;
  w.engine.input.SetScreenSize(1000, 2000);
  // Given as fractions of the screen: 0.5 * 1000 = 500 across and 0.2 * 2000 = 400 up or down the
  // other axis.
  w.script.landing = {0.5f, 0.2f};
  w.Hold({1, 0});
  w.Frame();
  EXPECT_EQ(Describe(w.engine.input), "0:Began@500,400");
  w.Frame();
  EXPECT_EQ(Describe(w.engine.input), "0:Moved@700,400+200,0") << "dragged from there";
}

TEST(InputScript, KeyIsATapOfTheKey) {
  test::World w;
  // Press and release are both queued by this one call, so down reads in the first frame, up in
  // the second and nothing in the third.
  w.Key('r');
  w.Frame();
  EXPECT_TRUE(w.engine.input.GetKeyDown(KeyCode::R));
  w.Frame();
  EXPECT_TRUE(w.engine.input.GetKeyUp(KeyCode::R));
  w.Frame();
  EXPECT_FALSE(w.engine.input.GetKeyUp(KeyCode::R));
  EXPECT_FALSE(w.engine.input.GetKey(KeyCode::R));
}

}  // namespace
}  // namespace hl
