// Runs the debug commands of a run: each frame the commands whose desktop key went down,
// and, once the level has loaded, the commands asked for on the command line, in order.
// The app adds one to a run; it runs entries of the game library's table and nothing else.
#pragma once

#include <string>
#include <vector>

#include "core/debug_commands.h"
#include "platform/scene.h"

namespace hl {

class DebugKeys : public Behaviour {
 public:
  const DebugCommands* commands = nullptr;  // the library's; it outlives every frame
  std::vector<std::string> pending;         // `--command` names, run once

 protected:
  void Update() override;
};

}  // namespace hl
