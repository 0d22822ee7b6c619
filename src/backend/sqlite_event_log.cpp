// The desktop's event log: one SQLite table in its own file, events.db beside the save.
// Each event is its own commit in WAL mode, so an event the game reported is in the file
// even if the game crashes a moment later; events are rare enough (a few a minute) that
// a commit each costs nothing worth batching for.
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "backend/event_log.h"
#include "platform/log.h"

namespace hl {
namespace {

constexpr int kBusyTimeoutMs = 250;

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS events("
    "seq INTEGER PRIMARY KEY AUTOINCREMENT, play INTEGER NOT NULL, wall INTEGER NOT NULL, "
    "kind TEXT NOT NULL, id TEXT NOT NULL, value REAL NOT NULL)";
constexpr const char* kInsert =
    "INSERT INTO events(play, wall, kind, id, value) VALUES(?1, ?2, ?3, ?4, ?5)";
constexpr const char* kSelectLast =
    "SELECT seq, play, wall, kind, id, value FROM "
    "(SELECT * FROM events ORDER BY seq DESC LIMIT ?1) ORDER BY seq";

std::string Text(sqlite3_stmt* s, int column) {
  const unsigned char* t = sqlite3_column_text(s, column);
  return t ? std::string(reinterpret_cast<const char*>(t),
                         static_cast<size_t>(sqlite3_column_bytes(s, column)))
           : std::string();
}

// Runs `select` (kSelectLast, bound) to its end into `out`.
bool ReadRows(sqlite3_stmt* select, size_t count, std::vector<LoggedEvent>& out) {
  out.clear();
  sqlite3_bind_int64(select, 1, static_cast<sqlite3_int64>(count));
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    out.push_back({sqlite3_column_int64(select, 0), sqlite3_column_int64(select, 1),
                   sqlite3_column_int64(select, 2), Text(select, 3), Text(select, 4),
                   sqlite3_column_double(select, 5)});
  }
  sqlite3_reset(select);
  return rc == SQLITE_DONE;
}

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

class SqliteEventLog final : public EventLog {
 public:
  explicit SqliteEventLog(std::string path) : path_(std::move(path)) {}
  ~SqliteEventLog() override { Close(); }
  SqliteEventLog(const SqliteEventLog&) = delete;
  SqliteEventLog& operator=(const SqliteEventLog&) = delete;

  // Opens or creates the log; false with `error` set, and `damaged` when the file is
  // there but no event log.
  bool Open(std::string& error, bool& damaged);
  void Close() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(select_);
    insert_ = select_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

  void Append(int64_t playTime, std::string_view kind, std::string_view identifier,
              double value) override {
    sqlite3_bind_int64(insert_, 1, playTime);
    sqlite3_bind_int64(insert_, 2, WallMillis());
    sqlite3_bind_text(insert_, 3, kind.data(), static_cast<int>(kind.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 4, identifier.data(), static_cast<int>(identifier.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_double(insert_, 5, value);
    int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    if (rc != SQLITE_DONE && !failureReported_) {
      // Reported once; the game goes on, the events that cannot be kept are lost.
      failureReported_ = true;
      CurrentLog().Error("event log " + path_ + ": cannot write (" + sqlite3_errmsg(db_) + ")");
    }
  }

  std::vector<LoggedEvent> Last(size_t count) override {
    std::vector<LoggedEvent> out;
    ReadRows(select_, count, out);
    return out;
  }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  bool failureReported_ = false;
};

bool SqliteEventLog::Open(std::string& error, bool& damaged) {
  damaged = false;
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path_).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  int rc =
      sqlite3_open_v2(path_.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  auto fail = [&](int code) {
    error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    damaged = IsDamage(code);
    Close();
    return false;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // WAL with NORMAL sync: a commit is in the file once it returns, which is what a crash
  // of the game needs; a power cut may lose the last few.
  rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                    nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  rc = sqlite3_exec(db_, kCreate, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  rc = sqlite3_prepare_v3(db_, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr);
  // A table of this name with other columns: someone else's file.
  if (rc == SQLITE_ERROR) {
    error = sqlite3_errmsg(db_);
    damaged = true;
    Close();
    return false;
  }
  if (rc != SQLITE_OK) return fail(rc);
  rc = sqlite3_prepare_v3(db_, kSelectLast, -1, SQLITE_PREPARE_PERSISTENT, &select_, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  return true;
}

}  // namespace

std::unique_ptr<EventLog> OpenSqliteEventLog(const std::string& path) {
  auto log = std::make_unique<SqliteEventLog>(path);
  std::string error;
  bool damaged = false;
  if (log->Open(error, damaged)) return log;
  if (damaged) {
    std::error_code ec;
    std::string aside =
        path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::filesystem::rename(path, aside, ec);
    for (const char* companion : {"-wal", "-shm"})
      std::filesystem::rename(path + companion, aside + companion, ec);
    log = std::make_unique<SqliteEventLog>(path);
    std::string again;
    if (log->Open(again, damaged)) {
      CurrentLog().Error("event log " + path + " is damaged (" + error + "); moved it to " + aside +
                         " and started a new one");
      return log;
    }
    error = again;
  }
  CurrentLog().Error("cannot open event log " + path + " (" + error +
                     "); events are kept in memory");
  return MakeMemoryEventLog();
}

bool ReadSqliteEvents(const std::string& path, size_t count, std::vector<LoggedEvent>& out,
                      std::string& error) {
  out.clear();
  if (!std::filesystem::exists(path)) {
    error = "no event log at " + path;
    return false;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* select = nullptr;
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    rc = sqlite3_prepare_v2(db, kSelectLast, -1, &select, nullptr);
  }
  bool ok = rc == SQLITE_OK && ReadRows(select, count, out);
  if (!ok) error = path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  sqlite3_finalize(select);
  sqlite3_close(db);
  return ok;
}

}  // namespace hl
