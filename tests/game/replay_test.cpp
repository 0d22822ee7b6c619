// A recorded thumb played back: each frame reads as it did when recorded, and a file
// that is not a replay is refused with the line that is wrong.
#include "game/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/script.h"

namespace hl {
namespace {

// One frame as the game reads it: touches (finger, phase, position, delta) and keys.
std::string Frame(const Input& in) {
  std::string s;
  for (int i = 0; i < in.touchCount(); ++i) {
    const Touch& t = in.GetTouch(i);
    s += "t" + std::to_string(t.fingerId) + ":" + std::to_string(static_cast<int>(t.phase)) + "@" +
         std::to_string(t.position.x) + "," + std::to_string(t.position.y) + "d" +
         std::to_string(t.deltaPosition.x) + "," + std::to_string(t.deltaPosition.y) + " ";
  }
  for (int k = 1; k < kKeyCodeCount; ++k) {
    auto key = static_cast<KeyCode>(k);
    if (in.GetKeyDown(key)) s += "down" + std::to_string(k) + " ";
    if (in.GetKey(key)) s += "held" + std::to_string(k) + " ";
    if (in.GetKeyUp(key)) s += "up" + std::to_string(k) + " ";
  }
  return s;
}

TEST(Replay, EveryFrameReadsAsItDidWhenRecorded) {
  Input live;
  std::vector<std::string> seen;
  InputRecording rec;
  rec.seed = 42;
  {
    ScriptedInput thumb(live);
    // Holds, turns, lets go; a tap of a second finger; a key; a tap of the thumb within
    // one frame; a hold that ends the run still down.
    for (int f = 0; f < 60; ++f) {
      if (f == 2) thumb.Hold({0, 1});
      if (f == 10) thumb.Hold({1, -0.5f});
      if (f == 20) thumb.Release();
      if (f == 25) thumb.Tap({100, 200});
      if (f == 30) thumb.Key(KeyCode::M);
      if (f == 40) thumb.Hold({-1, 0}), thumb.Release();
      if (f == 50) thumb.Hold({0.3f, 0.7f});
      live.BeginFrame();
      seen.push_back(Frame(live));
      rec.Capture(live);
    }
  }
  EXPECT_EQ(rec.frames, 60);

  // Through the file's text, as a replay travels.
  InputRecording back;
  std::string error;
  ASSERT_TRUE(InputRecording::Parse(rec.Text(), back, error)) << error << "\n" << rec.Text();
  EXPECT_EQ(back.seed, 42u);
  EXPECT_EQ(back.frames, 60);

  Input again;
  InputReplay replay(again, back);
  for (int f = 0; f < 60; ++f) {
    EXPECT_FALSE(replay.finished());
    again.BeginFrame();
    EXPECT_EQ(Frame(again), seen[static_cast<size_t>(f)]) << "frame " << f;
  }
  EXPECT_TRUE(replay.finished());
  EXPECT_NE(seen[3].find("t0:"), std::string::npos) << "the recording saw the thumb at all";
}

TEST(Replay, RefusesWhatIsNotAReplayNamingTheLine) {
  const std::string head = "hayloft-replay 1\nseed 3\nframes 10\n";
  struct Case {
    std::string text, says;
  } cases[] = {
      {"", "empty"},
      {"replay 2\n", "line 1"},
      {"hayloft-replay 1\nframes 10\n", "seed"},
      {"hayloft-replay 1\nseed 3\n", "frame count"},
      {head + "4 hop 0 1 2\n", "line 4: unknown event"},
      {head + "4 down 0 1\n", "line 4"},
      {head + "4 down 0 1 2 3\n", "more than an event"},
      {head + "5 up 0 1 2\n4 down 0 1 2\n", "line 5: events go in frame order"},
      {head + "4 press Ctrl\n", "unknown key"},
      {head + "x down 0 1 2\n", "starts with its frame"},
      {head + "10 down 0 1 2\n", "after the last frame"},
  };
  for (const Case& c : cases) {
    InputRecording out;
    std::string error;
    EXPECT_FALSE(InputRecording::Parse(c.text, out, error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " said: " << error;
  }
  InputRecording ok;
  std::string error;
  EXPECT_TRUE(
      InputRecording::Parse(head + "# a note\n\n4 down 0 1.5 2\n9 press Space\n", ok, error))
      << error;
  ASSERT_EQ(ok.events.size(), 2u);
  EXPECT_EQ(ok.events[0].at.x, 1.5f);
  EXPECT_EQ(ok.events[1].code, static_cast<int>(KeyCode::Space));
}

}  // namespace
}  // namespace hl
