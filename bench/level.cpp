// A frame of the game as it ships: the persistent scene and level 1 booted on the real
// assets with an in-memory save, the player standing still, timed after ten seconds of
// play. Everything the engine does in a frame (behaviours, physics, tweens, visibility,
// the interface and its text) but no GL calls. A second case shows the house network's
// interstitial advertisement over the level the whole time, as its countdown ticks.
#include <benchmark/benchmark.h>

#include <memory>

#include "alloc_counter.h"
#include "backend/house_ads.h"
#include "game/boot.h"
#include "platform/engine.h"

namespace {

using namespace hl;

constexpr float kFrame = 1.0f / 60;

void LevelFrames(benchmark::State& state, bool advertisement) {
  Engine engine;
  engine.log.echo = false;
  HouseAdSettings ads;
  if (advertisement) {
    ads.show = "interstitial";
    ads.interstitialCountdown = 1e6f;  // never closeable: it stays up for the whole run
  }
  engine.SetAds(std::make_unique<HouseAds>(engine, ads));
  std::unique_ptr<GameContext> game = BootGame(engine, HAYLOFT_ASSETS);
  if (!game->root) {
    state.SkipWithError("the game's scene has faults");
    return;
  }
  for (int i = 0; i < 600; ++i) engine.Frame(kFrame);
  long long before = bench::allocations.load();
  for (auto _ : state) engine.Frame(kFrame);
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                         static_cast<double>(state.iterations()));
  EndGame(engine, *game);
}

void Level1Frame(benchmark::State& state) { LevelFrames(state, false); }
BENCHMARK(Level1Frame)->Unit(benchmark::kMicrosecond)->MinTime(2);

void Level1FrameUnderAnAdvertisement(benchmark::State& state) { LevelFrames(state, true); }
BENCHMARK(Level1FrameUnderAnAdvertisement)->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
