// The transfer loop: 200 stacks in a ring, each pulling from the one before it every
// 0.1 s, for 60 s of game time. Reports time per frame and allocations per transfer once
// the pool and the tween storage have warmed up.
#include "core/stack.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "core/pool.h"
#include "game/components.h"
#include "platform/engine.h"
#include "platform/reflect.h"
#include "platform/templates/templates.h"

namespace {

using namespace hl;

void TransferLoop(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine;
    engine.log.echo = false;
    ComponentRegistry registry;
    RegisterEngineComponents(registry);
    RegisterGameComponents(registry);
    TemplateLibrary templates(registry, "bench-assets");
    templates.AddFile("prefabs/items/Egg.json",
                      R"({"name": "Egg", "components": {"Item": {"type": "Egg"}}})");
    const Template* poolTemplate = templates.LoadText(
        "pool.json",
        R"({"name": "Pool", "active": false, "components": {"Pool": {"itemPrefabs": ["items/Egg"]}}})");
    Instantiate(*poolTemplate);
    std::vector<Stack*> stacks;
    for (int i = 0; i < 200; ++i) {
      GameObject* g = engine.scene.CreateObject("Stack" + std::to_string(i));
      g->transform()->SetPosition(
          {static_cast<float>(i % 20) * 3, 0, static_cast<float>(i / 20) * 3});
      auto* s = g->AddComponent<Stack>();
      s->size = {2, 5, 2};
      s->popTime = 0.1f;
      stacks.push_back(s);
    }
    // Half full, so that every stack both gives and takes.
    for (Stack* s : stacks)
      for (int k = 0; k < 10; ++k) s->Push(Pool::active()->Get(ItemType::Egg, s->transform()));
    for (size_t i = 0; i < stacks.size(); ++i) stacks[i]->AddSource(stacks[(i + 199) % 200]);
    long long transfers = 0;
    for (Stack* s : stacks) s->onPop.Add([&transfers] { ++transfers; });
    const float frame = 1.0f / 60;
    for (int f = 0; f < 600; ++f) engine.Frame(frame);  // 10 s warm-up
    long long allocsBefore = bench::allocations.load();
    long long transfersBefore = transfers;
    state.ResumeTiming();
    for (int f = 0; f < 3600; ++f) engine.Frame(frame);  // 60 s
    state.PauseTiming();
    long long moved = transfers - transfersBefore;
    state.counters["transfers"] = static_cast<double>(moved);
    state.counters["allocs/transfer"] =
        moved ? static_cast<double>(bench::allocations.load() - allocsBefore) /
                    static_cast<double>(moved)
              : 0;
    state.ResumeTiming();
  }
}
// Time is for 3600 frames (60 s of game time); divide by 3600 for a frame.
BENCHMARK(TransferLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
