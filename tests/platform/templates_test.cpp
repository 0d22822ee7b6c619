// Templates: reflected fields, prefabs with overrides and nesting, references, clones with
// remapped references, the faults of bad files (one exact line each), the parsed cache and
// the file check.
#include "platform/templates/templates.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "support/world.h"

namespace hl {
namespace {

using test::World;
namespace fs = std::filesystem;

// The enumerators and kFruitNames pair up by position, so a new fruit needs its name added at the
// same place in the array. "Plum", the third name, loads as Fruit::Plum.
enum class Fruit { Apple, Pear, Plum };
constexpr std::string_view kFruitNames[] = {"Apple", "Pear", "Plum"};
// The unnamed argument only picks the overload by enum type. The "Fruit" string is the type name
// that fault lines quote, as in: unknown Fruit "Banana".
constexpr EnumTable EnumNames(Fruit) { return {"Fruit", kFruitNames}; }

// Hooks land here as "name:Hook:label", so tests see order and what Awake already knew.
std::vector<std::string>* journal = nullptr;

// The component most tests load, clone or refer to. Its hooks write to the journal, so creation
// order can be compared as a plain list of strings.
class Crate : public Behaviour {
 public:
  Int3 size{1, 1, 1};
  float popTime = 0.1f;
  Fruit fruit = Fruit::Apple;
  bool isPool = false;
  std::string label = "crate";
  // Written in files as a list of three numbers, such as [0, 0.1, 0].
  Vec3 shift;
  // Resolved from a "$path" to the Crate component on the named object, whereas model below takes
  // the object itself. The same path syntax serves both, and the field's type decides what is
  // looked up.
  Ref<Crate> next;
  Ref<GameObject> model;
  // Elements resolve one by one, and a null in the file keeps its slot as an empty reference.
  std::vector<Ref<Crate>> sources;
  int runtimeCount = 0;  // not reflected: clones start from the default

  static void Reflect(Fields<Crate>& f) {
    // Each axis of size must be above zero, and the product of the three must fit in an int. 46340
    // x 46340 x 1 = 2147395600 passes, while 46341 x 46341 x 1 = 2147488281 exceeds 2147483647 and
    // is refused.
    f("size", &Crate::size, Range::Positive().ProductAtMost(std::numeric_limits<int>::max()))(
        "popTime", &Crate::popTime, Range::Positive())("fruit", &Crate::fruit)(
        "isPool", &Crate::isPool)("label", &Crate::label)("shift", &Crate::shift)(
        "next", &Crate::next)("model", &Crate::model)("sources", &Crate::sources);
  }
  void Awake() override { Note("Awake"); }
  void Start() override { Note("Start"); }

 private:
  void Note(const char* hook) {
    // The label is read when the hook runs. "Root:Awake:r" therefore shows that the file's value
    // was in place before Awake, since an unset field would give "crate". Without a live fixture
    // the journal is null and nothing is recorded.
    if (journal) journal->push_back(name() + ":" + hook + ":" + label);
  }
};

// Every other kind of field.
class Kit : public Behaviour {
 public:
  bool flag = false;
  // The width of the type sets the range here, with none declared: 200 loads, and 300 is refused
  // as outside 0..255.
  uint8_t small = 7;
  // Needs 64 bits: the test value -5000000000 does not fit in 32.
  int64_t big = 0;
  std::string mesh;
  std::vector<std::string> sounds;
  std::string prefab;
  Vec2 offset;
  Color tint = Color::White();
  Gradient colors;
  Rect area;
  std::vector<Fruit> fruits;
  std::vector<int> costs;
  // A reference to a Transform, so "$Door" yields the transform of the named object rather than a
  // registered component.
  Ref<Transform> door;
  float volume = 1;
  std::vector<std::string> levels;

  static void Reflect(Fields<Kit>& f) {
    // An AssetKind makes a string, or each string in a list, a name to be looked up. Ranges work
    // at two levels on lists: NonNegative on costs judges each element, so an empty list passes,
    // while NonEmpty on levels judges the list itself.
    f("flag", &Kit::flag)("small", &Kit::small)("big", &Kit::big)(
        "mesh", &Kit::mesh, AssetKind::Mesh)("sounds", &Kit::sounds, AssetKind::Sound)(
        "prefab", &Kit::prefab, AssetKind::Prefab)("offset", &Kit::offset)("tint", &Kit::tint)(
        "colors", &Kit::colors)("area", &Kit::area)("fruits", &Kit::fruits)(
        "costs", &Kit::costs, Range::NonNegative())("door", &Kit::door)(
        "volume", &Kit::volume, Range::NonNegative().AtMost(1))(
        "levels", &Kit::levels, AssetKind::Level, Range::NonEmpty());
  }
};

class Walker : public Behaviour {
 public:
  float speed = 5;
  Ref<Crate> home;
  // Customer pulls this list in through Inherit, so a field added here also becomes loadable under
  // "Customer".
  static void Reflect(Fields<Walker>& f) { f("speed", &Walker::speed)("home", &Walker::home); }
};

class Customer : public Walker {
 public:
  int minCount = 1;
  // Inherit adds Walker's fields to this list, so a file may write "speed" and "home" directly
  // under "Customer". Without it those keys would be unknown fields of Customer.
  static void Reflect(Fields<Customer>& f) { f.Inherit<Walker>()("minCount", &Customer::minCount); }
};

// Holds one reference typed by the base and one by the derived class. A Customer satisfies both,
// while a plain Walker satisfies only the first and makes the second a fault.
class Marker : public Behaviour {
 public:
  Ref<Walker> walker;
  Ref<Customer> customer;
  static void Reflect(Fields<Marker>& f) {
    f("walker", &Marker::walker)("customer", &Marker::customer);
  }
};

// Never registered: a clone goes without it, and says so.
class Scratch : public Behaviour {};

// The strings are the keys a file uses under "components" and the names that faults quote.
void RegisterTestComponents(ComponentRegistry& r) {
  r.Add<Crate>("Crate");
  r.Add<Kit>("Kit");
  r.Add<Walker>("Walker");
  r.Add<Customer>("Customer");
  r.Add<Marker>("Marker");
}

// A scratch asset folder named "assets", so messages read as they do in the game.
std::string MakeAssetRoot() {
  // mkdtemp overwrites the X characters in place, so the pattern must be a writable string. After
  // the call it holds the path of the folder that was created.
  std::string pattern = (fs::temp_directory_path() / "hayloft-templates-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  // A function that returns a value cannot use ASSERT_NE, which returns nothing on failure, so the
  // check is an EXPECT.
  EXPECT_NE(made, nullptr);
  // The asset root sits one level below the temporary folder. That leaves room beside it for files
  // that must lie outside the root, such as draft.json and the FIFO.
  fs::path root = fs::path(pattern) / "assets";
  fs::create_directories(root / "levels");
  fs::create_directories(root / "prefabs");
  return root.string();
}

// The path is relative to g and does not include g's own name, for example "Till/Coins" from a
// shop. Gives null when nothing matches, so a caller that dereferences the result relies on the
// object being there.
GameObject* At(GameObject* g, std::string_view path) {
  Transform* t = g->transform()->Find(path);
  return t ? t->gameObject() : nullptr;
}

// Names come in sibling order, so comparing the result checks the order of the children as well as
// their presence.
std::vector<std::string> ChildNames(GameObject* g) {
  std::vector<std::string> names;
  for (int i = 0; i < g->transform()->childCount(); ++i)
    names.push_back(g->transform()->GetChild(i)->gameObject()->name);
  return names;
}

// Gives each test its own world, registry, asset folder and library. Members are built in the
// order they are declared, so root exists before library is handed it, and world outlives the
// others on the way down.
class Templates : public ::testing::Test {
 protected:
  Templates() : root(MakeAssetRoot()), library(registry, root) {
    // The library was given the registry while it was still empty; the components are added before
    // any test loads a file.
    RegisterTestComponents(registry);
    // Hooks of Crates made during the test land in this fixture's own vector, so a test starts
    // with an empty journal.
    journal = &hooks;
  }
  ~Templates() override {
    // hooks is destroyed before world, because members go in reverse order. Dropping the pointer
    // first means no Crate can write to a vector that is gone.
    journal = nullptr;
    // Removes the temporary folder, not just the assets folder in it, so files a test put beside
    // the root go too.
    fs::remove_all(fs::path(root).parent_path());
  }

  // The path is relative to the asset root, and its folder must already exist, since a file stream
  // creates no directories. An existing file is replaced.
  void Write(const std::string& path, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the library reads it.
    std::ofstream(root + "/" + path) << text;
  }
  // A till with a coin pile, and a shop holding a shelf and a till (a nested prefab).
  void WriteShopPrefabs() {
    Write("prefabs/till.json", R"({
      "name": "Till",
      "components": { "Crate": { "label": "till", "size": [1, 1, 1] } },
      "children": [ { "name": "Coins", "components": { "Crate": { "size": [2, 2, 2] } } } ] })");
    // "$Till" is looked up from the shop's root, not from Shelf, and names a sibling that comes
    // later in the list and out of another prefab. The nested till gives no name, so it keeps
    // "Till" from its own file, and the paths depend on that.
    Write("prefabs/shop.json", R"({
      "name": "Shop",
      "components": { "Kit": { "costs": [20] } },
      "children": [
        { "name": "Shelf", "components": { "Crate": { "next": "$Till", "sources": ["$Till/Coins"] } } },
        { "prefab": "till", "position": [1, 0, 0] } ] })");
  }
  // For files that must be free of faults. The returned template belongs to the library: a later
  // load of the same path gives the same pointer, until Clear.
  const Template* MustLoad(const std::string& path) {
    std::vector<std::string> faults;
    const Template* t = library.Load(path, &faults);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(faults.empty()) << faults.front();
    return t;
  }

  World world;
  ComponentRegistry registry;
  std::string root;
  TemplateLibrary library;
  std::vector<std::string> hooks;
};

TEST_F(Templates, AuthoredFieldsLoadAndOmittedOnesKeepConstructorDefaults) {
  // The "prefab" field of Kit below names egg, and a prefab name without a file behind it is a
  // fault.
  Write("prefabs/egg.json", R"({ "name": "Egg" })");
  // Once one mesh is known, mesh names are checked, so this makes "Cube" a name that has to be
  // found. No sound is added, so the sound names below go unchecked.
  library.assets.Add(AssetKind::Mesh, "Cube");
  // References point forward: "$Door" and "$Plain" are written before the children they name. The
  // values differ from the constructors' defaults, so a field that was skipped shows up as a
  // mismatch, apart from the empty costs list.
  Write("levels/fields.json", R"({
    "name": "Farm", "tag": "Level", "layer": "Ignore",
    "position": [4, 0, -6], "rotation": [0, 90, 0], "scale": [2, 2, 2],
    "components": {
      "Crate": { "size": [3, 2, 4], "popTime": 0.25, "fruit": "Plum", "isPool": true,
                 "label": "pile", "shift": [0, 0.1, 0], "model": "$Door", "next": "$Plain" },
      "Kit": { "flag": true, "small": 200, "big": -5000000000, "mesh": "Cube",
               "sounds": ["coin", ""], "prefab": "egg", "offset": [1.5, -2], "tint": "#ff8000",
               "colors": { "colorKeys": [[0, "#000000"], [1, "#ffffff"]], "alphaKeys": [[0.5, 0.25]] },
               "area": [1, 2, 30, 40], "fruits": ["Pear", "Apple"], "costs": [], "door": "$Door" } },
    "children": [ { "name": "Door", "active": false }, { "name": "Plain", "components": { "Crate": {} } } ] })");
  GameObject* farm = Instantiate(*MustLoad("levels/fields.json"));

  EXPECT_EQ(farm->name, "Farm");
  EXPECT_EQ(farm->tag, "Level");
  // "Ignore" has the number 1 without being declared by this test.
  EXPECT_EQ(farm->layer, 1);
  EXPECT_EQ(farm->transform()->localPosition(), Vec3(4, 0, -6));
  // The rotation goes through trigonometry in floats, so the angle between the two is compared
  // with a small tolerance.
  EXPECT_LT(Quat::Angle(farm->transform()->localRotation(), Quat::Euler(0, 90, 0)), 0.01f);
  EXPECT_EQ(farm->transform()->localScale(), Vec3(2, 2, 2));
  EXPECT_FALSE(At(farm, "Door")->activeSelf());

  auto* c = farm->GetComponent<Crate>();
  EXPECT_EQ(c->size, (Int3{3, 2, 4}));
  EXPECT_FLOAT_EQ(c->popTime, 0.25f);
  EXPECT_EQ(c->fruit, Fruit::Plum);
  EXPECT_TRUE(c->isPool);
  EXPECT_EQ(c->label, "pile");
  EXPECT_EQ(c->shift, Vec3(0, 0.1f, 0));
  // model takes the object Door, while next on the line after takes the Crate component on Plain.
  EXPECT_EQ(c->model.get(), At(farm, "Door"));
  EXPECT_EQ(c->next.get(), At(farm, "Plain")->GetComponent<Crate>());

  auto* k = farm->GetComponent<Kit>();
  EXPECT_TRUE(k->flag);
  EXPECT_EQ(k->small, 200);
  EXPECT_EQ(k->big, -5000000000LL);
  EXPECT_EQ(k->mesh, "Cube");
  EXPECT_EQ(k->sounds, (std::vector<std::string>{"coin", ""}));
  EXPECT_EQ(k->prefab, "egg");
  EXPECT_EQ(k->offset, Vec2(1.5f, -2));
  // Each pair of hex digits is divided by 255: ff gives 1, 80 is 128 and gives 128/255, and 00
  // gives 0.
  EXPECT_EQ(k->tint, Color(1, 128 / 255.0f, 0));
  // An ASSERT, because the next check indexes the second key and must not run on a shorter list.
  ASSERT_EQ(k->colors.colorKeys.size(), 2u);
  EXPECT_EQ(k->colors.colorKeys[1].color, Color::White());
  ASSERT_EQ(k->colors.alphaKeys.size(), 1u);
  EXPECT_FLOAT_EQ(k->colors.alphaKeys[0].alpha, 0.25f);
  EXPECT_EQ(k->area, (Rect{1, 2, 30, 40}));
  EXPECT_EQ(k->fruits, (std::vector<Fruit>{Fruit::Pear, Fruit::Apple}));
  EXPECT_TRUE(k->costs.empty());
  EXPECT_EQ(k->door.get(), At(farm, "Door")->transform());

  // Written as an empty object: every field keeps the constructor's value.
  auto* plain = At(farm, "Plain")->GetComponent<Crate>();
  EXPECT_EQ(plain->size, (Int3{1, 1, 1}));
  EXPECT_FLOAT_EQ(plain->popTime, 0.1f);
  EXPECT_EQ(plain->label, "crate");
  EXPECT_FALSE(plain->next);
}

TEST_F(Templates, PrefabInstancesTakeOwnFieldsThenOverridesAndNestPrefabs) {
  WriteShopPrefabs();
  // Three layers meet here: the prefab's own values, the instance's "components", and "override"
  // for objects deeper inside. Override paths use the names from the prefab, so the key is "Shelf"
  // even though that entry renames the object to "Counter".
  Write("levels/town.json", R"({
    "name": "Town",
    "children": [
      { "prefab": "shop", "name": "EggShop", "position": [4, 0, -6],
        "components": { "Kit": { "costs": [30, 40] } },
        "children": [ { "name": "Sign" } ],
        "override": {
          "Till/Coins": { "components": { "Crate": { "size": [3, 1, 3] } } },
          "Shelf": { "active": false, "name": "Counter" } } },
      { "prefab": "shop", "name": "MilkShop" } ] })");
  GameObject* town = Instantiate(*MustLoad("levels/town.json"));

  GameObject* egg = At(town, "EggShop");
  GameObject* milk = At(town, "MilkShop");
  ASSERT_TRUE(egg && milk);
  EXPECT_EQ(egg->transform()->localPosition(), Vec3(4, 0, -6));
  // The instance's own child comes after the prefab's children, and the renamed shelf keeps its
  // place.
  EXPECT_EQ(ChildNames(egg), (std::vector<std::string>{"Counter", "Till", "Sign"}));
  EXPECT_EQ(ChildNames(milk), (std::vector<std::string>{"Shelf", "Till"}));

  // The instance's own fields replace the prefab's; the other instance keeps the prefab's.
  EXPECT_EQ(egg->GetComponent<Kit>()->costs, (std::vector<int>{30, 40}));
  // A list is replaced as a whole: the other shop has 30 and 40 in place of 20, not added to it.
  // This one still has 20, so the override did not leak into the shared prefab.
  EXPECT_EQ(milk->GetComponent<Kit>()->costs, (std::vector<int>{20}));
  // Overrides reach into the nested prefab, one field at a time.
  EXPECT_EQ(At(egg, "Till/Coins")->GetComponent<Crate>()->size, (Int3{3, 1, 3}));
  EXPECT_EQ(At(milk, "Till/Coins")->GetComponent<Crate>()->size, (Int3{2, 2, 2}));
  // Only the size of Coins was overridden, so its parent Till keeps the label from till.json.
  EXPECT_EQ(At(egg, "Till")->GetComponent<Crate>()->label, "till");
  EXPECT_EQ(At(egg, "Till")->transform()->localPosition(), Vec3(1, 0, 0));
  EXPECT_FALSE(At(egg, "Counter")->activeSelf());
  EXPECT_TRUE(At(milk, "Shelf")->activeSelf());

  // The prefab's own references point inside each instance, not at the first one.
  for (auto [shop, shelf] : {std::pair{egg, "Counter"}, std::pair{milk, "Shelf"}}) {
    auto* crate = At(shop, shelf)->GetComponent<Crate>();
    // For the first shop this holds although its shelf is now called "Counter": renaming the
    // object that holds a reference does not disturb the link.
    EXPECT_EQ(crate->next.get(), At(shop, "Till")->GetComponent<Crate>()) << shop->name;
    ASSERT_EQ(crate->sources.size(), 1u);
    EXPECT_EQ(crate->sources[0].get(), At(shop, "Till/Coins")->GetComponent<Crate>()) << shop->name;
  }
}

TEST_F(Templates, ReferencesResolveAcrossPrefabInstancesAndByComponentType) {
  WriteShopPrefabs();
  // minCount is set only here, and the level below sets only speed and home on the same component,
  // so the checks on Ann show the two sets of fields merging.
  Write("prefabs/person.json",
        R"({ "name": "Person", "components": { "Customer": { "minCount": 2 } } })");
  // A path starts at the root of the file that writes it. The override on A's shelf says "$B/Till"
  // and is looked up from Street, while "$Till" in shop.json is looked up from each shop. A also
  // refers to B, which comes after it in the list.
  Write("levels/street.json", R"({
    "name": "Street",
    "components": { "Crate": { "next": "$B/Shelf", "model": "$A", "sources": ["$A/Till", null, "$B/Till/Coins"] },
                    "Marker": { "walker": "$Ann", "customer": "$Ann" } },
    "children": [
      { "prefab": "shop", "name": "A",
        "override": { "Shelf": { "components": { "Crate": { "next": "$B/Till" } } } } },
      { "prefab": "shop", "name": "B" },
      { "prefab": "person", "name": "Ann", "components": { "Customer": { "speed": 7, "home": "$A/Till" } } } ] })");
  GameObject* street = Instantiate(*MustLoad("levels/street.json"));
  // Takes paths from the street's root. The object must exist, as the result of At is used without
  // a check.
  auto crateAt = [&](const char* path) { return At(street, path)->GetComponent<Crate>(); };

  auto* c = street->GetComponent<Crate>();
  EXPECT_EQ(c->next.get(), crateAt("B/Shelf"));
  EXPECT_EQ(c->model.get(), At(street, "A"));
  ASSERT_EQ(c->sources.size(), 3u);
  EXPECT_EQ(c->sources[0].get(), crateAt("A/Till"));
  // The null is kept as an empty element, so "$B/Till/Coins" stays at index 2 and does not move up
  // to 1.
  EXPECT_FALSE(c->sources[1]);
  EXPECT_EQ(c->sources[2].get(), crateAt("B/Till/Coins"));
  // The level's override points one instance at the other; the prefab's own link in B stays.
  EXPECT_EQ(crateAt("A/Shelf")->next.get(), crateAt("B/Till"));
  EXPECT_EQ(crateAt("B/Shelf")->next.get(), crateAt("B/Till"));

  // A field typed by a base class takes a derived component; inherited fields load.
  auto* ann = At(street, "Ann")->GetComponent<Customer>();
  auto* m = street->GetComponent<Marker>();
  EXPECT_EQ(m->walker.get(), ann);
  EXPECT_EQ(m->customer.get(), ann);
  // speed is declared by Walker and defaults to 5, so 7 shows that a derived component loads
  // inherited fields.
  EXPECT_FLOAT_EQ(ann->speed, 7);
  EXPECT_EQ(ann->minCount, 2);
  EXPECT_EQ(ann->home.get(), crateAt("A/Till"));
}

TEST_F(Templates, CreationStepsOfTheWholeTreeRunBeforeAnyStartWithFieldsAlreadySet) {
  Write("levels/life.json", R"({
    "name": "Root", "components": { "Crate": { "label": "r" } },
    "children": [ { "name": "A", "components": { "Crate": { "label": "a" } } },
                  { "name": "Off", "active": false, "components": { "Crate": { "label": "off" } } } ] })");
  GameObject* parent = world.Make("Holder");
  GameObject* level = Instantiate(*MustLoad("levels/life.json"), parent->transform());
  EXPECT_EQ(level->transform()->parent(), parent->transform());
  // Instantiate itself runs Awake, parent before child, with no frame needed. "Off" is missing
  // because its object is inactive.
  EXPECT_EQ(hooks, (std::vector<std::string>{"Root:Awake:r", "A:Awake:a"}));
  // Start waits for a frame, so both Start entries come after every Awake entry.
  world.Frame();
  EXPECT_EQ(hooks,
            (std::vector<std::string>{"Root:Awake:r", "A:Awake:a", "Root:Start:r", "A:Start:a"}));
  hooks.clear();
  // The skipped Awake runs on first activation, inside this call, and already sees the label from
  // the file. No frame follows, so there is no Start entry.
  At(level, "Off")->SetActive(true);
  EXPECT_EQ(hooks, (std::vector<std::string>{"Off:Awake:off"}));
}

TEST_F(Templates, CloneRemapsReferencesIntoTheCopyAndKeepsOutsideOnes) {
  // Lies outside the tree that is cloned, so references to it must survive unchanged.
  GameObject* outside = world.Make("Outside");
  auto* far = outside->AddComponent<Crate>();
  GameObject* pen = world.Make("Pen");
  GameObject* a = world.Make("A", pen->transform());
  GameObject* b = world.Make("B", pen->transform());
  GameObject* off = world.Make("Off", b->transform());
  off->SetActive(false);
  auto* ca = a->AddComponent<Crate>();
  auto* cb = b->AddComponent<Crate>();
  ca->label = "a";
  cb->label = "b";
  cb->size = {2, 3, 4};
  cb->next = ca;
  cb->model = outside;
  // One reference into the cloned tree and one out of it, in the same list: the first must be
  // remapped and the second kept.
  cb->sources = {ca, far};
  // Set to something other than the default, so that a copy of it would be noticed: runtimeCount
  // is not in Reflect.
  cb->runtimeCount = 5;
  // A disabled component still gets Awake but no Start, which the last check of this test relies
  // on.
  cb->SetEnabled(false);
  pen->tag = "Pen";
  pen->AddComponent<Scratch>();
  b->transform()->SetLocalPosition({1, 2, 3});
  // Uses up the pending Start calls of the originals. With the journal cleared after it, what
  // follows comes from the copies alone.
  world.Frame();
  hooks.clear();

  // Copied under a node of its own tree: the copy must not copy itself again.
  GameObject* copy = Instantiate(pen, a->transform());
  EXPECT_EQ(copy->transform()->parent(), a->transform());
  EXPECT_EQ(copy->tag, "Pen");
  EXPECT_EQ(ChildNames(copy), (std::vector<std::string>{"A", "B"}));
  // The copy hangs under the original A, which is itself being copied. Zero children here means
  // the new copy was not taken for part of the source.
  EXPECT_EQ(At(copy, "A")->transform()->childCount(), 0);
  EXPECT_EQ(At(copy, "B")->transform()->localPosition(), Vec3(1, 2, 3));
  EXPECT_FALSE(At(copy, "B/Off")->activeSelf());

  auto* copyA = At(copy, "A")->GetComponent<Crate>();
  auto* copyB = At(copy, "B")->GetComponent<Crate>();
  ASSERT_TRUE(copyA && copyB);
  EXPECT_NE(copyB, cb);
  EXPECT_EQ(copyB->size, (Int3{2, 3, 4}));
  // ca is inside the cloned tree, so the link moves to its counterpart; the next check shows the
  // link to outside staying as it was.
  EXPECT_EQ(copyB->next.get(), copyA);
  EXPECT_EQ(copyB->model.get(), outside);
  ASSERT_EQ(copyB->sources.size(), 2u);
  EXPECT_EQ(copyB->sources[0].get(), copyA);
  EXPECT_EQ(copyB->sources[1].get(), far);
  EXPECT_EQ(copyB->runtimeCount, 0);
  // The enabled state is copied although it is not among the reflected fields.
  EXPECT_FALSE(copyB->enabled());
  EXPECT_EQ(cb->next.get(), ca) << "the original keeps its own references";
  EXPECT_EQ(copy->GetComponent<Scratch>(), nullptr);
  // back() is the newest log line, so the message about Scratch must be the last thing logged up
  // to here.
  EXPECT_EQ(world.engine.log.lines.back(),
            "clone of Pen: Scratch is not a registered component; the copy goes without it");

  // Creation steps (fields already copied) of every copy before any first activation.
  EXPECT_EQ(hooks, (std::vector<std::string>{"A:Awake:a", "B:Awake:b"}));
  world.Frame();
  // B stays without a Start because its copy is disabled like the original.
  EXPECT_EQ(hooks, (std::vector<std::string>{"A:Awake:a", "B:Awake:b", "A:Start:a"}));
}

// Each bad input and the exact lines it must produce; prefabs are served from memory.
TEST_F(Templates, EveryFaultIsOneLineNamingFileLineAndPointer) {
  struct Case {
    // Only labels a failure; it plays no part in the comparison.
    const char* what;
    std::string text;
    // Pairs of a prefab name, without folder or extension, and its text.
    std::vector<std::pair<std::string, std::string>> prefabs;
    std::vector<std::string> expected;
  };
  // Start of most expected lines; the line number comes right after the colon. The name is passed
  // along with the text, and no such file is written to disk.
  const std::string f = "assets/levels/bad.json:";
  auto crate = [](const std::string& fields) {
    return R"({ "children": [ { "name": "Box" } ], "components": { "Crate": )" + fields + " } }";
  };
  // The part after the line number is the path of keys and list indexes to the bad value; the root
  // is "/". An override key of "" gives "/override//prefab". A line break in a key is written \x0a
  // in the path but \n inside quotes. A root without a name is called after its file, hence "bad"
  // in the messages about missing or ambiguous children.
  const std::vector<Case> cases = {
      {"malformed JSON",
       "{ \"name\": \"A\",\n  \"children\": [ } ",
       {},
       {f + "2: /: malformed JSON: syntax error while parsing value - unexpected '}'; expected "
            "'[', '{', or a literal"}},
      {"empty file",
       "",
       {},
       {f + "1: /: malformed JSON: syntax error while parsing value - unexpected end of input; "
            "expected '[', '{', or a literal"}},
      {"repeated key",
       "{ \"components\": { \"Crate\": {},\n  \"Crate\": { \"size\": [1, 1, 1] } } }",
       {},
       {f + "2: /components/Crate: repeated key \"Crate\""}},
      {"root is not an object", "[1, 2]", {}, {f + "1: /: expected an object, got a list of 2"}},
      {"unknown key", R"({ "nmae": "A" })", {}, {f + "1: /nmae: unknown key \"nmae\""}},
      {"unknown component",
       R"({ "components": { "Crat": {} } })",
       {},
       {f + "1: /components/Crat: unknown component \"Crat\""}},
      {"unknown field",
       crate(R"({ "sise": [1, 1, 1] })"),
       {},
       {f + "1: /components/Crate/sise: Crate has no field \"sise\""}},
      {"Int3 arity, on its own line",
       "{\n \"children\": [\n  {},\n  { \"components\": { \"Crate\": {\n    \"size\": [1, 2] } } } "
       "] }",
       {},
       {f + "5: /children/1/components/Crate/size: expected 3 integers, got 2"}},
      {"integer element",
       crate(R"({ "size": [1, 2.5, 3] })"),
       {},
       {f + "1: /components/Crate/size/1: expected an integer, got 2.5"}},
      {"float",
       crate(R"({ "popTime": "fast" })"),
       {},
       {f + "1: /components/Crate/popTime: expected a number, got \"fast\""}},
      {"bool",
       crate(R"({ "isPool": 1 })"),
       {},
       {f + "1: /components/Crate/isPool: expected true or false, got 1"}},
      {"unknown enum name",
       crate(R"({ "fruit": "Banana" })"),
       {},
       {f + "1: /components/Crate/fruit: unknown Fruit \"Banana\""}},
      {"enum by number",
       crate(R"({ "fruit": 2 })"),
       {},
       {f + "1: /components/Crate/fruit: expected a name of Fruit, got 2"}},
      {"colour",
       R"({ "components": { "Kit": { "tint": "red" } } })",
       {},
       {f + "1: /components/Kit/tint: expected a colour \"#rrggbb\", got \"red\""}},
      {"integer range",
       R"({ "components": { "Kit": { "small": 300 } } })",
       {},
       {f + "1: /components/Kit/small: 300 is out of range 0..255"}},
      {"rect arity",
       R"({ "components": { "Kit": { "area": [1, 2, 3] } } })",
       {},
       {f + "1: /components/Kit/area: expected 4 numbers (x, y, width, height), got 3"}},
      {"gradient key time",
       R"({ "components": { "Kit": { "colors": { "colorKeys": [[1.5, "#ffffff"]] } } } })",
       {},
       {f + "1: /components/Kit/colors/colorKeys/0/0: key time 1.5 is outside 0..1"}},
      {"position arity",
       R"({ "position": [1, 2] })",
       {},
       {f + "1: /position: expected 3 numbers, got 2"}},
      {"reference without $",
       crate(R"({ "next": "Box" })"),
       {},
       {f + "1: /components/Crate/next: expected a reference \"$path\" or null, got \"Box\""}},
      {"reference to nothing",
       crate(R"({ "model": "$Boxx" })"),
       {},
       {f + "1: /components/Crate/model: \"$Boxx\" names nothing: \"bad\" has no child \"Boxx\""}},
      {"reference to an object without the component",
       crate(R"({ "next": "$Box" })"),
       {},
       {f + "1: /components/Crate/next: \"$Box\" has no Crate"}},
      {"reference to a base where a derived type is needed",
       R"({ "children": [ { "name": "W", "components": { "Walker": {} } } ],
            "components": { "Marker": { "walker": "$W", "customer": "$W" } } })",
       {},
       {f + "2: /components/Marker/customer: \"$W\" has no Customer"}},
      {"ambiguous reference",
       R"({ "children": [ { "name": "Box" }, { "name": "Box" } ], "components": { "Crate": { "model": "$Box" } } })",
       {},
       {f +
        "1: /components/Crate/model: \"$Box\" is ambiguous: \"bad\" has 2 children named \"Box\""}},
      {"list expected",
       crate(R"({ "sources": "$Box" })"),
       {},
       {f + "1: /components/Crate/sources: expected a list, got \"$Box\""}},
      {"every bad list element",
       crate(R"({ "sources": [3, null, "x"] })"),
       {},
       {f + "1: /components/Crate/sources/0: expected a reference \"$path\" or null, got 3",
        f + "1: /components/Crate/sources/2: expected a reference \"$path\" or null, got \"x\""}},
      {"unknown layer",
       R"({ "layer": "Anmial" })",
       {},
       {f + "1: /layer: unknown layer \"Anmial\""}},
      {"unknown mesh",
       R"({ "components": { "Kit": { "mesh": "Cub" } } })",
       {},
       {f + "1: /components/Kit/mesh: unknown mesh \"Cub\""}},
      {"missing prefab as a field",
       R"({ "components": { "Kit": { "prefab": "nope" } } })",
       {},
       {f + "1: /components/Kit/prefab: unknown prefab \"nope\""}},
      {"children not a list",
       R"({ "children": { "name": "A" } })",
       {},
       {f + "1: /children: expected a list of objects, got an object"}},
      {"missing prefab",
       R"({ "children": [ { "prefab": "nope" } ] })",
       {},
       {f + "1: /children/0/prefab: no prefab \"nope\" (assets/prefabs/nope.json)"}},
      {"prefab name leaving its folder",
       R"({ "prefab": "../levels/x" })",
       {},
       {f + "1: /prefab: expected a prefab name, got \"../levels/x\""}},
      {"prefab cycle",
       R"({ "prefab": "a" })",
       {{"a", R"({ "children": [ { "prefab": "b" } ] })"},
        {"b", R"({ "children": [ { "prefab": "a" } ] })"}},
       {"assets/prefabs/b.json:1: /children/0/prefab: prefab cycle: a -> b -> a"}},
      {"fault inside a prefab names the prefab's file",
       R"({ "prefab": "broken" })",
       {{"broken", "{\n \"components\": { \"Crate\": { \"size\": [1] } } }"}},
       {"assets/prefabs/broken.json:2: /components/Crate/size: expected 3 integers, got 1"}},
      {"references into a refused prefab add no second fault",
       R"({ "children": [ { "prefab": "broken", "name": "X" } ], "components": { "Crate": { "next": "$X/Inner" } } })",
       {{"broken",
         R"({ "children": [ { "name": "Inner", "components": { "Crate": { "fruit": "Fig" } } } ] })"}},
       {"assets/prefabs/broken.json:1: /children/0/components/Crate/fruit: unknown Fruit \"Fig\""}},
      {"override without prefab",
       R"({ "override": {} })",
       {},
       {f + "1: /override: \"override\" needs \"prefab\""}},
      {"override of nothing",
       R"({ "prefab": "p", "override": { "Nope": { "active": false } } })",
       {{"p", R"({ "name": "P" })"}},
       {f + "1: /override/Nope: no object \"Nope\" in prefab \"p\""}},
      {"override cannot instance",
       R"({ "prefab": "p", "override": { "": { "prefab": "p" } } })",
       {{"p", R"({ "name": "P" })"}},
       {f + "1: /override//prefab: unknown key \"prefab\" in an override"}},
      {"nesting too deep",
       std::string(120, '[') + std::string(120, ']'),
       {},
       {f + "1: /: nested deeper than 100 levels"}},
      {"quoted text stays on one line",
       R"({ "layer": "a\nb\u0001" })",
       {},
       {f + "1: /layer: unknown layer \"a\\nb\\x01\""}},
      {"a key with a line break",
       R"({ "a\nb": 1 })",
       {},
       {f + "1: /a\\x0ab: unknown key \"a\\nb\""}},
      // Ranges the fields declare.
      {"a grid whose slot count overflows an int",
       crate(R"({ "size": [46341, 46341, 1] })"),
       {},
       {f + "1: /components/Crate/size: expected at most 2147483647 in all, got 46341 x 46341 x 1 "
            "= 2147488281"}},
      {"a negative and a zero axis",
       crate(R"({ "size": [0, -2, 1] })"),
       {},
       {f + "1: /components/Crate/size/0: expected a positive number, got 0",
        f + "1: /components/Crate/size/1: expected a positive number, got -2"}},
      {"an interval of zero",
       crate(R"({ "popTime": 0 })"),
       {},
       {f + "1: /components/Crate/popTime: expected a positive number, got 0"}},
      {"a negative interval",
       crate(R"({ "popTime": -0.5 })"),
       {},
       {f + "1: /components/Crate/popTime: expected a positive number, got -0.5"}},
      {"a negative element of a list",
       R"({ "components": { "Kit": { "costs": [5, 0, -1] } } })",
       {},
       {f + "1: /components/Kit/costs/2: expected a number of 0 or more, got -1"}},
      {"above the most",
       R"({ "components": { "Kit": { "volume": 1.5 } } })",
       {},
       {f + "1: /components/Kit/volume: expected a number of 0 or more, at most 1, got 1.5"}},
      {"an empty list that needs one",
       R"({ "components": { "Kit": { "levels": [] } } })",
       {},
       {f + "1: /components/Kit/levels: expected at least one element, got an empty list"}},
      {"a level name that names no level file",
       R"({ "components": { "Kit": { "levels": ["levels/nope.json"] } } })",
       {},
       {f + "1: /components/Kit/levels/0: unknown level \"levels/nope.json\""}},
      {"a level name outside the levels",
       R"({ "components": { "Kit": { "levels": ["prefabs/p.json"] } } })",
       {{"p", R"({ "name": "P" })"}},
       {f + "1: /components/Kit/levels/0: unknown level \"prefabs/p.json\""}},
  };

  for (const Case& c : cases) {
    // A library remembers the prefabs it has parsed, and the name "broken" stands for different
    // text in two cases. A fresh library keeps one case from answering for another.
    TemplateLibrary lib(registry, root);
    // The "unknown mesh" case needs this: with no mesh known at all, "Cub" would be accepted.
    lib.assets.Add(AssetKind::Mesh, "Cube");
    for (const auto& [name, text] : c.prefabs) lib.AddFile("prefabs/" + name + ".json", text);
    std::vector<std::string> faults;
    EXPECT_EQ(lib.LoadText("assets/levels/bad.json", c.text, &faults), nullptr) << c.what;
    // The whole list is compared, so an extra line, a missing one or a different order fails, not
    // only a wrong text.
    EXPECT_EQ(faults, c.expected) << c.what;
  }
}

TEST_F(Templates, InRangeValuesLoadAndALevelNameIsItsPath) {
  // Must exist before box.json loads, because a level name is a fault unless it names a level
  // file.
  Write("levels/one.json", R"({ "name": "One" })");
  // Values at or close to the limits: 46340 is the largest side whose square fits in an int, and a
  // cost and a volume of 0 are the lowest that NonNegative lets through.
  Write("levels/box.json", R"({ "children": [ { "name": "Box" } ],
      "components": { "Crate": { "size": [46340, 46340, 1], "popTime": 0.01 },
                      "Kit": { "costs": [0, 3], "volume": 0, "levels": ["levels/one.json"] } } })");
  GameObject* g = Instantiate(*MustLoad("levels/box.json"));
  EXPECT_EQ(g->GetComponent<Crate>()->size, Int3(46340, 46340, 1));
  EXPECT_EQ(g->GetComponent<Kit>()->levels, std::vector<std::string>{"levels/one.json"});
}

TEST_F(Templates, ATemplateUnderAFolderWithoutTheRootItNeedsIsRefusedAtLoadAndByCheck) {
  // The rule goes by the start of the path, so it covers levels and leaves prefabs alone.
  library.RequireRoot<Crate>("levels/");
  // The child has a Crate and is even named Crate, yet only a component on the root object counts.
  Write("levels/bare.json",
        R"({ "children": [ { "name": "Crate", "components": { "Crate": {} } } ] })");
  Write("levels/good.json", R"({ "components": { "Crate": {} } })");
  Write("prefabs/plain.json", R"({ "name": "Plain" })");
  const std::string line =
      "assets/levels/bare.json:1: /: no Crate on the root object: every template under levels/ "
      "needs one";
  std::vector<std::string> faults;
  // The missing root component is found while loading, not when the template is instantiated.
  EXPECT_EQ(library.Load("levels/bare.json", &faults), nullptr);
  EXPECT_EQ(faults, std::vector<std::string>{line});
  EXPECT_EQ(world.engine.scene.objectCount(), 0u) << "nothing of it is built";
  MustLoad("levels/good.json");
  // Has no Crate at all and still loads, because it is not under levels/.
  MustLoad("prefabs/plain.json");

  std::ostringstream out, err;
  // An empty list of files means every template file under the root, here two levels and one
  // prefab. The refusal remembered from the Load above is reported again in full.
  EXPECT_EQ(CheckTemplateFiles(library, {}, out, err), 1);
  EXPECT_EQ(err.str(), line + "\n1 fault in 1 of 3 template files\n");
}

TEST_F(Templates, CheckRefusesWhatItCannotReadBeforeReadingIt) {
  // The folder above the asset root, so the files made here are not part of the library.
  fs::path scratch = fs::path(root).parent_path();
  fs::create_directories(scratch / "folder.json");
  std::string fifo = (scratch / "pipe.json").string();
  // Opening a FIFO to read normally waits for a writer, so the kind of file has to be found out
  // before opening it or the test would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Sparse: 33 MB on paper, nothing on the disk, and never read.
  std::ofstream(scratch / "huge.json") << "{";
  // 33u << 20 is 34603008 bytes, just over the limit of 32 MB, which is 33554432.
  fs::resize_file(scratch / "huge.json", 33u << 20);
  std::ofstream(root + "/levels/huge.json") << "{";
  // The same oversized file again, this time inside the root, where the library does the reading.
  fs::resize_file(root + "/levels/huge.json", 33u << 20);

  struct Case {
    std::string file;
    std::string line;
  } cases[] = {
      {(scratch / "folder.json").string(), ": /: a directory, not a template file"},
      {fifo, ": /: not a regular file (a FIFO or device)"},
      {"/dev/zero", ": /: not a regular file (a FIFO or device)"},
      {(scratch / "huge.json").string(), ": /: larger than 32 MB"},
      {(scratch / "missing.json").string(), ": /: cannot read the file"},
  };
  for (const Case& c : cases) {
    // Adds the path to the failure message, since the checks in the loop are the same for each
    // case.
    SCOPED_TRACE(c.file);
    std::ostringstream out, err;
    EXPECT_EQ(CheckTemplateFiles(library, {c.file}, out, err), 1);
    // A file outside the root is named as it was given. No line number follows the name, because
    // no text was read that could have one.
    EXPECT_EQ(err.str(), c.file + c.line + "\n1 fault in 1 of 1 template file\n");
  }
  // Inside the asset root the library reads it, with the same refusal.
  std::ostringstream out, err;
  EXPECT_EQ(CheckTemplateFiles(library, {root + "/levels/huge.json"}, out, err), 1);
  // Inside the root the name is shortened to start at "assets/", as in the library's own messages.
  EXPECT_EQ(err.str(),
            "assets/levels/huge.json: /: larger than 32 MB\n1 fault in 1 of 1 template file\n");
}

TEST_F(Templates, AFileReportsAllItsFaultsAndIsRefusedWhole) {
  const char* text = R"({
  "name": "Level",
  "components": { "Crate": { "size": [1, 1],
                             "fruit": "Kiwi" } },
  "children": [
    { "name": "Ok", "components": { "Crate": { "label": "fine" } } },
    { "name": "Bad", "colour": "#ffffff" } ] })";
  // Leaves only the lines of this load in the log, so it can be compared with faults as a whole.
  world.engine.log.lines.clear();
  std::vector<std::string> faults;
  EXPECT_EQ(library.LoadText("assets/levels/l.json", text, &faults), nullptr);
  EXPECT_EQ(faults,
            (std::vector<std::string>{
                "assets/levels/l.json:7: /children/1/colour: unknown key \"colour\"",
                "assets/levels/l.json:3: /components/Crate/size: expected 3 integers, got 2",
                "assets/levels/l.json:4: /components/Crate/fruit: unknown Fruit \"Kiwi\""}));
  EXPECT_EQ(world.engine.log.lines, faults) << "each fault is logged too";
  EXPECT_EQ(world.engine.scene.objectCount(), 0u);
  EXPECT_TRUE(hooks.empty());
}

TEST_F(Templates, ASecondLoadReadsAndParsesNothing) {
  WriteShopPrefabs();
  Write("levels/one.json", R"({ "children": [ { "prefab": "shop" }, { "prefab": "till" } ] })");
  Write("levels/two.json", R"({ "children": [ { "prefab": "till" } ] })");
  // The name must be a string, so this level is refused although its prefab is fine.
  Write("levels/bad.json", R"({ "children": [ { "prefab": "shop", "name": 3 } ] })");

  const Template* first = MustLoad("levels/one.json");
  EXPECT_EQ(library.stats().filesRead, 3);  // the level and both prefabs, each once
  EXPECT_EQ(library.stats().parses, 3);
  // Changed on disk after the first load: the counts and the pointer below must stay the same
  // until Clear.
  Write("levels/one.json", R"({ "name": "Changed" })");
  EXPECT_EQ(MustLoad("levels/one.json"), first);
  EXPECT_EQ(library.stats().filesRead, 3);
  EXPECT_EQ(library.stats().parses, 3);
  // The first text gave no name, so the root is called after the file; "Changed" would mean the
  // file had been read again.
  EXPECT_EQ(Instantiate(*first)->name, "one");

  // Another level reads only itself: its prefab is parsed already.
  MustLoad("levels/two.json");
  EXPECT_EQ(library.stats().filesRead, 4);
  // One for each template compiled so far: one.json, shop, till and two.json. The till is used by
  // all three others but compiled once.
  EXPECT_EQ(library.stats().compiles, 4);

  // A refused file is remembered with its faults.
  std::vector<std::string> once, twice;
  EXPECT_EQ(library.Load("levels/bad.json", &once), nullptr);
  // The second call must give back the same fault lines without parsing again, which the count of
  // parses below confirms.
  EXPECT_EQ(library.Load("levels/bad.json", &twice), nullptr);
  EXPECT_EQ(once, twice);
  EXPECT_EQ(once.size(), 1u);
  // Four from the good files and one from bad.json, whose second load adds nothing.
  EXPECT_EQ(library.stats().parses, 5);

  // Forgets what was loaded, so the next load takes the new text from disk.
  library.Clear();
  EXPECT_EQ(Instantiate(*MustLoad("levels/one.json"))->name, "Changed");
  // The new one.json uses no prefab, so reloading it costs a single parse.
  EXPECT_EQ(library.stats().parses, 6);
}

TEST_F(Templates, AssetNamesAreCheckedOnceAKindHasAny) {
  const char* text = R"({ "components": { "Kit": { "mesh": "Barn", "sounds": ["moo"] } } })";
  std::vector<std::string> faults;
  // With no mesh and no sound known, neither name can be checked and the template loads.
  EXPECT_NE(library.LoadText("assets/levels/a.json", text, &faults), nullptr)
      << "nothing known yet";
  library.assets.Add(AssetKind::Mesh, "Barn");
  library.assets.Add(AssetKind::Sound, "coin");
  // The same text under the same name is judged afresh. "Barn" is now known and passes, so only
  // "moo" is reported.
  EXPECT_EQ(library.LoadText("assets/levels/a.json", text, &faults), nullptr);
  EXPECT_EQ(faults,
            (std::vector<std::string>{
                "assets/levels/a.json:1: /components/Kit/sounds/0: unknown sound \"moo\""}));
}

TEST_F(Templates, LayersComeFromTheLibraryAndAreDeclaredInTheScene) {
  // The library declares Item and then Fence, while the scene has Fence first. The two number them
  // differently, so layers have to be carried over by name.
  library.layers.Declare("Item");
  library.layers.Declare("Fence");
  world.engine.scene.layers.Declare("Fence");  // the scene knew it first: it keeps its number
  Write("levels/layers.json", R"({ "layer": "Item", "children": [ { "layer": "Fence" } ] })");
  GameObject* g = Instantiate(*MustLoad("levels/layers.json"));
  EXPECT_EQ(g->layer, world.engine.scene.layers.NameToLayer("Item"));
  // Fence already holds 2 in the scene, so Item, declared there when the template is instantiated,
  // gets the next number.
  EXPECT_EQ(g->layer, 3);
  EXPECT_EQ(g->transform()->GetChild(0)->gameObject()->layer, 2);
}

TEST_F(Templates, CheckReportsEachFaultOnceOrOneLineWhenAllIsWell) {
  WriteShopPrefabs();
  Write("levels/good.json", R"({ "children": [ { "prefab": "shop" } ] })");
  Write("prefabs/bad.json", R"({ "components": { "Crate": { "size": 3 } } })");
  // Has no fault of its own but cannot load without its prefab.
  Write("levels/uses_bad.json", R"({ "children": [ { "prefab": "bad" } ] })");
  // A value that is not a list gets this wording. A list of the wrong length reads "expected 3
  // integers, got 2" instead.
  std::string line =
      "assets/prefabs/bad.json:1: /components/Crate/size: expected a list of 3 integers, got 3";

  std::ostringstream out, err;
  EXPECT_EQ(CheckTemplateFiles(library, {}, out, err), 1);
  // Both bad.json and uses_bad.json count as files with faults, but the one fault is printed once.
  // The five files are three prefabs and two levels.
  EXPECT_EQ(err.str(), line + "\n1 fault in 2 of 5 template files\n");
  EXPECT_EQ(out.str(), "");

  // A file outside the asset root still finds its prefabs there.
  fs::path elsewhere = fs::path(root).parent_path() / "draft.json";
  std::ofstream(elsewhere) << R"({ "children": [ { "prefab": "till" } ] })";
  std::ostringstream out2, err2;
  // Only the files listed are checked, so the broken prefab still on disk does not matter, and the
  // result is 0.
  EXPECT_EQ(
      CheckTemplateFiles(library, {root + "/levels/good.json", elsewhere.string()}, out2, err2), 0);
  EXPECT_EQ(out2.str(), "checked 2 template files: no faults\n");
  EXPECT_EQ(err2.str(), "");
}

}  // namespace
}  // namespace hl
