// Drawing costs: a full frame of 2,000 objects of 10 meshes with the sun's shadows at
// 1080 x 1920 (frames per second, draw calls, allocations per frame; with and without
// multisampling), and the headless visibility pass over the same scene. Run the GL one
// under a display, or with `xvfb-run -a` for Mesa's software rasteriser.
#include <benchmark/benchmark.h>

#include <string>

#include "alloc_counter.h"
#include "backend/gl/gl_renderer.h"
#include "backend/gl/offscreen.h"
#include "platform/engine.h"
#include "platform/render/mesh.h"

namespace {

using namespace hl;

constexpr int kObjects = 2000;

// Ten meshes: the seven primitives and three coarser variants.
void AddBenchMeshes() {
  MeshLibrary& lib = MeshLibrary::Get();
  if (lib.Find("BenchBall") >= 0) return;
  Mesh ball = MakeSphere(8, 6);
  ball.name = "BenchBall";
  lib.Add(std::move(ball));
  Mesh hex = MakeCylinder(6);
  hex.name = "BenchHex";
  lib.Add(std::move(hex));
  Mesh pyramid = MakeCone(4);
  pyramid.name = "BenchPyramid";
  lib.Add(std::move(pyramid));
}

// A 40 x 50 field of objects under an orthographic camera that sees all of it, lit by a
// shadow-casting sun, on a ground plane.
void BuildField(Engine& e) {
  AddBenchMeshes();
  const char* meshes[] = {"Cube", "Sphere", "Cylinder",  "Cone",     "Capsule",
                          "Quad", "Plane",  "BenchBall", "BenchHex", "BenchPyramid"};
  GameObject* cam = e.scene.CreateObject("Camera");
  auto* c = cam->AddComponent<Camera>();
  c->orthographicSize = 37;
  Quat look = Quat::Euler(50, 0, 0);
  cam->transform()->SetPositionAndRotation(Vec3{0, 0, 0} - look * Vec3::Forward() * 80, look);
  GameObject* sun = e.scene.CreateObject("Sun");
  sun->transform()->SetEulerAngles({55, -40, 0});
  sun->AddComponent<Light>();
  GameObject* ground = e.scene.CreateObject("Ground");
  ground->transform()->SetLocalScale({12, 1, 12});
  ground->AddComponent<MeshRenderer>("Plane")->SetColor({0.47f, 0.74f, 0.33f});
  for (int i = 0; i < kObjects; ++i) {
    GameObject* g = e.scene.CreateObject("Thing");
    float x = static_cast<float>(i % 40) * 0.95f - 18.5f,
          z = static_cast<float>(i / 40) * 1.2f - 29.4f;
    g->transform()->SetPosition({x, 0.5f, z});
    g->transform()->SetEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
    float s = i % 10 == 6 ? 0.1f : 0.8f;  // the 10 x 10 plane, shrunk to a tile
    g->transform()->SetLocalScale({s, s, s});
    auto* r = g->AddComponent<MeshRenderer>(meshes[i % 10]);
    r->SetColor({0.3f + 0.07f * static_cast<float>(i % 10), 0.4f,
                 0.9f - 0.08f * static_cast<float>(i % 10)});
  }
}

void RenderFrame2000ObjectsWithShadows(benchmark::State& state) {
  OffscreenContext context;
  std::string error;
  if (!context.Open(error)) {
    state.SkipWithError(("no GL: " + error + " (run under xvfb-run -a)").c_str());
    return;
  }
  Engine engine;
  engine.log.echo = false;
  BuildField(engine);
  GlRenderer renderer;
  if (!renderer.Init(error, static_cast<int>(state.range(0)))) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 5; ++i) {  // warm-up: uploads, first frames
    engine.Frame(1.0f / 60);
    renderer.Render(engine, 1080, 1920);
  }
  context.Finish();
  long long before = bench::allocations.load();
  for (auto _ : state) {
    engine.Frame(1.0f / 60);
    renderer.Render(engine, 1080, 1920);
    context.Finish();
  }
  const RenderStats& s = engine.render.stats;
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["instances"] = s.instances;
  state.counters["shadow_casters"] = s.shadowCasters;
  state.counters["msaa"] = renderer.samples();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                         static_cast<double>(state.iterations()));
}
// The argument is the multisampling asked for: 4 as the game runs, 0 without.
BENCHMARK(RenderFrame2000ObjectsWithShadows)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

// The CPU side alone: a frame with the visibility pass over 2,000 renderers.
void VisibilityOf2000Renderers(benchmark::State& state) {
  Engine engine;
  engine.log.echo = false;
  BuildField(engine);
  for (int i = 0; i < 5; ++i) engine.Frame(1.0f / 60);
  long long before = bench::allocations.load();
  for (auto _ : state) engine.render.UpdateVisibility(engine.scene);
  state.counters["allocs/pass"] =
      benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                         static_cast<double>(state.iterations()));
}
BENCHMARK(VisibilityOf2000Renderers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
