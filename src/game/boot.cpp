/*
 * Builds a game's library and persistent scene, and at the end tears the scene down before saving.
 */
#include "game/boot.h"

#include "platform/engine.h"
#include "platform/templates/templates.h"

namespace hl {

std::unique_ptr<GameContext> BootGame(Engine& engine, const std::string& assetRoot) {
  auto game = std::make_unique<GameContext>();
  game->library = MakeGameLibrary(engine, assetRoot);
  if (const Template* t = game->library->templates->Load("main.json")) game->root = Instantiate(*t);
  return game;
}

void EndGame(Engine& engine, GameContext& game) {
  if (game.root) {
    Destroy(game.root);
    game.root = nullptr;
  }
  // Runs before Save so that prefs written during destruction are saved too.
  engine.scene.ProcessDestroys();
  engine.prefs().Save();
}

}  // namespace hl
