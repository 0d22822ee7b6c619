// `hayloft --check`: the component registry the game runs with, over the template files.
#include "app/check.h"

#include <iostream>

#include "core/components.h"
#include "core/game.h"
#include "core/layers.h"
#include "platform/engine.h"
#include "platform/templates/templates.h"

namespace hl {

int RunCheck(const std::vector<std::string>& files, const std::string& assetsRoot) {
  // Components are sampled to answer "is a Store a Building?"; samples need an engine.
  Engine engine;
  engine.log.echo = false;
  ComponentRegistry registry;
  RegisterEngineComponents(registry);
  RegisterGameComponents(registry);
  TemplateLibrary library(registry, assetsRoot);
  DeclareGameLayers(engine, &library);
  Game::DeclareLevels(library);
  return CheckTemplateFiles(library, files, std::cout, std::cerr);
}

}  // namespace hl
