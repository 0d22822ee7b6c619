// Keeping the farmer in sight, once a frame: the occluder test over a level's worth of
// drawn parts (60 houses of 25 parts and 1500 loose props on a 120-unit farm, about
// 3000 renderers), with the farmer standing behind one house so that it fades. Times one
// test and counts the heap allocations of a steady one.
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "player/occluder_fade.h"

namespace {

using namespace hl;

void OccluderTestOfAFrame(benchmark::State& state) {
  Engine engine;
  engine.log.echo = false;
  auto* cam = engine.scene.CreateObject("Camera")->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 16;
  cam->transform()->SetPosition({0, 30.64f, -22.21f});
  cam->transform()->SetEulerAngles({50, 0, 0});
  for (int h = 0; h < 60; ++h) {
    GameObject* house = engine.scene.CreateObject("House");
    house->transform()->SetPosition(
        {static_cast<float>(h % 8) * 14 - 56, 0, static_cast<float>(h / 8) * 14 - 50});
    house->AddComponent<BoxCollider>()->size = {4, 5, 4};
    for (int p = 0; p < 25; ++p) {
      GameObject* part = engine.scene.CreateObject("Part", house->transform());
      part->transform()->SetLocalPosition(
          {static_cast<float>(p % 5) - 2, 0.5f + static_cast<float>(p / 5), 0});
      part->AddComponent<MeshRenderer>("BevelBox");
    }
  }
  for (int i = 0; i < 1500; ++i) {
    GameObject* prop = engine.scene.CreateObject("Prop");
    prop->transform()->SetPosition(
        {static_cast<float>((i * 37) % 120) - 60, 0.4f, static_cast<float>((i * 53) % 120) - 60});
    prop->AddComponent<MeshRenderer>("Sphere");
  }
  GameObject* farmer = engine.scene.CreateObject("Farmer");
  farmer->transform()->SetPosition({0, 0, 3.5f - 50 + 6 * 14});  // behind a house
  engine.Frame(1.0f / 60);
  OccluderFade fades;
  std::vector<Vec3> seen{{0, 1.5f, 37.5f}, {0, 3.3f, 37.5f}};
  for (int i = 0; i < 10; ++i) fades.Update(*cam, seen, farmer->transform(), 1.0f / 60);
  long long before = bench::allocations.load();
  for (auto _ : state) fades.Update(*cam, seen, farmer->transform(), 1.0f / 60);
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                         static_cast<double>(state.iterations()));
}
BENCHMARK(OccluderTestOfAFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
