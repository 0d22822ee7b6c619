// `hayloft --check`: the component registry the game runs with, over the template files.
#include "app/check.h"

#include <iostream>

#include "game/library.h"
#include "platform/engine.h"
#include "platform/templates/templates.h"

namespace hl {

int RunCheck(const std::vector<std::string>& files, const std::string& assetsRoot) {
  // Components are sampled to answer "is a Store a Building?"; samples need an engine.
  Engine engine;
  engine.log.echo = false;
  std::unique_ptr<GameLibrary> library = MakeGameLibrary(engine, assetsRoot);
  return CheckTemplateFiles(*library->templates, files, std::cout, std::cerr);
}

}  // namespace hl
