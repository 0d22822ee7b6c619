// This machine's analytics and social services: remote.cfg and its overrides, readiness
// after the delay, the update notification when the file is edited, every call kept as
// an event of the log, and the social service's completion on the next frame.
#include "backend/local_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/log.h"
#include "support/temp_dir.h"

namespace hl {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;

// Rejected rows expect an empty map, so one bad line throws away the good lines before it as well.
TEST(RemoteValuesText, KeyValueLinesOrNothing) {
  using namespace std::string_view_literals;
  // The text is a string_view so that the row ending in a NUL keeps that byte: "a=1\nb=\0"sv is 7
  // characters, while a const char* would stop at "b=" and look valid.
  struct Row {
    std::string_view text;
    const char* error;  // null: accepted
    RemoteValues values;
  };
  const Row rows[] = {
      {"factors=1.0,3.0,2.0\n", nullptr, {{"factors", "1.0,3.0,2.0"}}},
      {"# a comment\n\n  factors0 = 1, 2 ,3 \r\nfactors1=\n",
       nullptr,
       {{"factors0", "1, 2 ,3"}, {"factors1", ""}}},
      {"a=1\na=2", nullptr, {{"a", "2"}}},
      {"url=x=y", nullptr, {{"url", "x=y"}}},
      {"", nullptr, {}},
      {"a=1\nfactors 1.0\n", "line 2: expected key=value", {}},
      {"=1\n", "line 1: expected key=value", {}},
      {"a=1\n\n\nb=2\n\x01\x02\xff", "line 5: expected key=value", {}},
      {"a=1\nb=\0"sv, "line 2: expected key=value", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.text));
    // Starts with an entry that no row expects, so a parse that adds to the old values instead of
    // replacing them fails, on accepted and rejected input alike.
    RemoteValues out{{"stale", "x"}};
    std::string error;
    bool ok = ParseRemoteValues(r.text, out, error);
    EXPECT_EQ(ok, r.error == nullptr);
    if (r.error) {
      EXPECT_EQ(error, r.error);
    }
    EXPECT_EQ(out, r.values);
  }
}

// Test bodies call Open first, then drive time by hand through Run; nothing here waits on a real
// clock. The log settings are shared by the whole process, which is why TearDown puts them back.
class LocalServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentLog().echo = false;
    CurrentLog().capture = true;
    // Lines captured by an earlier test would otherwise spoil the exact counts below.
    CurrentLog().lines.clear();
  }
  void TearDown() override {
    CurrentLog().echo = true;
    CurrentLog().capture = false;
  }
  // Services over a fresh log, with remote.cfg holding `file` (none when null).
  void Open(const char* file, RemoteValues overrides = {}) {
    // Null leaves the path untouched, which lets a test put a FIFO or a directory there before
    // opening.
    if (file) WriteBytes(cfg, file);
    LocalAnalyticsOptions o;
    o.remoteFile = cfg.string();
    o.remote = std::move(overrides);
    o.readyDelay = 0.5f;
    auto log = MakeMemoryEventLog();
    // The raw pointer has to be taken before the log is moved into the services; afterwards `log`
    // is empty. It is borrowed, and a second Open replaces it together with the services.
    events = log.get();
    services = MakeLocalServices(std::move(log), std::move(o));
    services.analytics->onRemoteUpdated.Add([this] { ++updates; });
  }
  // Time passes in ticks of 0.25 s, and the small slack keeps rounding from adding one more:
  // Run(1) makes four ticks, Run(1.25f) five. A length that is no multiple rounds up.
  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.25f) {
      services.analytics->Tick(0.25f);
      services.social->Tick(0.25f);
    }
  }
  // Asks with no fallback, so an absent key (nullopt) can be told from a key with an empty value.
  std::optional<std::string> Value(const char* key) {
    return services.analytics->RemoteValue(key, std::nullopt);
  }
  // Moves the file's modification time on, as an edit seconds later would.
  void Edit(const char* text) {
    // The old time is read before the write and then moved on by 2 s. A rewrite this quick might
    // keep the same time stamp, and "1,2,3" to "4,5,6" keeps the same size, so the edit could go
    // unnoticed.
    auto stamp = fs::last_write_time(cfg);
    WriteBytes(cfg, text);
    fs::last_write_time(cfg, stamp + std::chrono::seconds(2));
  }

  // Declared first because `cfg` is built from its path, and destroyed after `services` for the
  // same reason of order.
  TempDir dir;
  fs::path cfg = dir.path / "remote.cfg";
  LocalServices services;
  EventLog* events = nullptr;
  int updates = 0;
};

TEST_F(LocalServicesTest, ValuesAreReadyAfterTheDelayAndTheCommandLineWins) {
  Open("factors=1,2,3\nother=x\n", {{"factors", "1.0,3.0,2.0"}});
  LocalAnalytics& a = *services.analytics;
  EXPECT_FALSE(a.IsRemoteReady());
  EXPECT_EQ(Value("factors"), std::nullopt);  // nothing before they arrive
  EXPECT_EQ(a.RemoteValue("factors", "d"), "d");
  // One tick reaches 0.25 s of the 0.5 s delay; the next one completes it.
  Run(0.25f);
  EXPECT_FALSE(a.IsRemoteReady());
  Run(0.25f);
  EXPECT_TRUE(a.IsRemoteReady());
  EXPECT_EQ(Value("factors"), "1.0,3.0,2.0");
  EXPECT_EQ(Value("other"), "x");
  EXPECT_EQ(Value("missing"), std::nullopt);
  EXPECT_EQ(a.RemoteValue("missing", "1.0,1.5,2.0"), "1.0,1.5,2.0");
  EXPECT_EQ(updates, 0);  // the first arrival is found by polling, not announced
}

TEST_F(LocalServicesTest, NoFileAndNoValuesIsNeverReady) {
  Open(nullptr);
  Run(30);
  EXPECT_FALSE(services.analytics->IsRemoteReady());
  // A missing file is an ordinary state, not an error worth a log line, even after 120 ticks.
  EXPECT_TRUE(CurrentLog().lines.empty());
}

TEST_F(LocalServicesTest, AMalformedFileIsNoRemoteValuesAndSaysWhere) {
  Open("factors=1,2,3\nthis line is not a value\n");
  Run(5);
  EXPECT_FALSE(services.analytics->IsRemoteReady());
  EXPECT_EQ(Value("factors"), std::nullopt);
  // Twenty ticks over the same bad file still give one line.
  ASSERT_EQ(CurrentLog().lines.size(), 1u);
  EXPECT_NE(CurrentLog().lines[0].find("remote.cfg: line 2: expected key=value"), std::string::npos)
      << CurrentLog().lines[0];
}

TEST_F(LocalServicesTest, AByteOrderMarkDoesNotHideTheFirstKey) {
  // The literal is split because a hex escape swallows every hex digit after it: the f of
  // "factors" would join \xBF.
  Open(
      "\xEF\xBB\xBF"
      "factors=1.0,3.0,2.0\n");
  Run(1.0f);
  EXPECT_EQ(services.analytics->RemoteValue("factors", std::nullopt), "1.0,3.0,2.0");
  EXPECT_TRUE(CurrentLog().lines.empty()) << CurrentLog().lines[0];
}

TEST_F(LocalServicesTest, AFifoOrADirectoryIsRefusedBeforeReading) {
  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a directory");
    // The second pass needs the path free of the FIFO that the first one made.
    fs::remove_all(cfg);
    if (fifo) {
      ASSERT_EQ(mkfifo(cfg.c_str(), 0644), 0);
    } else {
      fs::create_directory(cfg);
    }
    CurrentLog().lines.clear();
    Open(nullptr, {{"fixed", "1"}});  // would block here for ever on the FIFO
    Run(2.0f);
    // The refused file does not take the override down with it.
    EXPECT_EQ(services.analytics->RemoteValue("fixed", std::nullopt), "1");
    ASSERT_EQ(CurrentLog().lines.size(), 1u) << "once, not at every poll";
    EXPECT_NE(CurrentLog().lines[0].find(fifo ? "FIFO" : "directory"), std::string::npos)
        << CurrentLog().lines[0];
  }
}

TEST_F(LocalServicesTest, EditingTheFileSendsTheUpdateWithinASecond) {
  Open("factors=1,2,3\n");
  Run(1);
  ASSERT_TRUE(services.analytics->IsRemoteReady());
  Edit("factors=4,5,6\n");
  Run(1);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(Value("factors"), "4,5,6");
  Run(5);
  EXPECT_EQ(updates, 1);  // an untouched file is news only once

  // Broken by an edit: the values are gone, which is news too.
  Edit("factors\n");
  Run(1);
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(Value("factors"), std::nullopt);
  // Deleting the file is announced too, although the broken edit had already left no values to
  // lose.
  fs::remove(cfg);
  Run(1);
  EXPECT_EQ(updates, 3);
}

TEST_F(LocalServicesTest, AFileWrittenLaterBringsTheValues) {
  Open(nullptr);
  Run(3);
  EXPECT_FALSE(services.analytics->IsRemoteReady());
  WriteBytes(cfg, "factors=2,2,2\n");
  Run(1.25f);
  EXPECT_TRUE(services.analytics->IsRemoteReady());
  EXPECT_EQ(Value("factors"), "2,2,2");
}

TEST_F(LocalServicesTest, EveryCallIsAnEventStampedWithThePlayTime) {
  Open(nullptr);
  LocalAnalytics& a = *services.analytics;
  a.Initialize();
  a.SetPlayTime(190);
  a.DesignEvent("Ad:Request:Interval:Time000190", 0);
  a.AdEvent(AdAction::Request, AdType::Interstitial, "Ad", "Interval");
  a.AdEvent(AdAction::RewardReceived, AdType::RewardedVideo, "Ad", "Milk");
  a.ErrorEvent(ErrorSeverity::Error, "Config:Length:1,2");
  a.SetDimension1("Group1");
  services.social->ReportAppActivation();
  struct Want {
    const char* kind;
    const char* id;
    double value;
    int64_t play;
  };
  // The init event has play time 0 because SetPlayTime comes after it. The value column carries 3
  // for an Error severity and 1 for the first dimension, and an ad's identifier joins action, type
  // and the two names with colons.
  const Want want[] = {{"init", "Analytics", 0, 0},
                       {"design", "Ad:Request:Interval:Time000190", 0, 190},
                       {"ad", "Request:Interstitial:Ad:Interval", 0, 190},
                       {"ad", "RewardReceived:RewardedVideo:Ad:Milk", 0, 190},
                       {"error", "Config:Length:1,2", 3, 190},
                       {"dimension", "Group1", 1, 190},
                       {"activation", "App", 0, 190}};
  // The limit is far above the seven expected, so a surplus event shows up in the size check,
  // which also guards the indexing below.
  std::vector<LoggedEvent> got = events->Last(100);
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(want[i].id);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].identifier, want[i].id);
    EXPECT_DOUBLE_EQ(got[i].value, want[i].value);
    EXPECT_EQ(got[i].playTime, want[i].play);
  }
}

TEST_F(LocalServicesTest, TheSocialServiceCompletesOnTheNextFrameNeverInsideTheCall) {
  Open(nullptr);
  LocalSocial& s = *services.social;
  int done = 0;
  s.Initialize([&done] { ++done; });
  // A second call before the tick keeps its own callback but starts nothing new: two completions,
  // one "init" event.
  s.Initialize([&done] { ++done; });
  EXPECT_FALSE(s.isInitialized());
  EXPECT_EQ(done, 0);
  s.Tick(0.016f);
  EXPECT_TRUE(s.isInitialized());
  EXPECT_EQ(done, 2);
  s.Tick(0.016f);
  EXPECT_EQ(done, 2);
  int starts = 0;
  for (const LoggedEvent& e : events->Last(100))
    starts += e.kind == "init" && e.identifier == "Social";
  EXPECT_EQ(starts, 1);
}

}  // namespace
}  // namespace hl
