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

// The hash line of a run's output.
std::string HashOf(const std::string& output) {
  size_t at = output.find("state hash ");
  return at == std::string::npos ? "" : output.substr(at + 11, 16);
}

TEST(CommandLine, ARecordedRunReplaysFromItsFileToTheSameHash) {
  TempDir dir;
  auto save = [&](const char* name) { return " --save " + Quote((dir.path / name).string()); };
  const std::string replay = Quote((dir.path / "run.txt").string());
  // Up, then right, then back down-left, with seed 5: the file must carry the seed too.
  std::optional<std::string> live =
      Hayloft("--seconds 12 --seed 5 --walk '0,1,1.5,3;1,0,5,2;-1,-1,8,3' --record " + replay +
                  " --hash" + save("a"),
              dir.path / "live.txt");
  ASSERT_TRUE(live);
  ASSERT_EQ(HashOf(*live).size(), 16u) << *live;
  std::string text = test::ReadBytes(dir.path / "run.txt");
  EXPECT_NE(text.find("seed 5\nframes 720\n"), std::string::npos) << text;

  std::optional<std::string> again =
      Hayloft("--replay " + replay + " --hash" + save("b"), dir.path / "again.txt");
  ASSERT_TRUE(again);
  EXPECT_EQ(HashOf(*again), HashOf(*live)) << *live << *again;
  EXPECT_NE(again->find("720 frames"), std::string::npos) << "as long as the recording";

  std::optional<std::string> other =
      Hayloft("--seconds 12 --seed 5 --walk '0,1,1.5,3;1,0,5,2' --hash" + save("c"),
              dir.path / "other.txt");
  ASSERT_TRUE(other);
  EXPECT_NE(HashOf(*other), HashOf(*live)) << "a thumb that stops short ends elsewhere";
}

TEST(CommandLine, TheReportIsOnePageWithFivePlotsPerLevel) {
  TempDir dir;
  const fs::path page = dir.path / "pacing.html";
  ASSERT_TRUE(Hayloft("--seconds 4 --report " + Quote(page.string()) + " --save " +
                          Quote((dir.path / "save").string()),
                      dir.path / "run.txt"));
  std::string html = test::ReadBytes(page);
  EXPECT_EQ(Count(html, "<svg class=\"plot\""), 5) << html;
  EXPECT_EQ(Count(html, "data-level=\"1\""), 6) << "the level's section and its five plots";
}

}  // namespace
}  // namespace hl
