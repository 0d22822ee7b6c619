// Running a program under Xvfb from a test. ctest runs tests side by side, and two
// `xvfb-run -a` started at once both take the first free display number, so one of them
// fails with no display; each process starts its search at a number of its own.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace hl::test {

inline bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// "xvfb-run -a -n N " with N from this process's id.
inline std::string XvfbRun() {
  return "xvfb-run -a -n " + std::to_string(100 + static_cast<long>(getpid()) % 5000) + " ";
}

}  // namespace hl::test
