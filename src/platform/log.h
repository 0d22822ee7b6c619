// The diagnostic log. Lines go to stderr and to an optional capture that tests read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hl {

class Log {
 public:
  enum class Level { Info, Warning, Error };
  void Write(Level level, std::string_view line);
  void Info(std::string_view line) { Write(Level::Info, line); }
  void Warning(std::string_view line) { Write(Level::Warning, line); }
  void Error(std::string_view line) { Write(Level::Error, line); }

  bool echo = true;      // to stderr
  bool capture = false;  // keep lines in `lines`
  std::vector<std::string> lines;
};

// The current engine's log (a process-wide fallback when there is no engine).
Log& CurrentLog();

}  // namespace hl
