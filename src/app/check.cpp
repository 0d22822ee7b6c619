// `hayloft --check`: the component registry the game runs with, over the template files.
#include "app/check.h"

#include <iostream>

#include "platform/engine.h"
#include "platform/templates.h"

namespace hl {

int RunCheck(const std::vector<std::string>& files, const std::string& assetsRoot) {
  // Components are sampled to answer "is this a Stack?"; they are made inside an engine.
  Engine engine;
  engine.log.echo = false;
  ComponentRegistry registry;
  RegisterEngineComponents(registry);
  // The game's own registration function joins here as soon as it has components.
  TemplateLibrary library(registry, assetsRoot);
  return CheckTemplateFiles(library, files, std::cout, std::cerr);
}

}  // namespace hl
