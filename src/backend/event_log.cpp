// The portable event logs (memory, line file) and the table `hayloft --events` prints.
// The line file is appended with one write per event, so a crash loses at most the line
// being written; opening drops such a cut-short tail before anything is appended.
#include "backend/event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "backend/move_aside.h"
#include "platform/log.h"

namespace hl {
namespace {

// A log this large (some three thousand events) is cut to its newer half when it is
// opened. The browser's storage is not the place for years of events, and on the way out
// the page keeps changed files in localStorage, whose few megabytes the save needs too.
constexpr size_t kFileLimit = 256 << 10;
// Limits only how often afterWrite runs; the lines themselves are written at once in Append.
constexpr float kWriteInterval = 1.0f;
constexpr size_t kMemoryLimit = 100000;

// The longest start of `text` of at most `limit` bytes that does not split a character.
std::string_view CutUtf8(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  // Steps back over continuation bytes (10xxxxxx) to the start of the character that the limit
  // would split. For the bytes 61 C3 A9 and a limit of 2, text[2] is a continuation, so end
  // becomes 1 and only the "a" is kept.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

class MemoryEventLog final : public EventLog {
 public:
  void Append(int64_t playTime, std::string_view kind, std::string_view identifier,
              double value) override {
    BoundedEvent e(kind, identifier, value);
    events_.push_back({++sequence_, playTime, WallMillis(), std::string(e.kind),
                       std::string(e.identifier), e.value});
    // The oldest event goes first; sequence numbers are not reused, so they keep counting past the
    // limit.
    if (events_.size() > kMemoryLimit) events_.pop_front();
  }
  std::vector<LoggedEvent> Last(size_t count) override {
    // Asking for more than is held gives all of it, oldest first.
    size_t n = std::min(count, events_.size());
    return {events_.end() - static_cast<std::ptrdiff_t>(n), events_.end()};
  }

 private:
  std::deque<LoggedEvent> events_;
  int64_t sequence_ = 0;
};

// Keeps tabs and line breaks out of the written text, so that a raw tab can only be a field
// separator and a raw newline only the end of an event. The backslash is escaped too, or Unescape
// could not tell a written "\t" from a real tab.
void AppendEscaped(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

bool Unescape(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // A backslash at the very end has nothing to escape, so the text is refused.
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return false;
    }
  }
  return true;
}

bool ParseInt(std::string_view s, int64_t& out) {
  if (s.empty()) return false;
  // The whole field must be the number: "12x" stops early and fails, and a value too large for 64
  // bits comes back as an error code.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Keeps each event twice, as a line in the file and in tail_, which answers Last without reading
// the file again. Open must succeed before the log is handed out: it fills tail_, sets the next
// sequence number and opens fd_.
class FileEventLog final : public EventLog {
 public:
  FileEventLog(std::string path, std::function<void()> afterWrite)
      : path_(std::move(path)), afterWrite_(std::move(afterWrite)) {}
  ~FileEventLog() override {
    if (fd_ >= 0) ::close(fd_);
    // Events added since the last Tick that ran the callback still get their afterWrite, after the
    // file is closed.
    if (dirty_ && afterWrite_) afterWrite_();
  }

  // Reads what is there, drops a cut-short tail, and opens the file for appending.
  bool Open(std::string& error);

  void Append(int64_t playTime, std::string_view kind, std::string_view identifier,
              double value) override {
    BoundedEvent bounded(kind, identifier, value);
    LoggedEvent e{++sequence_,
                  playTime,
                  WallMillis(),
                  std::string(bounded.kind),
                  std::string(bounded.identifier),
                  bounded.value};
    std::string line = FormatEventLine(e);
    // A failed write is reported once only, or a full disk would log an error with each event. The
    // event goes into tail_ either way.
    if (fd_ >= 0 && !WriteAll(line) && !writeFailed_) {
      writeFailed_ = true;
      CurrentLog().Error("event log " + path_ + ": cannot write (" + std::strerror(errno) +
                         "); events are kept in memory from here");
    }
    tail_.push_back(std::move(e));
    if (tail_.size() > kMemoryLimit) tail_.pop_front();
    dirty_ = true;
  }
  std::vector<LoggedEvent> Last(size_t count) override {
    size_t n = std::min(count, tail_.size());
    return {tail_.end() - static_cast<std::ptrdiff_t>(n), tail_.end()};
  }
  void Tick(float unscaledSeconds) override {
    sinceWrite_ += unscaledSeconds;
    // Time also adds up while nothing is dirty, so the first event after a quiet second gets its
    // callback at the next Tick, while a burst of events shares one callback a second.
    if (!dirty_ || sinceWrite_ < kWriteInterval) return;
    sinceWrite_ = 0;
    dirty_ = false;
    if (afterWrite_) afterWrite_();
  }

 private:
  bool WriteAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      // A signal may interrupt the write before any byte is out; that is no failure. A short write
      // goes round again with the rest.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  std::string path_;
  std::function<void()> afterWrite_;
  int fd_ = -1;
  int64_t sequence_ = 0;
  std::deque<LoggedEvent> tail_;
  bool dirty_ = false;
  bool writeFailed_ = false;
  float sinceWrite_ = 0;
};

bool FileEventLog::Open(std::string& error) {
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path_).parent_path();
  // The error is not looked at here: if the folder is missing after this, opening the file below
  // fails and reports it.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::string bytes;
  {
    std::ifstream in(path_, std::ios::binary);
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Whole lines only; a last line without its newline is a write a crash cut short.
  size_t keep = bytes.rfind('\n');
  // From here keep is a byte count that includes the last newline: "a\nb" gives 2, which drops the
  // "b". Without a newline nothing is kept.
  keep = keep == std::string::npos ? 0 : keep + 1;
  size_t from = 0;
  if (keep > kFileLimit) {
    // Starts at the next whole line after the cut. With keep at 300000 the search begins at 300000
    // - 131072 = 168928, so at most 131071 bytes stay.
    from = bytes.find('\n', keep - kFileLimit / 2);
    from = from == std::string::npos ? keep : from + 1;
  }
  std::string_view whole(bytes.data() + from, keep - from);
  bool foreign = false;
  for (size_t start = 0; start < whole.size();) {
    // Always found, since whole is empty or ends in a newline.
    size_t end = whole.find('\n', start);
    LoggedEvent e;
    if (!ParseEventLine(whole.substr(start, end - start), e)) {
      foreign = true;
      break;
    }
    // New events continue after the highest number in the file, even if its lines are out of
    // order.
    sequence_ = std::max(sequence_, e.sequence);
    tail_.push_back(std::move(e));
    start = end + 1;
  }
  if (foreign) {
    // Not ours: set it aside as it was, and begin again.
    std::string moveError;
    std::string aside = MoveAside(path_, moveError);
    if (aside.empty()) {
      error = "it is damaged and could not be moved aside (" + moveError + ")";
      return false;
    }
    CurrentLog().Error("event log " + path_ + " is damaged; moved it to " + aside +
                       " and started a new one");
    // The lines read so far belong to the file just moved away. With the offsets at zero and bytes
    // empty, the rewrite below is skipped and open creates a fresh file.
    tail_.clear();
    sequence_ = 0;
    from = keep = 0;
    bytes.clear();
  }
  // True when old lines are cut from the front or a partial line from the end; an intact file is
  // left untouched.
  if (from > 0 || keep != bytes.size()) {
    // Rewritten through a temporary name, so a crash now leaves the old file or the new.
    std::string tmp = path_ + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(bytes.data() + from, static_cast<std::streamsize>(keep - from));
      // Flushed and tested before the rename, so that a failed write cannot replace the old log.
      // The block also closes the stream first.
      if (!out.flush()) {
        error = "cannot write " + tmp;
        return false;
      }
    }
    std::filesystem::rename(tmp, path_, ec);
    if (ec) {
      error = "cannot replace " + path_ + ": " + ec.message();
      return false;
    }
  }
  // O_APPEND puts each write at the file's current end, and O_CREAT covers a first run or a log
  // that was moved aside.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

// Both kinds of log pass their events through here, so they store the same clipped texts. NaN
// becomes 0; infinities pass unchanged.
BoundedEvent::BoundedEvent(std::string_view k, std::string_view id, double v)
    : kind(CutUtf8(k, kMaxEventKind)),
      identifier(CutUtf8(id, kMaxEventIdentifier)),
      value(std::isnan(v) ? 0.0 : v) {}

int64_t WallMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::unique_ptr<EventLog> MakeMemoryEventLog() { return std::make_unique<MemoryEventLog>(); }

// Does not return null: when the file cannot be used, the caller gets a memory log, and afterWrite
// is then not called.
std::unique_ptr<EventLog> OpenFileEventLog(const std::string& path,
                                           std::function<void()> afterWrite) {
  auto log = std::make_unique<FileEventLog>(path, std::move(afterWrite));
  std::string error;
  if (log->Open(error)) return log;
  CurrentLog().Error("cannot open event log " + path + " (" + error +
                     "); events are kept in memory");
  return MakeMemoryEventLog();
}

std::string FormatEventLine(const LoggedEvent& e) {
  std::string line = std::to_string(e.sequence) + '\t' + std::to_string(e.playTime) + '\t' +
                     std::to_string(e.wallTime) + '\t';
  AppendEscaped(line, e.kind);
  line += '\t';
  AppendEscaped(line, e.identifier);
  char value[32];
  // 17 significant digits are enough for any double to be read back exactly by ParseEventLine.
  std::snprintf(value, sizeof value, "\t%.17g\n", e.value);
  line += value;
  return line;
}

// Expects the line without its newline. When it returns false, out may already be partly filled
// and should not be used.
bool ParseEventLine(std::string_view line, LoggedEvent& out) {
  std::string_view fields[6];
  size_t n = 0, start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    // Tested before storing, so a seventh field is refused instead of being written past the
    // array.
    if (n == 6) return false;
    fields[n++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (n != 6) return false;
  if (!ParseInt(fields[0], out.sequence) || !ParseInt(fields[1], out.playTime) ||
      !ParseInt(fields[2], out.wallTime) || out.sequence <= 0)
    return false;
  if (!Unescape(fields[3], out.kind) || !Unescape(fields[4], out.identifier)) return false;
  std::string value(fields[5]);
  // Needed because strtod reads nothing from an empty text and stops at its end, which the last
  // test would accept as 0.
  if (value.empty()) return false;
  char* end = nullptr;
  out.value = std::strtod(value.c_str(), &end);
  return end == value.c_str() + value.size();
}

std::string FormatEventTable(const std::vector<LoggedEvent>& events) {
  struct Row {
    std::string cells[6];
  };
  std::vector<Row> rows;
  // The headings are a row like the others, so they count towards the column widths.
  rows.push_back({{"seq", "play", "wall", "kind", "identifier", "value"}});
  for (const LoggedEvent& e : events) {
    Row r;
    r.cells[0] = std::to_string(e.sequence);
    r.cells[1] = std::to_string(e.playTime);
    std::time_t t = static_cast<std::time_t>(e.wallTime / 1000);
    std::tm local{};
    // Stays "?" if the time cannot be converted.
    char when[32] = "?";
    if (localtime_r(&t, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    r.cells[2] = when;
    r.cells[3] = e.kind;
    // One event, one line, whatever its identifier holds.
    AppendEscaped(r.cells[4], e.identifier);
    char value[32];
    std::snprintf(value, sizeof value, "%g", e.value);
    r.cells[5] = value;
    rows.push_back(std::move(r));
  }
  // Each column is as wide as its longest cell, so all rows must exist before the first is
  // printed. With sequences 7 and 120 the first column is 3 wide and the 7 gets two spaces before
  // it.
  size_t width[6] = {};
  for (const Row& r : rows)
    for (int i = 0; i < 6; ++i) width[i] = std::max(width[i], r.cells[i].size());
  std::string out;
  for (const Row& r : rows) {
    std::string line;
    for (int i = 0; i < 6; ++i) {
      // Numbers to the right, texts to the left.
      bool right = i <= 1 || i == 5;
      std::string pad(width[i] - r.cells[i].size(), ' ');
      if (i) line += "  ";
      line += right ? pad + r.cells[i] : r.cells[i] + pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + '\n';
  }
  return out;
}

}  // namespace hl
