// The settings store: value kinds per key, the SQLite save's commit timing, its recovery
// from damaged files (a table of damage, a sample of one-byte changes, foreign databases,
// older saves, a commit meeting damage, a read-only file), and the process-wide store.
#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "core/data.h"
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

// ---------------------------------------------------------------------------------------
// Damage of every kind: each damaged save either opens with every value intact or is moved
// aside untouched with one line, and no later run writes into it.

// Runs `sql` on the file with SQLite itself, as another program or an older build would.
void RunSql(const std::string& p, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  std::string why = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << why;
}

// What a player's save holds: every kind of value, over several pages of table and index.
void FillKnownSave(Prefs& store) {
  store.SetInt("Level", 5);
  store.SetFloat("Zoom", 0.75f);
  store.SetString("Name", "hay");
  for (int i = 0; i < 120; ++i) {
    store.SetInt("Building" + std::to_string(i), i * 7);
    store.SetFloat("Paid" + std::to_string(i), static_cast<float>(i) / 3.0f);
    store.SetString("Sign" + std::to_string(i), "sign number " + std::to_string(i));
  }
}
void WriteKnownSave(const std::string& p) { FillKnownSave(*OpenSqlitePrefs(p)); }

// Every value of WriteKnownSave, and nothing that was not written.
::testing::AssertionResult HoldsTheKnownSave(Prefs& p) {
  auto fail = [](const std::string& key) {
    return ::testing::AssertionFailure() << "key " << key << " differs";
  };
  if (p.GetInt("Level", -1) != 5) return fail("Level");
  if (p.GetFloat("Zoom", -1) != 0.75f) return fail("Zoom");
  if (p.GetString("Name", "") != "hay") return fail("Name");
  for (int i = 0; i < 120; ++i) {
    std::string n = std::to_string(i);
    if (p.GetInt("Building" + n, -1) != i * 7) return fail("Building" + n);
    if (p.GetFloat("Paid" + n, -1) != static_cast<float>(i) / 3.0f) return fail("Paid" + n);
    if (p.GetString("Sign" + n, "") != "sign number " + n) return fail("Sign" + n);
  }
  return ::testing::AssertionSuccess();
}

std::string Flip(std::string bytes, size_t at, unsigned char mask) {
  bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ mask);
  return bytes;
}

enum class Outcome { Intact, MovedAside };

// Opens the save at `p` in `dir` as the game would, twice, and checks the outcome.
void ExpectIntactOrMovedAside(const fs::path& dir, const std::string& p, Outcome* outcome,
                              CapturedLog& log) {
  const bool isFile = fs::is_regular_file(p);
  const std::string original = isFile ? ReadBytes(p) : "";
  CurrentLog().lines.clear();

  auto store = OpenSqlitePrefs(p);
  std::vector<fs::path> aside = MovedAside(dir);
  if (aside.empty()) {
    *outcome = Outcome::Intact;
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    EXPECT_TRUE(HoldsTheKnownSave(*store));
    // A later run finds what this one wrote, and nothing doubled: every key is written
    // again, so a key index that disagrees with its table would gain a second row.
    FillKnownSave(*store);
    store->SetInt("Level", 6);
    store.reset();
    store = OpenSqlitePrefs(p);
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    EXPECT_EQ(store->GetInt("Level", -1), 6);
    store->SetInt("Level", 5);
    EXPECT_TRUE(HoldsTheKnownSave(*store));
    return;
  }

  *outcome = Outcome::MovedAside;
  ASSERT_EQ(aside.size(), 1u);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find(aside[0].filename().string()), std::string::npos) << log.lines()[0];
  EXPECT_FALSE(store->HasKey("Level")) << "nothing of the damaged save is read";
  if (isFile) {
    EXPECT_TRUE(ReadBytes(aside[0]) == original) << "moved aside as it was";
  }
  // The fresh save is a real one, and later runs leave the damaged file alone.
  store->SetInt("Later", 1);
  store.reset();
  store = OpenSqlitePrefs(p);
  EXPECT_EQ(store->GetInt("Later", 0), 1);
  store.reset();
  EXPECT_EQ(MovedAside(dir).size(), 1u);
  EXPECT_EQ(log.lines().size(), 1u);
  if (isFile) {
    EXPECT_TRUE(ReadBytes(aside[0]) == original) << "no later run writes into it";
  }
}

struct Harm {
  const char* name;
  std::function<void(const std::string& path)> make;  // applied to a closed known save
  Outcome expected;
};
void PrintTo(const Harm& h, std::ostream* os) { *os << h.name; }

std::function<void(const std::string&)> Truncate(long long size) {
  return [size](const std::string& p) {
    std::string bytes = ReadBytes(p);
    size_t keep = size >= 0 ? static_cast<size_t>(size) : bytes.size() + size;
    WriteBytes(p, bytes.substr(0, keep));
  };
}
std::function<void(const std::string&)> FlipAt(long long at, unsigned char mask = 0x01) {
  return [at, mask](const std::string& p) {
    std::string bytes = ReadBytes(p);
    WriteBytes(p, Flip(bytes, at >= 0 ? static_cast<size_t>(at) : bytes.size() + at, mask));
  };
}
// Flips a byte of the first copy of `text` in the file: a key or a value in a page.
std::function<void(const std::string&)> FlipIn(std::string text) {
  return [text](const std::string& p) {
    std::string bytes = ReadBytes(p);
    size_t at = bytes.find(text);
    ASSERT_NE(at, std::string::npos) << text;
    WriteBytes(p, Flip(bytes, at + text.size() - 1, 0x01));
  };
}
// Flips a byte of the last copy of `text`: the key index's copy of a key.
std::function<void(const std::string&)> FlipInLast(std::string text) {
  return [text](const std::string& p) {
    std::string bytes = ReadBytes(p);
    size_t at = bytes.rfind(text);
    ASSERT_NE(at, bytes.find(text)) << text << " is in the table and in the index";
    WriteBytes(p, Flip(bytes, at + text.size() - 1, 0x01));
  };
}
std::function<void(const std::string&)> Foreign(const char* sql) {
  return [sql](const std::string& p) {
    fs::remove(p);
    RunSql(p, sql);
  };
}

class HarmedSave : public SqliteSave, public ::testing::WithParamInterface<Harm> {};

TEST_P(HarmedSave, OpensIntactOrIsMovedAsideUntouched) {
  WriteKnownSave(path());
  ASSERT_FALSE(fs::exists(path() + "-wal")) << "the known save is one closed file";
  GetParam().make(path());
  Outcome outcome;
  ExpectIntactOrMovedAside(dir.path, path(), &outcome, log);
  EXPECT_EQ(outcome, GetParam().expected)
      << (outcome == Outcome::Intact ? "opened" : "moved aside");
}

INSTANTIATE_TEST_SUITE_P(
    Harms, HarmedSave,
    ::testing::Values(
        Harm{"CutTo1Byte", Truncate(1), Outcome::MovedAside},
        Harm{"CutTo100Bytes", Truncate(100), Outcome::MovedAside},
        Harm{"CutToOnePage", Truncate(4096), Outcome::MovedAside},
        Harm{"CutToThreePages", Truncate(3 * 4096), Outcome::MovedAside},
        Harm{"LastPageCut", Truncate(-4096), Outcome::MovedAside},
        Harm{"LastByteCut", Truncate(-1), Outcome::MovedAside},
        Harm{"HeaderMagic", FlipAt(0), Outcome::MovedAside},
        Harm{"HeaderPageSize", FlipAt(16), Outcome::MovedAside},
        // The file format versions: SQLite itself reads 3 at byte 18 as read-only.
        Harm{"HeaderWriteVersion", FlipAt(18), Outcome::MovedAside},
        Harm{"HeaderReadVersion", FlipAt(19), Outcome::MovedAside},
        Harm{"HeaderPageCount", FlipAt(31), Outcome::MovedAside},
        // The schema format number: "unsupported file format".
        Harm{"HeaderSchemaFormat", FlipAt(47), Outcome::MovedAside},
        Harm{"HeaderChecksum", FlipAt(63), Outcome::MovedAside},
        Harm{"HeaderApplicationId", FlipAt(71), Outcome::MovedAside},
        // The number of the SQLite that last wrote the file: nobody reads it.
        Harm{"HeaderWriterVersion", FlipAt(99), Outcome::Intact},
        Harm{"AKeyInThePage", FlipIn("Building17"), Outcome::MovedAside},
        // Reading the table alone never meets it; quick_check does not compare the two.
        Harm{"AKeyInTheIndex", FlipInLast("Building17"), Outcome::MovedAside},
        Harm{"AnIntegerInThePage", FlipIn("Paid88"), Outcome::MovedAside},
        Harm{"ATextInThePage", FlipIn("sign number 42"), Outcome::MovedAside},
        Harm{"UnusedSpaceOfAPage", FlipAt(300), Outcome::Intact},
        Harm{"TheLastByte", FlipAt(-1, 0x80), Outcome::MovedAside},
        Harm{"NearTheEnd", FlipAt(-300, 0x10), Outcome::MovedAside},
        Harm{"Zeros",
             [](const std::string& p) { WriteBytes(p, std::string(ReadBytes(p).size(), '\0')); },
             Outcome::MovedAside},
        Harm{"ForeignWithoutPrefs", Foreign("CREATE TABLE notes(body TEXT)"), Outcome::MovedAside},
        Harm{"ForeignEmptyDatabase", Foreign("PRAGMA user_version=3"), Outcome::MovedAside},
        Harm{"ForeignOtherPrefs", Foreign("CREATE TABLE prefs(name TEXT, value INTEGER)"),
             Outcome::MovedAside},
        Harm{"ForeignPrefsAndMore",
             Foreign("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                     "value); CREATE TABLE accounts(id INTEGER)"),
             Outcome::MovedAside},
        Harm{"ForeignApplicationId",
             Foreign("PRAGMA application_id=7; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
                     "kind INTEGER NOT NULL, value)"),
             Outcome::MovedAside},
        // Cut to nothing, most likely by a full disk: said in one line, the empty file kept.
        Harm{"CutTo0Bytes", Truncate(0), Outcome::MovedAside},
        Harm{"AFifo",
             [](const std::string& p) {
               fs::remove(p);
               ASSERT_EQ(mkfifo(p.c_str(), 0644), 0);
             },
             Outcome::MovedAside},
        Harm{"ADirectory",
             [](const std::string& p) {
               fs::remove(p);
               fs::create_directories(p);
               WriteBytes(fs::path(p) / "inside", "keep me");
             },
             Outcome::MovedAside}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SqliteSave, ForeignFilesAreNotSwitchedToWal) {
  // The bytes of a moved-aside file are compared above; this names the one write SQLite
  // would make first, switching the journal, in a form that does not need the bytes.
  RunSql(path(), "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('mine')");
  auto store = OpenSqlitePrefs(path());
  std::vector<fs::path> aside = MovedAside(dir.path);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_FALSE(fs::exists(aside[0].string() + "-wal"));
  std::string header = ReadBytes(aside[0]).substr(18, 2);
  EXPECT_EQ(header, std::string("\1\1", 2)) << "still a rollback-journal database";
}

TEST_F(SqliteSave, OneByteChangedAnywhereIsFoundOrHarmless) {
  WriteKnownSave(path());
  const std::string known = ReadBytes(path());
  // A random sample of the whole file (the header, the table, the index and the free space
  // of every page), each byte changed in one random bit; a failure names the seed.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 gen(seed);
  std::uniform_int_distribution<size_t> anywhere(0, known.size() - 1);
  int moved = 0, intact = 0;
  for (int n = 0; n < 120; ++n) {
    size_t at = anywhere(gen);
    SCOPED_TRACE("byte " + std::to_string(at));
    for (const auto& e : fs::directory_iterator(dir.path)) fs::remove_all(e.path());
    WriteBytes(path(), Flip(known, at, static_cast<unsigned char>(1u << gen() % 8)));
    Outcome outcome;
    ExpectIntactOrMovedAside(dir.path, path(), &outcome, log);
    (outcome == Outcome::Intact ? intact : moved) += 1;
    if (HasFailure()) break;
  }
  EXPECT_GT(moved, 0);
}

TEST_F(SqliteSave, ASaveFromBeforeTheApplicationIdIsAdoptedWithItsValues) {
  // What earlier builds wrote: the one table in WAL mode, no id, no checksum.
  RunSql(path(),
         "PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT "
         "NULL, kind INTEGER NOT NULL, value); INSERT INTO prefs VALUES('Level', 0, 4), "
         "('Zoom', 1, 0.5), ('Name', 2, 'hay'), ('Future', 9, x'00ff')");
  {
    auto store = OpenSqlitePrefs(path());
    EXPECT_EQ(store->GetInt("Level", -1), 4);
    EXPECT_EQ(store->GetFloat("Zoom", -1), 0.5f);
    EXPECT_EQ(store->GetString("Name", ""), "hay");
    // A kind this build does not know: there, but every read gives its default, so that
    // the stored-data layer can say so.
    EXPECT_TRUE(store->HasKey("Future"));
    EXPECT_EQ(store->GetInt("Future", -1), -1);
    EXPECT_EQ(store->GetString("Future", "def"), "def");
    store->SetInt("Money", 3);
  }
  // Adopted: the id is set, and the checksum now covers the rows, the unknown one too.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_NE(sqlite3_column_int(s, 0), 0);
  sqlite3_finalize(s);
  ASSERT_EQ(
      sqlite3_exec(db, "UPDATE prefs SET value = 5 WHERE key = 'Level'", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
  auto store = OpenSqlitePrefs(path());
  EXPECT_FALSE(store->HasKey("Money")) << "a row changed behind the checksum is found";
  EXPECT_EQ(MovedAside(dir.path).size(), 1u);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SqliteSave, SpecialFloatsKeepTheChecksumWhole) {
  // SQLite keeps a NaN as NULL and may treat the sign of zero its own way: the checksum
  // must follow what it stores, or a good save would be thrown away.
  const float values[] = {-0.0f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::denorm_min(),
                          1.0f,
                          16777216.0f};
  {
    auto store = OpenSqlitePrefs(path());
    for (size_t i = 0; i < std::size(values); ++i)
      store->SetFloat("f" + std::to_string(i), values[i]);
    store->SetInt("i", INT_MIN);
    store->SetString("t", std::string("a\0b", 3));
  }
  auto store = OpenSqlitePrefs(path());
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
  EXPECT_TRUE(MovedAside(dir.path).empty());
  EXPECT_EQ(store->GetInt("i", 0), INT_MIN);
  EXPECT_EQ(store->GetFloat("f5", 0), 1.0f);
}

TEST_F(SqliteSave, ACommitThatFindsDamageMovesTheFileAsideAndKeepsThisRunsValues) {
  WriteKnownSave(path());
  auto store = OpenSqlitePrefs(path());
  ASSERT_TRUE(log.lines().empty());
  // The key index goes bad under the running game. Another connection's commit makes the
  // store read pages from the file again, so its next commit meets the damage; that
  // connection stays open until then and never checkpoints, so the file stays as found.
  OverwritePages(path(), 3, 3);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
  sqlite3_db_config(other, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::string found = ReadBytes(path());

  store->SetInt("Money", 77);
  store->Save();
  sqlite3_close(other);
  std::vector<fs::path> aside = MovedAside(dir.path);
  ASSERT_EQ(aside.size(), 1u);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("moved it to"), std::string::npos) << log.lines()[0];
  EXPECT_TRUE(ReadBytes(aside[0]) == found) << "moved aside as it was found";

  // Play goes on and keeps saving, into the fresh file, with everything of this run.
  store->SetInt("Level", 9);
  store.reset();
  store = OpenSqlitePrefs(path());
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(store->GetInt("Money", 0), 77);
  EXPECT_EQ(store->GetInt("Level", 0), 9);
  store->SetInt("Level", 5);
  EXPECT_TRUE(HoldsTheKnownSave(*store));
  EXPECT_TRUE(ReadBytes(aside[0]) == found);
}

// A save the system will not let the game write. Tests run as root, who may write any
// file, so the store is opened from a child that has given up root.
TEST_F(SqliteSave, AReadOnlySaveOpensWithItsValuesAndSaysReadOnly) {
  WriteKnownSave(path());
  fs::permissions(dir.path, fs::perms::all);
  fs::permissions(path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string original = ReadBytes(path());

  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    std::string out;
    {
      auto store = OpenSqlitePrefs(path());
      out += HoldsTheKnownSave(*store) ? "intact\n" : "changed\n";
      store->SetInt("Money", 3);
      store->Tick(2.0f);
      store->Save();
      out += store->GetInt("Money", 0) == 3 ? "kept\n" : "lost\n";
    }
    for (const std::string& line : CurrentLog().lines) out += line + "\n";
    if (write(report[1], out.data(), out.size()) != static_cast<ssize_t>(out.size())) _exit(3);
    _exit(0);
  }
  close(report[1]);
  std::string got;
  char buffer[512];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = got.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(got.substr(at, end - at));
  ASSERT_EQ(lines.size(), 3u) << got;
  EXPECT_EQ(lines[0], "intact");
  EXPECT_EQ(lines[1], "kept") << "play goes on with the value in memory";
  EXPECT_NE(lines[2].find("read-only"), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find(path()), std::string::npos) << lines[2];
  EXPECT_TRUE(ReadBytes(path()) == original);
  EXPECT_TRUE(MovedAside(dir.path).empty()) << "a read-only save is not damaged";
}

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

// A WAL beside the save that another database left there: a copy of an older save put
// back over the file, or files of two folders mixed. Its pages would replace the save's.
class ForeignWal : public SqliteSave, public ::testing::WithParamInterface<bool> {};

TEST_P(ForeignWal, IsMovedAsideUntouchedAndTheSavesRowsKept) {
  const bool fromAnotherSave = GetParam();
  // The other database's WAL, left by a crash: a whole save of its own, or another
  // program's database.
  const std::string other = (dir.path / "other.db").string();
  if (fromAnotherSave) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto theirs = OpenSqlitePrefs(other);
      theirs->SetInt("Level", 8);
      theirs->SetString("Name", "theirs");
      theirs->Save();
      kill(getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
  } else {
    RunSql(other, "CREATE TABLE notes(body TEXT)");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; INSERT INTO notes VALUES('x')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const std::string wal = ReadBytes(other + "-wal");
  ASSERT_FALSE(wal.empty());

  // The player's own save, closed, and the foreign WAL beside it.
  {
    auto mine = OpenSqlitePrefs(path());
    mine->SetInt("Level", 3);
    mine->SetString("Name", "mine");
  }
  WriteBytes(path() + "-wal", wal);

  auto store = OpenSqlitePrefs(path());
  EXPECT_EQ(store->GetInt("Level", -1), 3) << "the save's own rows";
  EXPECT_EQ(store->GetString("Name", ""), "mine");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("another database"), std::string::npos) << log.lines()[0];
  std::vector<fs::path> walsAside;
  for (const auto& e : fs::directory_iterator(dir.path))
    if (e.path().filename().string().rfind("save.db-wal.corrupt-", 0) == 0 &&
        !e.path().string().ends_with("-shm"))
      walsAside.push_back(e.path());
  ASSERT_EQ(walsAside.size(), 1u);
  EXPECT_TRUE(ReadBytes(walsAside[0]) == wal) << "moved aside as it was";
  EXPECT_TRUE(MovedAside(dir.path).empty()) << "the save itself stays";

  // The save goes on and later runs say nothing more.
  store->SetInt("Level", 4);
  store.reset();
  EXPECT_EQ(OpenSqlitePrefs(path())->GetInt("Level", -1), 4);
  EXPECT_EQ(log.lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Wals, ForeignWal, ::testing::Values(true, false), [](const auto& param) {
  return std::string(param.param ? "OfAnotherSave" : "OfAnotherProgram");
});

TEST_F(SqliteSave, ItsOwnWalAfterACrashIsReplayed) {
  // A killed game leaves its last commits in the WAL: they are the save's newest rows.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = OpenSqlitePrefs(path());
    store->SetInt("Level", 1);
    store->Save();
    store->SetInt("Level", 2);
    store->Save();
    kill(getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_GT(fs::file_size(path() + "-wal"), 0u);
  EXPECT_EQ(OpenSqlitePrefs(path())->GetInt("Level", -1), 2);
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

// Rows another program or an older build wrote that do not fit their kind: each reads as
// the default with Data's one line; the rows that fit read as stored.
TEST_F(SqliteSave, RowsThatDoNotFitTheirKindReadAsTheDefaultWithOneLineEach) {
  RunSql(path(),
         "PRAGMA journal_mode=WAL; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER "
         "NOT NULL, value); INSERT INTO prefs VALUES ('Money', 0, 'lots'), ('Level', 0, "
         "10000000000), ('Capicity', 0, 2.5), ('Speed', 1, 'fast'), ('Huge', 1, 1e300), "
         "('Name', 2, x'00ff'), ('Future', 9, 4), ('Time', 0, 12)");
  auto store = OpenSqlitePrefs(path());
  SetActivePrefs(store.get());
  struct Case {
    const char* key;
    std::function<std::string()> read;
    std::string expected;
    std::string line;
  } cases[] = {
      {"Money", [] { return std::to_string(Data::money()); }, "0",
       "save: \"Money\" holds a value of another kind, not an integer; reading the default"},
      {"Level", [] { return std::to_string(Data::level()); }, "0",
       "save: \"Level\" holds a value of another kind, not an integer; reading the default"},
      {"Capicity", [] { return std::to_string(Data::capacity()); }, "3",
       "save: \"Capicity\" holds a value of another kind, not an integer; reading the default"},
      {"Speed", [] { return std::to_string(Data::Get("Speed", 1.5f)); }, "1.500000",
       "save: \"Speed\" holds a value of another kind, not a float; reading the default"},
      {"Huge", [] { return std::to_string(Data::Get("Huge", 2.0f)); }, "2.000000",
       "save: \"Huge\" holds inf, not a finite number; reading the default"},
      {"Future", [] { return std::to_string(Data::Get("Future", 7)); }, "7",
       "save: \"Future\" holds a value of another kind, not an integer; reading the default"},
      {"Time", [] { return std::to_string(Data::time()); }, "12", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    CurrentLog().lines.clear();
    EXPECT_EQ(c.read(), c.expected);
    EXPECT_EQ(c.read(), c.expected);
    std::vector<std::string> said;
    if (!c.line.empty()) said.push_back(c.line);
    EXPECT_EQ(log.lines(), said);
  }
  EXPECT_EQ(store->GetString("Name", "def"), "def");
  SetActivePrefs(nullptr);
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
