// The whole game at the scale of its largest level: level 5 booted the way a player starts
// it (the game library, the persistent scene, the stored level), every building in it
// bought, then grown from the game's prefabs to about 40 buildings, 300 animals (60 of them
// in the player's ring and the dogs' rings), 40 customers on their roads, 10 trucks,
// 10 carriers, 4 dogs and 600 fence pieces, with a thumb walking a loop through the farm.
// Times one whole engine frame headless (everything but drawing) and counts the heap
// allocations of a steady frame. The counts printed are counted from the scene.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "building/building.h"
#include "core/data.h"
#include "farm/animal.h"
#include "farm/dog.h"
#include "farm/shepherd.h"
#include "game/boot.h"
#include "game/game.h"
#include "platform/analytics.h"
#include "platform/engine.h"
#include "platform/input/script.h"
#include "platform/render/render.h"
#include "platform/templates/templates.h"
#include "player/player.h"
#include "town/carrier.h"
#include "town/city.h"
#include "town/customer.h"
#include "town/fence.h"
#include "town/truck.h"

namespace {

using namespace hl;

constexpr float kFrame = 1.0f / 60;
constexpr int kLevel5 = 4;       // stored levels count from 0
constexpr int kPlayerRing = 48;  // with the dogs' 4 x 3, the 60 animals in rings
constexpr int kAnimals = 300;

std::string Vec(Vec3 v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// The thumb: a slow loop through the farm, each leg held for a while, round and round.
// THE PLACE WHERE THE BENCH'S THUMB IS DRIVEN: swap this class for the autoplay bot (one
// call a frame, before the engine's frame) and nothing else in the bench changes.
class WalkLoop {
 public:
  explicit WalkLoop(Engine& engine) : input_(engine.input) {}
  void Frame() {
    struct Leg {
      Vec2 direction;
      int frames;
    };
    // North up the middle, east, back south, west: a square through the yards.
    static constexpr Leg kLegs[] = {{{0, 1}, 300},  {{1, 0}, 150}, {{0, -1}, 300},
                                    {{-1, 0}, 300}, {{0, 1}, 300}, {{1, 0}, 150}};
    const Leg& leg = kLegs[leg_];
    if (frame_ == 0) input_.Hold(leg.direction);
    if (++frame_ >= leg.frames) {
      frame_ = 0;
      leg_ = (leg_ + 1) % std::size(kLegs);
    }
  }

 private:
  ScriptedInput input_;
  size_t leg_ = 0;
  int frame_ = 0;
};

// The analytics backend as a store's SDK is to the game: it takes every event and keeps
// nothing here (the engine's default, the tests' recorder, would grow a list all run).
class QuietAnalytics final : public AnalyticsService {
 public:
  void Initialize() override {}
  void DesignEvent(std::string_view, float) override {}
  void AdEvent(AdAction, AdType, std::string_view, std::string_view) override {}
  void ErrorEvent(ErrorSeverity, std::string_view) override {}
  void SetDimension1(std::string_view) override {}
  void SetPlayTime(int64_t) override {}
  bool IsRemoteReady() override { return true; }
  std::optional<std::string> RemoteValue(std::string_view,
                                         std::optional<std::string_view> def) override {
    return def ? std::optional<std::string>(*def) : std::nullopt;
  }
};

EngineOptions Options() {
  EngineOptions o;
  o.analytics = std::make_unique<QuietAnalytics>();
  return o;
}

struct Counts {
  int buildings = 0, animals = 0, inRings = 0, playerRing = 0, customers = 0, trucks = 0,
      carriers = 0, dogs = 0, fencePieces = 0;
};

struct Stress {
  Engine engine{Options()};
  std::unique_ptr<GameContext> game;
  std::unique_ptr<WalkLoop> thumb;
  int made = 0;

  City* city() const {
    Game* g = Game::active();
    return g ? g->city.get() : nullptr;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }

  GameObject* Add(const std::string& json) {
    const Template* t =
        CurrentTemplates().LoadText("stress" + std::to_string(made++) + ".json", json);
    return t ? Instantiate(*t, city()->transform()) : nullptr;
  }
  // A building of the prefab `prefab`, bought, at `at`.
  GameObject* Build(const std::string& prefab, const std::string& name, Vec3 at,
                    const std::string& extra = "") {
    Data::Set(name, 1);
    return Add(R"({"prefab": ")" + prefab + R"(", "name": ")" + name + R"(", "position": )" +
               Vec(at) + extra + "}");
  }

  Stress() {
    engine.log.echo = false;
    Data::SetLevel(kLevel5);
    game = BootGame(engine, HAYLOFT_ASSETS);
    Frames(90);  // the cover lifts: the level is there
    // Every building of the level bought, then the level loaded again as a returning
    // player who has bought them all would find it.
    std::vector<Building*> buildings;
    city()->GetComponentsInChildren(buildings, true);
    for (Building* b : buildings)
      if (b->level() == 0) b->SetLevel(1);
    Game::active()->Load();
    Frames(90);

    // The animals first: a dog finds the animals of its kind when it is made.
    const char* kinds[] = {"Cow", "Dragon", "Unicorn"};
    int extra = kAnimals - Count().animals - kPlayerRing;
    for (int i = 0; i < extra; ++i) {
      // Spread over the fields inside the fence and the meadow east of it.
      Vec3 at{static_cast<float>(i % 20) * 5 - 30, 0, static_cast<float>(i / 20) * 6 - 42};
      if (i >= 160)
        at = {static_cast<float>(i % 10) * 5 + 45, 0, static_cast<float>(i / 10) * 6 - 120};
      Add(R"({"prefab": "kit/animals/)" + std::string(kinds[i % 3]) +
          R"(", "name": "Extra", "position": )" + Vec(at) + "}");
    }
    // Three more kennels, one dog each, besides the level's.
    for (int k = 0; k < 3; ++k)
      Build("farm/kennel", "StressKennel" + std::to_string(k), {50.0f + k * 20, 0, 60},
            R"(, "override": {"Dog": {"components": {"Dog": {"collect": ")" +
                std::string(kinds[k]) + R"("}}}})");
    // Four more shops with their customers on their roads, and factories and tables to
    // feed them.
    const char* shelves[] = {"Cheese", "CheeseBlue", "Yarn", "UnicornCheese"};
    for (int s = 0; s < 4; ++s)
      Build("town/shop", "StressShop" + std::to_string(s), {-110.0f + s * 30, 0, -80},
            R"(, "override": {"Model/Shelf/Stack": {"components": {"Stack": {"type": ")" +
                std::string(shelves[s]) + R"("}}}})");
    const char* factories[] = {"farm/milk_factory", "farm/wool_factory", "farm/egg_factory",
                               "farm/cheese_table", "farm/yarn_table"};
    for (int f = 0; f < 5; ++f)
      Build(factories[f], "StressFactory" + std::to_string(f), {-110.0f + f * 20, 0, 60});
    // Nine more truck stations, a truck each.
    for (int t = 0; t < 9; ++t)
      Build("town/truck_station", "StressTrucks" + std::to_string(t), {-140.0f + t * 30, 0, 110});
    // Ten carrier posts, a carrier each.
    for (int c = 0; c < 10; ++c)
      Build("town/carrier_post", "StressCarriers" + std::to_string(c),
            {45.0f + (c % 5) * 8, 0, -20.0f + (c / 5) * 10});
    // A fence round the meadow east of the farm, and three fenced paddocks west of it.
    Add(R"({"prefab": "furniture/fence", "name": "StressFence", "components": {"Fence":
        {"points": [[40, 0, -130], [140, 0, -130], [140, 0, 80], [40, 0, 80]], "closed": true,
        "postSpacing": 2}}})");
    for (int f = 0; f < 3; ++f)
      Add(R"({"prefab": "furniture/fence", "name": "StressPaddock", "position": )" +
          Vec({-70.0f, 0, -40.0f + f * 35}) + R"(, "components": {"Fence": {"points":
          [[-15, 0, -15], [15, 0, -15], [15, 0, 15], [-15, 0, 15]], "closed": true}}})");

    Player* p = Game::active()->player();
    // The player's ring holds a big flock already, caught where he stands.
    if (Shepherd* ring = p ? p->GetComponentInChildren<Shepherd>() : nullptr) {
      ring->maxCount = kPlayerRing;
      for (int i = 0; i < kPlayerRing; ++i) {
        GameObject* g = Add(R"({"prefab": "kit/animals/Sheep", "name": "Flock", "position": )" +
                            Vec(p->transform()->position() + Vec3{static_cast<float>(i % 8) - 4, 0,
                                                                  -2 - static_cast<float>(i / 8)}) +
                            "}");
        if (Animal* a = g ? g->GetComponent<Animal>() : nullptr) ring->Catch(a);
      }
    }
    // Energy for the whole run: the dogs never stop.
    std::vector<Dog*> dogs;
    city()->GetComponentsInChildren(dogs);
    for (Dog* d : dogs) d->AddEnergy(1, 1e6f);
    thumb = std::make_unique<WalkLoop>(engine);
  }
  ~Stress() {
    thumb.reset();
    if (game) EndGame(engine, *game);
    game.reset();
  }

  Counts Count() const {
    Counts c;
    City* root = city();
    if (!root) return c;
    std::vector<Building*> buildings;
    root->GetComponentsInChildren(buildings);
    for (Building* b : buildings) c.buildings += b->level() > 0;
    std::vector<Animal*> animals;
    root->GetComponentsInChildren(animals);
    for (Animal* a : animals) c.animals += a->GetComponent<Dog>() == nullptr;
    // The rings that walk a flock about: the player's and the dogs'.
    if (Player* p = root->player.get())
      if (Shepherd* ring = p->GetComponentInChildren<Shepherd>())
        c.inRings += c.playerRing = static_cast<int>(ring->animals.size());
    std::vector<Customer*> customers;
    root->GetComponentsInChildren(customers);
    c.customers = static_cast<int>(customers.size());
    std::vector<Truck*> trucks;
    root->GetComponentsInChildren(trucks);
    c.trucks = static_cast<int>(trucks.size());
    std::vector<Carrier*> carriers;
    root->GetComponentsInChildren(carriers);
    c.carriers = static_cast<int>(carriers.size());
    std::vector<Dog*> dogs;
    root->GetComponentsInChildren(dogs);
    c.dogs = static_cast<int>(dogs.size());
    for (Dog* d : dogs)
      if (Shepherd* ring = d->GetComponentInChildren<Shepherd>())
        c.inRings += static_cast<int>(ring->animals.size());
    std::vector<Fence*> fences;
    root->GetComponentsInChildren(fences);
    for (Fence* f : fences) {
      std::vector<MeshRenderer*> pieces;
      f->GetComponentsInChildren(pieces);
      c.fencePieces += static_cast<int>(pieces.size());
    }
    return c;
  }

  void Frame() {
    thumb->Frame();
    engine.Frame(kFrame);
  }
  [[gnu::noinline]] void SteadyFrame() { Frame(); }
};

void Print(const char* when, const Counts& c) {
  std::printf(
      "stress %s: %d buildings built, %d animals (%d in rings, %d of them the player's), "
      "%d customers, %d trucks, "
      "%d carriers, %d dogs, %d fence pieces\n",
      when, c.buildings, c.animals, c.inRings, c.playerRing, c.customers, c.trucks, c.carriers,
      c.dogs, c.fencePieces);
  std::fflush(stdout);
}

void StressFrameLevel5AtScale(benchmark::State& state) {
  Stress s;
  Print("at start", s.Count());
  // Three minutes: every truck has pulled up at its bay, every factory's output has
  // filled, and the item pool has grown to what the farm keeps in play.
  for (int i = 0; i < 3 * 3600; ++i) s.Frame();
  long long before = bench::allocations.load();
  for (auto _ : state) s.SteadyFrame();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                         static_cast<double>(state.iterations()));
  Counts c = s.Count();
  Print("at end", c);
  state.counters["in rings"] = c.inRings;
  state.counters["tweens"] = static_cast<double>(s.engine.tweens.aliveCount());
}
// 3600 frames: one minute of game time.
BENCHMARK(StressFrameLevel5AtScale)->Unit(benchmark::kMicrosecond)->Iterations(3600);

}  // namespace

BENCHMARK_MAIN();
