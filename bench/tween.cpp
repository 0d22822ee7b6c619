// Tween costs: updating many running tweens, starting many tweens and sequences, and the heap
// allocations a created tween costs once the pool is warm (goal: none). When tweeny is
// present, starting tweens and sequences is also timed against it in the same program, in
// interleaved rounds, and the median of the rounds' ratios printed: its nearest equivalent of
// a three-step sequence is three tweens (the late one holding its start value first).
#include "platform/tween/tween.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#ifdef HAYLOFT_HAVE_TWEENY
#include <tweeny/tweeny.h>
#endif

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

#ifdef HAYLOFT_HAVE_TWEENY

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

template <class F>
double Nanoseconds(F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count();
}

// `ours` and `theirs` each start n of something and `clear` drops what both made (untimed);
// rounds alternate between the two after one warm-up round each.
template <class Ours, class Theirs, class Clear>
void Compare(const char* what, int n, double goalNs, Ours ours, Theirs theirs, Clear clear) {
  ours();
  theirs();
  clear();
  std::vector<double> a, b, ratios;
  const int rounds = n >= 100000 ? 9 : 21;
  for (int r = 0; r < rounds; ++r) {
    double x = Nanoseconds(ours) / n;
    clear();
    double y = Nanoseconds(theirs) / n;
    clear();
    a.push_back(x);
    b.push_back(y);
    ratios.push_back(x / y);
  }
  std::printf(
      "%-10s x %6d: ours %6.1f ns, tweeny %6.1f ns (medians); median ratio ours / tweeny "
      "%.2f; ours / goal (%.0f ns) %.2f\n",
      what, n, Median(a), Median(b), Median(ratios), goalNs, Median(a) / goalNs);
}

void CompareWithTweeny() {
  std::printf("Interleaved rounds against tweeny, per sequence or tween:\n");
  for (int n : {1000, 10000, 100000}) {
    Engine engine;
    std::vector<float> values(static_cast<size_t>(n) * 3);
    std::vector<tweeny::tween<float>> theirs;
    theirs.reserve(static_cast<size_t>(n) * 3);
    auto oursStart = [&] {
      for (int i = 0; i < n; ++i) {
        float* v = &values[static_cast<size_t>(i) * 3];
        tween::NewSequence()
            .Append(FloatTween(v, 1, 0.5f))
            .Join(FloatTween(v + 1, 2, 0.25f))
            .Append(FloatTween(v + 2, 3, 0.5f));
      }
      engine.Frame(kFrame);
    };
    // Milliseconds; each starts from the value it moves and writes where it is now.
    auto theirStart = [&] {
      for (int i = 0; i < n; ++i) {
        float* v = &values[static_cast<size_t>(i) * 3];
        theirs.push_back(tweeny::from(v[0]).to(1.0f).during(500).via(tweeny::easing::quadraticOut));
        theirs.push_back(tweeny::from(v[1]).to(2.0f).during(250).via(tweeny::easing::quadraticOut));
        theirs.push_back(tweeny::from(v[2])
                             .to(v[2])
                             .during(500)
                             .via(tweeny::easing::linear)
                             .to(3.0f)
                             .during(500)
                             .via(tweeny::easing::quadraticOut));
      }
      for (size_t k = 0; k < theirs.size(); ++k) values[k] = theirs[k].step(0);
    };
    auto clear = [&] {
      engine.tweens.KillAll();
      theirs.clear();
    };
    Compare("sequences", n, 90, oursStart, theirStart, clear);
  }
  {
    const int n = 100000;
    Engine engine;
    std::vector<float> values(static_cast<size_t>(n));
    std::vector<tweeny::tween<float>> theirs;
    theirs.reserve(static_cast<size_t>(n));
    int done = 0;
    auto oursStart = [&] {
      for (int i = 0; i < n; ++i)
        FloatTween(&values[static_cast<size_t>(i)], 1, 1)
            .SetEase(Ease::OutBack)
            .OnComplete([&done] { ++done; });
      engine.Frame(kFrame);
    };
    auto theirStart = [&] {
      for (int i = 0; i < n; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        theirs.push_back(tweeny::from(*v).to(1.0f).during(1000).via(tweeny::easing::backOut));
        theirs.back().onStep([&done](float x) {
          done += x >= 1;
          return false;
        });
      }
      for (size_t k = 0; k < theirs.size(); ++k) values[k] = theirs[k].step(0);
    };
    auto clear = [&] {
      engine.tweens.KillAll();
      theirs.clear();
    };
    // The goal: 100,000 in under 3 ms.
    Compare("tweens", n, 30, oursStart, theirStart, clear);
    benchmark::DoNotOptimize(done);
  }
}

#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // --no_compare: the benchmarks alone (for a profiler), without the rounds against tweeny.
  bool compare = true;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) != "--no_compare") continue;
    compare = false;
    std::copy(argv + i + 1, argv + argc, argv + i);
    --argc;
  }
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
#ifdef HAYLOFT_HAVE_TWEENY
  if (compare) CompareWithTweeny();
#endif
  benchmark::Shutdown();
  return 0;
}
