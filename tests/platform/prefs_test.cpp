// The settings store: value kinds per key, the SQLite save's commit timing and its
// recovery from damaged files, and the process-wide active store.
#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/log.h"

#include "support/temp_dir.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::WriteBytes;

struct TempDir : test::TempDir {
  TempDir() : test::TempDir("hayloft-prefs") {}
};

// Damaged saves moved aside in `dir` (their WAL companions not counted).
std::vector<fs::path> MovedAside(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (std::regex_match(name, std::regex(R"(save\.db\.corrupt-\d+)"))) found.push_back(e.path());
  }
  return found;
}

// Without an engine the log is the process-wide fallback; catch its lines instead of
// printing them.
class CapturedLog {
 public:
  CapturedLog() {
    Log& log = CurrentLog();
    log.lines.clear();
    log.capture = true;
    log.echo = false;
  }
  ~CapturedLog() {
    Log& log = CurrentLog();
    log.lines.clear();
    log.capture = false;
    log.echo = true;
  }
  const std::vector<std::string>& lines() const { return CurrentLog().lines; }
};

// ---------------------------------------------------------------------------------------
// Behaviour both stores share. A persistent store is also checked after a reopen.

struct StoreKind {
  const char* name;
  bool persistent;
};
void PrintTo(const StoreKind& k, std::ostream* os) { *os << k.name; }

class EveryStore : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override { store = Open(); }
  std::unique_ptr<Prefs> Open() {
    if (!GetParam().persistent) return std::make_unique<MemoryPrefs>();
    return OpenSqlitePrefs((dir.path / "save.db").string());
  }
  // Runs `check` on the store now and, for a persistent store, again after a restart.
  void CheckNowAndAfterRestart(const std::function<void(Prefs&)>& check) {
    check(*store);
    if (!GetParam().persistent) return;
    store.reset();
    store = Open();
    SCOPED_TRACE("after reopening");
    check(*store);
  }

  TempDir dir;
  CapturedLog log;
  std::unique_ptr<Prefs> store;
};

TEST_P(EveryStore, AKeyHoldsOneValueOfOneKind) {
  // Each step writes the same key; reads of any other kind give their default.
  struct Step {
    const char* what;
    std::function<void(Prefs&)> write;
    bool has;
    int asInt;
    float asFloat;
    const char* asString;
  } steps[] = {
      {"nothing yet", [](Prefs&) {}, false, -1, -1.0f, "def"},
      {"an int", [](Prefs& p) { p.SetInt("k", 7); }, true, 7, -1.0f, "def"},
      {"a float over it", [](Prefs& p) { p.SetFloat("k", 0.1f); }, true, -1, 0.1f, "def"},
      {"a text over it", [](Prefs& p) { p.SetString("k", "hay"); }, true, -1, -1.0f, "hay"},
      {"an int again", [](Prefs& p) { p.SetInt("k", INT_MIN); }, true, INT_MIN, -1.0f, "def"},
      {"deleted", [](Prefs& p) { p.DeleteKey("k"); }, false, -1, -1.0f, "def"},
      {"an int after deletion", [](Prefs& p) { p.SetInt("k", INT_MAX); }, true, INT_MAX, -1.0f,
       "def"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.write(*store);
    CheckNowAndAfterRestart([&](Prefs& p) {
      EXPECT_EQ(p.HasKey("k"), s.has);
      EXPECT_EQ(p.GetInt("k", -1), s.asInt);
      EXPECT_EQ(p.GetFloat("k", -1.0f), s.asFloat);  // floats come back bit for bit
      EXPECT_EQ(p.GetString("k", "def"), s.asString);
    });
  }
}

TEST_P(EveryStore, AnyTextIsAKey) {
  const std::vector<std::string> keys = {
      "Level",
      "",
      "it's",
      "a\"b",
      "'); DELETE FROM prefs; --",
      "Ключ",
      "with space",
      "Foo.x",
      std::string("nul\0inside", 10),
      "nul",
  };
  for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i) + 100);
  store->SetString("text", "it's \"quoted\"; DROP TABLE prefs");
  CheckNowAndAfterRestart([&](Prefs& p) {
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(p.GetInt(keys[i], -1), static_cast<int>(i) + 100) << "key '" << keys[i] << "'";
    }
    EXPECT_EQ(p.GetString("text", ""), "it's \"quoted\"; DROP TABLE prefs");
  });
}

TEST_P(EveryStore, DeleteAllEmptiesTheStoreAndLaterWritesStay) {
  store->SetInt("a", 1);
  store->SetFloat("b", 2);
  store->SetString("c", "3");
  store->Save();
  store->DeleteKey("a");  // a pending deletion swallowed by DeleteAll
  store->DeleteAll();
  store->SetInt("after", 4);
  CheckNowAndAfterRestart([](Prefs& p) {
    EXPECT_FALSE(p.HasKey("a"));
    EXPECT_FALSE(p.HasKey("b"));
    EXPECT_FALSE(p.HasKey("c"));
    EXPECT_EQ(p.GetInt("after", 0), 4);
  });
}

INSTANTIATE_TEST_SUITE_P(Stores, EveryStore,
                         ::testing::Values(StoreKind{"Memory", false}, StoreKind{"Sqlite", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------------------
// The SQLite save.

class SqliteSave : public ::testing::Test {
 protected:
  std::string path() const { return (dir.path / "save.db").string(); }
  // What a second connection opened now reads from the file (-1 when absent).
  int OnDisk(std::string_view key) { return OpenSqlitePrefs(path())->GetInt(key, -1); }

  TempDir dir;
  CapturedLog log;
};

TEST_F(SqliteSave, WritesReachTheFileAtMostOncePerSecondOfPlay) {
  auto store = OpenSqlitePrefs(path());
  store->SetInt("Money", 1);
  EXPECT_EQ(store->GetInt("Money", -1), 1) << "a write is readable at once";
  store->Tick(0.5f);
  EXPECT_EQ(OnDisk("Money"), -1);
  store->Tick(0.49f);
  EXPECT_EQ(OnDisk("Money"), -1);
  store->Tick(0.02f);
  EXPECT_EQ(OnDisk("Money"), 1) << "one second of play commits";

  // The second starts again at the commit, and a batch carries deletions too.
  store->SetInt("Money", 2);
  store->SetInt("Level", 3);
  store->DeleteKey("Money");
  store->Tick(0.9f);
  EXPECT_EQ(OnDisk("Level"), -1);
  EXPECT_EQ(OnDisk("Money"), 1);
  store->Tick(0.1f);
  EXPECT_EQ(OnDisk("Level"), 3);
  EXPECT_EQ(OnDisk("Money"), -1);

  // Idle seconds with nothing to write: the next write goes out on the next frame.
  store->Tick(5.0f);
  store->SetInt("Level", 4);
  EXPECT_EQ(OnDisk("Level"), 3);
  store->Tick(0.016f);
  EXPECT_EQ(OnDisk("Level"), 4);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SqliteSave, SaveDeleteAllAndExitCommitAtOnce) {
  auto store = OpenSqlitePrefs(path());
  store->SetInt("a", 1);
  store->Save();
  EXPECT_EQ(OnDisk("a"), 1) << "Save";

  store->DeleteAll();
  EXPECT_EQ(OnDisk("a"), -1) << "DeleteAll";

  store->SetInt("b", 2);
  store.reset();
  EXPECT_EQ(OnDisk("b"), 2) << "exit";
}

TEST_F(SqliteSave, MissingFoldersAreCreated) {
  fs::path nested = dir.path / "a" / "b" / "save.db";
  OpenSqlitePrefs(nested.string())->SetInt("Level", 2);
  EXPECT_TRUE(fs::is_regular_file(nested));
  EXPECT_EQ(OpenSqlitePrefs(nested.string())->GetInt("Level", 0), 2);
  EXPECT_TRUE(log.lines().empty());
}

// Ways a save stops being a readable database.
void WriteText(const std::string& p) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "this is not a database\n";
  WriteBytes(p, text);
}

void WriteRandomBytes(const std::string& p) {
  std::mt19937 gen(7);
  std::string bytes(8192, '\0');
  for (char& c : bytes) c = static_cast<char>(gen());
  WriteBytes(p, bytes);
}

constexpr size_t kPage = 4096;  // SQLite's default page size

// A save big enough to span many pages, closed (so fully checkpointed into the file).
void WriteRealSave(const std::string& p) {
  auto store = OpenSqlitePrefs(p);
  store->SetInt("Level", 5);
  for (int i = 0; i < 400; ++i) {
    store->SetString("Building" + std::to_string(i), std::string(80, 'x'));
  }
}

// Overwrites pages [first, last] (numbered from 1) of the file.
void OverwritePages(const std::string& p, size_t first, size_t last) {
  std::string bytes = ReadBytes(p);
  ASSERT_GE(bytes.size(), last * kPage);
  for (size_t i = (first - 1) * kPage; i < last * kPage; ++i) bytes[i] = static_cast<char>(0xAB);
  WriteBytes(p, bytes);
}

// Page 2 is the root of the table, read by every load.
void DamageTable(const std::string& p) {
  WriteRealSave(p);
  OverwritePages(p, 2, 2);
}

// Page 3 is the root of the key index, which loading never reads; left alone, every later
// commit would fail and the player's progress would silently stop being saved.
void DamageKeyIndex(const std::string& p) {
  WriteRealSave(p);
  OverwritePages(p, 3, 3);
}

// Left by a crash: a WAL still holding the last commit, beside a main file whose other
// pages went bad. The WAL must go with the file, or the fresh save would replay it.
void DamageBesideAWal(const std::string& p) {
  WriteRealSave(p);
  std::string wal;
  {
    auto store = OpenSqlitePrefs(p);
    store->SetInt("Level", 6);
    store->Save();
    wal = ReadBytes(p + "-wal");
  }
  ASSERT_FALSE(wal.empty());
  OverwritePages(p, 2, ReadBytes(p).size() / kPage);
  WriteBytes(p + "-wal", wal);
}

struct Damage {
  const char* name;
  void (*make)(const std::string& path);
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedSave : public SqliteSave, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSave, IsMovedAsideAndAFreshSaveStarts) {
  GetParam().make(path());
  const std::string original = ReadBytes(path());
  ASSERT_FALSE(original.empty());
  const bool hadWal = fs::exists(path() + "-wal");
  const std::string wal = hadWal ? ReadBytes(path() + "-wal") : "";

  auto store = OpenSqlitePrefs(path());
  EXPECT_FALSE(store->HasKey("Level")) << "nothing of the damaged save is read";

  std::vector<fs::path> aside = MovedAside(dir.path);
  ASSERT_EQ(aside.size(), 1u);
  std::string name = aside[0].filename().string();
  long long movedAt = std::stoll(name.substr(name.rfind('-') + 1));
  EXPECT_NEAR(static_cast<double>(movedAt), static_cast<double>(std::time(nullptr)), 60.0);
  EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the damaged file is kept as it was";
  if (hadWal) {
    EXPECT_TRUE(ReadBytes(aside[0].string() + "-wal") == wal) << "its WAL goes along";
  }

  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find(path()), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find(name), std::string::npos) << log.lines()[0];
  EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos) << log.lines()[0];

  // The fresh store is a real save, not a stand-in that forgets.
  store->SetInt("Level", 1);
  store.reset();
  EXPECT_EQ(OpenSqlitePrefs(path())->GetInt("Level", 0), 1);
  EXPECT_EQ(MovedAside(dir.path).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSave,
                         ::testing::Values(Damage{"Text", WriteText},
                                           Damage{"RandomBytes", WriteRandomBytes},
                                           Damage{"Table", DamageTable},
                                           Damage{"KeyIndex", DamageKeyIndex},
                                           Damage{"BesideAWal", DamageBesideAWal}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SqliteSave, AnUnusablePathKeepsValuesInMemoryForTheRun) {
  // A file where the save's folder should be: nothing can be created there.
  WriteBytes(dir.path / "blocker", "keep me");
  std::string blocked = (dir.path / "blocker" / "save.db").string();

  auto store = OpenSqlitePrefs(blocked);
  store->SetInt("Money", 9);
  EXPECT_EQ(store->GetInt("Money", 0), 9);
  store->Save();

  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find(blocked), std::string::npos) << log.lines()[0];
  EXPECT_EQ(ReadBytes(dir.path / "blocker"), "keep me");
}

// ---------------------------------------------------------------------------------------
// The active store.

TEST(ActivePrefs, IsTheStoreLastSetOrAFallbackAndCountsEverySet) {
  SetActivePrefs(nullptr);
  ActivePrefs().SetInt("fallback", 1);
  EXPECT_EQ(ActivePrefs().GetInt("fallback", 0), 1) << "the fallback keeps values";

  MemoryPrefs mine;
  uint64_t before = ActivePrefsGeneration();
  SetActivePrefs(&mine);
  EXPECT_EQ(&ActivePrefs(), &mine);
  EXPECT_EQ(ActivePrefsGeneration(), before + 1);
  SetActivePrefs(&mine);
  EXPECT_EQ(ActivePrefsGeneration(), before + 2) << "setting the same store counts too";

  SetActivePrefs(nullptr);
  EXPECT_NE(&ActivePrefs(), &mine);
  EXPECT_EQ(ActivePrefs().GetInt("fallback", 0), 1);
  ActivePrefs().DeleteAll();
}

}  // namespace
}  // namespace hl
