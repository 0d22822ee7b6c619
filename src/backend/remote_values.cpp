// remote.cfg and its overrides. A damaged file is reported once per change of the file,
// in one log line naming the file and the line.
#include "backend/remote_values.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/log.h"

namespace hl {
namespace {

std::string_view Trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

bool ReadRemoteText(const std::string& path, std::string& text, std::string& error) {
  text.clear();
  error.clear();
  // Opened without waiting, and looked at through the open file: what is read is what was
  // looked at.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is normal, so it returns false with no message; callers log only when error
    // has text.
    if (errno != ENOENT) error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode)    ? "it is a directory, not a file"
            : S_ISFIFO(st.st_mode) ? "it is a FIFO, not a file"
                                   : "it is not a regular file";
    ::close(fd);
    return false;
  }
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal can interrupt a read before any data arrives; that is no failure, so the read is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ::close(fd);
      // Drops what was read before the failure, so a caller never sees part of a file.
      text.clear();
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  // Left in place, the mark would become part of the first line and its key would not match.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return true;
}

bool ParseRemoteArgument(std::string_view argument, std::string& key, std::string& value) {
  // Only the first '=' separates, so "a=b=c" gives key "a" and value "b=c", and "a=" gives an
  // empty value.
  size_t eq = argument.find('=');
  if (eq == std::string_view::npos) return false;
  std::string_view k = Trim(argument.substr(0, eq));
  if (k.empty()) return false;
  key.assign(k);
  value.assign(Trim(argument.substr(eq + 1)));
  return true;
}

bool ParseRemoteValues(std::string_view text, RemoteValues& out, std::string& error) {
  out.clear();
  size_t start = 0;
  int line = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline ends at the end of the text; start then moves past it and the
    // loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    ++line;
    std::string_view s = Trim(raw);
    if (s.empty() || s.front() == '#') continue;
    std::string key, value;
    if (s.find('\0') != std::string_view::npos || !ParseRemoteArgument(s, key, value)) {
      // Values from the lines before the bad one are dropped too, so the result is all or nothing.
      out.clear();
      error = "line " + std::to_string(line) + ": expected key=value";
      return false;
    }
    out[key] = value;
  }
  return true;
}

// values_ copies the overrides_ member, not the moved-from parameter, so overrides_ must stay
// declared before values_. The fixed values can thus be read before the first Load.
RemoteFile::RemoteFile(std::string path, RemoteValues overrides)
    : path_(std::move(path)), overrides_(std::move(overrides)), values_(overrides_) {}

// An empty path, a file that is not regular and any error all give the default stamp, so a file
// that appears or disappears compares as a change.
RemoteFile::Stamp RemoteFile::Look() const {
  Stamp s;
  if (path_.empty()) return s;
  std::error_code ec;
  std::filesystem::file_status status = std::filesystem::status(path_, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return s;
  auto modified = std::filesystem::last_write_time(path_, ec);
  if (ec) return s;
  uintmax_t size = std::filesystem::file_size(path_, ec);
  if (ec) return s;
  s.exists = true;
  s.modified = static_cast<int64_t>(modified.time_since_epoch().count());
  s.size = size;
  return s;
}

bool RemoteFile::Load() {
  // Taken before the read: an edit made while reading differs from this stamp and is picked up by
  // the next Poll. Taken afterwards, it could be missed.
  stamp_ = Look();
  RemoteValues next;
  fileGood_ = false;
  if (!path_.empty()) {
    std::string text, error;
    if (!ReadRemoteText(path_, text, error)) {
      if (!error.empty())
        CurrentLog().Warning("remote values " + path_ + ": " + error + "; using none");
    } else if (!ParseRemoteValues(text, next, error)) {
      CurrentLog().Warning("remote values " + path_ + ": " + error + "; using none");
      next.clear();
    } else {
      fileGood_ = true;
    }
  }
  // The command line's values stand over the file's.
  for (const auto& [k, v] : overrides_) next[k] = v;
  // Compared after the overrides are laid on, so an edit to a key they cover does not count as a
  // change of values.
  bool changed = next != values_;
  values_ = std::move(next);
  return changed;
}

bool RemoteFile::Poll() {
  // Load stores the new stamp even when the file is bad, so the same damaged file is not read and
  // logged again at each Poll.
  if (Look() == stamp_) return false;
  Load();
  return true;
}

}  // namespace hl
