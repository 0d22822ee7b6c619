/*
 * Assembles the game library in a fixed order: component types are registered before the template
 * library that reads them is made, and the level rule is declared on those templates last.
 */
#include "game/library.h"

#include "core/names.h"
#include "game/components.h"
#include "game/game.h"
#include "platform/engine.h"

namespace hl {

std::unique_ptr<GameLibrary> MakeGameLibrary(Engine& engine, const std::string& assetRoot) {
  auto library = std::make_unique<GameLibrary>();
  RegisterEngineComponents(library->registry);
  RegisterGameComponents(library->registry);
  RegisterGameCommands(library->commands);
  DebugCommands::SetCurrent(&library->commands);
  library->templates = std::make_unique<TemplateLibrary>(library->registry, assetRoot);
  RegisterGameNames(engine, library->templates.get());
  Game::DeclareLevels(*library->templates);
  return library;
}

GameLibrary::~GameLibrary() {
  // Another library may have made its own table current since; that one is left in place.
  if (DebugCommands::current() == &commands) DebugCommands::SetCurrent(nullptr);
}

}  // namespace hl
