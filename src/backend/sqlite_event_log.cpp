// The desktop's event log: one SQLite table in its own file, events.db beside the save.
// Each event is its own commit in WAL mode, so an event the game reported is in the file
// even if the game crashes a moment later; events are rare enough (a few a minute) that
// a commit each costs nothing worth batching for.
//
// The file is taken only once it has proved to be our log, with the checks the save
// makes (sqlite_file.h): a damaged or foreign file is moved aside untouched and a fresh
// log started, and so is one that an append finds damaged during play. What is not a file
// at all (a directory, a FIFO, a device) is left alone and the run's events kept in
// memory, as they are for a log the system will not let the game write.
//
// The log stays bounded: identifiers are cut (BoundedEvent), and the oldest events beyond
// kKeptEvents are deleted at every open and every kPruneEvery appends. SQLite reuses the
// freed pages, so the file stops growing at the size those events take.
#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "backend/event_log.h"
#include "backend/move_aside.h"
#include "backend/sqlite_file.h"
#include "platform/log.h"

namespace hl {
namespace {

// "HLEV" in the header's application id field: this file is a Hayloft event log.
constexpr int kApplicationId = 0x484c4556;
constexpr const char* kCreate =
    "CREATE TABLE events("
    "seq INTEGER PRIMARY KEY AUTOINCREMENT, play INTEGER NOT NULL, wall INTEGER NOT NULL, "
    "kind TEXT NOT NULL, id TEXT NOT NULL, value REAL NOT NULL)";
const SqliteShape kShape{kApplicationId,
                         {"table|events|events|" + std::string(kCreate) + "|",
                          "table|sqlite_sequence|sqlite_sequence|CREATE TABLE "
                          "sqlite_sequence(name,seq)|"},
                         "event log"};

constexpr const char* kInsert =
    "INSERT INTO events(play, wall, kind, id, value) VALUES(?1, ?2, ?3, ?4, ?5)";
constexpr const char* kSelectLast =
    "SELECT seq, play, wall, kind, id, value FROM "
    "(SELECT * FROM events ORDER BY seq DESC LIMIT ?1) ORDER BY seq";
constexpr const char* kPrune = "DELETE FROM events WHERE seq <= (SELECT max(seq) FROM events) - ?1";

std::string Text(sqlite3_stmt* s, int column) {
  const unsigned char* t = sqlite3_column_text(s, column);
  return t ? std::string(reinterpret_cast<const char*>(t),
                         static_cast<size_t>(sqlite3_column_bytes(s, column)))
           : std::string();
}

// Runs `select` (kSelectLast, bound) to its end into `out`.
bool ReadRows(sqlite3_stmt* select, size_t count, std::vector<LoggedEvent>& out) {
  out.clear();
  sqlite3_bind_int64(select, 1, static_cast<sqlite3_int64>(std::min<size_t>(count, INT64_MAX)));
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    out.push_back({sqlite3_column_int64(select, 0), sqlite3_column_int64(select, 1),
                   sqlite3_column_int64(select, 2), Text(select, 3), Text(select, 4),
                   sqlite3_column_double(select, 5)});
  }
  sqlite3_reset(select);
  return rc == SQLITE_DONE;
}

enum class OpenResult { Ok, NotALog, ReadOnly, Unusable };

class SqliteEventLog final : public EventLog {
 public:
  explicit SqliteEventLog(std::string path) : path_(std::move(path)) {}
  ~SqliteEventLog() override { Close(); }
  SqliteEventLog(const SqliteEventLog&) = delete;
  SqliteEventLog& operator=(const SqliteEventLog&) = delete;

  // Opens or creates the log; on failure `error` says why in one line.
  OpenResult Open(std::string& error);
  void Close() {
    for (sqlite3_stmt** s : {&insert_, &select_, &prune_}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
  }

  void Append(int64_t playTime, std::string_view kind, std::string_view identifier,
              double value) override;
  std::vector<LoggedEvent> Last(size_t count) override {
    std::vector<LoggedEvent> out;
    if (!insert_) return memory_ ? memory_->Last(count) : out;
    ReadRows(select_, count, out);
    return out;
  }

 private:
  int Insert(int64_t playTime, std::string_view kind, std::string_view identifier, double value);
  bool Prune();
  bool StartAfresh(const std::string& why);

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* prune_ = nullptr;
  int sincePrune_ = 0;
  bool failureReported_ = false;
  // Where events go once no file can take them.
  std::unique_ptr<EventLog> memory_;
};

OpenResult SqliteEventLog::Open(std::string& error) {
  std::string what;
  switch (LookAtPath(path_, what)) {
    case PathKind::Other:
      error = "it is " + what + ", not a file";
      return OpenResult::Unusable;
    case PathKind::Empty:
      error = "the file is empty (0 bytes)";
      return OpenResult::NotALog;
    default:
      break;
  }
  db_ = OpenSqliteFile(path_, false, error);
  if (!db_) return OpenResult::Unusable;
  auto fail = [&](int rc) {
    error = SqliteWhy(rc, db_);
    return IsSqliteDamage(rc) ? OpenResult::NotALog : OpenResult::Unusable;
  };
  Recognised known = RecogniseSqliteFile(db_, path_, kShape, error);
  if (known == Recognised::NotOurs) return OpenResult::NotALog;
  if (known == Recognised::Unusable) return OpenResult::Unusable;
  if (sqlite3_db_readonly(db_, "main") == 1) {
    error = "it is read-only";
    return OpenResult::ReadOnly;
  }
  if (known != Recognised::Ours) {
    // A new file gets our id and table, a log from before the id its id, in one
    // transaction.
    std::string sql = "BEGIN IMMEDIATE; PRAGMA application_id=" + std::to_string(kApplicationId) +
                      ";" + (known == Recognised::Fresh ? std::string(kCreate) + ";" : "") +
                      "COMMIT";
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      OpenResult result = fail(rc);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return result;
    }
  }
  // WAL with NORMAL sync: a commit is in the file once it returns, which is what a crash
  // of the game needs; a power cut may lose the last few.
  int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr,
                        nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  for (auto [statement, sql] : {std::pair{&insert_, kInsert}, std::pair{&select_, kSelectLast},
                                std::pair{&prune_, kPrune}}) {
    rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  }
  if (!Prune()) return fail(sqlite3_errcode(db_));
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return OpenResult::Ok;
}

bool SqliteEventLog::Prune() {
  sincePrune_ = 0;
  sqlite3_bind_int64(prune_, 1, kKeptEvents);
  int rc = sqlite3_step(prune_);
  sqlite3_reset(prune_);
  return rc == SQLITE_DONE;
}

int SqliteEventLog::Insert(int64_t playTime, std::string_view kind, std::string_view identifier,
                           double value) {
  sqlite3_bind_int64(insert_, 1, playTime);
  sqlite3_bind_int64(insert_, 2, WallMillis());
  sqlite3_bind_text(insert_, 3, kind.data(), static_cast<int>(kind.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(insert_, 4, identifier.data(), static_cast<int>(identifier.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_double(insert_, 5, value);
  int rc = sqlite3_step(insert_);
  sqlite3_reset(insert_);
  return rc;
}

void SqliteEventLog::Append(int64_t playTime, std::string_view kind, std::string_view identifier,
                            double value) {
  BoundedEvent e(kind, identifier, value);
  if (!insert_) {
    if (memory_) memory_->Append(playTime, e.kind, e.identifier, e.value);
    return;
  }
  int rc = Insert(playTime, e.kind, e.identifier, e.value);
  // Damage met during play: every later event would fail the same way, on every run.
  if (IsSqliteDamage(rc) && StartAfresh(SqliteWhy(rc, db_))) {
    Append(playTime, e.kind, e.identifier, e.value);
    return;
  }
  if (rc != SQLITE_DONE && !failureReported_ && insert_) {
    // Reported once; the game goes on, the events that cannot be kept are lost.
    failureReported_ = true;
    CurrentLog().Error("event log " + path_ + ": cannot write (" + SqliteWhy(rc, db_) + ")");
  }
  if (rc == SQLITE_DONE && ++sincePrune_ >= kPruneEvery) Prune();
}

// The file goes aside as it is (no checkpoint into it), and the log goes on in a fresh
// one; when none can be made, in memory.
bool SqliteEventLog::StartAfresh(const std::string& why) {
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  Close();
  std::string moveError, error;
  std::string aside = MoveAside(path_, moveError);
  if (!aside.empty() && Open(error) == OpenResult::Ok) {
    CurrentLog().Error("event log " + path_ + " is damaged (" + why + "); moved it to " + aside +
                       " and started a new one");
    return true;
  }
  Close();
  CurrentLog().Error("event log " + path_ + " is damaged (" + why + ") and " +
                     (aside.empty() ? "could not be moved aside (" + moveError + ")"
                                    : "no new one can be started (" + error + ")") +
                     "; events are kept in memory for this run");
  memory_ = MakeMemoryEventLog();
  return true;
}

}  // namespace

std::unique_ptr<EventLog> OpenSqliteEventLog(const std::string& path) {
  auto log = std::make_unique<SqliteEventLog>(path);
  std::string error;
  OpenResult result = log->Open(error);
  if (result == OpenResult::Ok) return log;
  log.reset();  // the file must be closed before it can be moved
  if (result == OpenResult::NotALog) {
    std::string moveError;
    std::string aside = MoveAside(path, moveError);
    if (aside.empty()) {
      error += "; could not move it aside: " + moveError;
    } else {
      log = std::make_unique<SqliteEventLog>(path);
      std::string again;
      if (log->Open(again) == OpenResult::Ok) {
        CurrentLog().Error("event log " + path + " is damaged (" + error + "); moved it to " +
                           aside + " and started a new one");
        return log;
      }
      log.reset();
      error += "; moved it to " + aside + " but cannot start a new one: " + again;
    }
  }
  CurrentLog().Error("cannot use event log " + path + " (" + error +
                     "); events are kept in memory for this run");
  return MakeMemoryEventLog();
}

bool ReadSqliteEvents(const std::string& path, size_t count, std::vector<LoggedEvent>& out,
                      std::string& error) {
  out.clear();
  std::string what;
  switch (LookAtPath(path, what)) {
    case PathKind::Missing:
      error = "no event log at " + path;
      return false;
    case PathKind::Other:
      // Opening a FIFO would wait for a writer for ever.
      error = path + " is " + what + ", not an event log";
      return false;
    case PathKind::Empty:
      error = path + " is empty (0 bytes), not an event log";
      return false;
    case PathKind::File:
      break;
  }
  sqlite3* db = OpenSqliteFile(path, true, error);
  if (!db) {
    error = path + ": " + error;
    return false;
  }
  std::string why;
  Recognised known = RecogniseSqliteFile(db, path, kShape, why);
  bool ok = known == Recognised::Ours || known == Recognised::OursWithoutId;
  if (known == Recognised::NotOurs) error = path + " is damaged or no event log (" + why + ")";
  if (known == Recognised::Unusable) error = path + ": " + why;
  if (known == Recognised::Fresh) error = path + " holds no event log";
  sqlite3_stmt* select = nullptr;
  if (ok) {
    int rc = sqlite3_prepare_v2(db, kSelectLast, -1, &select, nullptr);
    ok = rc == SQLITE_OK && ReadRows(select, count, out);
    if (!ok) error = path + ": " + SqliteWhy(rc, db);
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return ok;
}

}  // namespace hl
