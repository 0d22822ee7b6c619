// The program as its command line runs it: nobody presses an advertisement's close button
// in a headless run, so each closes itself after its countdown and play goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace hl {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs the program with `arguments`; its output, or nullopt when it failed.
std::optional<std::string> Hayloft(const std::string& arguments, const fs::path& out) {
  std::string cmd = Quote(std::string(HAYLOFT_BIN_DIR) + "/hayloft") + " " + arguments + " > " +
                    Quote(out.string()) + " 2>&1";
  int rc = std::system(cmd.c_str());
  std::string text = test::ReadBytes(out);
  if (rc != 0) {
    ADD_FAILURE() << cmd << " failed:\n" << text;
    return std::nullopt;
  }
  return text;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(CommandLine, AHeadlessRunClosesEachAdvertisementAfterItsCountdown) {
  TempDir dir;
  std::string save = Quote((dir.path / "save").string());
  // An interstitial as soon as one loads (2.5 s in), covering the game for its 3 s
  // countdown; left open, it would hold the play time at 3 s for the rest of the run.
  ASSERT_TRUE(Hayloft("--headless --seconds 20 --ads show=interstitial --save " + save,
                      dir.path / "run.txt"));
  std::optional<std::string> table = Hayloft("--events 1000 --save " + save, dir.path / "ev.txt");
  ASSERT_TRUE(table);
  EXPECT_EQ(Count(*table, "Ad:Show:Interstitial:"), 1) << *table;
  size_t exit = table->find("Player:Exit:Time");
  ASSERT_NE(exit, std::string::npos) << *table;
  int played = std::atoi(table->c_str() + exit + 16);
  EXPECT_GE(played, 16) << "play went on after the advertisement\n" << *table;
  EXPECT_LE(played, 18) << "its countdown still stopped the game\n" << *table;
}

}  // namespace
}  // namespace hl
