// The device's log of analytics events: every event the game reports, kept where a crash
// cannot take it. Desktop: a SQLite table in events.db beside the save, one commit per
// event. Web: a text file on the browser's storage beside the save, one line per event,
// appended as it happens and copied to the browser at most once a second. `hayloft
// --events` prints the end of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hl {

struct LoggedEvent {
  int64_t sequence = 0;  // 1, 2, 3, … over the log's whole life
  int64_t playTime = 0;  // whole seconds of play, as the game's clock said
  int64_t wallTime = 0;  // milliseconds since 1970 (UTC)
  std::string kind;      // "design", "ad", "error", "dimension", "init", "activation"
  std::string identifier;
  double value = 0;
};

class EventLog {
 public:
  virtual ~EventLog() = default;
  // Stamps the event with the next sequence number and the wall clock, and keeps it.
  virtual void Append(int64_t playTime, std::string_view kind, std::string_view identifier,
                      double value) = 0;
  // The last `count` events, oldest first.
  virtual std::vector<LoggedEvent> Last(size_t count) = 0;
  // Called once per frame with its real time.
  virtual void Tick(float unscaledSeconds) {}
};

// What every log keeps of an event: the kind and identifier cut to their bounds (on a
// UTF-8 character's boundary), so that a huge remote value reported in an error cannot
// grow the log by its size at every start, and a NaN value as 0.
constexpr size_t kMaxEventKind = 32;
constexpr size_t kMaxEventIdentifier = 256;
struct BoundedEvent {
  BoundedEvent(std::string_view kind, std::string_view identifier, double value);
  std::string_view kind, identifier;
  double value;
};

// The SQLite log keeps the newest kKeptEvents events: at one event every ten seconds of
// play and a few more per purchase, some four days of play, at most about 15 MB. Older
// ones are deleted at each open and every kPruneEvery appends.
constexpr int64_t kKeptEvents = 100000;
constexpr int kPruneEvery = 1000;

// Kept in memory only: the fallback where no file can be used, and the tests' log.
std::unique_ptr<EventLog> MakeMemoryEventLog();

// The SQLite log at `path` (desktop builds only). Never fails: a file that is not an
// event log (damaged, foreign, empty) is moved aside untouched as
// "<path>.corrupt-<unix time>" and a fresh one started, here or when an append meets
// damage; when no file can be used (a directory, FIFO or device at `path`, a read-only
// file) the run's events are kept in memory. Each case is one log line.
std::unique_ptr<EventLog> OpenSqliteEventLog(const std::string& path);
// The last `count` events of the SQLite log at `path`, read without changing it. False
// with `error` set, in one line, when there is no readable log there: nothing, no file
// (a FIFO is never opened), or a damaged or foreign one.
bool ReadSqliteEvents(const std::string& path, size_t count, std::vector<LoggedEvent>& out,
                      std::string& error);

// The line-per-event log at `path`. `afterWrite` runs, at most once a second, after
// events were appended (the web build copies the folder to the browser's storage there).
// A line cut short by a crash is dropped; so is a log that is no event log. Never fails.
std::unique_ptr<EventLog> OpenFileEventLog(const std::string& path,
                                           std::function<void()> afterWrite = nullptr);
// One event as a line of that file (with its newline), and back. Tabs, newlines and
// backslashes in texts are escaped.
std::string FormatEventLine(const LoggedEvent& e);
bool ParseEventLine(std::string_view line, LoggedEvent& out);

// The events as a table with a header: sequence, play time, local wall time, kind,
// identifier, value.
std::string FormatEventTable(const std::vector<LoggedEvent>& events);

// Milliseconds since 1970 on the wall clock.
int64_t WallMillis();

}  // namespace hl
