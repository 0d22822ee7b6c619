// `hayloft --check` over the game's and the engine's components: a template the game could
// not run (a size of 0 or less, a flattening scale, a camera's planes out of order) is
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
  // One broken template per row, with a path that serves both to write the file and to build the
  // expected line. The first row uses the smallest side whose square passes a 32-bit int: 46341 x
  // 46341 = 2147488281, which is 4634 over 2147483647, while 46340 x 46340 would still fit. The
  // 1e-50 row is positive as written but becomes 0 as a float, and the message still quotes the
  // written number. Rows that set one camera plane are measured against the default of the other,
  // 0.3 or 1000.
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
      {"a flat trigger box", "prefabs/box.json",
       Components(R"("BoxCollider": { "size": [2, 0, 2] })"),
       "/components/BoxCollider/size/1: expected a positive number, got 0"},
      {"a sphere of negative radius", "prefabs/ball.json",
       Components(R"("SphereCollider": { "radius": -0.5 })"),
       "/components/SphereCollider/radius: expected a positive number, got -0.5"},
      {"a camera that sees nothing across", "prefabs/eye.json",
       Components(R"("Camera": { "orthographicSize": 0 })"),
       "/components/Camera/orthographicSize: expected a positive number, got 0"},
      {"a camera's near plane beyond its far one", "prefabs/eye.json",
       Components(R"("Camera": { "nearClipPlane": 5, "farClipPlane": 2 })"),
       "/components/Camera/nearClipPlane: expected a number below farClipPlane (2), got 5"},
      {"a far plane before the default near one", "prefabs/eye.json",
       Components(R"("Camera": { "farClipPlane": 0.2 })"),
       "/components/Camera/farClipPlane: expected a number above nearClipPlane (0.3), got 0.2"},
      {"a near plane on the far one", "prefabs/eye.json",
       Components(R"("Camera": { "nearClipPlane": 1000 })"),
       "/components/Camera/nearClipPlane: expected a number below farClipPlane (1000), got "
       "1000"},
      {"a world label of no size", "prefabs/sign.json", Components(R"("TextLabel": { "size": 0 })"),
       "/components/TextLabel/size: expected a positive number, got 0"},
      {"a screen label of negative size", "prefabs/note.json",
       Components(R"("Label": { "size": -40 })"),
       "/components/Label/size: expected a positive number, got -40"},
      {"a sprite of no width", "prefabs/icon.json",
       Components(R"("SpriteRenderer": { "size": [0, 1] })"),
       "/components/SpriteRenderer/size/0: expected a positive number, got 0"},
      {"a scale that flattens", "prefabs/flat.json", R"({ "scale": [1, 0, 1] })",
       "/scale/1: expected a number other than 0, got 0"},
      {"a size too small to keep", "prefabs/box.json",
       Components(R"("BoxCollider": { "size": [1, 1e-50, 1] })"),
       "/components/BoxCollider/size/1: expected a positive number, got 1e-50"},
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
    // A new directory per case keeps the files of earlier cases out, as the summary below counts
    // exactly three: the two written for each case and the broken one.
    TempDir dir;
    fs::path root = dir.path / "assets";
    fs::create_directories(root / "levels");
    fs::create_directories(root / "prefabs");
    // These two files are valid and also serve the cityPrefabs rows. The level is the good first
    // entry, so the fault falls on index 1. The prefab exists but is refused as a level, which
    // shows that being a readable template is not enough.
    WriteBytes(root / "levels/city.json", Components(R"("City": {})"));
    WriteBytes(root / "prefabs/plain.json", R"({ "name": "Plain" })");
    WriteBytes(root / c.path, c.text);
    GameWorld w(root.string());
    // The message path starts at the asset folder's own name, not at the temporary directory above
    // it, so the expected line is the same on every run.
    std::string line = "assets/" + c.path + ":1: " + c.fault;

    std::ostringstream out, err;
    // The empty list names no files, and the check then covers all three below the root. The
    // result is 1 when a template is refused and 0 when none is, as the last test expects.
    EXPECT_EQ(CheckTemplateFiles(*w.templates, {}, out, err), 1);
    // Comparing the whole stream also proves that a fault is told once. With near 5 and far 2 both
    // planes are out of order with each other, yet only the near one is named; when the template
    // writes just the far plane, that one is named instead.
    EXPECT_EQ(err.str(), line + "\n1 fault in 1 of 3 template files\n");

    std::vector<std::string> faults;
    // Load takes the path below the asset root, without the "assets/" that the message adds. It
    // gives back no template and fills the list with the same line as the check, without the
    // summary.
    EXPECT_EQ(w.templates->Load(c.path, &faults), nullptr) << "refused at load too";
    EXPECT_EQ(faults, std::vector<std::string>{line});
  }
}

TEST(GameCheck, ACameraInstanceIsOrderedAgainstItsPrefab) {
  // The far plane is the prefab's, the near one the level's: the level is the one refused.
  TempDir dir;
  fs::path root = dir.path / "assets";
  fs::create_directories(root / "levels");
  fs::create_directories(root / "prefabs");
  WriteBytes(root / "levels/city.json", Components(R"("City": {})"));
  // The prefab is valid by itself: its far plane of 60 lies above the default near plane of 0.3.
  // The order can only break once an instance changes the near plane.
  WriteBytes(root / "prefabs/eye.json", Components(R"("Camera": { "farClipPlane": 60 })"));
  // The text spans three lines, with the first child on the second one, hence ":2:" in the
  // expected message. Its near plane of 80 is beyond the prefab's 60 and is refused, while the
  // second child's 1 is below 60 and passes, so the summary counts one fault.
  WriteBytes(root / "levels/far.json",
             R"({ "components": { "City": {} }, "children": [
  { "prefab": "eye", "components": { "Camera": { "nearClipPlane": 80 } } },
  { "prefab": "eye", "components": { "Camera": { "nearClipPlane": 1 } } } ] })");
  GameWorld w(root.string());
  std::ostringstream out, err;
  EXPECT_EQ(CheckTemplateFiles(*w.templates, {}, out, err), 1);
  EXPECT_EQ(err.str(),
            "assets/levels/far.json:2: /children/0/components/Camera/nearClipPlane: expected a "
            "number below farClipPlane (60), got 80\n1 fault in 1 of 3 template files\n");
}

TEST(GameCheck, TheGamesOwnAssetsPass) {
  // HAYLOFT_ASSETS is the asset root set by the build. If a shipped template is refused, the
  // collected error text is printed with the failure and names the file and field.
  GameWorld w(HAYLOFT_ASSETS);
  std::ostringstream out, err;
  EXPECT_EQ(CheckTemplateFiles(*w.templates, {}, out, err), 0) << err.str();
}

}  // namespace
}  // namespace hl
