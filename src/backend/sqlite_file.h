// What the save and the event log share about their SQLite files: what may stand at the
// path before SQLite is let near it, and how a file proves to be ours before anything is
// written to it. A file that does not prove itself is never written: its owner moves it
// aside as it was found (move_aside.h).
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace hl {

// Whether SQLite meeting `rc` on our own file means the bytes on disk are not a database
// this build can keep writing. Waiting will not mend them.
bool IsSqliteDamage(int rc);
// SQLite's message for the last failure on `db`, or the code's when there is none.
std::string SqliteWhy(int rc, sqlite3* db);

// What stands at a database's path. A FIFO would block the open, a device would be
// written into, a directory cannot be opened: none may reach SQLite.
enum class PathKind { Missing, Empty, File, Other };
// `what` names an Other ("a directory", "a FIFO", "a device", "a socket").
PathKind LookAtPath(const std::string& path, std::string& what);

// Opens `path` as the game does: read-write (created when missing) or read-only, a short
// busy timeout, and no checkpoint at close until the file has proved to be ours, so that
// a foreign or damaged file is left exactly as it was. On failure `error` says why.
sqlite3* OpenSqliteFile(const std::string& path, bool readOnly, std::string& error);

// The shape of one of our files.
struct SqliteShape {
  int applicationId;                 // in the header; 0 is a file from before the id
  std::vector<std::string> objects;  // its schema, each "type|name|tbl_name|sql|", by name
  const char* name;                  // "save", "event log": for the messages
};

enum class Recognised {
  Ours,           // our id and our schema
  OursWithoutId,  // our schema and an id of 0: an older build's file, to be adopted
  Fresh,          // no pages: a file SQLite has just created
  NotOurs,        // damaged, foreign, or of a format this build cannot keep writing
  Unusable,       // could not be read for another reason (busy, out of memory, ...)
};

// Reads the header and schema of the open `db` at `path`, without writing anything. Runs
// the full integrity check first, so damage is found now rather than by a write during
// play (quick_check misses an index that disagrees with its table). `error` says why
// for NotOurs and Unusable, in one line.
Recognised RecogniseSqliteFile(sqlite3* db, const std::string& path, const SqliteShape& shape,
                               std::string& error);

}  // namespace hl
