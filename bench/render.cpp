// Drawing costs: a full frame of 2,000 objects of 10 meshes with the sun's shadows at
// 1080 x 1920 (frames per second, draw calls, allocations per frame; with and without
// multisampling), the largest farm a level will hold (40 buildings, 150 animals, 40
// people and 600 fence pieces, each built of parts as the model kit builds them, on a
// lawn with paths, yards, fields and a pond) seen at the widest zoom, with its animals
// turning as in play or standing still, and the headless visibility pass. Run the GL ones
// under a display, or with `xvfb-run -a` for Mesa's software rasteriser. Allocations are
// the program's operator new, the driver's too: Mesa's shader compiler allocates when it
// builds a variant it has not kept.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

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

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// How the quality ladder runs in a benchmark: as it stands (the top rung, which no frame
// time moves unfed), pinned to a rung, or in Auto fed each frame's time.
struct Ladder {
  int rung = -1;  // pinned to this rung; -1 not
  bool feed = false;
};

// Frames of a scene at 1080 x 1920 with the multisampling of the first argument (the most
// the ladder may use): five to warm up (uploads, the driver's first shader variants), then
// the timed ones, each a game frame, its drawing and the wait for the picture.
// `beforeFrame` moves what moves. An Auto ladder first settles: fed frames until it has
// not moved for five seconds and four of its windows of frames (at most three minutes);
// the timed frames go on feeding it.
// main_ms is the CPU time of this thread alone: the frame's serial part, which no number
// of the software rasteriser's threads shortens.
void RenderFrames(benchmark::State& state, Engine& engine,
                  const std::function<void()>& beforeFrame = {}, Ladder ladder = {}) {
  OffscreenContext context;
  std::string error;
  if (!context.Open(error)) {
    state.SkipWithError(("no GL: " + error + " (run under xvfb-run -a)").c_str());
    return;
  }
  GlRenderer renderer;
  if (!renderer.Init(error, static_cast<int>(state.range(0)))) {
    state.SkipWithError(error.c_str());
    return;
  }
  QualityLadder& quality = engine.render.quality;
  if (ladder.rung >= 0) quality.Pin(ladder.rung);
  using Clock = std::chrono::steady_clock;
  auto frame = [&] {
    auto start = Clock::now();
    if (beforeFrame) beforeFrame();
    engine.Frame(1.0f / 60);
    renderer.Render(engine, 1080, 1920);
    context.Finish();
    if (ladder.feed) quality.Feed(std::chrono::duration<float>(Clock::now() - start).count());
  };
  for (int i = 0; i < 5; ++i) frame();
  if (ladder.feed) {
    auto start = Clock::now(), moved = start;
    int rung = quality.rung(), still = 0;  // frames since the last move
    while ((Clock::now() - moved < std::chrono::seconds(5) || still < 4 * QualityLadder::kWindow) &&
           Clock::now() - start < std::chrono::minutes(3)) {
      frame();
      ++still;
      if (quality.rung() != rung) moved = Clock::now(), rung = quality.rung(), still = 0;
    }
  }
  long long before = bench::allocations.load();
  double mainBefore = ThreadSeconds();
  for (auto _ : state) frame();
  state.counters["main_ms"] = (ThreadSeconds() - mainBefore) * 1000 /
                              static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["rung"] = quality.rung();
  state.counters["scale"] = quality.renderScale();
  const RenderStats& s = engine.render.stats;
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["instances"] = s.instances;
  state.counters["triangles"] = s.triangles;
  state.counters["shadow_casters"] = s.shadowCasters;
  state.counters["renderers"] = static_cast<double>(engine.render.renderers().size());
  state.counters["msaa"] = renderer.samples();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                         static_cast<double>(state.iterations()));
}

void RenderFrame2000ObjectsWithShadows(benchmark::State& state) {
  Engine engine;
  engine.log.echo = false;
  BuildField(engine);
  RenderFrames(state, engine);
}
// The argument is the multisampling asked for: 4 as the game runs, 0 without.
BENCHMARK(RenderFrame2000ObjectsWithShadows)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

// One part of a model: a mesh at an offset, scaled, in a colour.
struct Part {
  const char* mesh;
  Vec3 at, scale;
  Color color;
};

GameObject* Build(Engine& e, const char* name, Vec3 where, float yaw,
                  const std::vector<Part>& parts) {
  GameObject* root = e.scene.CreateObject(name);
  root->transform()->SetPosition(where);
  root->transform()->SetEulerAngles({0, yaw, 0});
  for (const Part& p : parts) {
    GameObject* g = e.scene.CreateObject(p.mesh, root->transform());
    g->transform()->SetLocalPosition(p.at);
    g->transform()->SetLocalScale(p.scale);
    g->AddComponent<MeshRenderer>(p.mesh)->SetColor(p.color);
  }
  return root;
}

// The biggest farm: rows of buildings with their paddocks of animals, people walking
// between them, fences around every paddock, under the widest zoom's camera.
void BuildFarm(Engine& e, std::vector<Transform*>* animalRoots = nullptr) {
  const Color red{0.85f, 0.33f, 0.31f}, roof{0.54f, 0.23f, 0.21f}, wood{0.79f, 0.55f, 0.31f},
      post{0.95f, 0.92f, 0.85f}, white{1, 1, 1}, pink{1, 0.7f, 0.7f}, dark{0.2f, 0.2f, 0.25f},
      skin{1, 0.8f, 0.65f}, blue{0.3f, 0.5f, 0.9f}, gold{1, 0.78f, 0.24f};
  const std::vector<Part> building = {
      {"House", {0, 1.5f, 0}, {4, 3, 3}, red},
      {"Prism", {0, 3.3f, 0}, {4.4f, 0.8f, 3.4f}, roof},
      {"BevelBox", {0, 0.8f, -1.55f}, {1.2f, 1.6f, 0.1f}, wood},
      {"BevelBox", {0, 2.6f, -1.6f}, {1.6f, 0.6f, 0.1f}, white},
      {"Sphere", {0, 2.6f, -1.7f}, {0.4f, 0.4f, 0.1f}, gold},
      {"BevelCylinder", {2.8f, 0.05f, -2.5f}, {2, 0.1f, 2}, dark},
      {"TorusThin", {2.8f, 0.1f, -2.5f}, {2, 1, 2}, white},
      {"RoundBox", {-2.6f, 0.5f, -2}, {1, 1, 1}, wood},
      {"RoundBox", {-2.6f, 1.4f, -2}, {0.8f, 0.8f, 0.8f}, wood},
      {"Cylinder", {1.6f, 3.5f, 0.8f}, {0.4f, 0.6f, 0.4f}, roof},
      {"BevelBox", {-1.4f, 1.8f, -1.55f}, {0.7f, 0.7f, 0.1f}, white},
      {"BevelBox", {1.4f, 1.8f, -1.55f}, {0.7f, 0.7f, 0.1f}, white},
  };
  const std::vector<Part> animal = {
      {"Sphere", {0, 0.55f, 0}, {0.9f, 0.7f, 1.1f}, white},
      {"Sphere", {0, 0.85f, 0.55f}, {0.45f, 0.45f, 0.45f}, white},
      {"Sphere", {0, 0.8f, 0.78f}, {0.2f, 0.15f, 0.1f}, pink},
      {"Capsule", {0.25f, 0.15f, 0.3f}, {0.15f, 0.15f, 0.15f}, dark},
      {"Capsule", {-0.25f, 0.15f, 0.3f}, {0.15f, 0.15f, 0.15f}, dark},
      {"Capsule", {0.25f, 0.15f, -0.3f}, {0.15f, 0.15f, 0.15f}, dark},
      {"Capsule", {-0.25f, 0.15f, -0.3f}, {0.15f, 0.15f, 0.15f}, dark},
      {"RoundedCone", {0.15f, 1.1f, 0.55f}, {0.1f, 0.2f, 0.1f}, pink},
      {"RoundedCone", {-0.15f, 1.1f, 0.55f}, {0.1f, 0.2f, 0.1f}, pink},
      {"Sphere", {0, 0.6f, -0.6f}, {0.15f, 0.15f, 0.15f}, white},
  };
  const std::vector<Part> person = {
      {"Capsule", {0, 0.9f, 0}, {0.55f, 0.35f, 0.4f}, blue},
      {"Sphere", {0, 1.55f, 0}, {0.6f, 0.6f, 0.6f}, skin},
      {"BevelCylinder", {0, 1.85f, 0}, {0.8f, 0.05f, 0.8f}, gold},
      {"Cylinder", {0, 1.95f, 0}, {0.45f, 0.12f, 0.45f}, gold},
      {"Capsule", {0.15f, 0.3f, 0}, {0.18f, 0.3f, 0.18f}, dark},
      {"Capsule", {-0.15f, 0.3f, 0}, {0.18f, 0.3f, 0.18f}, dark},
      {"Capsule", {0.33f, 0.95f, 0}, {0.14f, 0.3f, 0.14f}, blue},
      {"Capsule", {-0.33f, 0.95f, 0}, {0.14f, 0.3f, 0.14f}, blue},
      {"Sphere", {0.1f, 1.6f, 0.28f}, {0.08f, 0.08f, 0.05f}, dark},
      {"Sphere", {-0.1f, 1.6f, 0.28f}, {0.08f, 0.08f, 0.05f}, dark},
      {"Sphere", {0.33f, 0.62f, 0}, {0.14f, 0.14f, 0.14f}, skin},
      {"Sphere", {-0.33f, 0.62f, 0}, {0.14f, 0.14f, 0.14f}, skin},
  };
  const std::vector<Part> fence = {
      {"BevelBox", {0, 0.5f, 0}, {0.2f, 1, 0.2f}, post},
      {"BevelBox", {0.5f, 0.6f, 0}, {1, 0.18f, 0.15f}, wood},
  };

  GameObject* cam = e.scene.CreateObject("Camera");
  auto* c = cam->AddComponent<Camera>();
  c->orthographicSize = 22;  // the widest zoom step
  Quat look = Quat::Euler(50, 0, 0);
  cam->transform()->SetPositionAndRotation(Vec3{0, 0, 0} - look * Vec3::Forward() * 40, look);
  GameObject* sun = e.scene.CreateObject("Sun");
  sun->transform()->SetEulerAngles({45, 70, 0});
  sun->AddComponent<Light>()->shadows = LightShadows::Hard;
  e.scene.CreateObject("Ground")->AddComponent<Ground>();
  auto shape = [&](GroundKind kind, GroundForm form, Vec3 at, Vec2 size) {
    GameObject* g = e.scene.CreateObject("Shape");
    g->transform()->SetPosition(at);
    auto* s = g->AddComponent<GroundShape>();
    s->kind = kind;
    s->form = form;
    s->size = size;
    s->cornerRadius = 1;
    return s;
  };
  shape(GroundKind::Path, GroundForm::Rect, {0, 0, 0}, {3, 80});
  shape(GroundKind::Path, GroundForm::Rect, {0, 0, 0}, {60, 3});
  shape(GroundKind::Water, GroundForm::Circle, {14, 0, 20}, {9, 6});
  for (int i = 0; i < 8; ++i)
    shape(i % 2 ? GroundKind::Field : GroundKind::Yard, GroundForm::Rect,
          {static_cast<float>(i % 4) * 12 - 18, 0, static_cast<float>(i / 4) * 24 - 12}, {8, 6});

  // 40 buildings on a 8 x 5 grid, a paddock beside each: ~4 animals, a fence of 15 pieces.
  int animals = 0, fences = 0;
  for (int b = 0; b < 40; ++b) {
    float bx = static_cast<float>(b % 8) * 9 - 31.5f, bz = static_cast<float>(b / 8) * 16 - 32;
    Build(e, "Building", {bx, 0, bz}, 0, building);
    for (int a = 0; a < 4 && animals < 150; ++a, ++animals) {
      GameObject* root = Build(
          e, "Animal",
          {bx - 2 + static_cast<float>(a % 2) * 3, 0, bz + 5.5f + static_cast<float>(a / 2) * 2},
          static_cast<float>(a * 70), animal);
      if (animalRoots) animalRoots->push_back(root->transform());
    }
    for (int f = 0; f < 15 && fences < 600; ++f, ++fences) {
      // Three sides of a paddock 7 x 5.
      float t = static_cast<float>(f);
      Vec3 at = f < 7    ? Vec3{bx - 3.5f + t, 0, bz + 9}
                : f < 11 ? Vec3{bx - 3.5f, 0, bz + 4 + (t - 7)}
                         : Vec3{bx + 3.5f, 0, bz + 4 + (t - 11)};
      Build(e, "Fence", at, f < 7 ? 0.0f : 90.0f, fence);
    }
  }
  for (; fences < 600; ++fences)  // the farm's outer fence
    Build(e, "Fence", {static_cast<float>(fences % 80) - 40, 0, fences % 160 < 80 ? -40.0f : 44.0f},
          0, fence);
  for (int p = 0; p < 40; ++p)
    Build(e, "Person",
          {static_cast<float>(p % 10) * 6 - 27, 0, static_cast<float>(p / 10) * 16 - 26},
          static_cast<float>(p * 45), person);
}

void RenderFrameOfTheBiggestFarm(benchmark::State& state) {
  Engine engine;
  engine.log.echo = false;
  // In play the animals never stand still (they breathe, graze and follow), so the sun's
  // map is drawn again every frame; a still farm keeps it.
  std::vector<Transform*> animals;
  BuildFarm(engine, &animals);
  float turn = 0;
  auto graze = [&] {
    turn += 1;
    for (Transform* a : animals) a->SetLocalEulerAngles({0, turn, 0});
  };
  RenderFrames(state, engine, state.range(1) ? std::function<void()>(graze) : nullptr);
}

// The same farm, animals moving, on each rung of the quality ladder (the argument; the
// top rung is the full picture above), and in Auto, settled where it holds 60 frames a
// second if any rung does (argument -1). Multisampling at most 4, as the game asks.
void RenderFrameOfTheBiggestFarmOnTheLadder(benchmark::State& state) {
  Engine engine;
  engine.log.echo = false;
  std::vector<Transform*> animals;
  BuildFarm(engine, &animals);
  float turn = 0;
  auto graze = [&] {
    turn += 1;
    for (Transform* a : animals) a->SetLocalEulerAngles({0, turn, 0});
  };
  const int rung = static_cast<int>(state.range(1));
  RenderFrames(state, engine, graze, rung >= 0 ? Ladder{rung, false} : Ladder{-1, true});
}
BENCHMARK(RenderFrameOfTheBiggestFarmOnTheLadder)
    ->ArgNames({"msaa", "rung"})
    ->Args({4, 1})
    ->Args({4, 2})
    ->Args({4, 3})
    ->Args({4, 4})
    ->Args({4, 5})
    ->Args({4, -1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(3);
// Its CPU column is the time of all the process's threads (the software rasteriser's
// too): what a frame costs a machine with fewer cores, and steadier than the real time
// on a busy one.
// Arguments: the multisampling asked for, and whether the animals move.
BENCHMARK(RenderFrameOfTheBiggestFarm)
    ->Args({4, 1})
    ->Args({0, 1})
    ->Args({4, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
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
