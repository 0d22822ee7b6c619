// The device's event logs: what a reopened log gives back, that an event survives the
// game being killed right after reporting it, damaged files set aside, the line format's
// round trip and its cut-short tail, and the table `hayloft --events` prints.
#include "backend/event_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "support/temp_dir.h"

namespace hl {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Runs the two event log backends, SQLite and the line file, through reopening, crashes, damage
// and size limits, then checks the text forms of an event on their own. Tests that hold for both
// backends loop over one table of openers, and the rest open one backend directly. The damage
// tests share a path: write a known log and close it, harm the file, take its fingerprint, open it
// again, then compare what stands on disk and what was reported. The captured lines of CurrentLog
// are shared state that the tests count exactly, so a silent open and a reported one can be told
// apart.
struct LogKind {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing. The
  // lambdas also give both openers one signature, although the line file's opener can take a
  // callback as well.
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
  // Several tests assert an exact number of captured lines, so lines left by an earlier test have
  // to go before the body runs.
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
    // Taken before the first append, so it is a lower bound for the first event's wall time. The
    // upper bound is read after the last append.
    int64_t before = WallMillis();
    {
      auto log = kind.open(path);
      log->Append(0, "design", "Player:Start:Time000000", 120);
      log->Append(7, "error", "Config:Length:1,2", 3);
      log->Append(7, "ad", "Request:Interstitial:Ad:Interval", 0);
    }
    // The first log was closed by the end of its scope, so the three earlier events can only come
    // from the file.
    auto log = kind.open(path);
    log->Append(9, "activation", "App", 0);
    std::vector<LoggedEvent> all = log->Last(10);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(Ids(all), (std::vector<std::string>{"Player:Start:Time000000", "Config:Length:1,2",
                                                  "Request:Interstitial:Ad:Interval", "App"}));
    // Sequences run 1 to 4 although the fourth event was written by a second log object: numbering
    // goes on from what the file holds and does not restart at each open.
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
    // The child sends one byte through this pipe after its 25th append, and the parent waits for
    // it before killing. Without that wait the kill could land before the events were reported,
    // and the count of 25 would depend on timing.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto log = kind.open(path);
      for (int i = 1; i <= 25; ++i) log->Append(i, "design", "Event" + std::to_string(i), i);
      char byte = 'r';
      if (write(ready[1], &byte, 1) != 1) _exit(3);
      // pause returns whenever a signal handler has run, so it sits in a loop. The child must not
      // leave this scope, or the log's destructor would run and the test would no longer show what
      // a kill leaves behind.
      for (;;) pause();  // killed here, the log never closed
    }
    // The parent gives up its own copy of the write end. If the child dies early, the read then
    // returns 0 and the test fails, where an open copy would leave it waiting forever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Shows that the child died from the signal and did not leave through the _exit(3) of a failed
    // write.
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
  // Events E0 to E59 have sequences 1 to 60. The last 50 start at sequence 11, which is E10, and
  // end at sequence 60.
  EXPECT_EQ(read.front().identifier, "E10");
  EXPECT_EQ(read.back().sequence, 60);

  EXPECT_FALSE(ReadSqliteEvents((dir.path / "none.db").string(), 50, read, error));
  // SQLite creates a missing database by default when it opens one, so asking for the events of a
  // log that isn't there has to be checked for leaving no file behind.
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
    // A second log object reads the path while the first is still open, so the event is seen
    // through the file and not through the first object's memory.
    std::vector<LoggedEvent> all = kind.open(path.string())->Last(10);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].sequence, 1);
    int aside = 0;
    // rfind with position 0 only matches at the start, so this adds 1 for each name beginning with
    // the log's own name and ".corrupt-". The backend's name is part of the prefix, which keeps
    // the two rounds from counting each other's files.
    for (const auto& entry : fs::directory_iterator(dir.path))
      aside +=
          entry.path().filename().string().rfind(path.filename().string() + ".corrupt-", 0) == 0;
    EXPECT_EQ(aside, 1);
    ASSERT_EQ(CurrentLog().lines.size(), 1u);
    EXPECT_NE(CurrentLog().lines[0].find("damaged"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------------------
// The SQLite log meets what the save meets: each harmed log opens with every event, or is
// moved aside untouched with one line (a fresh log started), or, when it is no file at all
// or read-only, is left alone with one line and the run's events kept in memory. No later
// run writes into what was harmed.

constexpr size_t kPage = 4096;
// The closed file has to span at least three pages of 4096 bytes with this many events, because
// the harms overwrite page 3 and FlipPage asserts that it exists.
constexpr int kKnownEvents = 400;

// Adding 100000 keeps the number at six digits for every known event, from Time100001 to
// Time100400, so the identifiers all have the same length.
std::string KnownId(int i) { return "Player:Money:Time" + std::to_string(100000 + i); }

// The log is a local, so it is closed when this returns. Callers rely on that: they edit the
// file's bytes directly, which needs everything to be in the one file.
void WriteKnownLog(const std::string& p) {
  auto log = OpenSqliteEventLog(p);
  for (int i = 1; i <= kKnownEvents; ++i) log->Append(i, "design", KnownId(i), i);
}

::testing::AssertionResult HoldsTheKnownLog(EventLog& log) {
  // Asks for far more than the log holds, to get all of it. Only the first 400 events are
  // compared, so a log that has since gained newer events still passes.
  std::vector<LoggedEvent> all = log.Last(100000);
  if (all.size() < static_cast<size_t>(kKnownEvents))
    return ::testing::AssertionFailure() << all.size() << " events";
  for (int i = 1; i <= kKnownEvents; ++i) {
    const LoggedEvent& e = all[static_cast<size_t>(i - 1)];
    if (e.sequence != i || e.identifier != KnownId(i) || e.value != i)
      return ::testing::AssertionFailure() << "event " << i << " differs";
  }
  return ::testing::AssertionSuccess();
}

// Matches whole file names such as events.db.corrupt-12 or events.db.corrupt-12-1. Tests that use
// this must therefore keep their log at events.db, since files set aside from another name are not
// counted.
std::vector<fs::path> LogsAside(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir))
    if (std::regex_match(e.path().filename().string(),
                         std::regex(R"(events\.db\.corrupt-\d+(-\d+)?)")))
      found.push_back(e.path());
  return found;
}

// What stands at the path, as bytes or as the kind of thing it is, to compare later.
std::string Fingerprint(const fs::path& p) {
  // Looks at the path without opening it or following a link. That matters for a FIFO, where
  // opening for reading would block until a writer came; it is described by its type alone.
  fs::file_status st = fs::symlink_status(p);
  if (st.type() == fs::file_type::regular) return "file:" + ReadBytes(p);
  if (st.type() == fs::file_type::directory) {
    std::string out = "dir:";
    for (const auto& e : fs::directory_iterator(p))
      out += e.path().filename().string() + "=" + ReadBytes(e.path()) + ";";
    return out;
  }
  return "other:" + std::to_string(static_cast<int>(st.type()));
}

enum class Outcome { Intact, MovedAside, LeftAlone };
// Outcomes are compared through these words so that a failed assertion prints them and not bare
// enum values.
const char* Name(Outcome o) {
  return o == Outcome::Intact ? "intact" : o == Outcome::MovedAside ? "moved aside" : "left alone";
}

struct LogHarm {
  const char* name;
  std::function<void(const std::string& path)> make;  // applied to a closed known log
  Outcome expected;
};
// GoogleTest finds this by argument lookup and prints the harm's name for a failing parameter,
// where it would otherwise dump the struct's bytes.
void PrintTo(const LogHarm& h, std::ostream* os) { *os << h.name; }

// Zero or more keeps that many bytes from the start; a negative size drops bytes from the end. For
// a file of 20480 bytes, Cut(-4096) keeps 16384.
std::function<void(const std::string&)> Cut(long long size) {
  return [size](const std::string& p) {
    std::string bytes = ReadBytes(p);
    WriteBytes(p, bytes.substr(0, size >= 0 ? static_cast<size_t>(size) : bytes.size() + size));
  };
}
// Flips the lowest bit, so the byte is sure to change whatever it held. At offset 0 the 'S' of
// SQLite's header (0x53) becomes 'R' (0x52).
std::function<void(const std::string&)> FlipByte(long long at) {
  return [at](const std::string& p) {
    std::string bytes = ReadBytes(p);
    size_t i = at >= 0 ? static_cast<size_t>(at) : bytes.size() + at;
    bytes[i] = static_cast<char>(bytes[i] ^ 0x01);
    WriteBytes(p, bytes);
  };
}
// Overwrites page `page` (from 1): the header stays intact, a page of events does not.
std::function<void(const std::string&)> FlipPage(size_t page) {
  return [page](const std::string& p) {
    std::string bytes = ReadBytes(p);
    // A fatal assertion only returns from the lambda it stands in, which is why these harms return
    // void. Page 3 covers bytes 8192 to 12287, so the file must be at least 12288 bytes long.
    ASSERT_GE(bytes.size(), page * kPage);
    for (size_t i = (page - 1) * kPage; i < page * kPage; ++i) bytes[i] = static_cast<char>(0xAB);
    WriteBytes(p, bytes);
  };
}
// Puts a new database made by the given statements in place of whatever was at the path; a path
// with nothing there is fine too, as removing it does nothing. Only the pointer is captured, so
// the SQL text must outlive the returned function, as string literals do.
std::function<void(const std::string&)> Foreign(const char* sql) {
  return [sql](const std::string& p) {
    fs::remove(p);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  };
}

class HarmedLog : public EventLogTest, public ::testing::WithParamInterface<LogHarm> {};

TEST_P(HarmedLog, OpensIntactOrIsMovedAsideUntouchedOrIsLeftAlone) {
  const std::string path = (dir.path / "events.db").string();
  WriteKnownLog(path);
  ASSERT_FALSE(fs::exists(path + "-wal")) << "the known log is one closed file";
  GetParam().make(path);
  // Taken after the harm, so later comparisons are with the harmed file and not with the good log
  // it came from.
  const std::string before = Fingerprint(path);
  // From here on the captured lines belong to opening the harmed log, and their number decides the
  // outcome below.
  CurrentLog().lines.clear();

  auto log = OpenSqliteEventLog(path);
  std::vector<fs::path> aside = LogsAside(dir.path);
  // The outcome is worked out from what can be observed. The moved file is looked for first
  // because moving aside also logs a line; going by the line alone would take a moved log for one
  // left alone. No file and no line means it opened intact.
  Outcome outcome = !aside.empty()               ? Outcome::MovedAside
                    : CurrentLog().lines.empty() ? Outcome::Intact
                                                 : Outcome::LeftAlone;
  // The message checks for an empty list because this assertion can fail with nothing logged.
  // Where the assertion itself is that the list is empty, lines[0] is only evaluated on failure,
  // when a line exists.
  ASSERT_EQ(Name(outcome), Name(GetParam().expected))
      << (CurrentLog().lines.empty() ? "" : CurrentLog().lines[0]);
  log->Append(kKnownEvents + 1, "design", "Later", 1);
  EXPECT_EQ(log->Last(1).at(0).identifier, "Later") << "the run's events are kept";

  switch (outcome) {
    case Outcome::Intact:
      EXPECT_TRUE(HoldsTheKnownLog(*log));
      log.reset();
      // After closing and reopening, the last event has sequence 401: "Later" went into the file
      // behind the 400 known events and not into memory.
      EXPECT_EQ(OpenSqliteEventLog(path)->Last(1).at(0).sequence, kKnownEvents + 1);
      EXPECT_TRUE(CurrentLog().lines.empty()) << CurrentLog().lines[0];
      return;
    case Outcome::MovedAside: {
      ASSERT_EQ(aside.size(), 1u);
      ASSERT_EQ(CurrentLog().lines.size(), 1u);
      EXPECT_NE(CurrentLog().lines[0].find(aside[0].filename().string()), std::string::npos)
          << CurrentLog().lines[0];
      EXPECT_EQ(Fingerprint(aside[0]), before) << "moved aside as it was";
      // The one event is "Later". Nothing from the harmed file is carried over into the new log.
      EXPECT_EQ(log->Last(10).size(), 1u) << "a fresh log";
      log.reset();
      // The fresh log is a real one, and later runs leave the harmed file alone.
      auto again = OpenSqliteEventLog(path);
      EXPECT_EQ(again->Last(10).size(), 1u);
      again->Append(1, "design", "Third", 0);
      again.reset();
      EXPECT_EQ(LogsAside(dir.path).size(), 1u);
      // Still the single line from the first open: the later runs find a good log and have nothing
      // to report.
      EXPECT_EQ(CurrentLog().lines.size(), 1u);
      EXPECT_EQ(Fingerprint(aside[0]), before) << "no later run writes into it";
      return;
    }
    case Outcome::LeftAlone:
      ASSERT_EQ(CurrentLog().lines.size(), 1u);
      EXPECT_NE(CurrentLog().lines[0].find(path), std::string::npos) << CurrentLog().lines[0];
      EXPECT_NE(CurrentLog().lines[0].find("in memory"), std::string::npos)
          << CurrentLog().lines[0];
      log.reset();
      EXPECT_EQ(Fingerprint(path), before) << "nothing written into it";
      // The temporary log lives until the end of this statement, so it has been opened, written to
      // and closed before the fingerprint is taken again.
      OpenSqliteEventLog(path)->Append(1, "design", "Third", 0);
      EXPECT_EQ(Fingerprint(path), before) << "nor by a later run";
      // The list was not cleared after the first run, so 2 means one line from each of the two
      // opens.
      EXPECT_EQ(CurrentLog().lines.size(), 2u) << "each run says so once";
      return;
  }
}

// The names become part of the test names, so they must be unique and use letters and digits only.
// Byte 99 is in the header field recording which SQLite version last wrote the file, so changing
// it must not cost the player the log. ForeignApplicationId has the very columns of the event
// table and differs only in its id, which shows that the id alone is enough to refuse a database.
INSTANTIATE_TEST_SUITE_P(
    Harms, HarmedLog,
    ::testing::Values(
        LogHarm{"CutTo0Bytes", Cut(0), Outcome::MovedAside},
        LogHarm{"CutTo1Byte", Cut(1), Outcome::MovedAside},
        LogHarm{"CutTo100Bytes", Cut(100), Outcome::MovedAside},
        LogHarm{"CutToOnePage", Cut(kPage), Outcome::MovedAside},
        LogHarm{"LastPageCut", Cut(-static_cast<long long>(kPage)), Outcome::MovedAside},
        LogHarm{"HeaderMagic", FlipByte(0), Outcome::MovedAside},
        LogHarm{"HeaderWriteVersion", FlipByte(18), Outcome::MovedAside},
        LogHarm{"HeaderApplicationId", FlipByte(71), Outcome::MovedAside},
        LogHarm{"HeaderWriterVersion", FlipByte(99), Outcome::Intact},
        // The header intact, a page of events overwritten: every later run used to fail
        // each write with "database disk image is malformed".
        LogHarm{"APageOfEvents", FlipPage(3), Outcome::MovedAside},
        LogHarm{"TheLastPage", [](const std::string& p) { FlipPage(fs::file_size(p) / kPage)(p); },
                Outcome::MovedAside},
        LogHarm{"ForeignDatabase", Foreign("CREATE TABLE notes(body TEXT)"), Outcome::MovedAside},
        LogHarm{"ForeignEventsTable",
                Foreign("CREATE TABLE events(at INTEGER, what TEXT); INSERT INTO events "
                        "VALUES(1, 'theirs')"),
                Outcome::MovedAside},
        LogHarm{"ForeignApplicationId",
                Foreign("PRAGMA application_id=7; CREATE TABLE events(seq INTEGER PRIMARY KEY "
                        "AUTOINCREMENT, play INTEGER NOT NULL, wall INTEGER NOT NULL, kind TEXT "
                        "NOT NULL, id TEXT NOT NULL, value REAL NOT NULL)"),
                Outcome::MovedAside},
        LogHarm{"ADirectory",
                [](const std::string& p) {
                  fs::remove(p);
                  fs::create_directories(p);
                  // A file inside makes the fingerprint cover the directory's contents, so that
                  // writing into it or emptying it would show.
                  WriteBytes(fs::path(p) / "inside", "keep me");
                },
                Outcome::LeftAlone},
        LogHarm{"AFifo",
                [](const std::string& p) {
                  // mkfifo fails if the path exists, so the known log has to be removed first.
                  fs::remove(p);
                  ASSERT_EQ(mkfifo(p.c_str(), 0644), 0);
                },
                Outcome::LeftAlone}),
    [](const auto& param) { return std::string(param.param.name); });

// The counterpart of the ForeignApplicationId harm: the same columns, but no application id set,
// which SQLite stores as 0. Such a log is taken over with its events, without a line and without
// moving anything.
TEST_F(EventLogTest, ALogFromBeforeTheApplicationIdIsAdoptedWithItsEvents) {
  const std::string path = (dir.path / "events.db").string();
  Foreign(
      "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY AUTOINCREMENT, play INTEGER NOT "
      "NULL, wall INTEGER NOT NULL, kind TEXT NOT NULL, id TEXT NOT NULL, value REAL NOT NULL); "
      "INSERT INTO events(play, wall, kind, id, value) VALUES(3, 0, 'design', 'Old', 1)")(path);
  OpenSqliteEventLog(path)->Append(4, "design", "New", 0);
  EXPECT_EQ(Ids(OpenSqliteEventLog(path)->Last(10)), (std::vector<std::string>{"Old", "New"}));
  EXPECT_TRUE(CurrentLog().lines.empty()) << CurrentLog().lines[0];
  EXPECT_TRUE(LogsAside(dir.path).empty());
}

TEST_F(EventLogTest, DamageMetDuringPlayMovesTheLogAsideAndTheNextEventsLand) {
  const std::string path = (dir.path / "events.db").string();
  WriteKnownLog(path);
  auto log = OpenSqliteEventLog(path);
  ASSERT_TRUE(CurrentLog().lines.empty());
  // The table's pages go bad under the running game; another connection's commit makes the
  // log read them again. That connection never checkpoints, so the file stays as found.
  std::string bytes = ReadBytes(path);
  // Starts at the second page, so the header page stays good and the damage lies in the pages
  // behind it.
  for (size_t i = kPage; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xAB);
  WriteBytes(path, bytes);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
  // Read after the other connection's commit, since this is the state the running log will come
  // upon.
  const std::string found = ReadBytes(path);

  // This append is the one that meets the damage, and its event must not be lost: the fresh log is
  // expected to hold it as well as the one after it.
  log->Append(500, "design", "AfterDamage", 0);
  log->Append(501, "design", "Next", 0);
  // Closed before the moved file is compared, so the check also covers anything that closing this
  // connection might do to it.
  sqlite3_close(other);
  std::vector<fs::path> aside = LogsAside(dir.path);
  ASSERT_EQ(aside.size(), 1u);
  ASSERT_EQ(CurrentLog().lines.size(), 1u);
  EXPECT_NE(CurrentLog().lines[0].find("moved it to"), std::string::npos) << CurrentLog().lines[0];
  EXPECT_TRUE(ReadBytes(aside[0]) == found) << "moved aside as it was found";
  log.reset();
  EXPECT_EQ(Ids(OpenSqliteEventLog(path)->Last(10)),
            (std::vector<std::string>{"AfterDamage", "Next"}));
  EXPECT_EQ(CurrentLog().lines.size(), 1u);
}

// A log the system will not let the game write. Tests run as root, who may write any file,
// so the log is opened from a child that has given up root.
TEST_F(EventLogTest, AReadOnlyLogIsLeftAsItIsAndTheRunsEventsKeptInMemory) {
  const std::string path = (dir.path / "events.db").string();
  WriteKnownLog(path);
  // With the directory open to all, the child would be able to rename the log or create a new one
  // beside it. Only the file's own permissions stand in the way, so leaving it in place is the
  // log's choice.
  fs::permissions(dir.path, fs::perms::all);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string original = ReadBytes(path);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    // The group goes first, because a process that has given up root may no longer change its
    // group. When the tests don't run as root, both calls are skipped and the file's permissions
    // already apply.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    std::string out;
    {
      auto log = OpenSqliteEventLog(path);
      log->Append(1, "design", "ThisRun", 0);
      std::vector<LoggedEvent> last = log->Last(10);
      out += last.size() == 1 && last[0].identifier == "ThisRun" ? "kept\n" : "lost\n";
    }
    // Gathered after the log is closed, so a line logged while closing would be counted too.
    for (const std::string& line : CurrentLog().lines) out += line + "\n";
    if (write(report[1], out.data(), out.size()) != static_cast<ssize_t>(out.size())) _exit(3);
    // Leaves without running destructors or exit handlers, which in this forked copy would include
    // the fixture's temporary directory, still in use by the parent.
    _exit(0);
  }
  // The read loop below ends when no write end is open any more. The parent's own copy would keep
  // it waiting after the child has gone.
  close(report[1]);
  std::string got;
  char buffer[512];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(got.substr(0, 5), "kept\n") << got;
  // Two newlines in all: one after "kept" and one after the single line the log reported.
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 2) << "one line: " << got;
  EXPECT_NE(got.find("read-only"), std::string::npos) << got;
  EXPECT_TRUE(ReadBytes(path) == original);
  EXPECT_TRUE(LogsAside(dir.path).empty()) << "a read-only log is not damaged";
}

// The killed game of the save's crash test, over the log: killed at a random moment of a
// stream of events, the log opens cleanly with every event up to some point, and counts on.
TEST_F(EventLogTest, AKilledWriterLeavesEveryEventUpToSomePoint) {
  const std::string path = (dir.path / "events.db").string();
  const unsigned seed = std::random_device{}();
  // Puts the seed in every failure message, so the same kill delays can be drawn again, though the
  // scheduling of the two processes will still differ.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> killAfterUs(0, 20'000);
  // Number of events in the log after the previous round. All rounds write to the same file, so it
  // must hold at least these and the new round's first ones.
  int64_t seen = 0;
  for (int round = 0; round < 40 && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      auto log = OpenSqliteEventLog(path);
      for (int i = 0;; ++i) {
        log->Append(i, "design", "Round" + std::to_string(round) + ":" + std::to_string(i), i);
        // The byte goes out after i = 5, which is the sixth append, so six events are certain to
        // have been reported before the parent starts its random wait. The loop has no end of its
        // own; the kill ends it.
        if (i == 5) {
          char byte = 'r';
          if (write(ready[1], &byte, 1) != 1) _exit(3);
        }
      }
    }
    close(ready[1]);
    char byte = 0;
    bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(gen)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Checked only once the child has been killed and reaped, so a failed start leaves no process
    // behind.
    ASSERT_TRUE(started);

    auto log = OpenSqliteEventLog(path);
    ASSERT_TRUE(CurrentLog().lines.empty()) << CurrentLog().lines[0];
    // A log cut off by a kill is expected to recover by itself and must not be treated as damaged.
    ASSERT_TRUE(LogsAside(dir.path).empty());
    std::vector<LoggedEvent> all = log->Last(100000000);
    // With 100 events after the last round, at least 106 are required now. More may be there,
    // depending on how far the child got before the kill.
    ASSERT_GE(all.size(), static_cast<size_t>(seen + 6)) << "this round's first events are kept";
    for (size_t i = 0; i < all.size(); ++i)
      ASSERT_EQ(all[i].sequence, static_cast<int64_t>(i + 1)) << "none missing, none doubled";
    seen = static_cast<int64_t>(all.size());
  }
}

TEST_F(EventLogTest, EventsAreBoundedAndTheLogKeepsItsNewestEvents) {
  const std::string path = (dir.path / "events.db").string();
  // A huge remote value reported in an error at every start must not grow the log by its
  // size each time; a cut never splits a character.
  const std::string huge = "Config:Length:" + std::string(10 << 20, 'x');
  // The limit falls between the two bytes of the accented letter. Cutting at exactly
  // kMaxEventIdentifier bytes would keep half of it, so the whole letter has to go and the result
  // is one byte shorter than the limit.
  const std::string accents = std::string(kMaxEventIdentifier - 1, 'a') + "\xC3\xA9tail";
  for (int run = 0; run < 3; ++run) {
    auto log = OpenSqliteEventLog(path);
    log->Append(run, "error", huge, 3);
  }
  {
    auto log = OpenSqliteEventLog(path);
    // SQLite stores NaN as NULL, which a NOT NULL value column refuses. The event is expected to
    // be kept with the value 0.
    log->Append(4, "design", accents, std::nan(""));
    log->Append(5, std::string(1000, 'k'), "Kind", 0);
  }
  // Three reports of over 10 MiB each went in; a file below 64 KiB shows that identifiers are
  // shortened before they are written.
  EXPECT_LT(fs::file_size(path), 64u << 10);
  std::vector<LoggedEvent> all = OpenSqliteEventLog(path)->Last(10);
  ASSERT_EQ(all.size(), 5u) << "the NaN-valued event is kept too";
  EXPECT_EQ(all[0].identifier, huge.substr(0, kMaxEventIdentifier));
  EXPECT_EQ(all[3].identifier, std::string(kMaxEventIdentifier - 1, 'a'));
  EXPECT_EQ(all[3].value, 0);
  EXPECT_EQ(all[4].kind.size(), kMaxEventKind);

  // Years of play: more than the log keeps, written as one transaction to be quick.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Counts from 1 up to kKeptEvents + 5000 and inserts a row for each number in a single
  // statement. The table already holds 5 events, so the new rows get sequences 6 to kKeptEvents +
  // 5005.
  std::string fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     std::to_string(kKeptEvents + 5000) +
                     ") INSERT INTO events(play, wall, kind, id, value) SELECT i, 0, 'design', "
                     "'Player:Money:Time' || i, 0 FROM n";
  ASSERT_EQ(sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  // Measured before the log is opened and trimmed, so it is the size with all the rows in. Later
  // growth is judged against it.
  const uintmax_t filled = fs::file_size(path);
  auto log = OpenSqliteEventLog(path);
  std::vector<LoggedEvent> kept = log->Last(10'000'000);
  ASSERT_EQ(kept.size(), static_cast<size_t>(kKeptEvents)) << "cut at the open";
  EXPECT_EQ(kept.back().sequence, kKeptEvents + 5005);
  // Keeping the newest kKeptEvents out of sequences up to kKeptEvents + 5005 leaves 5006 as the
  // oldest. Sequences are not renumbered when old events are dropped.
  EXPECT_EQ(kept.front().sequence, 5006);
  // Play goes on for a while: the log stays at its bound and the file stops growing.
  for (int i = 0; i < 3 * kPruneEvery; ++i)
    log->Append(i, "design", "Player:Money:Time" + std::to_string(i), 0);
  kept = log->Last(10'000'000);
  // Trimming happens only now and then, so up to kPruneEvery events may stand above the bound
  // between two trims.
  EXPECT_LE(kept.size(), static_cast<size_t>(kKeptEvents + kPruneEvery));
  EXPECT_EQ(kept.back().identifier, "Player:Money:Time" + std::to_string(3 * kPruneEvery - 1));
  log.reset();
  EXPECT_LE(fs::file_size(path), filled + (64u << 10));
}

// `hayloft --events` on what is not a readable log: one line saying what is wrong, at once.
TEST_F(EventLogTest, ReadingWhatIsNoLogSaysWhatIsWrongInOneLine) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* said;
  } cases[] = {
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "a FIFO"},
      {"a directory", [](const std::string& p) { fs::create_directories(p); }, "a directory"},
      {"an empty file", [](const std::string& p) { WriteBytes(p, ""); }, "empty"},
      {"a damaged page",
       [](const std::string& p) {
         WriteKnownLog(p);
         FlipPage(3)(p);
       },
       "damaged"},
      {"text", [](const std::string& p) { WriteBytes(p, std::string(5000, 't')); }, "damaged"},
      {"another program's database", Foreign("CREATE TABLE notes(body TEXT)"), "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir.path / (std::string(c.name) + ".db")).string();
    c.make(path);
    const std::string before = Fingerprint(path);
    std::vector<LoggedEvent> out;
    std::string error;
    EXPECT_FALSE(ReadSqliteEvents(path, 50, out, error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // Reading must leave even a damaged file where it is. Moving it aside is for opening the log
    // to write.
    EXPECT_EQ(Fingerprint(path), before);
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
  // Twelve bytes end well before the line does, so the file is left with a last line that has no
  // newline, as after a crash in the middle of a write.
  WriteBytes(path, bytes + FormatEventLine(half).substr(0, 12));
  auto log = OpenFileEventLog(path.string());
  log->Append(3, "design", "After", 3);
  EXPECT_EQ(Ids(log->Last(10)), (std::vector<std::string>{"Whole", "After"}));
  // Read again through a new log, which shows that the cut tail is gone from the file too and that
  // "After" was not joined onto it.
  EXPECT_EQ(Ids(OpenFileEventLog(path.string())->Last(10)),
            (std::vector<std::string>{"Whole", "After"}));
  // The cut event does not count: its number 2 goes to the next event, so the sequence has no gap.
  EXPECT_EQ(log->Last(10).back().sequence, 2);
}

TEST_F(EventLogTest, ALongLineFileKeepsItsNewerEventsAndCountsOn) {
  fs::path path = dir.path / "events.log";
  std::string bytes;
  int64_t n = 0;
  // Writes the lines as text, numbered from 1 without gaps, until the file passes 600 KiB. This
  // reaches the size limit without depending on the log's own appends.
  while (bytes.size() < (600u << 10)) {
    ++n;
    bytes += FormatEventLine({n, n, 0, "design", "Player:Money:Time" + std::to_string(n), 0});
  }
  WriteBytes(path, bytes);
  auto log = OpenFileEventLog(path.string());
  log->Append(n + 1, "design", "Newest", 0);
  log.reset();
  // Falling from over 600 KiB to under 300 KiB shows that older events were dropped; the checks
  // below show that they went from the front only.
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
  // The callback refers to the local counter and is called once more when the log is closed, so
  // the counter must be declared before the log.
  auto log = OpenFileEventLog((dir.path / "events.log").string(), [&copies] { ++copies; });
  log->Tick(2.0f);
  EXPECT_EQ(copies, 0);  // nothing new
  log->Append(1, "design", "A", 0);
  log->Tick(0.25f);
  EXPECT_EQ(copies, 1);  // the last copy was long ago
  log->Append(1, "design", "B", 0);
  // B waits, as only 0.5 s have passed since the copy made for A. The next tick brings it to 1.0 s
  // and the copy is made. The 5 s after that bring none, because nothing was appended in between.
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
  // The first newline found is the last character, so the one inside the identifier has been
  // escaped and the event stays on one line.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  LoggedEvent back;
  // The parser takes a line without its closing newline.
  ASSERT_TRUE(ParseEventLine(line.substr(0, line.size() - 1), back));
  EXPECT_EQ(back.sequence, 42);
  EXPECT_EQ(back.playTime, 7);
  EXPECT_EQ(back.wallTime, 1'700'000'000'123);
  EXPECT_EQ(back.identifier, e.identifier);
  EXPECT_DOUBLE_EQ(back.value, 1.5);
  // Each text breaks one rule: no fields at all, one field too few, one too many, a sequence that
  // is not a number, an unknown escape, a sequence of 0, and a value with something after the
  // number.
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
  // Splits the table on the understanding that every line, the last one included, ends in a
  // newline.
  for (size_t start = 0; start < table.size();) {
    size_t end = table.find('\n', start);
    lines.push_back(table.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("seq  play", 0), 0u);
  EXPECT_NE(lines[2].find("Ad:Request:Interval:Time000190"), std::string::npos);
  // The identifier's newline is shown as a backslash and an n, which is what keeps three events to
  // three lines below the header.
  EXPECT_NE(lines[3].find("two\\nlines"), std::string::npos);
  // Columns line up: every identifier starts where the header's does.
  size_t column = lines[0].find("identifier");
  EXPECT_EQ(lines[1].find("Analytics"), column);
  EXPECT_EQ(lines[2].find("Ad:"), column);
  // The first column is as wide as its heading "seq", so 13 gets one space in front, and two
  // spaces separate it from the next column.
  EXPECT_EQ(lines[3].substr(0, 5), " 13  ");  // numbers to the right
}

}  // namespace
}  // namespace hl
