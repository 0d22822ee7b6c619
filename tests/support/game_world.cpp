/*
 * Joins the game's library to a test World and turns JSON text into live objects. Build is the
 * base: it loads the text as a template and instantiates it, while MakePool and BuildShell first
 * register the templates that their own text names and then call it. BuildShell also gives the
 * engine a fake haptics device and returns plain pointers into the world, so a Shell is of use
 * only while its GameWorld lives.
 */
#include "support/game_world.h"

#include <gtest/gtest.h>

#include "game/debug_keys.h"
#include "game/game.h"
#include "game/library.h"
#include "platform/engine.h"
#include "platform/haptics.h"
#include "player/joystick.h"
#include "shared/feedback.h"
#include "shared/hud.h"

namespace hl::test {

// An empty `assetRoot` selects the no-assets folder under the binary directory. The registry and
// templates are taken from the library, so the library has to be initialized before both of them.
GameWorld::GameWorld(std::string assetRoot, bool developmentBuild)
    : World(1, developmentBuild),
      library(MakeGameLibrary(
          engine, assetRoot.empty() ? std::string(HAYLOFT_BIN_DIR) + "/no-assets" : assetRoot)),
      registry(library->registry),
      templates(library->templates) {
  Joystick::ResetShared();
  // As the app has it: the desktop's keys run the library's debug commands.
  engine.scene.CreateObject("DebugKeys")->AddComponent<DebugKeys>()->commands = &library->commands;
}

GameWorld::~GameWorld() = default;

// A text that fails to load marks the test as failed with the first fault as its message, but
// EXPECT_NE doesn't stop the test. The caller then gets null and has to check for it.
GameObject* GameWorld::Build(const std::string& json, Transform* parent) {
  std::vector<std::string> faults;
  const Template* t = templates->LoadText("test.json", json, &faults);
  EXPECT_NE(t, nullptr) << (faults.empty() ? "" : faults.front());
  return t ? Instantiate(*t, parent) : nullptr;
}

// Registers one item template per kind, then a pool that lists them. The cost is the kind's enum
// value, so a kind with value 3 costs 3, and tests that count money depend on the enum's order.
// The pool object starts inactive.
Pool* GameWorld::MakePool(std::initializer_list<ItemType> kinds) {
  std::string list;
  for (ItemType k : kinds) {
    std::string name(kItemTypeNames[static_cast<size_t>(k)]);
    templates->AddFile("prefabs/items/" + name + ".json",
                       R"({"name": ")" + name + R"(", "components": {"Item": {"type": ")" + name +
                           R"(", "cost": )" + std::to_string(static_cast<int>(k)) + "}}}");
    // The comma goes in front of each entry but the first: kinds A and B give "items/A",
    // "items/B".
    list += (list.empty() ? "\"items/" : ", \"items/") + name + "\"";
  }
  GameObject* g =
      Build(R"({"name": "Pool", "active": false, "components": {"Pool": {"itemPrefabs": [)" + list +
            "]}}}");
  return g ? g->GetComponent<Pool>() : nullptr;
}

Label* Shell::counter() const { return hud->money.get(); }
Transform* Shell::panel() const { return hud->money->transform()->parent(); }
// Counts whatever the fake device has recorded since BuildShell installed it, so a test of one
// action should compare the count before and after.
int Shell::taps() const { return static_cast<int>(haptics->played.size()); }

namespace {
// A screen marker as main.json has it: its own canvas and an arrow child.
std::string MarkJson(const std::string& name) {
  // The references start at $HUD, so a marker resolves only as a direct child of the HUD object
  // under this same name.
  return R"({"name": ")" + name + R"(", "components": {"RectTransform": {"sizeDelta": [130, 130]},
      "Canvas": {}, "Mark": {"canvas": "$HUD/)" +
         name + R"(", "arrow": "$HUD/)" + name + R"(/Arrow"}},
     "children": [{"name": "Arrow", "components": {"RectTransform": {"sizeDelta": [130, 130]},
      "Image": {"sprite": "Arrow", "raycastTarget": false}}}]})";
}
}  // namespace

Shell GameWorld::BuildShell() {
  Shell shell;
  auto fake = std::make_unique<FakeHaptics>();
  // The plain pointer is taken before the move, which leaves `fake` null; from then on the engine
  // owns the device.
  shell.haptics = fake.get();
  engine.SetHaptics(std::move(fake));
  // Registered ahead of Build because the Game component below names this level in its
  // cityPrefabs.
  templates->AddFile("levels/empty.json", R"({"name": "Empty", "components": {"City": {}}})");
  // Everything sits under one root in one text, so that components can refer to objects in sibling
  // branches, as Game does with $HUD.
  GameObject* g = Build(R"({"name": "Main", "children": [
      {"name": "Wallet", "components": {"Wallet": {}}},
      {"name": "Game", "components": {"Game": {"hud": "$HUD", "cityPrefabs": ["levels/empty.json"]}}},
      {"name": "HUD", "components": {"Canvas": {},
        "Hud": {"canvas": "$HUD", "money": "$HUD/MoneyPanel/Money", "settings": "$HUD/SettingsButton",
                 "moneyBack": "$HUD/MoneyPanel", "build": "$HUD/BuildMark",
                 "tutorial": "$HUD/TutorialMark", "dog": "$HUD/DogMark", "truck": "$HUD/TruckMark"}},
       "children": [
        {"name": "MoneyPanel", "components": {"RectTransform": {}, "Image": {}},
         "children": [{"name": "Money", "components": {"RectTransform": {}, "Label": {}}}]},
        {"name": "SettingsButton", "components": {"RectTransform": {}, "Image": {}, "Button": {}}},
        )" + MarkJson("BuildMark") +
                        "," + MarkJson("TutorialMark") + "," + MarkJson("DogMark") + "," +
                        MarkJson("TruckMark") + R"(]},
      {"name": "Feedback", "components": {"Feedback": {
         "puff": "$Feedback/Puff", "feather": "$Feedback/Feather", "dust": "$Feedback/Dust",
         "love": "$Feedback/Love", "clickSound": "$Feedback/Click", "moneySound": "$Feedback/Money",
         "noMoneySound": "$Feedback/NoMoney", "stackSound": "$Feedback/Stack",
         "callSound": "$Feedback/Call"}},
       "children": [{"name": "Puff", "components": {"ParticleSystem": {"preset": "Puff"}}},
                    {"name": "Feather", "components": {"ParticleSystem": {"preset": "Feathers"}}},
                    {"name": "Dust", "components": {"ParticleSystem": {"preset": "Dust"}}},
                    {"name": "Love", "components": {"ParticleSystem": {"preset": "Hearts"}}},
                    {"name": "Click", "components": {"AudioSource": {"clip": "Click"}}},
                    {"name": "Money", "components": {"AudioSource": {"clip": "Coin"}}},
                    {"name": "NoMoney", "components": {"AudioSource": {"clip": "NoMoney"}}},
                    {"name": "Stack", "components": {"AudioSource": {"clip": "StackPop"}}},
                    {"name": "Call", "components": {"AudioSource": {"clip": "Cluck"}}}]},
      {"name": "Music", "components": {
         "AudioSource": {"clip": "Music", "volume": 0.25, "loop": true}, "Music": {}}}]})");
  // On failure the caller gets a Shell with only its haptics set.
  if (!g) return shell;
  shell.game = g->GetComponentInChildren<Game>();
  shell.hud = g->GetComponentInChildren<Hud>();
  shell.effect = g->GetComponentInChildren<Feedback>();
  // Music is found by name because the sounds under Feedback are AudioSources too, and a search by
  // type from the root could return one of those.
  if (Transform* m = g->transform()->Find("Music")) shell.music = m->GetComponent<AudioSource>();
  EXPECT_TRUE(shell.game && shell.hud && shell.effect && shell.hud->money);
  Advance(0.5f);  // game time well past zero, so the effects' spacing lets the first through
  return shell;
}

}  // namespace hl::test
