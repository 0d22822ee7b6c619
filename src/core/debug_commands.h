// The table of debug commands. Each folder adds its own (a name, what it does, and the
// desktop key that runs it, if any) as it registers its components; the desktop's keys,
// `hayloft --command NAME` and the cheat menu all run entries of this one table, so a key
// never does two things and every command can be run without a keyboard.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input.h"

namespace hl {

struct DebugCommand {
  std::string name;  // lower case, words joined by '-': what `--command` takes
  std::string what;  // one line for `--help` and the menu
  KeyCode key = KeyCode::None;
  std::function<void()> run;  // finds what it acts on in the current scene when run
  // A cheat (money, progress, the menu itself): its key works only in a development
  // build or while the cheat menu is open, so a player's keyboard cannot reach it.
  bool isCheat = false;
};

class DebugCommands {
 public:
  // A second command of the same name or on the same key is a programmer's mistake.
  void Add(DebugCommand command);
  const DebugCommand* Find(std::string_view name) const;
  // Runs `name`; false when there is no such command.
  bool Run(std::string_view name) const;
  // Runs the command of every key that went down this frame; a cheat's only when
  // `cheatsAllowed`.
  void RunKeys(const Input& input, bool cheatsAllowed) const;
  const std::vector<DebugCommand>& all() const { return commands_; }

  // The running game's table, while its library lives (the menus run its entries by
  // name); null without one.
  static const DebugCommands* current() { return current_; }
  static void SetCurrent(const DebugCommands* table) { current_ = table; }

 private:
  std::vector<DebugCommand> commands_;
  static inline const DebugCommands* current_ = nullptr;
};

}  // namespace hl
