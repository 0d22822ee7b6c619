// The farm's animals at their busiest: 300 of them on a field the camera sees, 240
// grazing about their homes and 60 caught by six rings that walk circles (ring mode, 10
// animals each), and 10 factories of the kit's prefabs (four egg, three wool, three milk)
// working without pause. Times one whole engine frame (the animals' per-frame work, the
// physics steps that pull the caught ones, grazing sequences and breathing tweens, the
// factories' steps and their items, the visibility pass) and counts the heap allocations
// of a steady frame. Each animal is built as the kit builds one: a body and collider on
// the root, a watched model with head, leg pairs and tail.
//
// Six of the grazers belong to each factory: they graze by its pen, and whenever the pen
// holds fewer than three one of them that is at home is put into it, as a ring would; the
// factory takes them one a period and sends them home. A consumer takes the factory's
// items off its output stack as they land, so the stack never fills.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "alloc_counter.h"
#ifdef HAYLOFT_CALLGRIND
#include <valgrind/callgrind.h>
#endif
#include "core/data.h"
#include "core/pool.h"
#include "core/stack.h"
#include "farm/animal.h"
#include "farm/factory.h"
#include "farm/paddock.h"
#include "farm/shepherd.h"
#include "game/library.h"
#include "platform/engine.h"
#include "platform/reflect.h"
#include "platform/render/render.h"
#include "platform/templates/templates.h"
#include "shared/feedback.h"
#include "shared/visibility_watcher.h"

namespace {

using namespace hl;

constexpr int kAnimals = 300;
constexpr int kRings = 6;
constexpr int kPerRing = 10;
constexpr int kFactories = 10;
constexpr int kHerd = 6;  // grazers of each factory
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

Animal* MakeAnimal(Engine& e, Vec3 at, AnimalType type = AnimalType::Sheep) {
  CreationBatch batch(e.scene);
  GameObject* g = e.scene.CreateObject("Sheep");
  g->layer = e.scene.layers.NameToLayer("Animal");
  g->transform()->SetPosition(at);
  g->AddComponent<Rigidbody>();
  auto* sphere = g->AddComponent<SphereCollider>();
  sphere->radius = 0.9f;
  auto* a = g->AddComponent<Animal>();
  a->type = type;
  GameObject* model = e.scene.CreateObject("Model", g->transform());
  GameObject* body = e.scene.CreateObject("Body", model->transform());
  body->transform()->SetLocalPosition({0, 0.95f, 0});
  body->transform()->SetLocalScale({0.9f, 0.8f, 1.6f});
  auto* rend = body->AddComponent<MeshRenderer>("Capsule");
  model->AddComponent<VisibilityWatcher>()->rend = rend;
  a->head = Part(e, "Head", model->transform(), {0, 1.35f, 0.95f}, {0.6f, 0.7f, 0.75f}, "Sphere");
  a->forwardLegs = Part(e, "ForwardLegs", model->transform(), {0, 0.65f, 0.5f}, {}, nullptr);
  a->backLegs = Part(e, "BackLegs", model->transform(), {0, 0.65f, -0.5f}, {}, nullptr);
  for (Transform* legs : {a->forwardLegs.get(), a->backLegs.get()})
    for (float side : {-0.38f, 0.38f})
      Part(e, "Leg", legs, {side, -0.325f, 0}, {0.2f, 0.65f, 0.2f}, "Cube");
  a->tail = Part(e, "Tail", model->transform(), {0, 1.2f, -1.05f}, {0.3f, 0.3f, 0.3f}, "Sphere");
  // The wool factory shears the body.
  if (type == AnimalType::Sheep) a->skin = body->transform();
  return a;
}

// A factory with its herd and the consumer of its output.
struct Works {
  Factory* factory = nullptr;
  Paddock* pen = nullptr;
  Stack* output = nullptr;
  std::vector<Animal*> herd;
  size_t next = 0;  // the herd member to try first

  // At home: back on its body and grazing, neither in the pen nor in the building.
  static bool AtHome(const Animal* a) {
    const Rigidbody* b = a->body.get();
    return b && !b->isKinematic && !a->caught && !a->isWalkingHome();
  }

  void Tend() {
    if (pen->count() < 3) {
      for (size_t k = 0; k < herd.size(); ++k) {
        Animal* a = herd[(next + k) % herd.size()];
        if (!AtHome(a)) continue;
        a->inZone = false;  // as a ring leaves it: it was taken from its home
        pen->LetOut(a);
        next = (next + k + 1) % herd.size();
        break;
      }
    }
    // Items are taken off as they land, so the stack never fills.
    if (output->count() > 1)
      if (Item* item = output->Pop(ItemType::None)) Pool::active()->Put(item);
  }
};

struct Farm {
  Engine engine;
  std::unique_ptr<GameLibrary> library;
  TemplateLibrary* templates = nullptr;
  std::vector<Shepherd*> rings;
  std::vector<Vec3> centres;
  std::vector<Works> works;
  float time = 0;

  Farm() {
    engine.log.echo = false;
    library = MakeGameLibrary(engine, HAYLOFT_ASSETS);
    templates = library->templates.get();
    engine.tweens.Reserve(4096);
    Instantiate(*templates->LoadText("pool.json", R"({"name": "Pool", "active": false,
        "components": {"Pool": {"itemPrefabs": ["items/Egg", "items/Wool", "items/Milk"]}}})"));
    // The feedback facade as the game has it, without particles to emit.
    engine.scene.CreateObject("Feedback")->AddComponent<Feedback>();
    GameObject* cam = engine.scene.CreateObject("Camera");
    cam->transform()->SetPositionAndRotation({0, 80, 0}, Quat::Euler(90, 0, 0));
    cam->AddComponent<Camera>()->orthographicSize = 90;
    // Free grazers on a grid, 4 units apart.
    int grazers = kAnimals - kRings * kPerRing - kFactories * kHerd;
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
    // Factories in a row of five below the rings and one above, each built (level 1)
    // and with its herd grazing in a row beside it, clear of the rings' reach.
    struct Kind {
      const char* prefab;
      AnimalType animal;
    } kinds[] = {{"farm/egg_factory", AnimalType::Chicken},
                 {"farm/wool_factory", AnimalType::Sheep},
                 {"farm/milk_factory", AnimalType::Cow}};
    for (int f = 0; f < kFactories; ++f) {
      const Kind& kind = kinds[f < 4 ? 0 : f < 7 ? 1 : 2];
      std::string name = "Works" + std::to_string(f);
      Data::Set(name, 1);
      const Template* t =
          templates->LoadText(name + ".json", std::string(R"({"prefab": ")") + kind.prefab +
                                                  R"(", "name": ")" + name + R"("})");
      GameObject* g = Instantiate(*t);
      Vec3 at{static_cast<float>(f % 5) * 20 - 40, 0, f < 5 ? -80.0f : 84.0f};
      g->transform()->SetPosition(at);
      Works w;
      w.factory = g->GetComponent<Factory>();
      w.pen = w.factory->paddock.get();
      w.output = w.factory->output.get();
      for (int i = 0; i < kHerd; ++i)
        w.herd.push_back(MakeAnimal(
            engine, at + Vec3{static_cast<float>(i) * 2.5f - 6, 0, f < 5 ? 10.0f : -6.0f},
            kind.animal));
      works.push_back(w);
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
    for (Works& w : works) w.Tend();
    engine.Frame(kFrame);
  }
  // The timed frames, in a function of their own so that an instruction count
  // (valgrind --tool=callgrind --toggle-collect='*SteadyFrame*') sees them alone. Built with
  // -DHAYLOFT_CALLGRIND and run with --instr-atstart=no, the frames before are not even
  // instrumented, so the call counts are of the timed frames too.
  [[gnu::noinline]] void SteadyFrame() { Frame(); }
};

void AnimalsFrame300Grazing60Following10Factories(benchmark::State& state) {
  Farm farm;
  for (int i = 0; i < 600; ++i) farm.Frame();  // ten seconds: every pool warmed up
  int caught = 0;
  for (Shepherd* r : farm.rings) caught += static_cast<int>(r->animals.size());
  long long taken = 0;
  for (Works& w : farm.works) w.output->onPop.Add([&taken] { ++taken; });
  long long before = bench::allocations.load();
  double seconds = 0;
#ifdef HAYLOFT_CALLGRIND
  CALLGRIND_START_INSTRUMENTATION;
#endif
  for (auto _ : state) {
    farm.SteadyFrame();
    seconds += kFrame;
  }
#ifdef HAYLOFT_CALLGRIND
  CALLGRIND_STOP_INSTRUMENTATION;
#endif
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                         static_cast<double>(state.iterations()));
  state.counters["caught"] = caught;
  // Items made per factory and second of game time: a working factory makes one a period.
  state.counters["items/factory/s"] =
      seconds > 0 ? static_cast<double>(taken) / kFactories / seconds : 0;
  state.counters["tweens"] = static_cast<double>(farm.engine.tweens.aliveCount());
}
BENCHMARK(AnimalsFrame300Grazing60Following10Factories)->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
