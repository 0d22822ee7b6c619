// `hayloft --check` over the game's own components: a template the game could not run is
// refused in one line, and the same refusal stops it at load.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_world.h"
#include "support/temp_dir.h"

namespace hl {
namespace {

namespace fs = std::filesystem;
using test::GameWorld;
using test::TempDir;
using test::WriteBytes;

std::string Components(const std::string& components) {
  return R"({ "components": { )" + components + " } }";
}

TEST(GameCheck, RefusesWhatTheGameCannotRun) {
  struct Case {
    const char* what;
    std::string path;  // below the asset root
    std::string text;
    std::string fault;  // after "assets/<path>:1: "
  } cases[] = {
      {"a stack whose slot count overflows", "prefabs/wide.json",
       Components(R"("Stack": { "size": [46341, 46341, 1] })"),
       "/components/Stack/size: expected at most 2147483647 in all, got 46341 x 46341 x 1 = "
       "2147488281"},
      {"a stack with no layers", "prefabs/flat.json",
       Components(R"("Stack": { "size": [2, 0, 2] })"),
       "/components/Stack/size/1: expected a positive number, got 0"},
      {"a stack with negative rows", "prefabs/rows.json",
       Components(R"("Stack": { "size": [1, 1, -3] })"),
       "/components/Stack/size/2: expected a positive number, got -3"},
      {"a pull every 0 s", "prefabs/pull.json", Components(R"("Stack": { "popTime": 0 })"),
       "/components/Stack/popTime: expected a positive number, got 0"},
      {"a jump that takes negative time", "prefabs/jump.json",
       Components(R"("Stack": { "pushTime": -0.2 })"),
       "/components/Stack/pushTime: expected a positive number, got -0.2"},
      {"a factory working every 0 s", "prefabs/factory.json",
       Components(R"("EggFactory": { "duration": 0 })"),
       "/components/EggFactory/duration: expected a positive number, got 0"},
      {"an item that pays to be taken", "prefabs/item.json",
       Components(R"("Item": { "cost": -1 })"),
       "/components/Item/cost: expected a number of 0 or more, got -1"},
      {"a catch ring for fewer than none", "prefabs/ring.json",
       Components(R"("Shepherd": { "maxCount": -1 })"),
       "/components/Shepherd/maxCount: expected a number of 0 or more, got -1"},
      {"a camera zoom step of 0", "prefabs/view.json",
       Components(R"("CameraRig": { "zooms": [18, 0] })"),
       "/components/CameraRig/zooms/1: expected a positive number, got 0"},
      {"no level templates", "main.json", Components(R"("Game": { "cityPrefabs": [] })"),
       "/components/Game/cityPrefabs: expected at least one element, got an empty list"},
      {"a level that names no level file", "main.json",
       Components(R"("Game": { "cityPrefabs": ["levels/city.json", "levels/nope.json"] })"),
       "/components/Game/cityPrefabs/1: unknown level \"levels/nope.json\""},
      {"a level that names a prefab", "main.json",
       Components(R"("Game": { "cityPrefabs": ["prefabs/plain.json"] })"),
       "/components/Game/cityPrefabs/0: unknown level \"prefabs/plain.json\""},
      {"a level template without a City", "levels/bare.json",
       R"({ "children": [ { "name": "Farm", "components": { "City": {} } } ] })",
       "/: no City on the root object: every template under levels/ needs one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::path root = dir.path / "assets";
    fs::create_directories(root / "levels");
    fs::create_directories(root / "prefabs");
    WriteBytes(root / "levels/city.json", Components(R"("City": {})"));
    WriteBytes(root / "prefabs/plain.json", R"({ "name": "Plain" })");
    WriteBytes(root / c.path, c.text);
    GameWorld w(root.string());
    std::string line = "assets/" + c.path + ":1: " + c.fault;

    std::ostringstream out, err;
    EXPECT_EQ(CheckTemplateFiles(*w.templates, {}, out, err), 1);
    EXPECT_EQ(err.str(), line + "\n1 fault in 1 of 3 template files\n");

    std::vector<std::string> faults;
    EXPECT_EQ(w.templates->Load(c.path, &faults), nullptr) << "refused at load too";
    EXPECT_EQ(faults, std::vector<std::string>{line});
  }
}

TEST(GameCheck, TheGamesOwnAssetsPass) {
  GameWorld w(HAYLOFT_ASSETS);
  std::ostringstream out, err;
  EXPECT_EQ(CheckTemplateFiles(*w.templates, {}, out, err), 0) << err.str();
}

}  // namespace
}  // namespace hl
