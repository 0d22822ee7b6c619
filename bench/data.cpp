// Stored-data costs: a cached read (the common case during play, with its allocations
// counted), a cached write, and what a write costs once the SQLite save commits it.
#include "core/data.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "alloc_counter.h"
#include "platform/prefs.h"

namespace {

using namespace hl;

void ReportAllocations(benchmark::State& state, long long before) {
  state.counters["allocs/op"] =
      benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                         static_cast<double>(state.iterations()));
}

// A key as the game builds them, long enough to leave the small-string buffer.
constexpr std::string_view kKey = "City2EggFactoryOutput";

void CachedIntRead(benchmark::State& state) {
  MemoryPrefs store;
  SetActivePrefs(&store);
  for (int i = 0; i < 500; ++i) Data::Set("Building" + std::to_string(i), i);
  Data::Set(kKey, 7);
  long long before = bench::allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(Data::Get(kKey, 0));
  ReportAllocations(state, before);
  SetActivePrefs(nullptr);
}
BENCHMARK(CachedIntRead);

void CachedBoolProperty(benchmark::State& state) {
  MemoryPrefs store;
  SetActivePrefs(&store);
  Data::ad();
  long long before = bench::allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(Data::ad());
  ReportAllocations(state, before);
  SetActivePrefs(nullptr);
}
BENCHMARK(CachedBoolProperty);

void CachedIntWrite(benchmark::State& state) {
  MemoryPrefs store;
  SetActivePrefs(&store);
  Data::SetMoney(0);
  int money = 0;
  long long before = bench::allocations.load();
  for (auto _ : state) Data::SetMoney(++money);
  ReportAllocations(state, before);
  SetActivePrefs(nullptr);
}
BENCHMARK(CachedIntWrite);

// One write and one commit per iteration: the worst a second of play can cost.
void SqliteSetAndCommit(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "hayloft-bench-XXXXXX").string();
  std::filesystem::path dir = mkdtemp(pattern.data());
  {
    auto store = OpenSqlitePrefs((dir / "save.db").string());
    SetActivePrefs(store.get());
    for (int i = 0; i < 500; ++i) Data::Set("Building" + std::to_string(i), i);
    store->Save();
    int money = 0;
    long long before = bench::allocations.load();
    for (auto _ : state) {
      Data::SetMoney(++money);
      store->Tick(1.0f);
    }
    ReportAllocations(state, before);
    SetActivePrefs(nullptr);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(SqliteSetAndCommit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
