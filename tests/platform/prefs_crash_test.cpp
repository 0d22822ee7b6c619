// Killing the game in the middle of play never damages its save: a child process writes
// to a SQLite store as a frame loop would and is killed with SIGKILL at a random moment;
// the save must then open cleanly and hold exactly the state of one of its commits.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/log.h"
#include "platform/prefs.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 7;
constexpr int kRounds = 8;
// Rounds write values above their own base, so any value read tells which round and
// which write made it.
constexpr int kRoundSpan = 100'000'000;

std::string KeyOf(int j) { return "k" + std::to_string(j); }

// The child: write i goes to key i % kKeys with value base + i, and every write is one
// frame of 0.05 s, so about every 20th write commits. Tells the parent through `ready`
// once a few commits have happened, then writes until it is killed.
[[noreturn]] void Writer(const std::string& path, int round, int ready) {
  auto store = OpenSqlitePrefs(path);
  const int base = (round + 1) * kRoundSpan;
  store->SetString("round", std::to_string(round));
  for (int i = 0;; ++i) {
    store->SetInt(KeyOf(i % kKeys), base + i);
    store->SetFloat("progress", static_cast<float>(i));
    store->Tick(0.05f);
    if (i == 100) {
      char byte = 'r';
      if (write(ready, &byte, 1) != 1) _exit(3);
    }
  }
}

TEST(PrefsCrash, AKilledWriterLeavesTheStateOfOneOfItsCommits) {
  std::string pattern = (fs::temp_directory_path() / "hayloft-crash-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  const std::string path = (dir / "save.db").string();
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> killAfterMs(0, 150);

  Log& log = CurrentLog();
  log.capture = true;
  log.echo = false;
  log.lines.clear();

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      Writer(path, round, pipeFds[1]);
    }
    close(pipeFds[1]);
    char byte = 0;
    bool started = read(pipeFds[0], &byte, 1) == 1;
    close(pipeFds[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(gen)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(started) << "the writer stopped before its first commits";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    auto store = OpenSqlitePrefs(path);
    ASSERT_TRUE(log.lines.empty()) << "the save did not open cleanly: " << log.lines[0];
    for (const auto& e : fs::directory_iterator(dir)) {
      ASSERT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos);
    }

    // The newest write that reached the file; every key must then hold the last value
    // written to it up to that write, and nothing newer: the commits are all-or-nothing.
    const int base = (round + 1) * kRoundSpan;
    int last = -1;
    for (int j = 0; j < kKeys; ++j) last = std::max(last, store->GetInt(KeyOf(j), -1) - base);
    // Commits come at least every 21 writes, so by write 100 several have landed.
    ASSERT_GE(last, 79) << "this round's commits are missing";
    for (int j = 0; j < kKeys; ++j) {
      EXPECT_EQ(store->GetInt(KeyOf(j), -1), base + last - (last - j) % kKeys) << KeyOf(j);
    }
    EXPECT_EQ(store->GetFloat("progress", -1.0f), static_cast<float>(last));
    EXPECT_EQ(store->GetString("round", ""), std::to_string(round));
  }

  log.capture = false;
  log.echo = true;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace hl
