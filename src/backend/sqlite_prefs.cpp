// The save on disk: the settings store over one SQLite table in WAL mode. Reads and writes
// go to an in-memory copy at once; the changes reach the database together, in one
// transaction, at most once per second of play, on Save, on DeleteAll and at exit. A crash
// therefore loses at most the last second of play and never leaves a half-written save.
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/log.h"
#include "platform/prefs.h"

namespace hl {
namespace {

// How a value is kept in the table's kind column. The numbers are part of the file
// format: never renumber them.
enum class Kind : int { Int = 0, Float = 1, Text = 2 };

constexpr float kCommitInterval = 1.0f;
// Long enough to ride out a reader that holds the file for a moment; short enough that a
// frame waiting on a second copy of the game does not freeze it.
constexpr int kBusyTimeoutMs = 250;

enum class OpenResult { Ok, NotASave, Unusable };

class SqlitePrefs final : public Prefs {
 public:
  explicit SqlitePrefs(std::string path) : path_(std::move(path)) {}
  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  // Opens (or creates) the database and loads every row. On failure `error` says why.
  OpenResult Open(std::string& error);

  int GetInt(std::string_view key, int def) override;
  void SetInt(std::string_view key, int value) override { Put(key, value); }
  float GetFloat(std::string_view key, float def) override;
  void SetFloat(std::string_view key, float value) override { Put(key, value); }
  std::string GetString(std::string_view key, std::string_view def) override;
  void SetString(std::string_view key, std::string_view value) override {
    Put(key, std::string(value));
  }
  bool HasKey(std::string_view key) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Save() override { Commit(); }
  void Tick(float unscaledSeconds) override;

 private:
  // A deleted key stays in the map as monostate until the commit that removes its row.
  using Value = std::variant<std::monostate, int, float, std::string>;
  struct Entry {
    Value value;
    bool dirty = false;
  };
  using Node = StringMap<Entry>::value_type;

  template <class T>
  const T* Find(std::string_view key) const;
  void Put(std::string_view key, Value value);
  void MarkDirty(Node& node);
  bool Step(sqlite3_stmt* statement);
  bool WriteRow(Node& node);
  bool Commit();
  void Close();

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;

  StringMap<Entry> entries_;
  // Nodes of entries_ changed since the last commit. Pointers to unordered_map nodes
  // survive rehashing, and nodes are erased only where this list is emptied as well (a
  // commit, DeleteAll). Its capacity is kept, so a steady frame's writes allocate nothing.
  std::vector<Node*> dirty_;
  // DeleteAll happened since the last commit: the next commit empties the table first.
  bool clearPending_ = false;
  float sinceCommit_ = 0;
  // A failing commit is retried every second; it is reported once, not every time.
  bool failureReported_ = false;
};

bool IsNotASave(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

OpenResult SqlitePrefs::Open(std::string& error) {
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path_).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) {
    error = "cannot create folder " + parent.string() + ": " + ec.message();
    return OpenResult::Unusable;
  }

  int rc =
      sqlite3_open_v2(path_.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return OpenResult::Unusable;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Until the file has proved to be a save, closing must not checkpoint a WAL into it: a
  // damaged save is moved aside exactly as it was found.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  auto failure = [&](int code) {
    error = sqlite3_errmsg(db_);
    return IsNotASave(code) ? OpenResult::NotASave : OpenResult::Unusable;
  };

  // quick_check is the first statement to read the file, so a file that is not a database
  // shows up here, before anything writes to it. It reads every page: a save is a few
  // kilobytes, and damage is better found now than by a write failing during play.
  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &check, nullptr);
  if (rc != SQLITE_OK) return failure(rc);
  rc = sqlite3_step(check);
  std::string verdict;
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(check, 0);
    verdict = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW) return failure(rc);
  if (verdict != "ok") {
    // The verdict spans lines; the report must stay one line.
    for (char& c : verdict) c = c == '\n' ? ' ' : c;
    error = "integrity check: " + verdict;
    return OpenResult::NotASave;
  }

  // NORMAL sync in WAL mode survives a crash of the game; a power cut may roll back the
  // last commits but cannot corrupt the file.
  rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                    nullptr);
  if (rc != SQLITE_OK) return failure(rc);

  rc = sqlite3_exec(db_,
                    "CREATE TABLE IF NOT EXISTS prefs("
                    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure(rc);

  struct {
    sqlite3_stmt** statement;
    const char* sql;
  } statements[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&put_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"},
      {&erase_, "DELETE FROM prefs WHERE key = ?1"},
      {&clear_, "DELETE FROM prefs"},
  };
  for (auto& s : statements) {
    rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.statement, nullptr);
    // A database whose prefs table has other columns is someone else's file.
    if (rc != SQLITE_OK) {
      error = sqlite3_errmsg(db_);
      return (rc & 0xff) == SQLITE_ERROR || IsNotASave(rc) ? OpenResult::NotASave
                                                           : OpenResult::Unusable;
    }
  }

  sqlite3_stmt* select = nullptr;
  rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
  if (rc != SQLITE_OK) return failure(rc);
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    int keyBytes = sqlite3_column_bytes(select, 0);
    Value value;
    switch (static_cast<Kind>(sqlite3_column_int(select, 1))) {
      case Kind::Int:
        value = sqlite3_column_int(select, 2);
        break;
      case Kind::Float:
        value = static_cast<float>(sqlite3_column_double(select, 2));
        break;
      case Kind::Text: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
        value = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(select, 2)));
        break;
      }
      default:
        continue;  // a kind this build does not know: leave the row alone
    }
    if (key) entries_.emplace(std::string(key, static_cast<size_t>(keyBytes)), Entry{value});
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) return failure(rc);

  dirty_.reserve(64);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return OpenResult::Ok;
}

SqlitePrefs::~SqlitePrefs() {
  if (put_ && !Commit()) {
    CurrentLog().Error("save " + path_ +
                       ": the last changes could not be written: " + sqlite3_errmsg(db_));
  }
  Close();
}

void SqlitePrefs::Close() {
  for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &put_, &erase_, &clear_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  sqlite3_close(db_);
  db_ = nullptr;
}

template <class T>
const T* SqlitePrefs::Find(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : std::get_if<T>(&it->second.value);
}

int SqlitePrefs::GetInt(std::string_view key, int def) {
  const int* v = Find<int>(key);
  return v ? *v : def;
}

float SqlitePrefs::GetFloat(std::string_view key, float def) {
  const float* v = Find<float>(key);
  return v ? *v : def;
}

std::string SqlitePrefs::GetString(std::string_view key, std::string_view def) {
  const std::string* v = Find<std::string>(key);
  return v ? *v : std::string(def);
}

bool SqlitePrefs::HasKey(std::string_view key) {
  auto it = entries_.find(key);
  return it != entries_.end() && !std::holds_alternative<std::monostate>(it->second.value);
}

void SqlitePrefs::MarkDirty(Node& node) {
  if (node.second.dirty) return;
  node.second.dirty = true;
  dirty_.push_back(&node);
}

void SqlitePrefs::Put(std::string_view key, Value value) {
  auto it = entries_.find(key);
  if (it == entries_.end()) it = entries_.emplace(std::string(key), Entry{}).first;
  it->second.value = std::move(value);
  MarkDirty(*it);
}

void SqlitePrefs::DeleteKey(std::string_view key) {
  auto it = entries_.find(key);
  if (it == entries_.end() || std::holds_alternative<std::monostate>(it->second.value)) return;
  it->second.value = std::monostate{};
  MarkDirty(*it);
}

void SqlitePrefs::DeleteAll() {
  entries_.clear();
  dirty_.clear();
  clearPending_ = true;
  Commit();
}

void SqlitePrefs::Tick(float unscaledSeconds) {
  if (sinceCommit_ < kCommitInterval) sinceCommit_ += unscaledSeconds;
  if (sinceCommit_ >= kCommitInterval && (!dirty_.empty() || clearPending_)) Commit();
}

bool SqlitePrefs::Step(sqlite3_stmt* statement) {
  int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

bool SqlitePrefs::WriteRow(Node& node) {
  const std::string& key = node.first;
  const Value& value = node.second.value;
  // Keys and texts are bound, never spliced into the SQL: any text is a valid key.
  // SQLITE_STATIC is safe because the node outlives the step.
  if (std::holds_alternative<std::monostate>(value)) {
    sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return Step(erase_);
  }
  sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(put_, 2, static_cast<int>(Kind::Int));
    sqlite3_bind_int(put_, 3, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    sqlite3_bind_int(put_, 2, static_cast<int>(Kind::Float));
    sqlite3_bind_double(put_, 3, static_cast<double>(*f));
  } else {
    const std::string& text = std::get<std::string>(value);
    sqlite3_bind_int(put_, 2, static_cast<int>(Kind::Text));
    sqlite3_bind_text(put_, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  return Step(put_);
}

bool SqlitePrefs::Commit() {
  if (dirty_.empty() && !clearPending_) return true;
  sinceCommit_ = 0;

  bool ok = Step(begin_);
  if (ok && clearPending_) ok = Step(clear_);
  for (size_t i = 0; ok && i < dirty_.size(); ++i) ok = WriteRow(*dirty_[i]);
  if (ok) ok = Step(commit_);
  if (!ok) {
    // Nothing of this batch landed; it stays pending in full for the next try.
    std::string why = sqlite3_errmsg(db_);
    if (sqlite3_get_autocommit(db_) == 0) Step(rollback_);
    if (!failureReported_) {
      CurrentLog().Error("save " + path_ + ": cannot write, will retry: " + why);
      failureReported_ = true;
    }
    return false;
  }

  failureReported_ = false;
  clearPending_ = false;
  for (Node* node : dirty_) {
    if (std::holds_alternative<std::monostate>(node->second.value)) {
      entries_.erase(entries_.find(node->first));
    } else {
      node->second.dirty = false;
    }
  }
  dirty_.clear();
  return true;
}

// Moves a damaged save and its WAL companions aside as "<name>.corrupt-<unix time>", so
// the player's data can still be looked at, and returns the new name ("" on failure).
std::string MoveAside(const std::string& path, std::string& error) {
  std::string aside =
      path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  // Two damaged saves within a second must not overwrite each other.
  for (int n = 1; std::filesystem::exists(aside); ++n) {
    aside = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
            std::to_string(n);
  }
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    error = ec.message();
    return "";
  }
  // A stale WAL left beside a fresh database would be replayed into it.
  for (const char* companion : {"-wal", "-shm"}) {
    if (std::filesystem::exists(path + companion)) {
      std::filesystem::rename(path + companion, aside + companion, ec);
      if (ec) std::filesystem::remove(path + companion, ec);
    }
  }
  return aside;
}

}  // namespace

std::unique_ptr<Prefs> OpenSqlitePrefs(const std::string& path) {
  std::string error;
  auto store = std::make_unique<SqlitePrefs>(path);
  OpenResult result = store->Open(error);
  if (result == OpenResult::Ok) return store;

  if (result == OpenResult::NotASave) {
    store.reset();  // the file must be closed before it can be moved
    std::string moveError;
    std::string aside = MoveAside(path, moveError);
    if (aside.empty()) {
      CurrentLog().Error("save " + path + " is damaged (" + error +
                         ") and could not be moved aside (" + moveError +
                         "); keeping settings in memory for this run");
      return std::make_unique<MemoryPrefs>();
    }
    CurrentLog().Error("save " + path + " is damaged (" + error + "); moved it to " + aside +
                       " and started a fresh save");
    store = std::make_unique<SqlitePrefs>(path);
    result = store->Open(error);
    if (result == OpenResult::Ok) return store;
  }

  store.reset();
  CurrentLog().Error("cannot open save " + path + " (" + error +
                     "); keeping settings in memory for this run");
  return std::make_unique<MemoryPrefs>();
}

}  // namespace hl
