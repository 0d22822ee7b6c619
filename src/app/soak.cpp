#include "app/soak.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "core/data.h"
#include "game/game.h"
#include "game/ledger.h"
#include "platform/engine.h"

namespace hl {

size_t ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long pages = 0, resident = 0;
  int n = std::fscanf(f, "%lu %lu", &pages, &resident);
  std::fclose(f);
  if (n != 2) return 0;
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

namespace {
double MiB(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }
}  // namespace

void Soak::Frame() {
  // The run's own hours, as --soak counts them: an advertisement stops the game's clock
  // but not the run.
  double now = engine_.clock.unscaledTime() + 1e-6;
  if (now >= next_) Hour();
  if (turnLevels && now >= nextTurn_) NextLevel();
}

void Soak::Hour() {
  next_ += kHour;
  ++hours_;
  size_t rss = ResidentBytes();
  if (hours_ == 1) firstHour_ = rss;
  if (hours_ > 1) peak_ = std::max(peak_, rss);
  // The heap in use beside the resident size: a leak grows both, a cache that fills up
  // (the save's pages, the allocator's free lists) only the second.
  struct mallinfo2 heap = mallinfo2();
  std::printf("soak: hour %d, level %d, rss %.1f MiB, heap in use %.2f MiB, money %d\n  %s\n",
              hours_, Data::level() + 1, MiB(rss), MiB(heap.uordblks), Data::money(),
              ledger_.Report().c_str());
  std::fflush(stdout);
}

void Soak::NextLevel() {
  nextTurn_ += kLevelTurn;
  // Round and round: loading and unloading levels is where memory would creep.
  if (Game* g = Game::active(); g && !g->cityPrefabs.empty()) {
    Data::SetLevel((Data::level() + 1) % static_cast<int>(g->cityPrefabs.size()));
    g->Load();
  }
}

bool Soak::Finish() {
  bool ok = true;
  if (hours_ < 2) {
    std::printf("soak: %d game hour(s): too short to compare memory with the first hour\n", hours_);
  } else if (firstHour_ > 0) {
    double growth = static_cast<double>(peak_) / static_cast<double>(firstHour_) - 1;
    bool flat = growth <= kGrowth;
    std::printf("soak: rss after the first hour %.1f MiB, highest since %.1f MiB (%+.2f %%): %s\n",
                MiB(firstHour_), MiB(peak_), 100 * growth, flat ? "flat" : "GROWS");
    ok = ok && flat;
  }
  std::printf("soak: %s\n", ledger_.Report().c_str());
  ok = ok && ledger_.balances();
  std::printf("soak: %s\n", ok ? "passed" : "FAILED");
  return ok;
}

}  // namespace hl
