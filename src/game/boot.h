// Starting the game in an engine: the game's library (game/library.h), then the
// persistent scene from main.json (whose Game loads the stored level).
#pragma once

#include <memory>
#include <string>

#include "game/library.h"

namespace hl {

class Engine;
class GameObject;

// What a running game keeps besides the engine. Destroy it before the engine.
struct GameContext {
  std::unique_ptr<GameLibrary> library;
  GameObject* root = nullptr;  // the persistent scene; null when main.json was refused
};

// Builds the persistent scene from `assetRoot`/main.json into `engine`.
std::unique_ptr<GameContext> BootGame(Engine& engine, const std::string& assetRoot);

// The end of a run: destroys the persistent scene so that its objects' last steps run
// (the analytics facade reports the exit), then makes the save durable.
void EndGame(Engine& engine, GameContext& game);

}  // namespace hl
