// Templates at level size: 2,001 objects (200 buildings of 10 objects from two nested
// prefabs, with overrides and references inside and across instances). Measured: loading
// from the cache and building it (the goal: under 20 ms), a cold load (read, parse,
// validate), and cloning the built level.
#include "platform/templates/templates.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace {

using namespace hl;
namespace fs = std::filesystem;

enum class Goods { None, Egg, Wool, Milk };
// The names stand in the order of the enumerators, so a kind added to one needs the same place in
// the other.
constexpr std::string_view kGoodsNames[] = {"None", "Egg", "Wool", "Milk"};
constexpr EnumTable EnumNames(Goods) { return {"Goods", kGoodsNames}; }

// Between them the fields cover many kinds of value a template can set: integer vector, float,
// enum, flag, vector, reference and list of references.
class Pile : public Behaviour {
 public:
  Int3 size{1, 1, 1};
  float pushTime = 0.2f, popTime = 0.1f;
  Goods type = Goods::None;
  bool isPool = false;
  Vec3 shift;
  Ref<Transform> model;
  std::vector<Ref<Pile>> sources;
  // The strings are the keys the JSON in Assets() uses, so a field renamed here must be renamed
  // there too.
  static void Reflect(Fields<Pile>& f) {
    f("size", &Pile::size)("pushTime", &Pile::pushTime)("popTime", &Pile::popTime)(
        "type", &Pile::type)("isPool", &Pile::isPool)("shift", &Pile::shift)("model", &Pile::model)(
        "sources", &Pile::sources);
  }
};

class Shop : public Behaviour {
 public:
  std::vector<int> costs;
  Ref<Pile> input, money;
  Ref<Shop> neighbour;
  Color tint;
  std::string label;
  static void Reflect(Fields<Shop>& f) {
    f("costs", &Shop::costs)("input", &Shop::input)("money", &Shop::money)(
        "neighbour", &Shop::neighbour)("tint", &Shop::tint)("label", &Shop::label);
  }
};

class Spin : public Behaviour {
 public:
  float speed = 90;
  static void Reflect(Fields<Spin>& f) { f("speed", &Spin::speed); }
};

// The asset folder, written once per run.
const std::string& Assets() {
  // A static local runs its initialiser on the first call only. The Fixture constructor makes that
  // call, which keeps the writing of files out of the timed loops.
  static const std::string root = [] {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string;
    // afterwards it holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "hayloft-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    fs::path r = fs::path(pattern) / "assets";
    fs::create_directories(r / "levels");
    fs::create_directories(r / "prefabs");
    std::ofstream(r / "prefabs/pile.json") << R"({ "name": "Pile",
      "components": { "Pile": { "size": [2, 4, 2], "type": "Egg", "model": "$Base" } },
      "children": [ { "name": "Base", "scale": [2, 0.2, 2] }, { "name": "Label", "position": [0, 2, 0] } ] })";
    // One shop makes ten objects: itself, two piles of three (Pile, Base, Label), and Roof with
    // Chimney and Flag.
    std::ofstream(r / "prefabs/shop.json") << R"({ "name": "Shop",
      "components": { "Shop": { "costs": [20, 40, 80], "input": "$Input", "money": "$Money",
                                "tint": "#e0b050", "label": "shop" } },
      "children": [
        { "prefab": "pile", "name": "Input", "position": [-1, 0, 0] },
        { "prefab": "pile", "name": "Money", "position": [1, 0, 0],
          "override": { "": { "components": { "Pile": { "type": "None", "isPool": true } } } } },
        { "name": "Roof", "position": [0, 3, 0], "components": { "Spin": { "speed": 45 } },
          "children": [ { "name": "Chimney" }, { "name": "Flag", "rotation": [0, 0, 15] } ] } ] })";
    std::ofstream level(r / "levels/big.json");
    level << R"({ "name": "City", "children": [)";
    for (int i = 0; i < 200; ++i) {
      // Shops stand in rows of 20, 8 apart: shop 47 lands at x = 7 * 8 = 56, z = 2 * 8 = 16.
      level << (i ? ",\n" : "\n") << R"({ "prefab": "shop", "name": "Shop)" << i
            << R"(", "position": [)" << (i % 20) * 8 << ", 0, " << (i / 20) * 8 << "]";
      // Each shop points back at the one before, so shop 5 refers to $Shop4 and $Shop4/Money. Shop
      // 0 has none before it and goes without.
      if (i > 0)
        level << R"(, "components": { "Shop": { "neighbour": "$Shop)" << i - 1 << R"(" } },
          "override": { "Input": { "components": { "Pile": { "sources": ["$Shop)"
              << i - 1 << R"(/Money"] } } } })";
      level << " }";
    }
    level << "] }";
    return r.string();
  }();
  return root;
}

// Members are built in this order and destroyed in reverse: the library takes the registry, so it
// comes after it. The component types must be registered before the first Level() call.
struct Fixture {
  Engine engine;
  ComponentRegistry registry;
  TemplateLibrary library;
  Fixture() : library(registry, Assets()) {
    engine.log.echo = false;
    registry.Add<Pile>("Pile");
    registry.Add<Shop>("Shop");
    registry.Add<Spin>("Spin");
  }
  // Asks the library on every call, so the caller decides by Clear() whether this is a cached or a
  // cold load. A failed load aborts rather than being timed.
  const Template& Level() {
    const Template* t = library.Load("levels/big.json");
    if (!t) std::abort();
    return *t;
  }
};

void LoadAndInstantiateFromCache(benchmark::State& state) {
  Fixture f;
  f.Level();  // warm the cache
  int reads = f.library.stats().filesRead;
  for (auto _ : state) {
    GameObject* city = Instantiate(f.Level());
    state.PauseTiming();
    f.engine.scene.Destroy(city);
    // No engine frame runs in this loop, so the destroys are processed by hand, outside the
    // timing.
    f.engine.scene.ProcessDestroys();
    state.ResumeTiming();
  }
  if (f.library.stats().filesRead != reads) state.SkipWithError("the cache read a file again");
  // The root and 200 shops of ten give 2,001.
  state.counters["objects"] = static_cast<double>(f.Level().objectCount());
}
BENCHMARK(LoadAndInstantiateFromCache)->Unit(benchmark::kMillisecond);

void LoadCold(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    // Clearing is inside the timing, so dropping the previous templates counts towards the cold
    // load.
    f.library.Clear();
    benchmark::DoNotOptimize(&f.Level());
  }
}
BENCHMARK(LoadCold)->Unit(benchmark::kMillisecond);

void CloneLevel(benchmark::State& state) {
  Fixture f;
  // The source stays alive throughout, while each copy goes before the next is made, so every
  // iteration starts from one city.
  GameObject* city = Instantiate(f.Level());
  for (auto _ : state) {
    GameObject* copy = Instantiate(city);
    state.PauseTiming();
    f.engine.scene.Destroy(copy);
    f.engine.scene.ProcessDestroys();
    state.ResumeTiming();
  }
}
BENCHMARK(CloneLevel)->Unit(benchmark::kMillisecond);

}  // namespace

// This defines main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
