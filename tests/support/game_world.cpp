#include "support/game_world.h"

#include <gtest/gtest.h>

#include "core/components.h"
#include "core/game.h"
#include "core/layers.h"
#include "player/control.h"

namespace hl::test {

GameWorld::GameWorld(std::string assetRoot) {
  RegisterEngineComponents(registry);
  RegisterGameComponents(registry);
  templates = std::make_unique<TemplateLibrary>(
      registry, assetRoot.empty() ? std::string(HAYLOFT_BIN_DIR) + "/no-assets" : assetRoot);
  DeclareGameLayers(engine, templates.get());
  Game::DeclareLevels(*templates);
  Control::ResetShared();
}

GameWorld::~GameWorld() = default;

GameObject* GameWorld::Build(const std::string& json, Transform* parent) {
  std::vector<std::string> faults;
  const Template* t = templates->LoadText("test.json", json, &faults);
  EXPECT_NE(t, nullptr) << (faults.empty() ? "" : faults.front());
  return t ? Instantiate(*t, parent) : nullptr;
}

Pool* GameWorld::MakePool(std::initializer_list<ItemType> kinds) {
  std::string list;
  for (ItemType k : kinds) {
    std::string name(kItemTypeNames[static_cast<size_t>(k)]);
    templates->AddFile("prefabs/items/" + name + ".json",
                       R"({"name": ")" + name + R"(", "components": {"Item": {"type": ")" + name +
                           R"(", "cost": )" + std::to_string(static_cast<int>(k)) + "}}}");
    list += (list.empty() ? "\"items/" : ", \"items/") + name + "\"";
  }
  GameObject* g =
      Build(R"({"name": "Pool", "active": false, "components": {"Pool": {"itemPrefabs": [)" + list +
            "]}}}");
  return g ? g->GetComponent<Pool>() : nullptr;
}

}  // namespace hl::test
