// Remote configuration on this machine: `key=value` lines of a file (remote.cfg beside the
// save) with values from the command line or the page's address on top. The file is
// read whole; a file with any line that is not `key=value` counts as no file at all, so
// half an edit never reaches the game. Blank lines and lines starting with '#' are
// skipped; white space around keys and values is dropped.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hl {

using RemoteValues = std::map<std::string, std::string, std::less<>>;

// Reads `text` into `out` (a later line wins over an earlier one with the same key).
// False, with `out` empty and `error` naming the line ("line 3: expected key=value"),
// when a line has no '=', an empty key, or a NUL byte.
bool ParseRemoteValues(std::string_view text, RemoteValues& out, std::string& error);

// The text of remote.cfg at `path`, through the one checked path both of its readers
// use: a FIFO, directory or device is refused before it is opened (a FIFO would block
// the game's start), and a UTF-8 byte-order mark at the start is dropped. False with
// `error` empty when there is no file, and with `error` saying why when it cannot be read.
bool ReadRemoteText(const std::string& path, std::string& text, std::string& error);

// One `key=value` argument (--remote, the page's remote=...). False when it has no '='
// or an empty key.
bool ParseRemoteArgument(std::string_view argument, std::string& key, std::string& value);

// The file at `path` and the fixed values laid over it, read again when the file's
// modification time or size changes.
class RemoteFile {
 public:
  RemoteFile(std::string path, RemoteValues overrides);

  // Reads the file now. True when the values differ from before.
  bool Load();
  // Looks at the file's modification time and size and reloads when either moved (or the
  // file came or went). True when it did: an edit counts even if no value changed.
  bool Poll();

  // Whether there is any remote value source: a good file or fixed values.
  bool hasSource() const { return fileGood_ || !overrides_.empty(); }
  const RemoteValues& values() const { return values_; }
  const std::string& path() const { return path_; }

 private:
  struct Stamp {
    bool exists = false;
    int64_t modified = 0;
    uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  Stamp Look() const;

  std::string path_;
  RemoteValues overrides_;
  RemoteValues values_;
  Stamp stamp_;
  bool fileGood_ = false;
};

}  // namespace hl
