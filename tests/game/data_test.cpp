// The stored-data facade: its caches, the encodings it writes to the store, the typed
// properties, Clear, and starting afresh with each new store.
#include "core/data.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

// A fresh in-memory store made active, so that Data starts from empty caches; the test
// can look at the store underneath to see what Data wrote.
class DataTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so `store` is already usable here although it is
  // declared further down. The test framework builds a new fixture for each test, so no stored
  // value passes from one test to the next.
  DataTest() { SetActivePrefs(&store); }
  // The body runs before `store` is destroyed, so the active pointer is dropped while it is still
  // valid.
  ~DataTest() override { SetActivePrefs(nullptr); }
  // What a restart does to Data: the caches go, the store stays.
  void Restart() { SetActivePrefs(&store); }

  MemoryPrefs store;
};

// Each row goes through the same life: unread, read by default, written, then read after a
// restart. The value written differs from the default in each row (capacity 4 against 3, ad false
// against true), so a lost write cannot pass as a good one.
TEST_F(DataTest, TypedPropertiesUseTheirKeysAndDefaults) {
  struct Property {
    const char* key;
    std::function<int()> get;  // booleans as 1 or 0
    std::function<void()> set;
    int fresh;
    int stored;  // what the store holds under the key after `set`
  } properties[] = {
      {"Level", [] { return Data::level(); }, [] { Data::SetLevel(4); }, 0, 4},
      {"Time", [] { return Data::time(); }, [] { Data::SetTime(3600); }, 0, 3600},
      {"Money", [] { return Data::money(); }, [] { Data::SetMoney(250); }, 0, 250},
      {"Capicity", [] { return Data::capacity(); }, [] { Data::SetCapacity(4); }, 3, 4},
      {"Creative", [] { return Data::creative() ? 1 : 0; }, [] { Data::SetCreative(true); }, 0, 1},
      {"Ad", [] { return Data::ad() ? 1 : 0; }, [] { Data::SetAd(false); }, 1, 0},
  };
  for (const Property& p : properties) {
    SCOPED_TRACE(p.key);
    EXPECT_EQ(p.get(), p.fresh);
    // The default goes no further than Data's cache. If a read stored it, the key would look like
    // a choice the player had made.
    EXPECT_FALSE(store.HasKey(p.key)) << "reading writes nothing";
    p.set();
    // No row uses -99, so a key that was never written shows up as a failure here.
    EXPECT_EQ(store.GetInt(p.key, -99), p.stored);
    EXPECT_EQ(p.get(), p.stored);
    // Before this the getter could answer from the cache; afterwards the value can come only from
    // the store, through the key.
    Restart();
    EXPECT_EQ(p.get(), p.stored) << "read back from the store";
  }
}

// A boolean is kept as an integer, and just 0 and 1 count as one. A stored 2 reads as false with
// default false and as true with default true, each time with a log line, while a missing key
// takes the default silently.
TEST_F(DataTest, OnlyOneReadsAsTrueAndAnyOtherNumberAsTheDefaultWithALine) {
  struct Case {
    const char* what;
    bool isStored;
    int stored;
    bool def;
    bool expected;
    const char* line;
  } cases[] = {
      {"1", true, 1, false, true, nullptr},
      {"0", true, 0, true, false, nullptr},
      {"2", true, 2, false, false, "save: \"Sound\" is 2, not 0 or 1; reading the default"},
      {"2, default true", true, 2, true, true,
       "save: \"Sound\" is 2, not 0 or 1; reading the default"},
      {"-1", true, -1, true, true, "save: \"Sound\" is -1, not 0 or 1; reading the default"},
      {"missing, default true", false, 0, true, true, nullptr},
      {"missing, default false", false, 0, false, false, nullptr},
  };
  Log& log = CurrentLog();
  log.echo = false;
  log.capture = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store.DeleteAll();
    // Emptying the store directly does not reach Data's caches. Without this the value cached for
    // "Sound" in the row before would answer the next row too.
    Restart();
    // Writing after the restart still works because nothing has read "Sound" since the caches were
    // emptied.
    if (c.isStored) store.SetInt("Sound", c.stored);
    log.lines.clear();
    EXPECT_EQ(Data::Get("Sound", c.def), c.expected);
    EXPECT_EQ(Data::Get("Sound", c.def), c.expected) << "from the cache";
    std::vector<std::string> said;
    if (c.line) said.push_back(c.line);
    // Both reads above happened since the lines were cleared, so a second complaint from the
    // cached read would make this list too long.
    EXPECT_EQ(log.lines, said) << "one line, once";
  }
  log.capture = false;
  log.lines.clear();
}

// The first read of a key settles its value for the run, even when that value was just the
// caller's default.
TEST_F(DataTest, AReadWithADefaultIsCachedAsIfStored) {
  // A missing boolean with default true caches the integer 1.
  EXPECT_TRUE(Data::Get("Vibro", true));
  // Booleans and integers share one cache: the true cached above comes back as 1 here, not as this
  // call's default 0.
  EXPECT_EQ(Data::Get("Vibro", 0), 1);
  EXPECT_TRUE(Data::Get("Vibro", false)) << "a later default is ignored";
  EXPECT_FALSE(store.HasKey("Vibro"));

  // Once cached, a key is never read from the store again.
  EXPECT_EQ(Data::Get("EggFactory", 0), 0);
  EXPECT_FLOAT_EQ(Data::Get("Speed", 1.5f), 1.5f);
  EXPECT_EQ(Data::Get("Spawn", Vec3(1, 2, 3)), Vec3(1, 2, 3));
  // These three writes go round Data, straight to the store. The reads below pass defaults that
  // match neither the cached nor the stored values, so each result shows where it came from: 0 is
  // the cache, 2 the store and 7 the default.
  store.SetInt("EggFactory", 2);
  store.SetFloat("Speed", 9.0f);
  store.SetFloat("Spawn.y", 9.0f);
  EXPECT_EQ(Data::Get("EggFactory", 7), 0);
  EXPECT_FLOAT_EQ(Data::Get("Speed", 7.0f), 1.5f);
  EXPECT_EQ(Data::Get("Spawn", Vec3()), Vec3(1, 2, 3));

  // A write replaces the cached value and reaches the store.
  Data::Set("EggFactory", 3);
  EXPECT_EQ(Data::Get("EggFactory", 0), 3);
  EXPECT_EQ(store.GetInt("EggFactory", -1), 3);
}

TEST_F(DataTest, IntegersAndFloatsAreSeparateCachesOverSeparateKinds) {
  Data::Set("Mixed", 2.5f);
  // The key exists but holds the other kind, so the integer read falls back to its default 7. The
  // next line shows that caching this 7 leaves the float 2.5 untouched.
  EXPECT_EQ(Data::Get("Mixed", 7), 7) << "a float is not an integer";
  EXPECT_FLOAT_EQ(Data::Get("Mixed", 0.0f), 2.5f);
}

TEST_F(DataTest, AVectorIsThreeFloatsUnderDottedKeys) {
  Data::Set("Camera", Vec3(1, -2, 3.5f));
  EXPECT_FLOAT_EQ(store.GetFloat("Camera.x", 0), 1);
  EXPECT_FLOAT_EQ(store.GetFloat("Camera.y", 0), -2);
  EXPECT_FLOAT_EQ(store.GetFloat("Camera.z", 0), 3.5f);
  // Code that asks whether a vector is stored must look for a component such as "Camera.x"; the
  // plain name is never written.
  EXPECT_FALSE(store.HasKey("Camera"));

  // Each missing component takes its own part of the default.
  store.SetFloat("Gate.y", 5);
  // With just "Gate.y" stored, x and z come from the default and y from the store: (7, 8, 9)
  // becomes (7, 5, 9).
  EXPECT_EQ(Data::Get("Gate", Vec3(7, 8, 9)), Vec3(7, 5, 9));
}

// Twelve elements take the index to two digits: element 10 holds 20 under "Ints10", with no
// padding or separator. Saves depend on this exact spelling.
TEST_F(DataTest, ListsAreACountAndDecimalElementKeys) {
  Data::SetInts("Ints", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21});
  EXPECT_EQ(store.GetInt("IntsCount", -1), 12);
  EXPECT_EQ(store.GetInt("Ints0", -1), 10);
  EXPECT_EQ(store.GetInt("Ints10", -1), 20);
  EXPECT_EQ(store.GetInt("Ints11", -1), 21);
  EXPECT_FALSE(store.HasKey("Ints010"));

  Data::SetFloats("Floats", {0.5f, 1.5f});
  EXPECT_EQ(store.GetInt("FloatsCount", -1), 2) << "the length is an integer";
  EXPECT_FLOAT_EQ(store.GetFloat("Floats1", 0), 1.5f);

  Data::SetVectors("Path", {Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9)});
  EXPECT_EQ(store.GetInt("PathCount", -1), 3);
  // The index comes before the component, so "Path2.y" is the y of the third vector, (7, 8, 9).
  EXPECT_FLOAT_EQ(store.GetFloat("Path2.y", 0), 8);

  // Read back from the store alone.
  Restart();
  EXPECT_EQ(Data::GetInts("Ints"),
            (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
  EXPECT_EQ(Data::GetFloats("Floats"), (std::vector<float>{0.5f, 1.5f}));
  EXPECT_EQ(Data::GetVectors("Path"), (std::vector<Vec3>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
}

// The count alone decides the length. With 5, 6 and 7 stored, a count of 2 hides the 7, and a
// count of 4 adds a 0 for the missing "Foo3".
TEST_F(DataTest, AListReadStopsAtTheStoredCountAndFillsGapsWithZero) {
  struct Case {
    const char* what;
    bool hasCount;
    int count;
    std::vector<int> expected;
  } cases[] = {
      {"count missing", false, 0, {}},
      {"count 0", true, 0, {}},
      {"count negative", true, -3, {}},
      {"count 2 of 3 stored", true, 2, {5, 6}},
      {"count beyond the elements", true, 4, {5, 6, 7, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store.DeleteAll();
    Restart();
    store.SetInt("Foo0", 5);
    store.SetInt("Foo1", 6);
    store.SetInt("Foo2", 7);
    if (c.hasCount) store.SetInt("FooCount", c.count);
    EXPECT_EQ(Data::GetInts("Foo"), c.expected);
    // Only lengths are compared for floats and vectors, since the elements were stored as integers
    // under plain keys and neither kind reads those as its own.
    EXPECT_EQ(Data::GetFloats("Foo").size(), c.expected.size());
    EXPECT_EQ(Data::GetVectors("Foo").size(), c.expected.size());
  }
}

// What a damaged save holds, what the game reads instead, and the one line it says.
TEST_F(DataTest, BadStoredValuesReadAsTheNearestSenseWithOneLineNamingTheKey) {
  // Two rules meet in these rows. A number of the right kind but out of range goes to the nearest
  // bound, so a capacity of 0 reads as 1, not as the default 3. A value of the wrong kind, or a
  // float that is not finite, gives the default, so a capacity stored as 2.5 reads as 3. The
  // bounds 1000 and 65536 are spelled out in the expected lines, so a change to either constant
  // needs those texts changed as well.
  struct Case {
    const char* what;
    std::function<void(Prefs&)> store;
    std::function<std::string()> read;  // what the game reads, as text
    std::string expected;
    std::string line;  // "" when nothing is to be said
  } cases[] = {
      {"a negative money", [](Prefs& p) { p.SetInt("Money", -5); },
       [] { return std::to_string(Data::money()); }, "0",
       "save: \"Money\" is -5; reading 0, the least it can be"},
      {"a negative level", [](Prefs& p) { p.SetInt("Level", -3); },
       [] { return std::to_string(Data::level()); }, "0",
       "save: \"Level\" is -3; reading 0, the least it can be"},
      {"a negative play time", [](Prefs& p) { p.SetInt("Time", -1); },
       [] { return std::to_string(Data::time()); }, "0",
       "save: \"Time\" is -1; reading 0, the least it can be"},
      {"no carry layers", [](Prefs& p) { p.SetInt("Capicity", 0); },
       [] { return std::to_string(Data::capacity()); }, "1",
       "save: \"Capicity\" is 0; reading 1, the least it can be"},
      {"a negative capacity", [](Prefs& p) { p.SetInt("Capicity", -7); },
       [] { return std::to_string(Data::capacity()); }, "1",
       "save: \"Capicity\" is -7; reading 1, the least it can be"},
      {"a capacity no upgrade reaches", [](Prefs& p) { p.SetInt("Capicity", 2000000000); },
       [] { return std::to_string(Data::capacity()); }, std::to_string(Data::kMaxCapacity),
       "save: \"Capicity\" is 2000000000; reading 1000, the most it can be"},
      {"a text where money was written", [](Prefs& p) { p.SetString("Money", "lots"); },
       [] { return std::to_string(Data::money()); }, "0",
       "save: \"Money\" holds the text \"lots\", not an integer; reading the default"},
      {"a float where the capacity was written", [](Prefs& p) { p.SetFloat("Capicity", 2.5f); },
       [] { return std::to_string(Data::capacity()); }, "3",
       "save: \"Capicity\" holds the float 2.500000, not an integer; reading the default"},
      {"a text where a boolean was written", [](Prefs& p) { p.SetString("Sound", "on"); },
       [] { return std::to_string(Data::Get("Sound", true)); }, "1",
       "save: \"Sound\" holds the text \"on\", not an integer; reading the default"},
      {"an integer where a float was written", [](Prefs& p) { p.SetInt("Speed", 3); },
       [] { return std::to_string(Data::Get("Speed", 1.5f)); }, "1.500000",
       "save: \"Speed\" holds the integer 3, not a float; reading the default"},
      {"a float that is not a number", [](Prefs& p) { p.SetFloat("Speed", NAN); },
       [] { return std::to_string(Data::Get("Speed", 1.5f)); }, "1.500000",
       "save: \"Speed\" holds nan, not a finite number; reading the default"},
      {"an endless vector component", [](Prefs& p) { p.SetFloat("Gate.y", INFINITY); },
       [] { return std::to_string(Data::Get("Gate", Vec3(1, 2, 3)).y); }, "2.000000",
       "save: \"Gate.y\" holds inf, not a finite number; reading the default"},
      // Lengths just past the most first, for each kind of list, then one far past it.
      {"an integer list just past what a list holds", [](Prefs& p) { p.SetInt("FooCount", 70000); },
       [] { return std::to_string(Data::GetInts("Foo").size()); },
       std::to_string(Data::kMaxListLength),
       "save: \"FooCount\" is 70000; reading 65536, the most it can be"},
      {"a float list just past what a list holds", [](Prefs& p) { p.SetInt("FooCount", 70000); },
       [] { return std::to_string(Data::GetFloats("Foo").size()); },
       std::to_string(Data::kMaxListLength),
       "save: \"FooCount\" is 70000; reading 65536, the most it can be"},
      {"a vector list just past what a list holds", [](Prefs& p) { p.SetInt("FooCount", 70000); },
       [] { return std::to_string(Data::GetVectors("Foo").size()); },
       std::to_string(Data::kMaxListLength),
       "save: \"FooCount\" is 70000; reading 65536, the most it can be"},
      {"a list length far past what a list holds",
       [](Prefs& p) { p.SetInt("FooCount", 2000000000); },
       [] { return std::to_string(Data::GetInts("Foo").size()); },
       std::to_string(Data::kMaxListLength),
       "save: \"FooCount\" is 2000000000; reading 65536, the most it can be"},
      {"a negative list length", [](Prefs& p) { p.SetInt("FooCount", -3); },
       [] { return std::to_string(Data::GetFloats("Foo").size()); }, "0",
       "save: \"FooCount\" is -3; reading 0, the least it can be"},
      {"the rarest integer, really stored",
       [](Prefs& p) { p.SetInt("EggFactory", std::numeric_limits<int>::min()); },
       [] { return std::to_string(Data::Get("EggFactory", 0)); },
       std::to_string(std::numeric_limits<int>::min()), ""},
      {"money in range", [](Prefs& p) { p.SetInt("Money", 250); },
       [] { return std::to_string(Data::money()); }, "250", ""},
      {"nothing stored", [](Prefs&) {}, [] { return std::to_string(Data::capacity()); }, "3", ""},
  };
  Log& log = CurrentLog();
  log.echo = false;
  log.capture = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store.DeleteAll();
    // The row's function writes to the fixture's store directly, because the damage has to get
    // there without passing through Data.
    c.store(store);
    Restart();
    // Cleared last, so that what is compared below comes from the two reads alone.
    log.lines.clear();
    // A first wrong value ends the test: an unbounded length further down would not end.
    ASSERT_EQ(c.read(), c.expected);
    EXPECT_EQ(c.read(), c.expected) << "read again, from the cache";
    std::vector<std::string> said;
    if (!c.line.empty()) said.push_back(c.line);
    // For the long lists this also shows that missing elements are silent: tens of thousands are
    // absent, yet the one line is about the count.
    EXPECT_EQ(log.lines, said) << "one line, once";
  }
  log.capture = false;
  log.lines.clear();
}

// Bounds apply when a value comes in from the store, not when the game sets it. The stored -5
// reads as 0, but the -2 set later is returned as it is from the cache.
TEST_F(DataTest, ABoundedReadKeepsWhatWasWrittenThisRunAndWritesNothingBack) {
  store.SetInt("Money", -5);
  EXPECT_EQ(Data::money(), 0);
  EXPECT_EQ(store.GetInt("Money", 0), -5) << "the next write mends the save";
  Data::SetMoney(-2);  // the game's own arithmetic is not second-guessed
  EXPECT_EQ(Data::money(), -2);
}

TEST_F(DataTest, AShorterListLeavesTheOldTailInTheStore) {
  Data::SetInts("Foo", {1, 2, 3});
  Data::SetInts("Foo", {5, 6});
  EXPECT_EQ(Data::GetInts("Foo"), (std::vector<int>{5, 6}));
  EXPECT_EQ(store.GetInt("FooCount", -1), 2);
  // Old elements are not deleted, only left beyond the count, so code that looks at element keys
  // without the count would find stale values.
  EXPECT_EQ(store.GetInt("Foo2", -1), 3);
  Restart();
  EXPECT_EQ(Data::GetInts("Foo"), (std::vector<int>{5, 6}));
}

// One value of each cached kind is set first, so a cache that outlived the switch would show:
// money would still be 10 instead of the other store's 50, and the other two would not be their
// defaults.
TEST_F(DataTest, ANewActiveStoreEmptiesTheCaches) {
  MemoryPrefs other;
  other.SetInt("Money", 50);
  Data::SetMoney(10);
  Data::Set("Speed", 2.0f);
  Data::Set("Spawn", Vec3(1, 1, 1));
  SetActivePrefs(&other);
  EXPECT_EQ(Data::money(), 50);
  EXPECT_FLOAT_EQ(Data::Get("Speed", 0.0f), 0.0f);
  EXPECT_EQ(Data::Get("Spawn", Vec3()), Vec3());
}

// A store that notes the calls that matter for Clear.
class RecordingPrefs : public MemoryPrefs {
 public:
  // The base call is needed as well as the note: the test also checks that the money is really
  // gone.
  void DeleteAll() override {
    calls += "DeleteAll ";
    MemoryPrefs::DeleteAll();
  }
  void Save() override { calls += "Save "; }
  std::string calls;
};

TEST(DataClear, DeletesEverythingThenAsksTheStoreToSave) {
  RecordingPrefs store;
  SetActivePrefs(&store);
  Data::SetMoney(3);
  Data::Clear();
  // The exact text fixes the order, as saving before deleting would commit the old values. It also
  // shows that SetMoney asks for no save of its own.
  EXPECT_EQ(store.calls, "DeleteAll Save ");
  EXPECT_EQ(Data::money(), 0);
  SetActivePrefs(nullptr);
}

TEST(DataEngines, EachEngineStartsFromItsOwnStore) {
  Engine first;
  Data::SetMoney(10);
  {
    Engine second;  // makes its own in-memory store active
    EXPECT_EQ(Data::money(), 0);
    Data::SetMoney(99);
  }
  // The second engine's end must both bring back the first store and empty the caches; a cache
  // left over would give 99 here.
  EXPECT_EQ(Data::money(), 10) << "the first engine's store is back, and nothing of the second";
}

// ---------------------------------------------------------------------------------------
// Data over the SQLite save: restarts and Clear.

class DataOnDisk : public ::testing::Test {
 protected:
  DataOnDisk() {
    std::string pattern = (fs::temp_directory_path() / "hayloft-data-XXXXXX").string();
    // mkdtemp replaces the X's inside the buffer it is given, which is why the pattern is a
    // modifiable string. Each test gets a directory of its own.
    dir = mkdtemp(pattern.data());
    Start();
  }
  ~DataOnDisk() override {
    // The database is closed before its directory goes.
    Stop();
    std::error_code ec;
    // The error code overload reports a failure without throwing, which a destructor must not do.
    fs::remove_all(dir, ec);
  }
  std::string path() const { return (dir / "save.db").string(); }
  void Start() {
    store = OpenSqlitePrefs(path());
    SetActivePrefs(store.get());
  }
  void Stop() {
    // Data is detached first; the other order would leave the active pointer on a destroyed store.
    SetActivePrefs(nullptr);
    store.reset();
  }
  // The old store is closed before the file is opened again, so what is read afterwards has been
  // through the disk.
  void Restart() {
    Stop();
    Start();
  }

  fs::path dir;
  // Owns the open store; SetActivePrefs is handed just a plain pointer to it.
  std::unique_ptr<Prefs> store;
};

// No Save is called between the write and the restart, so closing the store must be enough to keep
// the value.
TEST_F(DataOnDisk, CapacityIsThreeOnAFreshInstallAndSurvivesARestart) {
  EXPECT_EQ(Data::capacity(), 3);
  Data::SetCapacity(4);
  Restart();
  EXPECT_EQ(Data::capacity(), 4);
  EXPECT_EQ(store->GetInt("Capicity", -1), 4) << "the key keeps its saved spelling";
}

TEST_F(DataOnDisk, ClearErasesEverythingAtOnce) {
  Data::SetLevel(5);
  Data::SetAd(false);
  Data::Set("EggFactory", 2);
  Data::Set("Speed", 2.0f);
  Data::Set("Spawn", Vec3(1, 2, 3));
  // Puts the values in the file first; otherwise the check at the end could pass merely because
  // they had never been written.
  store->Save();

  Data::Clear();
  EXPECT_EQ(Data::level(), 0);
  EXPECT_TRUE(Data::ad());
  EXPECT_EQ(Data::Get("EggFactory", 0), 0);
  EXPECT_FLOAT_EQ(Data::Get("Speed", 1.0f), 1.0f);
  EXPECT_EQ(Data::Get("Spawn", Vec3()), Vec3());

  // The file is empty at once, without waiting for the store's next commit.
  auto reader = OpenSqlitePrefs(path());
  // The vector is looked up by a component, since "Spawn" itself would be absent even if nothing
  // had been erased.
  for (const char* key : {"Level", "Ad", "EggFactory", "Speed", "Spawn.x"}) {
    EXPECT_FALSE(reader->HasKey(key)) << key;
  }
}

}  // namespace
}  // namespace hl
