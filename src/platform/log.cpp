/*
 * Captures a log line, prints it, both or neither, by two flags.
 */
#include "platform/log.h"

#include <cstdio>

namespace hl {

void Log::Write(Level level, std::string_view line) {
  if (capture) lines.emplace_back(line);
  if (!echo) return;
  const char* prefix = level == Level::Warning ? "warning: " : level == Level::Error ? "error: " : "";
  // A string_view need not be null-terminated, hence the explicit length.
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

}  // namespace hl
