// The game's library, made in one place for every way the game starts: a run, `--check`,
// `--gallery` and the tests. It holds the component registry (the engine's and every game
// folder's components), the table of debug commands, the templates over the asset root,
// and it has registered the game's names (layers, icons, sounds) in the engine.
#pragma once

#include <memory>
#include <string>

#include "core/debug_commands.h"
#include "platform/reflect.h"
#include "platform/templates/templates.h"

namespace hl {

class Engine;

struct GameLibrary {
  ~GameLibrary();
  ComponentRegistry registry;
  DebugCommands commands;  // the current table while this library lives
  // The current template library while it lives; made after the registry it reads.
  std::unique_ptr<TemplateLibrary> templates;
};

std::unique_ptr<GameLibrary> MakeGameLibrary(Engine& engine, const std::string& assetRoot);

}  // namespace hl
