// hayloft: the command line, picking a backend, the run loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend/headless.h"
#include "platform/engine.h"

namespace {

struct Options {
  bool headless = false;
  float seconds = -1;
  unsigned seed = 1;
  std::string save;
};

void PrintHelp() {
  std::puts(
      "usage: hayloft [options]\n"
      "  --headless      run without a window (tests, benchmarks, the bot)\n"
      "  --seconds S     run S seconds of game time, then exit\n"
      "  --seed N        seed of the random generator (default 1)\n"
      "  --save PATH     the save folder (default ~/.local/share/hayloft)\n"
      "  --help          this text");
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "hayloft: %s needs a value\n", what);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      PrintHelp();
      std::exit(0);
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--seconds") {
      const char* v = value("--seconds");
      if (!v) return false;
      o.seconds = std::strtof(v, nullptr);
    } else if (a == "--seed") {
      const char* v = value("--seed");
      if (!v) return false;
      o.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
    } else if (a == "--save") {
      const char* v = value("--save");
      if (!v) return false;
      o.save = v;
    } else {
      std::fprintf(stderr, "hayloft: unknown option %s (try --help)\n", a.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) return 2;
  hl::EngineOptions eo;
  eo.seed = options.seed;
  hl::Engine engine(std::move(eo));
  float seconds = options.seconds < 0 ? 5.0f : options.seconds;
  hl::RunHeadless(engine, seconds);
  std::printf("hayloft: ran %.1f s headless, %lld frames\n", static_cast<double>(seconds),
              static_cast<long long>(engine.clock.frameCount()));
  return 0;
}
