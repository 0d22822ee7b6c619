// libFuzzer target for the template loader: any input either loads or is refused with
// fault lines of one line each; it never crashes, hangs or leaks. What loads is built,
// cloned and destroyed too. The input is up to three files split at NUL bytes: a level,
// then prefabs/a.json and prefabs/b.json, so prefab nesting, overrides and cycles are in reach.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/templates/templates.h"

namespace {

using namespace hl;

enum class Kind { None, Egg, Wool };
constexpr std::string_view kKindNames[] = {"None", "Egg", "Wool"};
constexpr EnumTable EnumNames(Kind) { return {"Kind", kKindNames}; }

// One component with a field of every supported kind.
class Probe : public Behaviour {
 public:
  bool flag = false;
  uint8_t small = 0;
  int count = 0;
  float time = 0;
  std::string label;
  std::string mesh;
  std::string prefab;
  Vec2 offset;
  Vec3 shift;
  Int3 size;
  Color tint;
  Gradient colors;
  Rect area;
  Kind kind = Kind::None;
  std::vector<Kind> kinds;
  std::vector<int> costs;
  Ref<Probe> next;
  Ref<GameObject> model;
  Ref<Transform> door;
  std::vector<Ref<Probe>> sources;

  static void Reflect(Fields<Probe>& f) {
    f("flag", &Probe::flag)("small", &Probe::small)("count", &Probe::count)("time", &Probe::time)(
        "label", &Probe::label)("mesh", &Probe::mesh, AssetKind::Mesh)(
        "prefab", &Probe::prefab, AssetKind::Prefab)("offset", &Probe::offset)(
        "shift", &Probe::shift)("size", &Probe::size)("tint", &Probe::tint)(
        "colors", &Probe::colors)("area", &Probe::area)("kind", &Probe::kind)(
        "kinds", &Probe::kinds)("costs", &Probe::costs)("next", &Probe::next)(
        "model", &Probe::model)("door", &Probe::door)("sources", &Probe::sources);
  }
};

class Other : public Behaviour {
 public:
  Ref<Probe> probe;
  static void Reflect(Fields<Other>& f) { f("probe", &Other::probe); }
};

struct Setup {
  Engine engine;
  ComponentRegistry registry;
  Setup() {
    engine.log.echo = false;
    registry.Add<Probe>("Probe");
    registry.Add<Other>("Other");
  }
};

bool IsFaultLine(const std::string& line) {
  return !line.empty() && line.find('\n') == std::string::npos &&
         line.find(": /") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup* setup = new Setup;  // one engine for the whole run
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  while (parts.size() < 2) {
    size_t nul = input.find('\0');
    if (nul == std::string_view::npos) break;
    parts.push_back(input.substr(0, nul));
    input.remove_prefix(nul + 1);
  }
  parts.push_back(input);

  // No such folder: only the files this input carries exist.
  TemplateLibrary library(setup->registry, "fuzz-no-assets");
  library.assets.Add(AssetKind::Mesh, "Cube");
  if (parts.size() > 1) library.AddFile("prefabs/a.json", std::string(parts[1]));
  if (parts.size() > 2) library.AddFile("prefabs/b.json", std::string(parts[2]));

  std::vector<std::string> faults;
  const Template* t = library.LoadText("level.json", parts[0], &faults);
  if ((t == nullptr) == faults.empty()) __builtin_trap();  // refused exactly when it has faults
  for (const std::string& line : faults)
    if (!IsFaultLine(line)) __builtin_trap();

  // Building is only as slow as the tree is big; big trees say nothing new.
  if (t && t->objectCount() <= 5000) {
    Scene& scene = setup->engine.scene;
    GameObject* built = Instantiate(*t);
    GameObject* copy = Instantiate(built);
    if (copy->transform()->childCount() != built->transform()->childCount()) __builtin_trap();
    scene.Destroy(built);
    scene.Destroy(copy);
    scene.ProcessDestroys();
  }
  return 0;
}
