// Shops at work: 4 shops, each with a loop of 16 road segments and 10 customers, for 60 s
// of game time. A bottomless feed keeps each shelf stocked and a collector empties each
// till, as the player would, so eggs and coins go round through the pool for good.
// Reports time per frame (goal: under 0.1 ms) and heap allocations per frame (goal: 0),
// with the frames that allocated at all and the coins collected. Two minutes of play come
// first: until every queue, pile and handler list has been at its longest, the vectors
// behind them still grow now and then.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "../tests/support/shop.h"
#include "alloc_counter.h"
#include "core/data.h"
#include "core/pool.h"
#include "core/stack.h"
#include "game/components.h"
#include "platform/engine.h"
#include "platform/reflect.h"
#include "platform/templates/templates.h"
#include "town/customer.h"
#include "town/store.h"

namespace {

using namespace hl;

void Customers(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    engine.log.echo = false;
    ComponentRegistry registry;
    RegisterEngineComponents(registry);
    RegisterGameComponents(registry);
    TemplateLibrary templates(registry, "bench-assets");
    templates.AddFile("prefabs/items/Egg.json",
                      R"({"name": "Egg", "components": {"Item": {"type": "Egg", "cost": 2}}})");
    templates.AddFile("prefabs/items/Money.json",
                      R"({"name": "Money", "components": {"Item": {"type": "Money"}}})");
    Instantiate(*templates.LoadText("pool.json", R"({"name": "Pool", "active": false,
        "components": {"Pool": {"itemPrefabs": ["items/Money", "items/Egg"]}}})"));

    std::vector<Store*> stores;
    long long coins = 0;
    for (int i = 0; i < 4; ++i) {
      hl::test::ShopSpec spec;
      spec.name = "Shop" + std::to_string(i);
      spec.modes = "....I.......O...";
      spec.customers = {0, 15, 14, 13, 12, 11, 10, 9, 8, 7};
      spec.minCount = 1;
      spec.maxCount = 3;
      spec.shelf = 12;
      spec.z = 30.0f * static_cast<float>(i);
      Data::Set(spec.name, 1);
      GameObject* shop = Instantiate(*templates.LoadText(spec.name + ".json", ShopJson(spec)));
      Store* store = shop->GetComponent<Store>();
      stores.push_back(store);
      // The feed: a counting stack of eggs the shelf pulls from, never running dry.
      GameObject* supply = engine.scene.CreateObject("Supply", shop->transform());
      auto* feed = supply->AddComponent<Stack>();
      feed->isPool = true;
      feed->type = ItemType::Egg;
      feed->SetCount(1000000, -1);
      store->input->AddSource(feed);
      // The collector: a counting stack that takes the till's coins.
      GameObject* wallet = engine.scene.CreateObject("Wallet", shop->transform());
      auto* w = wallet->AddComponent<Stack>();
      w->isPool = true;
      w->type = ItemType::Money;
      w->size = {1, 1000000, 1};
      w->AddSource(store->money.get());
      w->onPush.Add([&coins] { ++coins; });
    }

    const float frame = 1.0f / 60;
    for (int f = 0; f < 7200; ++f) engine.Frame(frame);  // 2 min warm-up
    long long allocsBefore = bench::allocations.load();
    long long coinsBefore = coins;
    long long framesWithAllocs = 0;
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < 3600; ++f) {  // 60 s
      long long a = bench::allocations.load();
      engine.Frame(frame);
      framesWithAllocs += bench::allocations.load() != a;
    }
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    state.counters["coins collected"] = static_cast<double>(coins - coinsBefore);
    state.counters["allocs/frame"] =
        static_cast<double>(bench::allocations.load() - allocsBefore) / 3600.0;
    state.counters["frames with allocs"] = static_cast<double>(framesWithAllocs);
    state.counters["ms/frame"] = ms / 3600.0;
    state.ResumeTiming();
  }
}
// Time is for 3600 frames (60 s of game time); ms/frame divides it.
BENCHMARK(Customers)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
