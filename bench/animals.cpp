// The farm's animals at their busiest: 300 of them on a field the camera sees, 240
// grazing about their homes and 60 caught by six rings that walk circles (ring mode, 10
// animals each). Times one whole engine frame (their per-frame work, the physics steps
// that pull the caught ones, grazing sequences and breathing tweens, the visibility pass)
// and counts the heap allocations of a steady frame. Each animal is built as the kit
// builds one: a body and collider on the root, a watched model with head, leg pairs and
// tail. There are no factories in this program.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "core/layers.h"
#include "farm/animal.h"
#include "farm/shepherd.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "player/effect.h"
#include "player/model.h"

namespace {

using namespace hl;

constexpr int kAnimals = 300;
constexpr int kRings = 6;
constexpr int kPerRing = 10;
constexpr float kFrame = 1.0f / 60;

Transform* Part(Engine& e, const char* name, Transform* parent, Vec3 at, Vec3 scale,
                const char* mesh) {
  GameObject* g = e.scene.CreateObject(name, parent);
  g->transform()->SetLocalPosition(at);
  if (mesh) {
    GameObject* m = e.scene.CreateObject("Mesh", g->transform());
    m->transform()->SetLocalScale(scale);
    m->AddComponent<MeshRenderer>(mesh);
  }
  return g->transform();
}

Animal* MakeAnimal(Engine& e, Vec3 at) {
  CreationBatch batch(e.scene);
  GameObject* g = e.scene.CreateObject("Sheep");
  g->layer = e.scene.layers.NameToLayer("Animal");
  g->transform()->SetPosition(at);
  g->AddComponent<Rigidbody>();
  auto* sphere = g->AddComponent<SphereCollider>();
  sphere->radius = 0.9f;
  auto* a = g->AddComponent<Animal>();
  a->type = AnimalType::Sheep;
  GameObject* model = e.scene.CreateObject("Model", g->transform());
  GameObject* body = e.scene.CreateObject("Body", model->transform());
  body->transform()->SetLocalPosition({0, 0.95f, 0});
  body->transform()->SetLocalScale({0.9f, 0.8f, 1.6f});
  auto* rend = body->AddComponent<MeshRenderer>("Capsule");
  model->AddComponent<Model>()->rend = rend;
  a->head = Part(e, "Head", model->transform(), {0, 1.35f, 0.95f}, {0.6f, 0.7f, 0.75f}, "Sphere");
  a->forwardLegs = Part(e, "ForwardLegs", model->transform(), {0, 0.65f, 0.5f}, {}, nullptr);
  a->backLegs = Part(e, "BackLegs", model->transform(), {0, 0.65f, -0.5f}, {}, nullptr);
  for (Transform* legs : {a->forwardLegs.get(), a->backLegs.get()})
    for (float side : {-0.38f, 0.38f})
      Part(e, "Leg", legs, {side, -0.325f, 0}, {0.2f, 0.65f, 0.2f}, "Cube");
  a->tail = Part(e, "Tail", model->transform(), {0, 1.2f, -1.05f}, {0.3f, 0.3f, 0.3f}, "Sphere");
  return a;
}

struct Farm {
  Engine engine;
  std::vector<Shepherd*> rings;
  std::vector<Vec3> centres;
  float time = 0;

  Farm() {
    engine.log.echo = false;
    DeclareGameLayers(engine, nullptr);
    engine.tweens.Reserve(4096);
    // The feedback facade as the game has it, without particles to emit.
    engine.scene.CreateObject("Effect")->AddComponent<Effect>();
    GameObject* cam = engine.scene.CreateObject("Camera");
    cam->transform()->SetPositionAndRotation({0, 80, 0}, Quat::Euler(90, 0, 0));
    cam->AddComponent<Camera>()->orthographicSize = 90;
    // Grazers on a grid, 4 units apart.
    int grazers = kAnimals - kRings * kPerRing;
    for (int i = 0; i < grazers; ++i)
      MakeAnimal(engine,
                 {static_cast<float>(i % 20) * 4 - 38, 0, static_cast<float>(i / 20) * 4 - 10});
    // Each ring starts over its ten, so all are caught in the first step.
    for (int r = 0; r < kRings; ++r) {
      Vec3 c{static_cast<float>(r % 3) * 30 - 30, 0, r < 3 ? -40.0f : 60.0f};
      centres.push_back(c);
      GameObject* g = engine.scene.CreateObject("Ring");
      g->layer = engine.scene.layers.NameToLayer("Ring");
      g->transform()->SetPosition(c + Vec3{12, 0, 0});
      g->AddComponent<Rigidbody>()->isKinematic = true;
      auto* sphere = g->AddComponent<SphereCollider>();
      sphere->isTrigger = true;
      sphere->radius = 4;
      auto* ring = g->AddComponent<Shepherd>();
      ring->sphere = sphere;
      ring->model = g->transform();
      ring->active = true;
      rings.push_back(ring);
      for (int i = 0; i < kPerRing; ++i)
        MakeAnimal(engine, c + Vec3{12 + static_cast<float>(i % 5) - 2, 0,
                                    static_cast<float>(i / 5) * 2 - 1});
    }
  }

  // The rings walk circles of radius 12 at 8 units a second.
  void Frame() {
    time += kFrame;
    for (size_t r = 0; r < rings.size(); ++r) {
      float a = time * (8.0f / 12.0f) + static_cast<float>(r);
      Vec3 p = centres[r] + Vec3{std::cos(a) * 12, 0, std::sin(a) * 12};
      Transform* t = rings[r]->transform();
      Vec3 way = p - t->position();
      if (way.SqrLength() > 1e-6f) t->SetForward(way.Normalized());
      t->SetPosition(p);
    }
    engine.Frame(kFrame);
  }
};

void AnimalsFrame300Grazing60Following(benchmark::State& state) {
  Farm farm;
  for (int i = 0; i < 600; ++i) farm.Frame();  // ten seconds: every pool warmed up
  int caught = 0;
  for (Shepherd* r : farm.rings) caught += static_cast<int>(r->animals.size());
  long long before = bench::allocations.load();
  for (auto _ : state) farm.Frame();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                         static_cast<double>(state.iterations()));
  state.counters["caught"] = caught;
  state.counters["tweens"] = static_cast<double>(farm.engine.tweens.aliveCount());
}
BENCHMARK(AnimalsFrame300Grazing60Following)->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
