// The save stores at start-up: opening a save of a given number of keys, with the full
// integrity check and the checksum of its rows, and closing it again.
#include "platform/prefs.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "backend/snapshot_prefs.h"

namespace hl {
namespace {

template <class Open>
void OpenSave(benchmark::State& state, const char* name, Open open) {
  std::string pattern = (std::filesystem::temp_directory_path() / "hayloft-bench-XXXXXX").string();
  std::filesystem::path dir = mkdtemp(pattern.data());
  const std::string path = (dir / name).string();
  const int keys = static_cast<int>(state.range(0));
  {
    auto store = open(path);
    for (int i = 0; i < keys; ++i) {
      store->SetInt("Building" + std::to_string(i), i);
      if (i % 4 == 0)
        store->SetString("Sign" + std::to_string(i), "sign number " + std::to_string(i));
    }
  }
  for (auto _ : state) {
    auto store = open(path);
    benchmark::DoNotOptimize(store->GetInt("Building0", -1));
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove_all(dir);
}

void SqliteOpen(benchmark::State& state) {
  OpenSave(state, "save.db", [](const std::string& p) { return OpenSqlitePrefs(p); });
}
BENCHMARK(SqliteOpen)->Arg(100)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void SnapshotOpen(benchmark::State& state) {
  OpenSave(state, "hayloft.save", [](const std::string& p) { return OpenSnapshotPrefs(p); });
}
BENCHMARK(SnapshotOpen)->Arg(100)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hl

BENCHMARK_MAIN();
