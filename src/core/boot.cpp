/*
 * Builds the running game around an engine in an order the constructors fix: the registry is
 * filled before the template library takes it, and layers and levels are declared before the main
 * scene is loaded and instantiated.
 */
#include "core/boot.h"

#include "core/components.h"
#include "core/game.h"
#include "core/layers.h"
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
  DeclareGameLayers(engine, game->templates.get());
  Game::DeclareLevels(*game->templates);
  // When the template does not load, root keeps its initial value and the context is still
  // returned, so a non-null result does not prove there is a scene.
  if (const Template* t = game->templates->Load("main.json")) game->root = Instantiate(*t);
  return game;
}

}  // namespace hl
