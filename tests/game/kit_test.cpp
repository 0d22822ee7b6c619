// The model kit under assets/prefabs/kit/: every file passes the template check, every
// animal kind has a model whose moving parts are wired for its animation, every building
// builds with the parts the game will hang its behaviour on, and people, vehicles and
// zones build with theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/types.h"
#include "farm/animal.h"
#include "platform/anim/animator.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "support/game_world.h"

namespace hl {
namespace {

namespace fs = std::filesystem;
using test::GameWorld;

// The tests load prefabs from the real assets folder, instantiate them in a game world and inspect
// the result: named children, component references and the box around what is drawn. Sizes and
// positions are compared between built models rather than with fixed figures where the rule is
// about proportion. For animals and buildings the folder's contents are also held against what the
// tests expect, so a file added there without updating them makes a test fail. Names come back
// sorted, since a directory is read in no fixed order.
std::vector<std::string> KitFiles(const std::string& group) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(HAYLOFT_ASSETS) / "prefabs/kit" / group))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A load fault is recorded as a failure here and null is returned. The check is an EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value, so callers must test
// the pointer before using it.
GameObject* BuildKit(GameWorld& w, const std::string& path) {
  std::vector<std::string> faults;
  const Template* t = w.templates->LoadPrefab("kit/" + path, &faults);
  EXPECT_NE(t, nullptr) << path << ": " << (faults.empty() ? "" : faults.front());
  return t ? Instantiate(*t) : nullptr;
}

// The box around everything drawn under `t`.
Bounds DrawnBounds(Transform* t) {
  std::vector<Renderer*> renderers;
  t->GetComponentsInChildren(renderers);
  // The box starts inside out, so the first renderer sets all six sides. With no renderer under
  // `t` it stays that way and its size means nothing.
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (Renderer* r : renderers) {
    Bounds b = r->bounds();
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], b.min()[i]);
      hi[i] = std::max(hi[i], b.max()[i]);
    }
  }
  return Bounds::FromMinMax(lo, hi);
}

// Counts mesh renderers that really have a mesh, a negative index meaning none. Sprites and text
// are not counted.
int Drawn(Transform* t) {
  std::vector<MeshRenderer*> meshes;
  t->GetComponentsInChildren(meshes);
  int n = 0;
  for (MeshRenderer* m : meshes) n += m->mesh() >= 0 ? 1 : 0;
  return n;
}

TEST(Kit, EveryTemplateFileUnderAssetsPassesTheCheck) {
  GameWorld w(HAYLOFT_ASSETS);
  std::ostringstream out, err;
  EXPECT_EQ(CheckTemplateFiles(*w.templates, {}, out, err), 0) << err.str();
  int files = 0, kit = 0;
  // The files are counted here independently of the checker, then compared with the number it
  // reports, so a checker that passes over a folder fails even though it finds no faults.
  for (const auto& e : fs::recursive_directory_iterator(HAYLOFT_ASSETS))
    if (e.path().extension() == ".json") {
      ++files;
      kit += e.path().string().find("/prefabs/kit/") != std::string::npos ? 1 : 0;
    }
  EXPECT_GT(kit, 40) << "the kit is there";
  EXPECT_NE(out.str().find("checked " + std::to_string(files) + " template files"),
            std::string::npos)
      << out.str();

  // A misspelt mesh in a prefab is a fault, not a model that draws nothing.
  std::vector<std::string> faults;
  EXPECT_EQ(w.templates->LoadText("t.json", R"({"components": {"MeshRenderer": {"mesh": "Cub"}}})",
                                  &faults),
            nullptr);
}

TEST(Kit, EveryAnimalKindHasTheMovingPartsItsAnimationNeeds) {
  GameWorld w(HAYLOFT_ASSETS);
  // `k` is used both as an index into the names and as the enum's value, so the names must stand
  // in the order of AnimalType.
  for (size_t k = 0; k < kAnimalTypeNames.size(); ++k) {
    std::string kind(kAnimalTypeNames[k]);
    // A new wool kind must be added here too, or the test will insist that it has no fleece.
    bool wool = kind == "Sheep" || kind == "Alpaca" || kind == "Dragon";
    for (bool baby : {false, true}) {
      if (baby && kind == "Dog") continue;  // the dog comes without a young one
      std::string name = kind + (baby ? "Baby" : "");
      SCOPED_TRACE(name);
      GameObject* g = BuildKit(w, "animals/" + name);
      ASSERT_NE(g, nullptr);
      auto* a = g->GetComponent<Animal>();
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->type, static_cast<AnimalType>(k));
      EXPECT_EQ(a->isBaby, baby);
      Transform* model = g->transform()->Find("Model");
      ASSERT_NE(model, nullptr) << "the part that turns and breathes";
      // The first entry spells out std::tuple so that the braced entries after it can take its
      // type.
      for (auto [part, what] : {std::tuple{a->head.get(), "head"},
                                {a->forwardLegs.get(), "forwardLegs"},
                                {a->backLegs.get(), "backLegs"},
                                {a->tail.get(), "tail"}}) {
        ASSERT_NE(part, nullptr) << what;
        EXPECT_TRUE(part->IsChildOf(model)) << what << " turns with the model";
        EXPECT_GT(Drawn(part), 0) << what << " shows";
      }
      // Front and back legs need separate pivots, or one pair could not move without the other.
      EXPECT_NE(a->forwardLegs.get(), a->backLegs.get());
      // Legs swing about their hips: they hang below their pivot, down to the ground.
      for (Transform* legs : {a->forwardLegs.get(), a->backLegs.get()}) {
        Bounds b = DrawnBounds(legs);
        // The legs may reach a little above their pivot. The allowance shrinks with the root's
        // scale: at a scale of 0.5 it is 0.175, so a scaled-down model is held to the same
        // proportion.
        EXPECT_LT(b.max().y, legs->position().y + 0.35f * g->transform()->localScale().y);
        EXPECT_NEAR(b.min().y, 0, 0.1f) << "standing on the ground";
      }
      if (wool) {
        ASSERT_NE(a->skin.get(), nullptr) << "a fleece to shear";
        EXPECT_TRUE(a->skin->IsChildOf(model));
        EXPECT_GT(Drawn(a->skin.get()), 0);
      } else {
        EXPECT_EQ(a->skin.get(), nullptr) << "only wool animals are sheared";
      }
      if (baby) {
        // Built only to be measured: next to an adult 2 units high, the young one must stay under
        // 1.5.
        GameObject* adult = BuildKit(w, "animals/" + kind);
        ASSERT_NE(adult, nullptr);
        EXPECT_LT(DrawnBounds(g->transform()).size().y,
                  DrawnBounds(adult->transform()).size().y * 0.75f);
      }
    }
  }
  // Ten kinds, for example, would need 19 files. The loop above finds missing models, and this
  // count finds surplus ones.
  EXPECT_EQ(KitFiles("animals").size(), kAnimalTypeNames.size() * 2 - 1)
      << "one model and one baby for each kind, and the dog";
}

// The kinds whose size matters to tell them apart: small, middling and the rare big ones.
TEST(Kit, AnimalsAreToldApartBySizeAsWellAsColour) {
  GameWorld w(HAYLOFT_ASSETS);
  auto height = [&](const char* kind) {
    GameObject* g = BuildKit(w, std::string("animals/") + kind);
    // A failed build gives a height of 0 so that the other comparisons can still run; BuildKit has
    // already failed the test by then.
    return g ? DrawnBounds(g->transform()).size().y : 0.0f;
  };
  float chicken = height("Chicken"), sheep = height("Sheep"), cow = height("Cow");
  EXPECT_LT(chicken, sheep);
  EXPECT_LT(sheep, cow);
  // These are measured against the sheep, not the cow, so a rare kind may be smaller than a cow.
  for (const char* rare : {"Ostrich", "Alpaca", "Buffalo", "Dinosaur", "Dragon", "Unicorn"})
    EXPECT_GT(height(rare), sheep) << rare << " is one of the larger kinds";
}

// The advertisement's island shows the farm's own animals: each at one scale of its kit
// model (the chick at the chicken's baby's), so the chicken stays smaller than the cow,
// and each on its own ground, on the island's top (not sunk into it), none standing in
// another or in the market.
TEST(Kit, TheAdvertisementsAnimalsShareOneScaleAndStandApart) {
  GameWorld w(HAYLOFT_ASSETS);
  std::vector<std::string> faults;
  const Template* t = w.templates->LoadPrefab("ad_picture", &faults);
  ASSERT_NE(t, nullptr) << (faults.empty() ? "" : faults.front());
  GameObject* picture = Instantiate(*t);
  const std::pair<const char*, const char*> animals[] = {
      {"Cow", "Cow"}, {"Sheep", "Sheep"}, {"Chicken", "Chicken"}, {"Chick", "ChickenBaby"}};
  std::vector<std::pair<std::string, Bounds>> ground;
  float scale = 0;
  // The highest drawn point of the island, taken as the ground on which the animals stand.
  const float top = DrawnBounds(picture->transform()->Find("Island")).max().y;
  for (auto [name, kind] : animals) {
    SCOPED_TRACE(name);
    Transform* shown = picture->transform()->Find(name);
    ASSERT_NE(shown, nullptr);
    GameObject* model = BuildKit(w, std::string("animals/") + kind);
    ASSERT_NE(model, nullptr);
    float s = DrawnBounds(shown).size().y / DrawnBounds(model->transform()).size().y;
    // The first animal fixes the scale and the others must match it within 2 %. If the cow is
    // shown at 0.5, the rest must lie between 0.49 and 0.51.
    if (scale == 0) scale = s;
    EXPECT_NEAR(s, scale, scale * 0.02f) << "one scale for every animal";
    // Standing on the island as its kit model stands on the farm's ground at y = 0.
    EXPECT_NEAR(DrawnBounds(shown).min().y - top, DrawnBounds(model->transform()).min().y * s,
                0.03f)
        << "its feet on the island";
    ground.push_back({name, DrawnBounds(shown)});
  }
  // The market joins the list only for the overlap check, as it has no kit animal to be scaled
  // against.
  ground.push_back({"Market", DrawnBounds(picture->transform()->Find("Market"))});
  // Starting `j` after `i` takes each pair once and never compares a box with itself: five boxes
  // make ten pairs.
  for (size_t i = 0; i < ground.size(); ++i)
    for (size_t j = i + 1; j < ground.size(); ++j) {
      Bounds a = ground[i].second, b = ground[j].second;
      // Boxes are apart when they are clear of each other along x or along z; height is left out,
      // as all stand on the same ground. Touching is allowed: one ending at x = 2 and another
      // beginning there are apart.
      bool apart = a.max().x <= b.min().x || b.max().x <= a.min().x || a.max().z <= b.min().z ||
                   b.max().z <= a.min().z;
      EXPECT_TRUE(apart) << ground[i].first << " stands in " << ground[j].first;
    }
}

// The farmer's animal looks are the kit's own animals at the kit's size, so that in a
// chicken's look he is no bigger than the chickens he walks among.
TEST(Kit, TheFarmersAnimalLooksAreTheKitsAnimalsAtTheirSize) {
  GameWorld w(HAYLOFT_ASSETS);
  std::vector<std::string> faults;
  const Template* t = w.templates->LoadPrefab("player", &faults);
  ASSERT_NE(t, nullptr) << (faults.empty() ? "" : faults.front());
  GameObject* player = Instantiate(*t);
  for (const char* kind : {"Chicken", "Sheep", "Cow"}) {
    SCOPED_TRACE(kind);
    Transform* look = player->transform()->Find(std::string("Model/") + kind + "Skin");
    ASSERT_NE(look, nullptr);
    look->gameObject()->SetActive(true);
    GameObject* model = BuildKit(w, std::string("animals/") + kind);
    ASSERT_NE(model, nullptr);
    Vec3 kit = DrawnBounds(model->transform()).size(), shown = DrawnBounds(look).size();
    EXPECT_NEAR(shown.y, kit.y, kit.y * 0.02f);
    // Comparing the longer horizontal side lets a look be turned a quarter circle from the kit's
    // model. The tolerance is a share of the height, not of the side itself.
    EXPECT_NEAR(std::max(shown.x, shown.z), std::max(kit.x, kit.z), kit.y * 0.05f);
  }
}

struct BuildingCase {
  const char* file;
  const char* icon;  // the sign's picture, or null for none
  // Paths from the building's root, with a slash between levels, as Find takes them. Renaming a
  // child in a prefab means changing it here.
  std::vector<const char*> parts;
};

TEST(Kit, EveryBuildingBuildsWithItsSignAndParts) {
  // Each entry names a file, its sign's picture and the children it must have. An entry without a
  // picture skips the check of the sign, not the check that its sprites are resolved.
  const std::vector<BuildingCase> cases = {
      {"EggFactory", "IconEgg", {"Building/Door", "Paddock/Slots", "Output"}},
      {"WoolFactory", "IconWool", {"Building/Door", "Paddock/Slots", "Output"}},
      {"MilkFactory", "IconMilk", {"Building/Door", "Building/Silo", "Paddock/Slots", "Output"}},
      {"EggStand", "IconEgg", {"Building/Stand", "Paddock/Slots", "Output"}},
      {"WoolStand", "IconWool", {"Building/Stand", "Paddock/Slots", "Output"}},
      {"MilkStand", "IconMilk", {"Building/Stand", "Paddock/Slots", "Output"}},
      {"YarnTableSmall", "IconYarn", {"Building/Machine0", "Input", "Output"}},
      {"YarnTableMedium", "IconYarn", {"Building/Machine1", "Input", "Output"}},
      {"YarnTableLarge", "IconYarn", {"Building/Machine2", "Building/Canopy", "Input", "Output"}},
      {"CheeseTableSmall", "IconCheese", {"Building/Machine0", "Input", "Output"}},
      {"CheeseTableMedium", "IconCheese", {"Building/Machine1", "Input", "Output"}},
      {"CheeseTableLarge",
       "IconCheese",
       {"Building/Machine2", "Building/Canopy", "Input", "Output"}},
      {"Shop", "IconMoney", {"Building/Door", "Counter", "Shelf", "Till"}},
      {"TruckStation",
       "IconMoney",
       {"Building/Door", "LoadingBay", "Gate/WingLeft", "Gate/WingRight"}},
      {"Kennel", "heart", {"Building/Door", "Patio", "Bowl"}},
      {"UpgradeStation", "Arrow", {"Weights", "Bench/Barbell"}},
      {"UnlockBuilding", "IconMoney", {"Building/Door", "Building/Tower"}},
      {"LevelGate", "Arrow", {"WingLeft", "WingRight", "FenceLeft", "FenceRight"}},
      {"TipJar", nullptr, {"Glass", "Coins"}},
      {"MoneyBox", nullptr, {"Lid", "Coins"}},
      {"TrashBin", nullptr, {"Lid"}},
  };
  GameWorld w(HAYLOFT_ASSETS);
  std::set<std::string> described;
  for (const BuildingCase& c : cases) {
    SCOPED_TRACE(c.file);
    described.insert(c.file);
    GameObject* g = BuildKit(w, std::string("buildings/") + c.file);
    // An ASSERT leaves the whole test, so after a building that fails to build the remaining ones
    // are not tried.
    ASSERT_NE(g, nullptr);
    EXPECT_GE(Drawn(g->transform()), 5);
    for (const char* part : c.parts) EXPECT_NE(g->transform()->Find(part), nullptr) << part;
    std::vector<SpriteRenderer*> sprites;
    g->GetComponentsInChildren(sprites);
    // A negative index means that the sprite was not found.
    for (SpriteRenderer* s : sprites) EXPECT_GE(s->sprite, 0) << "every picture is drawn";
    if (c.icon) {
      // Must come before the two checks below, which read the first sprite.
      ASSERT_EQ(sprites.size(), 1u) << "one sign";
      EXPECT_EQ(w.engine.render.sprite(sprites[0]->sprite).name, c.icon);
      EXPECT_EQ(sprites[0]->transform()->parent()->name(), "Sign");
    }
  }
  // The money box's lid is hinged at the back: opening turns it up and away from the front.
  GameObject* box = BuildKit(w, "buildings/MoneyBox");
  ASSERT_NE(box, nullptr);
  Transform* lid = box->transform()->Find("Lid");
  // The front faces negative z, so the smallest z is the lid's front edge. Turned 100 degrees
  // about a hinge at the back, the lid passes upright and that edge must move back by more than
  // half a unit.
  float closed = DrawnBounds(lid).min().z;
  lid->SetLocalEulerAngles({100, 0, 0});
  EXPECT_GT(DrawnBounds(lid).min().z, closed + 0.5f) << "the front is free once open";

  // The loop above proves that every listed building has a file; this proves the reverse, that
  // every file is listed.
  for (const std::string& file : KitFiles("buildings"))
    EXPECT_TRUE(described.count(file)) << file << " is a building this test does not know";
}

TEST(Kit, PeopleVehiclesAndZonesBuildWithTheirParts) {
  GameWorld w(HAYLOFT_ASSETS);
  // One entry for each look: the shirt's red, green and blue, then the hat.
  std::set<std::tuple<float, float, float, int>> looks;
  for (const std::string& file : KitFiles("people")) {
    SCOPED_TRACE(file);
    GameObject* g = BuildKit(w, "people/" + file);
    ASSERT_NE(g, nullptr);
    auto* body = g->GetComponentInChildren<HumanoidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_NE(g->transform()->Find("Model/Hips"), nullptr) << "a body to animate";
    EXPECT_EQ(g->transform()->Find("Model/Hips/Spine/Head/Hat") != nullptr, body->hasHat);
    // Hatless people get -1 whatever their hat style holds, so a style nobody can see does not
    // make two of them count as different.
    int hat = body->hasHat ? static_cast<int>(body->hatStyle) : -1;
    // `second` is false when the look is already in the set. Two people in the same shirt pass if
    // only one wears a hat, but not if both are bareheaded.
    EXPECT_TRUE(looks.insert({body->shirt.r, body->shirt.g, body->shirt.b, hat}).second)
        << "each person looks their own";
  }
  EXPECT_GE(looks.size(), 6u);

  for (const char* file : {"vehicles/Truck", "vehicles/LivestockTruck"}) {
    SCOPED_TRACE(file);
    GameObject* g = BuildKit(w, file);
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->transform()->Find("Model/Cab"), nullptr);
    EXPECT_GE(g->transform()->Find("Model/Wheels")->childCount(), 8);
  }
  GameObject* livestock = BuildKit(w, "vehicles/LivestockTruck");
  ASSERT_NE(livestock, nullptr);
  EXPECT_EQ(livestock->transform()->Find("Model/Pen/Slots")->childCount(), 6);

  GameObject* pay = BuildKit(w, "zones/PayPad");
  ASSERT_NE(pay, nullptr);
  auto* cost = pay->transform()->Find("Cost")->GetComponent<TextLabel>();
  ASSERT_NE(cost, nullptr);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(cost->text.rfind("<sprite=0>", 0), 0u) << "the cost starts with the coin";

  GameObject* reward = BuildKit(w, "zones/RewardPad");
  ASSERT_NE(reward, nullptr);
  int ring = reward->transform()->Find("Ring")->childCount();
  int fill = reward->transform()->Find("Fill")->childCount();
  EXPECT_GE(ring, 12);
  EXPECT_GT(fill, 0);
  // More fill pieces than ring pieces would have no place on the ring to cover.
  EXPECT_LE(fill, ring) << "the fill runs along the ring";

  GameObject* arrow = BuildKit(w, "zones/TutorialArrow");
  ASSERT_NE(arrow, nullptr);
  Transform* tip = arrow->transform()->Find("Arrow/Head");
  ASSERT_NE(tip, nullptr);
  // Pointing down is judged by height: the middle of the head must lie below the middle of the
  // shaft.
  EXPECT_LT(DrawnBounds(tip).center.y,
            DrawnBounds(arrow->transform()->Find("Arrow/Shaft")).center.y)
      << "the arrow points down at its target";
}

}  // namespace
}  // namespace hl
