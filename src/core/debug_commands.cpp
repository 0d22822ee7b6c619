/*
 * Keeps the debug commands in the order they were added and runs them by name or by key.
 * Uniqueness is checked by assert alone, so with NDEBUG defined a repeated name is accepted and
 * Find returns the first.
 */
#include "core/debug_commands.h"

#include <cassert>

namespace hl {

void DebugCommands::Add(DebugCommand command) {
  assert(!Find(command.name) && "Two debug commands of one name: give the second its own");
  for ([[maybe_unused]] const DebugCommand& c : commands_)
    assert((command.key == KeyCode::None || c.key != command.key) &&
           "Two debug commands on one key: give the second its own");
  commands_.push_back(std::move(command));
}

const DebugCommand* DebugCommands::Find(std::string_view name) const {
  for (const DebugCommand& c : commands_)
    if (c.name == name) return &c;
  return nullptr;
}

bool DebugCommands::Run(std::string_view name) const {
  const DebugCommand* c = Find(name);
  if (!c) return false;
  // A command without a function still counts as found, so the result tells whether the name
  // exists, not whether anything ran.
  if (c->run) c->run();
  return true;
}

void DebugCommands::RunKeys(const Input& input, bool cheatsAllowed) const {
  for (const DebugCommand& c : commands_)
    if (c.key != KeyCode::None && input.GetKeyDown(c.key) && c.run && (cheatsAllowed || !c.isCheat))
      c.run();
}

}  // namespace hl
