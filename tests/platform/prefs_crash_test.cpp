// Killing the game in the middle of play never damages its save: a child process writes
// to a store as a frame loop would and is killed with SIGKILL at a random moment; the save
// must then open cleanly and hold exactly the state of one of its commits. Both stores, the
// SQLite save and the web build's snapshot, go through the same rounds.
//
// Each store runs 100 rounds by default, a few seconds. For a long run pass `--rounds N`
// (`build/debug/test_platform --gtest_filter='Stores/PrefsCrash.*' --rounds 5000`) or set
// HAYLOFT_CRASH_ROUNDS=N, which ctest passes through. A failure names the seed and the round.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backend/snapshot_prefs.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 7;
constexpr int kDefaultRounds = 100;
// Rounds write values above their own base, so any value read tells which round (of the
// last kBases) and which write made it.
constexpr int kRoundSpan = 10'000'000;
constexpr int kBases = 200;
int BaseOf(int round) { return (round % kBases + 1) * kRoundSpan; }
// The kill comes this long (at most) after the writer's first commits: many commits and
// everything between them fall inside it.
constexpr int kKillWithinUs = 20'000;

int Rounds() {
  const char* text = std::getenv("HAYLOFT_CRASH_ROUNDS");
  // GoogleTest leaves flags that are not its own in the command line it keeps.
  const std::vector<std::string> args = testing::internal::GetArgvs();
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--rounds") text = args[i + 1].c_str();
  for (const std::string& a : args)
    if (a.rfind("--rounds=", 0) == 0) text = a.c_str() + 9;
  int rounds = text ? std::atoi(text) : kDefaultRounds;
  return rounds > 0 ? rounds : kDefaultRounds;
}

struct Store {
  const char* name;
  const char* file;
  std::function<std::unique_ptr<Prefs>(const std::string& path)> open;
};
void PrintTo(const Store& s, std::ostream* os) { *os << s.name; }

std::string KeyOf(int j) { return "k" + std::to_string(j); }

// The child: write i goes to key i % kKeys with value base + i, and every write is one
// frame of 0.05 s, so about every 20th write commits. Tells the parent through `ready`
// once a few commits have happened, then writes until it is killed.
[[noreturn]] void Writer(const Store& kind, const std::string& path, int round, int ready) {
  auto store = kind.open(path);
  const int base = BaseOf(round);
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

class PrefsCrash : public ::testing::TestWithParam<Store> {};

TEST_P(PrefsCrash, AKilledWriterLeavesTheStateOfOneOfItsCommits) {
  std::string pattern = (fs::temp_directory_path() / "hayloft-crash-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  const std::string path = (dir / GetParam().file).string();
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> killAfterUs(0, kKillWithinUs);

  Log& log = CurrentLog();
  log.capture = true;
  log.echo = false;
  log.lines.clear();

  const int rounds = Rounds();
  for (int round = 0; round < rounds && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      Writer(GetParam(), path, round, pipeFds[1]);
    }
    close(pipeFds[1]);
    char byte = 0;
    bool started = read(pipeFds[0], &byte, 1) == 1;
    close(pipeFds[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(gen)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(started) << "the writer stopped before its first commits";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    auto store = GetParam().open(path);
    ASSERT_TRUE(log.lines.empty()) << "the save did not open cleanly: " << log.lines[0];
    for (const auto& e : fs::directory_iterator(dir)) {
      ASSERT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos);
    }

    // The newest write that reached the file; every key must then hold the last value
    // written to it up to that write, and nothing newer: the commits are all-or-nothing.
    const int base = BaseOf(round);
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

INSTANTIATE_TEST_SUITE_P(
    Stores, PrefsCrash,
    ::testing::Values(Store{"Sqlite", "save.db",
                            [](const std::string& p) { return OpenSqlitePrefs(p); }},
                      Store{"Snapshot", "hayloft.save",
                            [](const std::string& p) { return OpenSnapshotPrefs(p); }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace hl
