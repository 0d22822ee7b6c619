// The save on disk: the settings store over one SQLite table in WAL mode. Reads and writes
// go to an in-memory copy at once; the changes reach the database together, in one
// transaction, at most once per second of play, on Save, on DeleteAll and at exit. A crash
// therefore loses at most the last second of play and never leaves a half-written save.
//
// A file is written only once it has proved to be this game's save: its header carries our
// application id (saves from before the id have exactly our one table and an id of 0, and
// are adopted), the full integrity check passes, and the rows add up to the checksum kept
// in the header's user version. Anything else, and a save that a commit finds damaged
// during play, is moved aside exactly as it was found and a fresh save started.
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "backend/move_aside.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace hl {
namespace {

// How a value is kept in the table's kind column. The numbers are part of the file
// format: never renumber them.
enum class Kind : int { Int = 0, Float = 1, Text = 2 };

// "HLFT" in the header's application id field: this file is a Hayloft save.
constexpr int kApplicationId = 0x484c4654;
// The table exactly as SQLite keeps its definition; a prefs table of any other shape is
// someone else's.
constexpr const char* kTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";

constexpr float kCommitInterval = 1.0f;
// Long enough to ride out a reader that holds the file for a moment; short enough that a
// frame waiting on a second copy of the game does not freeze it.
constexpr int kBusyTimeoutMs = 250;

enum class OpenResult { Ok, NotASave, Unusable };

// What a commit or a read of our own file meeting these codes means: the bytes on disk are
// not a database this build can keep writing. Waiting will not mend them.
bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

std::string Explain(int rc, const char* message) { return message ? message : sqlite3_errstr(rc); }

// The checksum of the table is the sum of one hash per row, so a commit updates it from
// the rows it changes alone. Each hash covers the key, the kind and the value as SQLite
// keeps it (its storage class and bytes), so rows of kinds this build does not know count
// too. One changed byte in a row changes its hash.
class RowHash {
 public:
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 16777619u;
  }
  void Number(uint64_t n) {
    unsigned char le[8];
    for (int i = 0; i < 8; ++i) le[i] = static_cast<unsigned char>(n >> (8 * i));
    Bytes(le, sizeof le);
  }
  uint32_t Done() const {
    // A final avalanche, so that sums of near-equal rows do not cancel out.
    uint32_t h = h_;
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
  }

 private:
  uint32_t h_ = 2166136261u;
};

uint32_t HashRow(std::string_view key, int kind, int type, uint64_t number,
                 std::string_view bytes) {
  RowHash h;
  h.Number(key.size());
  h.Bytes(key.data(), key.size());
  h.Number(static_cast<uint64_t>(static_cast<int64_t>(kind)));
  h.Number(static_cast<uint64_t>(type));
  if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
    h.Number(bytes.size());
    h.Bytes(bytes.data(), bytes.size());
  } else {
    h.Number(number);
  }
  return h.Done();
}

uint64_t BitsOf(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// The hash of the row as it is read back from the table.
uint32_t HashStoredRow(sqlite3_stmt* select) {
  std::string_view key(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                       static_cast<size_t>(sqlite3_column_bytes(select, 0)));
  int kind = sqlite3_column_int(select, 1);
  int type = sqlite3_column_type(select, 2);
  switch (type) {
    case SQLITE_INTEGER:
      return HashRow(key, kind, type, static_cast<uint64_t>(sqlite3_column_int64(select, 2)), {});
    case SQLITE_FLOAT:
      return HashRow(key, kind, type, BitsOf(sqlite3_column_double(select, 2)), {});
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      const void* data = type == SQLITE_TEXT
                             ? static_cast<const void*>(sqlite3_column_text(select, 2))
                             : sqlite3_column_blob(select, 2);
      return HashRow(key, kind, type, 0,
                     {static_cast<const char*>(data),
                      data ? static_cast<size_t>(sqlite3_column_bytes(select, 2)) : 0});
    }
    default:
      return HashRow(key, kind, SQLITE_NULL, 0, {});
  }
}

class SqlitePrefs final : public Prefs {
 public:
  explicit SqlitePrefs(std::string path) : path_(std::move(path)) {}
  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  // Opens (or creates) the database and loads every row. On failure `error` says why.
  // A read-only save opens with its values and says so in `notice`.
  OpenResult Open(std::string& error, std::string& notice);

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
  // A deleted key stays in the map as monostate until the commit that removes its row; a
  // row of a kind this build does not know is held as monostate too, never written.
  using Value = std::variant<std::monostate, int, float, std::string>;
  struct Entry {
    Value value;
    bool dirty = false;
    uint32_t stored = 0;  // the hash of this key's row in the file, 0 for none
  };
  using Node = StringMap<Entry>::value_type;

  OpenResult Fail(int rc, std::string& error);
  OpenResult Recognise(std::string& error, bool& fresh, int& id);
  OpenResult Load(bool verify, std::string& error);
  bool Exec(const char* sql);
  template <class T>
  const T* Find(std::string_view key) const;
  void Put(std::string_view key, Value value);
  void MarkDirty(Node& node);
  bool Step(sqlite3_stmt* statement);
  bool WriteRow(Node& node);
  bool Commit();
  bool StartAfresh();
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
  // The checksum the file holds for its rows.
  uint32_t sum_ = 0;
  // False for a read-only save, and once no file can be written at all: values are then
  // kept for this run only, which has been said once.
  bool writable_ = true;
  float sinceCommit_ = 0;
  // Why the last statement failed, taken before a rollback resets SQLite's message.
  int failedRc_ = SQLITE_OK;
  std::string failure_;
  // A failing commit is retried every second; it is reported once, not every time.
  bool failureReported_ = false;
  bool startingAfresh_ = false;
};

OpenResult SqlitePrefs::Fail(int rc, std::string& error) {
  error = Explain(rc, sqlite3_errmsg(db_));
  return IsDamage(rc) ? OpenResult::NotASave : OpenResult::Unusable;
}

bool SqlitePrefs::Exec(const char* sql) {
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  failedRc_ = rc;
  failure_ = Explain(rc, sqlite3_errmsg(db_));
  return false;
}

// Reads the file's header and schema, without writing anything, and tells our own save (a
// new, empty file included) from anything else.
OpenResult SqlitePrefs::Recognise(std::string& error, bool& fresh, int& id) {
  // The full check is the first statement to read the file, so a file that is not a
  // database shows up here too. A save is a few pages, and damage is better found now than
  // by a write failing during play: quick_check misses an index that disagrees with its
  // table, after which every commit would write a second row for a key.
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(1)", -1, &check, nullptr);
  // Before the file is known, any error reading it (an unsupported schema format among
  // them) means it is not a save this build can use.
  auto unreadable = [&](int code) {
    error = Explain(code, sqlite3_errmsg(db_));
    return IsDamage(code) || (code & 0xff) == SQLITE_ERROR ? OpenResult::NotASave
                                                           : OpenResult::Unusable;
  };
  if (rc != SQLITE_OK) return unreadable(rc);
  rc = sqlite3_step(check);
  std::string verdict;
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(check, 0);
    verdict = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW) return unreadable(rc);
  if (verdict != "ok") {
    // The verdict spans lines; the report must stay one line.
    for (char& c : verdict) c = c == '\n' ? ' ' : c;
    error = "integrity check: " + verdict;
    return OpenResult::NotASave;
  }

  // SQLite reads a file whose format versions (header bytes 18 and 19) it does not know as
  // read-only, and every commit would fail on every launch. Ours are 1 or 2.
  {
    std::ifstream in(path_, std::ios::binary);
    unsigned char header[20] = {};
    if (in.read(reinterpret_cast<char*>(header), sizeof header)) {
      for (int at : {18, 19}) {
        if (header[at] != 1 && header[at] != 2) {
          error = "header byte " + std::to_string(at) + " is " + std::to_string(header[at]);
          return OpenResult::NotASave;
        }
      }
    }
  }

  int pages = 0;
  sqlite3_stmt* header = nullptr;
  rc = sqlite3_prepare_v2(db_, "SELECT * FROM pragma_page_count, pragma_application_id", -1,
                          &header, nullptr);
  if (rc != SQLITE_OK) return unreadable(rc);
  if ((rc = sqlite3_step(header)) == SQLITE_ROW) {
    pages = sqlite3_column_int(header, 0);
    id = sqlite3_column_int(header, 1);
  }
  sqlite3_finalize(header);
  if (rc != SQLITE_ROW) return unreadable(rc);
  fresh = pages == 0;
  if (fresh) {
    // A new file, or one SQLite reads as empty: only the first is nobody's.
    std::error_code ec;
    if (std::filesystem::file_size(path_, ec) == 0 || ec) return OpenResult::Ok;
    error = "too short to be a database";
    return OpenResult::NotASave;
  }

  // Exactly our table and its key index, nothing else.
  sqlite3_stmt* schema = nullptr;
  rc = sqlite3_prepare_v2(db_, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name",
                          -1, &schema, nullptr);
  if (rc != SQLITE_OK) return unreadable(rc);
  std::vector<std::string> found;
  while ((rc = sqlite3_step(schema)) == SQLITE_ROW) {
    std::string object;
    for (int c = 0; c < 4; ++c) {
      const unsigned char* text = sqlite3_column_text(schema, c);
      object += text ? reinterpret_cast<const char*>(text) : "NULL";
      object += '|';
    }
    found.push_back(std::move(object));
  }
  sqlite3_finalize(schema);
  if (rc != SQLITE_DONE) return unreadable(rc);
  const std::vector<std::string> ours = {
      "table|prefs|prefs|" + std::string(kTableSql) + "|",
      "index|sqlite_autoindex_prefs_1|prefs|NULL|",
  };
  if (found != ours || (id != kApplicationId && id != 0)) {
    error = "not a Hayloft save: ";
    if (id != kApplicationId && id != 0) {
      error += "application id " + std::to_string(id);
    } else if (found.empty()) {
      error += "no tables";
    } else {
      error += "other tables than ours";
    }
    return OpenResult::NotASave;
  }
  return OpenResult::Ok;
}

OpenResult SqlitePrefs::Load(bool verify, std::string& error) {
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
  if (rc != SQLITE_OK) return Fail(rc, error);
  uint32_t sum = 0;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    if (!key) continue;  // NOT NULL: integrity_check has refused such a row already
    int keyBytes = sqlite3_column_bytes(select, 0);
    uint32_t hash = HashStoredRow(select);
    sum += hash;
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
        break;  // a kind this build does not know: leave the row alone
    }
    entries_.emplace(std::string(key, static_cast<size_t>(keyBytes)), Entry{value, false, hash});
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) return Fail(rc, error);

  int version = 0;
  sqlite3_stmt* header = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &header, nullptr);
  if (rc != SQLITE_OK) return Fail(rc, error);
  if ((rc = sqlite3_step(header)) == SQLITE_ROW) version = sqlite3_column_int(header, 0);
  sqlite3_finalize(header);
  if (rc != SQLITE_ROW) return Fail(rc, error);
  if (verify && static_cast<uint32_t>(version) != sum) {
    entries_.clear();
    error = "the rows do not match their checksum";
    return OpenResult::NotASave;
  }
  sum_ = sum;
  return OpenResult::Ok;
}

OpenResult SqlitePrefs::Open(std::string& error, std::string& notice) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!CreateSaveFolder(path_, error)) return OpenResult::Unusable;
  fs::file_status status = fs::status(path_, ec);
  if (status.type() != fs::file_type::not_found && status.type() != fs::file_type::regular) {
    error = "not a file";
    return OpenResult::NotASave;
  }
  sum_ = 0;
  writable_ = true;

  int rc =
      sqlite3_open_v2(path_.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = db_ ? Explain(rc, sqlite3_errmsg(db_)) : sqlite3_errstr(rc);
    return OpenResult::Unusable;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Until the file has proved to be a save, closing must not checkpoint a WAL into it: a
  // damaged save is moved aside exactly as it was found.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  bool fresh = false;
  int id = 0;
  OpenResult known = Recognise(error, fresh, id);
  if (known != OpenResult::Ok) return known;
  // A save from before the checksum has nothing to verify; it is adopted below.
  if (!fresh) {
    OpenResult loaded = Load(id == kApplicationId, error);
    if (loaded != OpenResult::Ok) return loaded;
  }

  // The operating system refuses writes: play on with the values read, and say so.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    writable_ = false;
    notice = "save " + path_ + " is read-only; changes made in this run will not be kept";
    return OpenResult::Ok;
  }

  // The first writes: a new file gets our id and table, an older save of ours its id and
  // checksum, both in one transaction so that a crash leaves the file as it was.
  char sql[200];
  if (fresh) {
    std::snprintf(sql, sizeof sql, "BEGIN IMMEDIATE; PRAGMA application_id=%d; %s; COMMIT",
                  kApplicationId, kTableSql);
  } else if (id == 0) {
    std::snprintf(sql, sizeof sql,
                  "BEGIN IMMEDIATE; PRAGMA application_id=%d; PRAGMA user_version=%d; COMMIT",
                  kApplicationId, static_cast<int>(sum_));
  }
  if (fresh || id == 0) {
    if (!Exec(sql)) {
      Exec("ROLLBACK");
      error = failure_;
      return IsDamage(failedRc_) ? OpenResult::NotASave : OpenResult::Unusable;
    }
  }
  // NORMAL sync in WAL mode survives a crash of the game; a power cut may roll back the
  // last commits but cannot corrupt the file.
  if (!Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;")) {
    error = failure_;
    return IsDamage(failedRc_) ? OpenResult::NotASave : OpenResult::Unusable;
  }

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
    if (rc != SQLITE_OK) return Fail(rc, error);
  }

  dirty_.reserve(64);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return OpenResult::Ok;
}

SqlitePrefs::~SqlitePrefs() {
  if (put_ && writable_ && !Commit() && writable_) {
    CurrentLog().Error("save " + path_ + ": the last changes could not be written: " + failure_);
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
  bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (!ok) {
    failedRc_ = rc;
    failure_ = Explain(rc, sqlite3_errmsg(db_));
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return ok;
}

// The hash of the row a value is written as: what HashStoredRow reads back from it.
uint32_t HashOfWrite(const std::string& key,
                     const std::variant<std::monostate, int, float, std::string>& value) {
  if (const int* i = std::get_if<int>(&value)) {
    return HashRow(key, static_cast<int>(Kind::Int), SQLITE_INTEGER,
                   static_cast<uint64_t>(static_cast<int64_t>(*i)), {});
  }
  if (const float* f = std::get_if<float>(&value)) {
    double d = *f;
    // SQLite keeps a NaN as NULL.
    if (std::isnan(d)) return HashRow(key, static_cast<int>(Kind::Float), SQLITE_NULL, 0, {});
    return HashRow(key, static_cast<int>(Kind::Float), SQLITE_FLOAT, BitsOf(d), {});
  }
  if (const std::string* s = std::get_if<std::string>(&value)) {
    return HashRow(key, static_cast<int>(Kind::Text), SQLITE_TEXT, 0, *s);
  }
  return 0;  // a deleted key has no row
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
  if (!writable_) return false;
  sinceCommit_ = 0;

  // The new checksum goes into the same transaction as the rows it covers.
  uint32_t sum = clearPending_ ? 0 : sum_;
  for (Node* node : dirty_)
    sum += HashOfWrite(node->first, node->second.value) - node->second.stored;
  char setSum[48];
  std::snprintf(setSum, sizeof setSum, "PRAGMA user_version=%d", static_cast<int>(sum));

  bool ok = Step(begin_);
  if (ok && clearPending_) ok = Step(clear_);
  for (size_t i = 0; ok && i < dirty_.size(); ++i) ok = WriteRow(*dirty_[i]);
  if (ok) ok = Exec(setSum);
  if (ok) ok = Step(commit_);
  if (!ok) {
    // Nothing of this batch landed; it stays pending in full for the next try.
    int rc = failedRc_;
    std::string why = failure_;
    if (sqlite3_get_autocommit(db_) == 0) Step(rollback_);
    failedRc_ = rc;
    failure_ = why;
    if (IsDamage(rc) && !startingAfresh_) return StartAfresh();
    if (!failureReported_) {
      CurrentLog().Error("save " + path_ + ": cannot write, will retry: " + why);
      failureReported_ = true;
    }
    return false;
  }

  failureReported_ = false;
  clearPending_ = false;
  sum_ = sum;
  for (Node* node : dirty_) {
    if (std::holds_alternative<std::monostate>(node->second.value)) {
      entries_.erase(entries_.find(node->first));
    } else {
      node->second.dirty = false;
      node->second.stored = HashOfWrite(node->first, node->second.value);
    }
  }
  dirty_.clear();
  return true;
}

// A commit found the file damaged: retrying would fail on every launch. The file goes
// aside as it is (no checkpoint into it), and the values of this run, which are whole in
// memory, go into a fresh save, so the player loses nothing.
bool SqlitePrefs::StartAfresh() {
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  Close();
  std::string moveError;
  std::string aside = MoveAside(path_, moveError);
  if (aside.empty()) {
    CurrentLog().Error("save " + path_ + " is damaged (" + failure_ +
                       ") and could not be moved aside (" + moveError +
                       "); keeping settings in memory for this run");
    writable_ = false;
    return false;
  }
  // Keep what this run holds; the fresh file starts with no rows.
  StringMap<Entry> kept;
  kept.swap(entries_);
  dirty_.clear();
  std::string error, notice;
  if (Open(error, notice) != OpenResult::Ok || !writable_) {
    entries_.swap(kept);
    CurrentLog().Error("save " + path_ + " is damaged (" + failure_ + "); moved it to " + aside +
                       " but cannot start a fresh save (" + (error.empty() ? notice : error) +
                       "); keeping settings in memory for this run");
    Close();
    writable_ = false;
    return false;
  }
  CurrentLog().Error("save " + path_ + " is damaged (" + failure_ + "); moved it to " + aside +
                     " and started a fresh save");
  entries_.swap(kept);
  clearPending_ = false;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (std::holds_alternative<std::monostate>(it->second.value)) {
      it = entries_.erase(it);
      continue;
    }
    it->second.stored = 0;
    it->second.dirty = false;
    MarkDirty(*it);
    ++it;
  }
  startingAfresh_ = true;
  bool ok = Commit();
  startingAfresh_ = false;
  return ok;
}

}  // namespace

std::unique_ptr<Prefs> OpenSqlitePrefs(const std::string& path) {
  std::string error, notice;
  auto store = std::make_unique<SqlitePrefs>(path);
  OpenResult result = store->Open(error, notice);
  if (!notice.empty()) CurrentLog().Error(notice);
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
    notice.clear();
    result = store->Open(error, notice);
    if (result == OpenResult::Ok && notice.empty()) return store;
    if (result == OpenResult::Ok) error = notice;
  }

  store.reset();
  CurrentLog().Error("cannot open save " + path + " (" + error +
                     "); keeping settings in memory for this run");
  return std::make_unique<MemoryPrefs>();
}

}  // namespace hl
