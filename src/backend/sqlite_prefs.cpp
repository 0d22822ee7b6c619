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
//
// Each save holds a random identity in one row of its own (a BLOB key, which no key the
// game writes can equal). A WAL left beside the save by a crash is taken only when the
// save read with it has the identity the file alone has: a WAL of another database would
// otherwise lay its pages over ours, and another save's rows would silently replace the
// player's. Such a WAL is moved aside as found and the save's own rows are kept.
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#include "backend/move_aside.h"
#include "backend/sqlite_file.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace hl {
namespace {

// How a value is kept in the table's kind column. The numbers are part of the file
// format: never renumber them.
enum class Kind : int { Int = 0, Float = 1, Text = 2, Identity = 3 };

// The key of the identity row, bound as a BLOB.
constexpr char kIdentityKey[] = "hayloft-save";

// "HLFT" in the header's application id field: this file is a Hayloft save.
constexpr int kApplicationId = 0x484c4654;
// The table exactly as SQLite keeps its definition; a prefs table of any other shape is
// someone else's.
constexpr const char* kTableSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";

const SqliteShape kShape{kApplicationId,
                         {"table|prefs|prefs|" + std::string(kTableSql) + "|",
                          "index|sqlite_autoindex_prefs_1|prefs|NULL|"},
                         "save"};

constexpr float kCommitInterval = 1.0f;

// ForeignWal: the file is a save, the WAL beside it is not its own.
enum class OpenResult { Ok, NotASave, ForeignWal, Unusable };

bool IsDamage(int rc) { return IsSqliteDamage(rc); }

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

// A row that is there but cannot be read as what its kind says.
struct Unreadable {
  bool operator==(const Unreadable&) const = default;
};
// A deleted key stays in the map as monostate until the commit that removes its row.
using StoredValue = std::variant<std::monostate, int, float, std::string, Unreadable>;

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
  // An Unreadable row is never written; the key reads as present, and as every default.
  using Value = StoredValue;
  struct Entry {
    Value value;
    bool dirty = false;
    uint32_t stored = 0;  // the hash of this key's row in the file, 0 for none
  };
  using Node = StringMap<Entry>::value_type;

  OpenResult Fail(int rc, std::string& error);
  bool WriteIdentity();
  uint32_t IdentityHash() const;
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
  // The save's identity, as its identity row holds it.
  uint64_t identity_ = 0;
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
  error = SqliteWhy(rc, db_);
  return IsDamage(rc) ? OpenResult::NotASave : OpenResult::Unusable;
}

bool SqlitePrefs::Exec(const char* sql) {
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  failedRc_ = rc;
  failure_ = SqliteWhy(rc, db_);
  return false;
}

// What a row holds when its stored value fits its kind; Unreadable otherwise (a text
// where an integer was written, an integer beyond 32 bits, a kind this build does not
// know), so that Data reads the default and says so.
StoredValue ValueOfRow(sqlite3_stmt* select) {
  int type = sqlite3_column_type(select, 2);
  switch (static_cast<Kind>(sqlite3_column_int(select, 1))) {
    case Kind::Int: {
      if (type != SQLITE_INTEGER) break;
      sqlite3_int64 v = sqlite3_column_int64(select, 2);
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) break;
      return static_cast<int>(v);
    }
    case Kind::Float: {
      // SQLite keeps a NaN as NULL.
      if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
      if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) break;
      double d = sqlite3_column_double(select, 2);
      // Beyond a float's range the conversion is undefined: such a value reads as the
      // infinity of its sign, which Data refuses as not finite.
      if (std::fabs(d) > std::numeric_limits<float>::max() && std::isfinite(d))
        return d > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
      return static_cast<float>(d);
    }
    case Kind::Text: {
      if (type != SQLITE_TEXT) break;
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
      return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(select, 2)));
    }
    default:
      break;
  }
  return Unreadable{};
}

// Whether the open `db` holds whole rows: their hashes add up to the header's checksum.
// Sets `identity` from the identity row (0 when there is none) and `sum`.
bool RowsAddUp(sqlite3* db, bool verify, uint64_t& identity, uint32_t& sum, int& rc,
               const std::function<void(sqlite3_stmt*, uint32_t)>& visit) {
  sqlite3_stmt* select = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
  if (rc != SQLITE_OK) return false;
  sum = 0;
  identity = 0;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    // Asked before the hash reads the key as text, which changes the column's type.
    const bool identityRow = sqlite3_column_type(select, 0) == SQLITE_BLOB;
    uint32_t hash = HashStoredRow(select);
    sum += hash;
    if (identityRow) {
      if (sqlite3_column_int(select, 1) == static_cast<int>(Kind::Identity))
        identity = static_cast<uint64_t>(sqlite3_column_int64(select, 2));
      continue;  // no key of the game's
    }
    if (visit) visit(select, hash);
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) return false;
  std::vector<std::string> unused;
  sqlite3_stmt* header = nullptr;
  rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &header, nullptr);
  if (rc != SQLITE_OK) return false;
  int version = 0;
  if ((rc = sqlite3_step(header)) == SQLITE_ROW) version = sqlite3_column_int(header, 0);
  sqlite3_finalize(header);
  if (rc != SQLITE_ROW) return false;
  rc = SQLITE_OK;
  return !verify || static_cast<uint32_t>(version) == sum;
}

OpenResult SqlitePrefs::Load(bool verify, std::string& error) {
  int rc = SQLITE_OK;
  uint32_t sum = 0;
  bool whole =
      RowsAddUp(db_, verify, identity_, sum, rc, [this](sqlite3_stmt* select, uint32_t hash) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        if (!key) return;  // NOT NULL: integrity_check has refused such a row already
        entries_.emplace(std::string(key, static_cast<size_t>(sqlite3_column_bytes(select, 0))),
                         Entry{ValueOfRow(select), false, hash});
      });
  if (rc != SQLITE_OK) {
    entries_.clear();
    return Fail(rc, error);
  }
  if (!whole) {
    entries_.clear();
    error = "the rows do not match their checksum";
    return OpenResult::NotASave;
  }
  sum_ = sum;
  return OpenResult::Ok;
}

// The identity of the save as its main file alone holds it, read from a copy in memory
// that never sees the WAL; nothing when the file alone is no whole save.
std::optional<uint64_t> IdentityWithoutWal(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() < 100 || bytes.size() % 512 != 0) return std::nullopt;
  // Marked as a rollback-journal file, so SQLite reads these bytes and looks for no WAL.
  bytes[18] = bytes[19] = 1;
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  if (!copy) return std::nullopt;
  std::memcpy(copy, bytes.data(), bytes.size());
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    sqlite3_free(copy);
    sqlite3_close(db);
    return std::nullopt;
  }
  std::optional<uint64_t> identity;
  auto size = static_cast<sqlite3_int64>(bytes.size());
  if (sqlite3_deserialize(db, "main", copy, size, size,
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) ==
      SQLITE_OK) {
    std::string error;
    uint64_t id = 0;
    uint32_t sum = 0;
    int rc = SQLITE_OK;
    Recognised known = RecogniseSqliteFile(db, path, kShape, error);
    if ((known == Recognised::Ours || known == Recognised::OursWithoutId) &&
        RowsAddUp(db, known == Recognised::Ours, id, sum, rc, nullptr))
      identity = id;
  }
  sqlite3_close(db);
  return identity;
}

OpenResult SqlitePrefs::Open(std::string& error, std::string& notice) {
  std::string what;
  PathKind kind = LookAtPath(path_, what);
  if (kind == PathKind::Other) {
    error = "not a file but " + what;
    return OpenResult::NotASave;
  }
  if (kind == PathKind::Empty) {
    // A cut to nothing, most likely: said before a new game takes its place.
    error = "the file is empty (0 bytes)";
    return OpenResult::NotASave;
  }
  sum_ = 0;
  identity_ = 0;
  writable_ = true;
  std::error_code ec;
  const bool walBeside =
      kind == PathKind::File && std::filesystem::file_size(path_ + "-wal", ec) > 0 && !ec;
  const std::optional<uint64_t> alone = walBeside ? IdentityWithoutWal(path_) : std::nullopt;

  db_ = OpenSqliteFile(path_, false, error);
  if (!db_) return OpenResult::Unusable;

  Recognised known = RecogniseSqliteFile(db_, path_, kShape, error);
  OpenResult result = OpenResult::Ok;
  if (known == Recognised::NotOurs) result = OpenResult::NotASave;
  if (known == Recognised::Unusable) result = OpenResult::Unusable;
  const bool fresh = known == Recognised::Fresh;
  // A save from before the checksum has nothing to verify; it is adopted below.
  if (result == OpenResult::Ok && !fresh) result = Load(known == Recognised::Ours, error);
  // The file alone is a whole save and the WAL would turn it into another one, or into
  // none: the WAL is not its own.
  if (alone && (result != OpenResult::Ok || identity_ != *alone)) {
    entries_.clear();
    error = "its WAL belongs to another database";
    return OpenResult::ForeignWal;
  }
  if (result != OpenResult::Ok) return result;

  // The operating system refuses writes: play on with the values read, and say so.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    writable_ = false;
    notice = "save " + path_ + " is read-only; changes made in this run will not be kept";
    return OpenResult::Ok;
  }

  // The first writes: a new file gets our id, table and identity, an older save of ours
  // its id, identity and checksum, all in one transaction so that a crash leaves the file
  // as it was.
  if (fresh || known == Recognised::OursWithoutId || identity_ == 0) {
    if (!Exec("BEGIN IMMEDIATE")) {
      error = failure_;
      return IsDamage(failedRc_) ? OpenResult::NotASave : OpenResult::Unusable;
    }
    char sql[200];
    std::snprintf(sql, sizeof sql, "PRAGMA application_id=%d", kApplicationId);
    bool ok = Exec(sql) && (!fresh || Exec(kTableSql));
    if (ok && identity_ == 0) {
      std::random_device random;
      uint64_t identity = (static_cast<uint64_t>(random()) << 32 | random()) >> 1;
      identity_ = identity ? identity : 1;
      ok = WriteIdentity();
      sum_ += IdentityHash();
    }
    if (ok) {
      std::snprintf(sql, sizeof sql, "PRAGMA user_version=%d", static_cast<int>(sum_));
      ok = Exec(sql) && Exec("COMMIT");
    }
    if (!ok) {
      int rc = failedRc_;
      std::string why = failure_;
      Exec("ROLLBACK");
      error = why;
      return IsDamage(rc) ? OpenResult::NotASave : OpenResult::Unusable;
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
    int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.statement, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, error);
  }

  dirty_.reserve(64);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return OpenResult::Ok;
}

// The identity row, inside the caller's transaction; its hash joins the checksum.
bool SqlitePrefs::WriteIdentity() {
  sqlite3_stmt* put = nullptr;
  int rc = sqlite3_prepare_v2(
      db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &put, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_blob(put, 1, kIdentityKey, sizeof kIdentityKey - 1, SQLITE_STATIC);
    sqlite3_bind_int(put, 2, static_cast<int>(Kind::Identity));
    sqlite3_bind_int64(put, 3, static_cast<sqlite3_int64>(identity_));
    rc = sqlite3_step(put);
  }
  sqlite3_finalize(put);
  if (rc != SQLITE_DONE) {
    failedRc_ = rc;
    failure_ = SqliteWhy(rc, db_);
    return false;
  }
  return true;
}

uint32_t SqlitePrefs::IdentityHash() const {
  return HashRow(kIdentityKey, static_cast<int>(Kind::Identity), SQLITE_INTEGER, identity_, {});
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
    failure_ = SqliteWhy(rc, db_);
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return ok;
}

// The hash of the row a value is written as: what HashStoredRow reads back from it.
uint32_t HashOfWrite(const std::string& key, const StoredValue& value) {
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
  // Emptying the table takes the identity row with it; it is written again at once.
  uint32_t sum = clearPending_ ? IdentityHash() : sum_;
  for (Node* node : dirty_)
    sum += HashOfWrite(node->first, node->second.value) - node->second.stored;
  char setSum[48];
  std::snprintf(setSum, sizeof setSum, "PRAGMA user_version=%d", static_cast<int>(sum));

  bool ok = Step(begin_);
  if (ok && clearPending_) ok = Step(clear_) && WriteIdentity();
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
    if (std::holds_alternative<std::monostate>(it->second.value) ||
        std::holds_alternative<Unreadable>(it->second.value)) {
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

  if (result == OpenResult::ForeignWal) {
    store.reset();  // closed without a checkpoint: the WAL is as it was found
    std::string moveError;
    std::string aside = MoveWalAside(path, moveError);
    if (aside.empty()) {
      CurrentLog().Error("save " + path + ": " + error + " and it could not be moved aside (" +
                         moveError + "); keeping settings in memory for this run");
      return std::make_unique<MemoryPrefs>();
    }
    store = std::make_unique<SqlitePrefs>(path);
    result = store->Open(error, notice);
    if (result == OpenResult::Ok) {
      CurrentLog().Error("save " + path + ": " + error + "; moved it to " + aside +
                         " and kept the save's own rows");
      if (!notice.empty()) CurrentLog().Error(notice);
      return store;
    }
  }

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
