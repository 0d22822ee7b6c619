// The workers at their busiest: 10 carriers, 4 herding dogs and 4 managers in their boost
// on one farm, for 60 s of game time after a warm-up. Each dog works a flock of 8 chickens and its
// own egg factory, herding without pause; the carriers (four for eggs, three for wool, three for
// milk) fetch from the egg factories the dogs feed and from three wool and three milk
// factories whose output is kept topped up, and take the goods to the three shops (the
// game's shop prefabs, each with its customers on its road), where customers buy them
// and pay into the tills, which are emptied as the player would.
// Times one whole engine frame and counts the heap allocations of a steady frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "alloc_counter.h"
#include "core/data.h"
#include "core/pool.h"
#include "core/stack.h"
#include "farm/dog.h"
#include "farm/factory.h"
#include "farm/shepherd.h"
#include "game/library.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/templates/templates.h"
#include "rewards/reward.h"
#include "services/ad.h"
#include "shared/feedback.h"
#include "town/carrier.h"
#include "town/manager.h"
#include "town/store.h"

namespace {

using namespace hl;

constexpr int kDogs = 4;
constexpr int kManagers = 4;
constexpr int kFlock = 8;
constexpr int kTopped = 3;  // wool and milk factories each
constexpr float kFrame = 1.0f / 60;

std::string Vec(Vec3 v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

struct Workers {
  Engine engine;
  std::unique_ptr<GameLibrary> library;
  TemplateLibrary* templates = nullptr;
  std::vector<Dog*> dogs;
  std::vector<Carrier*> carriers;
  std::vector<Manager*> managers;
  std::vector<Stack*> topped;  // outputs kept from running dry
  std::vector<Stack*> tills;   // emptied as the player would, so coins keep flowing
  int made = 0;

  GameObject* Make(const std::string& json) {
    const Template* t = templates->LoadText("t" + std::to_string(made++) + ".json", json);
    return t ? Instantiate(*t) : nullptr;
  }

  Workers() {
    engine.log.echo = false;
    library = MakeGameLibrary(engine, HAYLOFT_ASSETS);
    templates = library->templates.get();
    engine.tweens.Reserve(4096);
    Make(R"({"name": "Pool", "active": false, "components": {"Pool": {"itemPrefabs":
        ["items/Money", "items/Egg", "items/Wool", "items/Milk"]}}})");
    engine.scene.CreateObject("Feedback")->AddComponent<Feedback>();
    // The advertising facade, as the persistent scene has it: every reward zone asks it
    // twice a second whether a rewarded advertisement is ready.
    engine.scene.CreateObject("Ad")->AddComponent<Ad>();
    GameObject* cam = engine.scene.CreateObject("Camera");
    cam->transform()->SetPositionAndRotation({0, 80, 0}, Quat::Euler(90, 0, 0));
    cam->AddComponent<Camera>()->orthographicSize = 90;
    // Shops first: carriers find theirs at creation.
    const char* shops[] = {"town/egg_shop", "town/wool_shop", "town/milk_shop"};
    for (int s = 0; s < 3; ++s) {
      std::string name = "Shop" + std::to_string(s);
      Data::Set(name, 1);
      Make(std::string(R"({"prefab": ")") + shops[s] + R"(", "name": ")" + name +
           R"(", "position": )" + Vec({static_cast<float>(s) * 30 - 30, 0, 40}) + "}");
    }
    // Four egg yards, each a factory, its flock and a dog, along the south.
    for (int d = 0; d < kDogs; ++d) {
      Vec3 at{static_cast<float>(d) * 40 - 60, 0, -40};
      std::string name = "Eggs" + std::to_string(d);
      Data::Set(name, 1);
      Make(R"({"prefab": "farm/egg_factory", "name": ")" + name + R"(", "position": )" + Vec(at) +
           "}");
      for (int i = 0; i < kFlock; ++i)
        Make(R"({"prefab": "kit/animals/Chicken", "name": "Chicken", "position": )" +
             Vec(at +
                 Vec3{static_cast<float>(i % 4) * 3 - 4, 0, -14 - static_cast<float>(i / 4) * 3}) +
             "}");
    }
    for (int d = 0; d < kDogs; ++d) {
      Vec3 at{static_cast<float>(d) * 40 - 60, 0, -40};
      GameObject* g =
          Make(R"({"prefab": "farm/dog", "name": "Dog", "position": )" + Vec(at + Vec3{14, 0, -6}) +
               R"(, "components": {"Dog": {"collect": "Chicken"}}})");
      dogs.push_back(g->GetComponent<Dog>());
    }
    // Wool and milk factories kept topped up, in the middle.
    const char* kinds[] = {"farm/wool_factory", "farm/milk_factory"};
    for (int k = 0; k < 2; ++k)
      for (int f = 0; f < kTopped; ++f) {
        std::string name = (k ? "Milk" : "Wool") + std::to_string(f);
        Data::Set(name, 1);
        GameObject* g = Make(std::string(R"({"prefab": ")") + kinds[k] + R"(", "name": ")" + name +
                             R"(", "position": )" +
                             Vec({static_cast<float>(f) * 25 - 25, 0, k ? 12.0f : -8.0f}) + "}");
        topped.push_back(g->GetComponent<Factory>()->output.get());
      }
    // Ten carriers, standing between the factories and the shops.
    const char* types[] = {"Egg",  "Egg",  "Egg",  "Egg",  "Wool",
                           "Wool", "Wool", "Milk", "Milk", "Milk"};
    for (int c = 0; c < 10; ++c) {
      GameObject* g = Make(R"({"prefab": "town/carrier", "name": "Carrier", "position": )" +
                           Vec({static_cast<float>(c) * 6 - 27, 0, 26}) +
                           R"(, "components": {"Carrier": {"type": ")" + types[c] + R"("}}})");
      carriers.push_back(g->GetComponent<Carrier>());
    }
    // Four managers along the north, each in a boost that lasts the whole run.
    for (int m = 0; m < kManagers; ++m) {
      GameObject* g =
          Make(R"({"prefab": "town/manager", "name": "Manager)" + std::to_string(m) +
               R"(", "position": )" + Vec({static_cast<float>(m) * 12 - 18, 0, 60}) + "}");
      managers.push_back(g->GetComponentInChildren<Manager>());
    }
    std::vector<Store*> stores;
    engine.scene.FindObjectsOfType(stores);
    for (Store* s : stores) tills.push_back(s->money.get());
    engine.Frame(kFrame);
    for (Manager* m : managers)
      if (Reward* zone = m ? m->reward.get() : nullptr) {
        zone->duration = 1000000;
        zone->onReceive.Invoke();  // the hand-over scene, then the boost
      }
    // Energy for the whole run: the dogs never stop.
    for (Dog* d : dogs) d->AddEnergy(1, 1e6f);
  }

  void Frame() {
    for (Stack* till : tills)
      if (till->count() > 0)
        if (Item* coin = till->Pop(ItemType::Money)) Pool::active()->Put(coin);
    for (Stack* out : topped)
      if (out->count() < 4)
        if (Item* item = Pool::active()->Get(out->type, out->transform())) out->Push(item);
    engine.Frame(kFrame);
  }
  [[gnu::noinline]] void SteadyFrame() { Frame(); }
};

void WorkersFrame10Carriers4Dogs4Managers(benchmark::State& state) {
  Workers w;
  for (int i = 0; i < 600; ++i) w.Frame();  // ten seconds: every pool warmed up
  // What the carriers bring to the shops during the timed minute.
  long long shelved = 0;
  std::vector<Store*> stores;
  w.engine.scene.FindObjectsOfType(stores);
  for (Store* s : stores) s->input->onPush.Add([&shelved] { ++shelved; });
  long long before = bench::allocations.load();
  for (auto _ : state) w.SteadyFrame();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                         static_cast<double>(state.iterations()));
  int caught = 0;
  for (Dog* d : w.dogs) caught += static_cast<int>(d->shepherd->animals.size());
  state.counters["dog ring"] = caught;
  state.counters["shelved/min"] = static_cast<double>(shelved);
  state.counters["tweens"] = static_cast<double>(w.engine.tweens.aliveCount());
}
// 3600 frames: one minute of game time.
BENCHMARK(WorkersFrame10Carriers4Dogs4Managers)->Unit(benchmark::kMicrosecond)->Iterations(3600);

}  // namespace

BENCHMARK_MAIN();
