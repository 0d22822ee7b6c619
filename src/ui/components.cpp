// The ui folder's components and the cheat menu's commands.
#include "ui/components.h"

#include "core/debug_commands.h"
#include "platform/reflect.h"
#include "ui/cheats.h"
#include "ui/rate.h"
#include "ui/rate_dialog.h"
#include "ui/settings.h"

namespace hl {
namespace {

// A command that runs `op` on the cheat menu, when there is one.
DebugCommand MenuCommand(std::string name, std::string what, KeyCode key, void (Cheats::*op)()) {
  // The menu is looked up when the command runs, not when it is registered, so the table may be
  // filled before a menu exists and holds no pointer to one that is gone. With no menu the command
  // does nothing.
  return {std::move(name), std::move(what), key,
          [op] {
            if (Cheats* c = Cheats::active()) (c->*op)();
          },
          true};
}

}  // namespace

// A class may be renamed without touching level files as long as its string here stays.
void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Add<Settings>("Settings");
  registry.Add<Rate>("Rate");
  registry.Add<RateDialog>("RateDialog");
  registry.Add<Cheats>("Cheats");
  registry.Add<CommandButton>("CommandButton");
}

void RegisterUiCommands(DebugCommands& commands) {
  commands.Add(
      MenuCommand("cheat-menu", "shows or hides the cheat menu", KeyCode::L, &Cheats::Toggle));
  // Money takes an amount, which MenuCommand's pointer to a method without arguments cannot carry,
  // so the two money commands bring their own lambda with the same check for a menu.
  commands.Add({"money", "adds 100 coins", KeyCode::M,
                [] {
                  if (Cheats* c = Cheats::active()) c->Money(100);
                },
                true});
  commands.Add({"money-10k", "adds 10000 coins", KeyCode::None,
                [] {
                  if (Cheats* c = Cheats::active()) c->Money(10000);
                },
                true});
  commands.Add(MenuCommand("unlock", "passes the tutorial and builds the whole level", KeyCode::U,
                           &Cheats::Unlock));
  // One run can build up to four: the next of the main list, then one from each of the three side
  // lists whose threshold lies below the main index by then.
  commands.Add(MenuCommand("next-building",
                           "passes the tutorial and builds the next building of each open list",
                           KeyCode::N, &Cheats::NextBuilding));
  commands.Add(MenuCommand("creative",
                           "creative mode on or off: no money display, no reward buttons, the "
                           "creative zoom",
                           KeyCode::None, &Cheats::Creative));
  commands.Add(MenuCommand("ads", "advertisements on or off", KeyCode::None, &Cheats::Ads));
  // The group flips between 0 and 1: from 1, (1 + 1) % 2 gives 0.
  commands.Add(MenuCommand("test-group", "the other test group, from the next start", KeyCode::None,
                           &Cheats::Group));
  commands.Add(MenuCommand("test-rewarded", "a rewarded advertisement; its reward closes the menu",
                           KeyCode::None, &Cheats::Rewarded));
  commands.Add(MenuCommand("test-interstitial", "an interstitial advertisement", KeyCode::None,
                           &Cheats::Interstitial));
  // The size stops at 1 here and at 50 in the next command; at a limit the same size is applied
  // again.
  commands.Add(MenuCommand("camera-smaller", "the camera shows less (orthographic size - 1)",
                           KeyCode::None, &Cheats::SizeMinus));
  commands.Add(MenuCommand("camera-larger", "the camera shows more (orthographic size + 1)",
                           KeyCode::None, &Cheats::SizePlus));
  commands.Add(
      MenuCommand("prev-skin", "the player's previous look", KeyCode::None, &Cheats::PrevSkin));
  commands.Add(
      MenuCommand("next-skin", "the player's next look", KeyCode::None, &Cheats::NextSkin));
  // The readout comes on blank, and Update fills it in at the next frame that took time.
  commands.Add(MenuCommand("fps", "the frame-rate readout on or off", KeyCode::None, &Cheats::Fps));
}

}  // namespace hl
