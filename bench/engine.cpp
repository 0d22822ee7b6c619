// Engine core costs: Ref resolution, a frame of many behaviours, timers, cached reads of
// stored data, and the allocations of a steady frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "platform/engine.h"

namespace {

using namespace hl;

struct Empty : Behaviour {
  int n = 0;
  void Update() override { ++n; }
};

struct Host : Behaviour {};

void RefDereference(benchmark::State& state) {
  Engine engine;
  std::vector<Ref<Empty>> refs;
  for (int i = 0; i < 1024; ++i) refs.emplace_back(engine.scene.CreateObject("o")->AddComponent<Empty>());
  size_t i = 0;
  for (auto _ : state) {
    Empty* e = refs[i++ & 1023].get();
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(RefDereference);

void FrameOf10kBehaviours(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 10000; ++i) engine.scene.CreateObject("o")->AddComponent<Empty>();
  for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60);  // warm-up: Starts, first frames
  long long before = bench::allocations.load();
  for (auto _ : state) engine.Frame(1.0f / 60);
  state.counters["allocs/frame"] = benchmark::Counter(
      static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(FrameOf10kBehaviours)->Unit(benchmark::kMicrosecond);

// Scheduling 10,000 one-shot timers and firing them all in the next frame.
void Schedule10kTimersAndFire(benchmark::State& state) {
  Engine engine;
  std::vector<Host*> hosts;
  for (int i = 0; i < 100; ++i) hosts.push_back(engine.scene.CreateObject("h")->AddComponent<Host>());
  engine.Frame(1.0f / 60);
  int fired = 0;
  long long allocs = 0;
  for (auto _ : state) {
    long long before = bench::allocations.load();
    for (int i = 0; i < 10000; ++i)
      hosts[static_cast<size_t>(i % 100)]->Invoke("t", 0.0f, [&fired] { ++fired; });
    engine.Frame(1.0f / 60);
    allocs += bench::allocations.load() - before;
  }
  benchmark::DoNotOptimize(fired);
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}
BENCHMARK(Schedule10kTimersAndFire)->Unit(benchmark::kMicrosecond);

// A frame in which nothing new is made: no objects, timers or tweens created.
void SteadyFrameAllocations(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < 1000; ++i) {
    auto* h = engine.scene.CreateObject("h")->AddComponent<Host>();
    h->InvokeRepeating("tick", 0.0f, 0.05f, [] {});
    engine.scene.CreateObject("e")->AddComponent<Empty>();
  }
  for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60);
  long long before = bench::allocations.load();
  for (auto _ : state) engine.Frame(1.0f / 60);
  state.counters["allocs/frame"] = benchmark::Counter(
      static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
