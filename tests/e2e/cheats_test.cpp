// The cheat menu's progress reset on the real game: a farm in the middle of a purchase is
// wiped, and the save on disk is then that of a new game, value for value.
#include "ui/cheats.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/debug_commands.h"
#include "game/game.h"
#include "platform/clock.h"
#include "player/player.h"
#include "support/session.h"
#include "support/temp_dir.h"

namespace hl {
namespace {

using test::Session;
using test::TempDir;

// Every key of the save as it lies on disk, with its value as text.
std::map<std::string, std::string> Saved(const std::filesystem::path& folder) {
  std::map<std::string, std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open((folder / "save.db").string().c_str(), &db) != SQLITE_OK) {
    ADD_FAILURE() << "no save in " << folder;
    sqlite3_close(db);
    return out;
  }
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr);
  while (s && sqlite3_step(s) == SQLITE_ROW) {
    const unsigned char* v = sqlite3_column_text(s, 1);
    out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
        v ? reinterpret_cast<const char*>(v) : "";
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  // Seconds of play: the two games below were not started in the same second.
  out.erase("Time");
  // The store's mark of its own file, which every save has and no two share.
  EXPECT_EQ(out.erase("hayloft-save"), 1u);
  return out;
}

bool Stands(Session& s) {
  Game* g = Game::active();
  return g && !g->isLoading() && s.player() && s.player()->enabled();
}

// Runs a command of the game's table, as a key or a menu button does.
void RunCommand(const char* command) {
  ASSERT_NE(DebugCommands::current(), nullptr);
  ASSERT_TRUE(DebugCommands::current()->Run(command)) << command;
}

int64_t AtNoon() { return 43200; }

TEST(CheatsReset, AfterTheResetTheSaveIsANewGames) {
  // Both games draw their test group from the same second.
  SetWallClockReader(AtNoon);
  struct Restore {
    ~Restore() { SetWallClockReader(nullptr); }
  } restore;
  TempDir freshDir, playedDir;
  std::map<std::string, std::string> fresh;
  {
    Session s(freshDir.path);
    ASSERT_TRUE(s.booted());
    ASSERT_TRUE(s.WaitFor([&] { return Stands(s); }, 5));
    s.Frames(120);
    s.engine().prefs().Save();
    fresh = Saved(freshDir.path);
  }
  ASSERT_FALSE(fresh.empty());

  Session s(playedDir.path);
  ASSERT_TRUE(s.WaitFor([&] { return Stands(s); }, 5));
  RunCommand("money-10k");
  RunCommand("creative");
  RunCommand("ads");
  RunCommand("next-building");
  s.Frames(90);
  // The next purchase is under way: coins fly into its pay pad while the reset comes.
  City* city = s.city();
  Building* next = city->markables[static_cast<size_t>(city->marked())].get();
  ASSERT_TRUE(s.WaitFor([&] { return next->gameObject()->activeInHierarchy(); }, 3));
  s.WalkTo(next->payPad->transform()->position(), 0.3f);
  RunCommand("reset-progress");
  ASSERT_TRUE(Cheats::active()->isAsking());
  RunCommand("reset-progress");
  ASSERT_TRUE(Game::active()->isLoading());
  ASSERT_TRUE(s.WaitFor([&] { return Stands(s); }, 5));
  s.Frames(120);
  s.engine().prefs().Save();
  std::map<std::string, std::string> reset = Saved(playedDir.path);
  for (const auto& [key, value] : reset) {
    auto it = fresh.find(key);
    if (it == fresh.end())
      ADD_FAILURE() << key << " = " << value << " is left over from the wiped game";
    else
      EXPECT_EQ(value, it->second) << key;
  }
  for (const auto& [key, value] : fresh)
    EXPECT_TRUE(reset.count(key)) << key << " = " << value << " of a new game is missing";
}

}  // namespace
}  // namespace hl
