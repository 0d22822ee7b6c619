#include "backend/sqlite_file.h"

#include <sys/stat.h>

#include <fstream>

#include "backend/move_aside.h"

namespace hl {

bool IsSqliteDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

std::string SqliteWhy(int rc, sqlite3* db) {
  const char* message = db ? sqlite3_errmsg(db) : nullptr;
  return message ? message : sqlite3_errstr(rc);
}

PathKind LookAtPath(const std::string& path, std::string& what) {
  struct stat st {};
  // stat, not lstat: SQLite follows a link, so what it points at is what counts.
  // Nothing to look at (no folder yet, or one that cannot be made): the open says why.
  if (::stat(path.c_str(), &st) != 0) return PathKind::Missing;
  if (S_ISREG(st.st_mode)) return st.st_size == 0 ? PathKind::Empty : PathKind::File;
  if (S_ISDIR(st.st_mode))
    what = "a directory";
  else if (S_ISFIFO(st.st_mode))
    what = "a FIFO";
  else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    what = "a device";
  else if (S_ISSOCK(st.st_mode))
    what = "a socket";
  else
    what = "not a file";
  return PathKind::Other;
}

sqlite3* OpenSqliteFile(const std::string& path, bool readOnly, std::string& error) {
  if (!readOnly && !CreateSaveFolder(path, error)) return nullptr;
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_NOMUTEX |
              (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    error = SqliteWhy(rc, db);
    sqlite3_close(db);
    return nullptr;
  }
  // Long enough to ride out a reader that holds the file for a moment; short enough that
  // a frame waiting on a second copy of the game does not freeze it.
  sqlite3_busy_timeout(db, 250);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return db;
}

namespace {

// Runs `sql`, which yields one row, into `row`; the step's code.
int OneRow(sqlite3* db, const char* sql, std::vector<std::string>& row) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(s);
  row.clear();
  if (rc == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      const unsigned char* text = sqlite3_column_text(s, c);
      row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  sqlite3_finalize(s);
  return rc;
}

}  // namespace

Recognised RecogniseSqliteFile(sqlite3* db, const std::string& path, const SqliteShape& shape,
                               std::string& error) {
  // Before the file is known, any error reading it (an unsupported schema format among
  // them) means it is not a file this build can use.
  auto unreadable = [&](int rc) {
    error = SqliteWhy(rc, db);
    return IsSqliteDamage(rc) || (rc & 0xff) == SQLITE_ERROR ? Recognised::NotOurs
                                                             : Recognised::Unusable;
  };
  // The full check is the first statement to read the file, so a file that is not a
  // database shows up here too.
  std::vector<std::string> row;
  int rc = OneRow(db, "PRAGMA integrity_check(1)", row);
  if (rc != SQLITE_ROW) return unreadable(rc);
  if (row[0] != "ok") {
    // The verdict spans lines; the report must stay one line.
    for (char& c : row[0]) c = c == '\n' ? ' ' : c;
    error = "integrity check: " + row[0];
    return Recognised::NotOurs;
  }

  // SQLite reads a file whose format versions (header bytes 18 and 19) it does not know as
  // read-only, and every commit would fail on every launch. Ours are 1 or 2.
  {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[20] = {};
    if (in.read(reinterpret_cast<char*>(header), sizeof header)) {
      for (int at : {18, 19}) {
        if (header[at] != 1 && header[at] != 2) {
          error = "header byte " + std::to_string(at) + " is " + std::to_string(header[at]);
          return Recognised::NotOurs;
        }
      }
    }
  }

  rc = OneRow(db, "SELECT * FROM pragma_page_count, pragma_application_id", row);
  if (rc != SQLITE_ROW) return unreadable(rc);
  const int pages = std::stoi(row[0]);
  const int id = std::stoi(row[1]);
  if (pages == 0) {
    // A new file, or one SQLite reads as empty: only the first is nobody's.
    std::string what;
    if (LookAtPath(path, what) != PathKind::File) return Recognised::Fresh;
    error = "too short to be a database";
    return Recognised::NotOurs;
  }

  sqlite3_stmt* schema = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name",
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
  if (id != shape.applicationId && id != 0) {
    error = std::string("not a Hayloft ") + shape.name + ": application id " + std::to_string(id);
    return Recognised::NotOurs;
  }
  if (found != shape.objects) {
    error = std::string("not a Hayloft ") + shape.name + ": " +
            (found.empty() ? "no tables" : "other tables than ours");
    return Recognised::NotOurs;
  }
  return id == 0 ? Recognised::OursWithoutId : Recognised::Ours;
}

}  // namespace hl
