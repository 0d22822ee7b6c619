#include "game/boot.h"

#include "core/components.h"
#include "core/names.h"
#include "platform/engine.h"
#include "platform/reflect.h"
#include "platform/templates/templates.h"

namespace hl {

GameContext::GameContext() = default;
GameContext::~GameContext() = default;

std::unique_ptr<GameContext> BootGame(Engine& engine, const std::string& assetRoot) {
  auto game = std::make_unique<GameContext>();
  game->registry = std::make_unique<ComponentRegistry>();
  RegisterEngineComponents(*game->registry);
  RegisterGameComponents(*game->registry);
  game->templates = std::make_unique<TemplateLibrary>(*game->registry, assetRoot);
  RegisterGameNames(engine, game->templates.get());
  if (const Template* t = game->templates->Load("main.json")) game->root = Instantiate(*t);
  return game;
}

void EndGame(Engine& engine, GameContext& game) {
  if (game.root) {
    Destroy(game.root);
    game.root = nullptr;
  }
  engine.scene.ProcessDestroys();
  engine.prefs().Save();
}

}  // namespace hl
