// Starting the game in an engine: the game's names (layers, icons, sounds), its component
// types and templates, then the persistent scene from main.json (whose Game loads the
// stored level).
#pragma once

#include <memory>
#include <string>

namespace hl {

class ComponentRegistry;
class Engine;
class GameObject;
class TemplateLibrary;

// What a running game keeps besides the engine. Destroy it before the engine.
struct GameContext {
  GameContext();
  ~GameContext();
  std::unique_ptr<ComponentRegistry> registry;
  std::unique_ptr<TemplateLibrary> templates;
  GameObject* root = nullptr;  // the persistent scene; null when main.json was refused
};

// Builds the persistent scene from `assetRoot`/main.json into `engine`.
std::unique_ptr<GameContext> BootGame(Engine& engine, const std::string& assetRoot);

// The end of a run: destroys the persistent scene so that its objects' last steps run
// (the analytics facade reports the exit), then makes the save durable.
void EndGame(Engine& engine, GameContext& game);

}  // namespace hl
