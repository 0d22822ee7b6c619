// Tween costs: updating many running tweens, starting many tweens and sequences, and the heap
// allocations a created tween costs once the pool is warm (goal: none).
#include "platform/tween/tween.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "alloc_counter.h"
#include "platform/engine.h"

namespace {

using namespace hl;

constexpr float kFrame = 1.0f / 60;

Tween FloatTween(float* v, float end, float duration) {
  return tween::To([v] { return *v; }, [v](float x) { *v = x; }, end, duration);
}

// Per frame, n float tweens that keep running (getter and setter on a plain float).
void UpdateRunningFloatTweens(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine engine;
  std::vector<float> values(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    FloatTween(&values[static_cast<size_t>(i)], 1, 1000).SetLoops(-1, LoopType::Yoyo);
  engine.Frame(kFrame);  // they start
  long long before = bench::allocations.load();
  for (auto _ : state) engine.tweens.Update(kFrame, kFrame);
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                         static_cast<double>(state.iterations()));
  state.counters["time/tween"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(values.data());
}
BENCHMARK(UpdateRunningFloatTweens)->Arg(64000)->Unit(benchmark::kMicrosecond);

// Runs `startAll` once to warm the pool, then once per iteration, killing what it made
// between iterations outside the timing; reports time and allocations per `unit`.
template <class Start>
void MeasureStarts(benchmark::State& state, Engine& engine, int n, const char* unit,
                   Start startAll) {
  startAll();
  engine.Frame(kFrame);
  engine.tweens.KillAll();
  long long allocs = 0;
  for (auto _ : state) {
    long long before = bench::allocations.load();
    startAll();
    allocs += bench::allocations.load() - before;
    state.PauseTiming();
    engine.tweens.KillAll();
    state.ResumeTiming();
  }
  state.counters[std::string("time/") + unit] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters[std::string("allocs/") + unit] = benchmark::Counter(
      static_cast<double>(allocs) / (static_cast<double>(state.iterations()) * n));
  state.SetComplexityN(n);
}

// For comparison: moves of transforms (the common case in the game), with a liveness check of
// the target on every update.
void UpdateRunningMoveTweens(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine engine;
  for (int i = 0; i < n; ++i) {
    Transform* t = engine.scene.CreateObject("t")->transform();
    tween::LocalMove(t, {1, 2, 3}, 1000).SetLoops(-1, LoopType::Yoyo);
  }
  engine.Frame(kFrame);
  for (auto _ : state) engine.tweens.Update(kFrame, kFrame);
  state.counters["time/tween"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(UpdateRunningMoveTweens)->Arg(64000)->Unit(benchmark::kMicrosecond);

// Making n float tweens with a callback and running the frame in which they start.
void StartTweens(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine engine;
  std::vector<float> values(static_cast<size_t>(n));
  int done = 0;
  auto startAll = [&] {
    for (int i = 0; i < n; ++i)
      FloatTween(&values[static_cast<size_t>(i)], 1, 1).SetEase(Ease::OutBack).OnComplete([&done] {
        ++done;
      });
    engine.Frame(kFrame);
  };
  // Warm-up: the pool grows to n, and the engine's own first frames are behind us.
  MeasureStarts(state, engine, n, "tween", startAll);
}
BENCHMARK(StartTweens)->Arg(100000)->Unit(benchmark::kMillisecond);

// Making n sequences of three float tweens (two in a row, one joined to the first) and running
// the frame in which they start. The cost per sequence should not grow with n.
void StartThreeStepSequences(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine engine;
  std::vector<float> values(static_cast<size_t>(n) * 3);
  auto startAll = [&] {
    for (int i = 0; i < n; ++i) {
      float* v = &values[static_cast<size_t>(i) * 3];
      tween::NewSequence()
          .Append(FloatTween(v, 1, 0.5f))
          .Join(FloatTween(v + 1, 2, 0.25f))
          .Append(FloatTween(v + 2, 3, 0.5f));
    }
    engine.Frame(kFrame);
  };
  MeasureStarts(state, engine, n, "sequence", startAll);
}
BENCHMARK(StartThreeStepSequences)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Heap allocations per created tween once warm: every kind of tween, with callbacks, loops and
// paths, and sequences, made and played to their end over and over.
void AllocationsPerCreatedTween(benchmark::State& state) {
  Engine engine;
  std::vector<Transform*> ts;
  for (int i = 0; i < 64; ++i) ts.push_back(engine.scene.CreateObject("t")->transform());
  float value = 0;
  int calls = 0;
  const Vec3 points[] = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  int made = 0;
  auto round = [&] {
    for (Transform* t : ts) {
      tween::Move(t, {1, 2, 3}, 0.05f).OnComplete([&calls, t] { calls += t != nullptr; });
      tween::PunchScale(t, {0.2f, 0.2f, 0.2f}, 0.05f);
      tween::LocalJump(t, {0, 0, 1}, 1, 1, 0.05f).SetLoops(2, LoopType::Yoyo);
      tween::Path(t, points, 0.05f, PathType::CatmullRom, 10);
      FloatTween(&value, 1, 0.05f).SetTarget(t).OnUpdate([&calls] { ++calls; });
      tween::NewSequence()
          .Append(tween::RotateBy(t, {0, 360, 0}, 0.02f))
          .Join(tween::LookAt(t, {5, 0, 5}, 0.02f))
          .AppendInterval(0.01f)
          .AppendCall([&calls] { ++calls; })
          .Append(tween::ScaleY(t, 2, 0.02f));
      made += 9;
    }
    for (int f = 0; f < 8; ++f) engine.Frame(kFrame);
  };
  for (int i = 0; i < 3; ++i) round();  // warm-up
  made = 0;
  long long before = bench::allocations.load();
  for (auto _ : state) round();
  state.counters["allocs/tween"] = benchmark::Counter(
      static_cast<double>(bench::allocations.load() - before) / static_cast<double>(made));
  state.counters["tweens"] = static_cast<double>(made);
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(AllocationsPerCreatedTween)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
