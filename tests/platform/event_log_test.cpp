// The device's event logs: what a reopened log gives back, that an event survives the
// game being killed right after reporting it, damaged files set aside, the line format's
// round trip and its cut-short tail, and the table `hayloft --events` prints.
#include "backend/event_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "support/temp_dir.h"

namespace hl {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

struct LogKind {
  const char* name;
  std::unique_ptr<EventLog> (*open)(const std::string& path);
};
const LogKind kKinds[] = {
    {"sqlite", [](const std::string& p) { return OpenSqliteEventLog(p); }},
    {"file", [](const std::string& p) { return OpenFileEventLog(p); }},
};

std::vector<std::string> Ids(const std::vector<LoggedEvent>& events) {
  std::vector<std::string> ids;
  for (const LoggedEvent& e : events) ids.push_back(e.identifier);
  return ids;
}

class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentLog().echo = false;
    CurrentLog().capture = true;
    CurrentLog().lines.clear();
  }
  void TearDown() override {
    CurrentLog().echo = true;
    CurrentLog().capture = false;
  }
  TempDir dir;
};

TEST_F(EventLogTest, AReopenedLogHoldsEveryEventAndCountsOn) {
  for (const LogKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    std::string path = (dir.path / (std::string(kind.name) + ".log")).string();
    int64_t before = WallMillis();
    {
      auto log = kind.open(path);
      log->Append(0, "design", "Player:Start:Time000000", 120);
      log->Append(7, "error", "Config:Length:1,2", 3);
      log->Append(7, "ad", "Request:Interstitial:Ad:Interval", 0);
    }
    auto log = kind.open(path);
    log->Append(9, "activation", "App", 0);
    std::vector<LoggedEvent> all = log->Last(10);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(Ids(all), (std::vector<std::string>{"Player:Start:Time000000", "Config:Length:1,2",
                                                  "Request:Interstitial:Ad:Interval", "App"}));
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].sequence, static_cast<int64_t>(i + 1));
    EXPECT_EQ(all[1].kind, "error");
    EXPECT_EQ(all[1].playTime, 7);
    EXPECT_DOUBLE_EQ(all[0].value, 120);
    EXPECT_GE(all[0].wallTime, before);
    EXPECT_LE(all[3].wallTime, WallMillis());
    // The last N, oldest first.
    EXPECT_EQ(Ids(log->Last(2)),
              (std::vector<std::string>{"Request:Interstitial:Ad:Interval", "App"}));
    EXPECT_TRUE(CurrentLog().lines.empty());
  }
}

TEST_F(EventLogTest, AnEventReportedJustBeforeAKillIsInTheFile) {
  for (const LogKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    std::string path = (dir.path / (std::string(kind.name) + "-killed.log")).string();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto log = kind.open(path);
      for (int i = 1; i <= 25; ++i) log->Append(i, "design", "Event" + std::to_string(i), i);
      char byte = 'r';
      if (write(ready[1], &byte, 1) != 1) _exit(3);
      for (;;) pause();  // killed here, the log never closed
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto log = kind.open(path);
    std::vector<LoggedEvent> all = log->Last(100);
    ASSERT_EQ(all.size(), 25u);
    EXPECT_EQ(all.back().identifier, "Event25");
    EXPECT_EQ(all.back().playTime, 25);
  }
}

TEST_F(EventLogTest, ReadingTheSqliteLogGivesTheSameEventsAndChangesNothing) {
  std::string path = (dir.path / "events.db").string();
  {
    auto log = OpenSqliteEventLog(path);
    for (int i = 0; i < 60; ++i) log->Append(i, "design", "E" + std::to_string(i), i);
  }
  std::vector<LoggedEvent> read;
  std::string error;
  ASSERT_TRUE(ReadSqliteEvents(path, 50, read, error)) << error;
  ASSERT_EQ(read.size(), 50u);
  EXPECT_EQ(read.front().identifier, "E10");
  EXPECT_EQ(read.back().sequence, 60);

  EXPECT_FALSE(ReadSqliteEvents((dir.path / "none.db").string(), 50, read, error));
  EXPECT_FALSE(fs::exists(dir.path / "none.db"));
  EXPECT_NE(error.find("none.db"), std::string::npos);
}

TEST_F(EventLogTest, ADamagedLogIsSetAsideAndANewOneStarted) {
  for (const LogKind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    CurrentLog().lines.clear();
    fs::path path = dir.path / (std::string(kind.name) + "-damaged.log");
    WriteBytes(path, std::string("this is no event log\nat all\n") + std::string(5000, 'x'));
    auto log = kind.open(path.string());
    log->Append(1, "design", "Fresh", 0);
    std::vector<LoggedEvent> all = kind.open(path.string())->Last(10);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].sequence, 1);
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir.path))
      aside +=
          entry.path().filename().string().rfind(path.filename().string() + ".corrupt-", 0) == 0;
    EXPECT_EQ(aside, 1);
    ASSERT_EQ(CurrentLog().lines.size(), 1u);
    EXPECT_NE(CurrentLog().lines[0].find("damaged"), std::string::npos);
  }
}

TEST_F(EventLogTest, TheLineFileDropsATailACrashCutShort) {
  fs::path path = dir.path / "events.log";
  {
    auto log = OpenFileEventLog(path.string());
    log->Append(1, "design", "Whole", 1);
  }
  std::string bytes = ReadBytes(path);
  LoggedEvent half{2, 2, 2, "design", "Half", 2};
  WriteBytes(path, bytes + FormatEventLine(half).substr(0, 12));
  auto log = OpenFileEventLog(path.string());
  log->Append(3, "design", "After", 3);
  EXPECT_EQ(Ids(log->Last(10)), (std::vector<std::string>{"Whole", "After"}));
  EXPECT_EQ(Ids(OpenFileEventLog(path.string())->Last(10)),
            (std::vector<std::string>{"Whole", "After"}));
  EXPECT_EQ(log->Last(10).back().sequence, 2);
}

TEST_F(EventLogTest, ALongLineFileKeepsItsNewerEventsAndCountsOn) {
  fs::path path = dir.path / "events.log";
  std::string bytes;
  int64_t n = 0;
  while (bytes.size() < (600u << 10)) {
    ++n;
    bytes += FormatEventLine({n, n, 0, "design", "Player:Money:Time" + std::to_string(n), 0});
  }
  WriteBytes(path, bytes);
  auto log = OpenFileEventLog(path.string());
  log->Append(n + 1, "design", "Newest", 0);
  log.reset();
  EXPECT_LT(fs::file_size(path), 300u << 10);
  std::vector<LoggedEvent> kept = OpenFileEventLog(path.string())->Last(1'000'000);
  ASSERT_GT(kept.size(), 1000u);
  EXPECT_EQ(kept.back().identifier, "Newest");
  EXPECT_EQ(kept.back().sequence, n + 1);
  // Whole events from some point on, none missing after it.
  for (size_t i = 1; i < kept.size(); ++i) ASSERT_EQ(kept[i].sequence, kept[i - 1].sequence + 1);
}

TEST_F(EventLogTest, TheLineFileTellsItsWriterAtMostOnceASecond) {
  int copies = 0;
  auto log = OpenFileEventLog((dir.path / "events.log").string(), [&copies] { ++copies; });
  log->Tick(2.0f);
  EXPECT_EQ(copies, 0);  // nothing new
  log->Append(1, "design", "A", 0);
  log->Tick(0.25f);
  EXPECT_EQ(copies, 1);  // the last copy was long ago
  log->Append(1, "design", "B", 0);
  log->Tick(0.5f);
  EXPECT_EQ(copies, 1);
  log->Tick(0.5f);
  EXPECT_EQ(copies, 2);
  log->Tick(5.0f);
  EXPECT_EQ(copies, 2);
  log->Append(2, "design", "C", 0);
  log.reset();  // what is left is handed over at the end
  EXPECT_EQ(copies, 3);
}

TEST(EventLine, TextsWithTabsNewlinesAndBackslashesRoundTrip) {
  LoggedEvent e{42, 7, 1'700'000'000'123, "design", "a\tb\nc\\d\re", 1.5};
  std::string line = FormatEventLine(e);
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  LoggedEvent back;
  ASSERT_TRUE(ParseEventLine(line.substr(0, line.size() - 1), back));
  EXPECT_EQ(back.sequence, 42);
  EXPECT_EQ(back.playTime, 7);
  EXPECT_EQ(back.wallTime, 1'700'000'000'123);
  EXPECT_EQ(back.identifier, e.identifier);
  EXPECT_DOUBLE_EQ(back.value, 1.5);
  for (const char* bad :
       {"", "1\t2\t3\tdesign\tid", "1\t2\t3\tdesign\tid\t1\t9", "x\t2\t3\tk\ti\t1",
        "1\t2\t3\tk\ti\\q\t1", "0\t2\t3\tk\ti\t1", "1\t2\t3\tk\ti\t1z"})
    EXPECT_FALSE(ParseEventLine(bad, back)) << bad;
}

TEST(EventTable, OneHeaderAndOneAlignedLinePerEvent) {
  std::vector<LoggedEvent> events = {{1, 0, 0, "init", "Analytics", 0},
                                     {12, 190, 0, "design", "Ad:Request:Interval:Time000190", 0},
                                     {13, 190, 0, "error", "two\nlines", 3}};
  std::string table = FormatEventTable(events);
  std::vector<std::string> lines;
  for (size_t start = 0; start < table.size();) {
    size_t end = table.find('\n', start);
    lines.push_back(table.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("seq  play", 0), 0u);
  EXPECT_NE(lines[2].find("Ad:Request:Interval:Time000190"), std::string::npos);
  EXPECT_NE(lines[3].find("two\\nlines"), std::string::npos);
  // Columns line up: every identifier starts where the header's does.
  size_t column = lines[0].find("identifier");
  EXPECT_EQ(lines[1].find("Analytics"), column);
  EXPECT_EQ(lines[2].find("Ad:"), column);
  EXPECT_EQ(lines[3].substr(0, 5), " 13  ");  // numbers to the right
}

}  // namespace
}  // namespace hl
