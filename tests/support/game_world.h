// A test world with the game's templates: the engine and game components registered, a
// template library over a test asset root that tests fill with AddFile, and the pool.
#pragma once

#include <memory>
#include <string>

#include "core/pool.h"
#include "platform/reflect.h"
#include "platform/templates/templates.h"
#include "support/world.h"

namespace hl::test {

class GameWorld : public World {
 public:
  // `assetRoot` empty: only what tests add with AddFile exists.
  explicit GameWorld(std::string assetRoot = "");
  ~GameWorld();

  ComponentRegistry registry;
  std::unique_ptr<TemplateLibrary> templates;

  // Builds `json` (one template object) under `parent`.
  GameObject* Build(const std::string& json, Transform* parent = nullptr);
  // An inactive pool with the given item kinds as one-cube prefabs (cost = kind number).
  Pool* MakePool(std::initializer_list<ItemType> kinds);
};

}  // namespace hl::test
