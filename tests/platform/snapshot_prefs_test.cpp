// The snapshot save of the web build, run on the desktop: its file format (exact round
// trips, a frozen layout, refusal of anything that is not one whole snapshot) and the
// store over it (when files land, atomic replacement, damaged and unusable saves).
#include "backend/snapshot_prefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "backend/snapshot_format.h"
#include "platform/log.h"
#include "support/temp_dir.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::WriteBytes;

// Hides the shared class of the same name and fills in its argument, so the fixture below can hold
// one as a plain member.
struct TempDir : test::TempDir {
  TempDir() : test::TempDir("hayloft-snapshot") {}
};

// Comparing floats by value would not do here: 0.0f equals -0.0f although the bits differ, and a
// NaN does not even equal itself.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Without an engine the log is the process-wide fallback; catch its lines instead of
// printing them.
class CapturedLog {
 public:
  // The log is shared by the whole process, so lines left by earlier tests are cleared before
  // capturing starts.
  CapturedLog() {
    CurrentLog().lines.clear();
    CurrentLog().capture = true;
    CurrentLog().echo = false;
  }
  // Puts back fixed settings, not the ones found at construction, so two of these must not
  // overlap: the first to end would stop the capture for both.
  ~CapturedLog() {
    CurrentLog().lines.clear();
    CurrentLog().capture = false;
    CurrentLog().echo = true;
  }
  // Refers to the live list, so lines logged later show up in it and clearing the log empties it.
  const std::vector<std::string>& lines() const { return CurrentLog().lines; }
};

// ---------------------------------------------------------------------------------------
// The format.

// Equal kinds and equal bits: NaN payloads and the sign of zero count.
void ExpectSameValues(const SnapshotValues& a, const SnapshotValues& b) {
  // The sizes are compared first because the loop checks only ia against its end; with fewer
  // entries in b, ib would run past the last one.
  ASSERT_EQ(a.size(), b.size());
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
    ASSERT_EQ(ia->first, ib->first);
    // Once the kinds are known to match, std::get on the other side cannot throw.
    ASSERT_EQ(ia->second.index(), ib->second.index()) << "key '" << ia->first << "'";
    if (const float* f = std::get_if<float>(&ia->second)) {
      EXPECT_EQ(Bits(*f), Bits(std::get<float>(ib->second))) << "key '" << ia->first << "'";
    } else {
      EXPECT_TRUE(ia->second == ib->second) << "key '" << ia->first << "'";
    }
  }
}

TEST(SnapshotFormat, EveryValueRoundTripsExactlyAndTheBytesAreCanonical) {
  // The awkward entries are keys and texts holding spaces, line breaks, a nul, or whole lines that
  // look like records. They survive only if the reader takes as many bytes as the stated length
  // says instead of looking for separators. The explicit 10 keeps the nul in its key, where a
  // plain literal would stop at "nul".
  SnapshotValues values = {
      {"Level", 3},
      {"", INT_MIN},
      {"max", INT_MAX},
      {"with space 5 x", -1},
      {"line\nbreak", 0},
      {std::string("nul\0inside", 10), 7},
      {"Ключ", 11},
      {"tenth", 0.1f},
      {"negative zero", -0.0f},
      {"infinity", std::numeric_limits<float>::infinity()},
      {"nan payload", std::bit_cast<float>(0x7fc01234u)},
      {"denormal", std::numeric_limits<float>::denorm_min()},
      {"empty text", std::string()},
      {"text", std::string("two\nlines, i 3 abc 4\nend 0\n")},
      {"long text", std::string(5000, 'x')},
  };
  std::string first, second;
  WriteSnapshot(values, first);
  SnapshotValues back;
  std::string error;
  ASSERT_TRUE(ParseSnapshot(first, back, error)) << error;
  ExpectSameValues(values, back);
  // Written from the parsed values, not the originals, so equal bytes show that nothing was lost
  // or reordered on the way.
  WriteSnapshot(back, second);
  EXPECT_EQ(first, second) << "the same values give the same bytes";
}

TEST(SnapshotFormat, TheLayoutIsFrozenAndSavesFromBeforeTheChecksumStillRead) {
  // The checksum is zlib's CRC-32 of the lines above it, so any tool can check a save.
  const std::string current =
      "hayloft-save 2\n"
      "i 5 Money 120\n"
      "t 4 Name 3 hay\n"
      "f 3 a.x 3f800000\n"
      "end 3\n"
      "crc e006ef36\n";
  const std::string older =
      "hayloft-save 1\n"
      "i 5 Money 120\n"
      "t 4 Name 3 hay\n"
      "f 3 a.x 3f800000\n"
      "end 3\n";
  for (const std::string& saved : {current, older}) {
    SCOPED_TRACE(saved.substr(0, 14));
    SnapshotValues values;
    std::string error;
    ASSERT_TRUE(ParseSnapshot(saved, values, error)) << error;
    EXPECT_EQ(std::get<int>(values.at("Money")), 120);
    EXPECT_EQ(std::get<std::string>(values.at("Name")), "hay");
    // 3f800000 is the bit pattern of 1.0f in hexadecimal. Storing the bits avoids any rounding
    // through decimal text.
    EXPECT_EQ(std::get<float>(values.at("a.x")), 1.0f);
    std::string written;
    WriteSnapshot(values, written);
    // The older file comes out with the new header and a checksum line. Records are expected in
    // byte order of their keys, which puts Money and Name before a.x, as capitals sort before
    // small letters.
    EXPECT_EQ(written, current) << "saves are written in the newest version";
  }
}

TEST(SnapshotFormat, EveryChangeOfOneByteIsRefused) {
  SnapshotValues values = {{"Money", 120}, {"Name", std::string("hay")}, {"a.x", 1.0f}};
  std::string whole;
  WriteSnapshot(values, whole);
  // These are the values of the frozen layout above, a file of 80 bytes. With 255 other values for
  // each byte, the loops try 20400 damaged files.
  for (size_t at = 0; at < whole.size(); ++at) {
    for (int byte = 0; byte < 256; ++byte) {
      // Writing the byte that is already there would leave the file whole. The cast comes first
      // because char may be signed, and a byte of 128 or more would then never compare equal as an
      // int.
      if (static_cast<char>(byte) == whole[at]) continue;
      std::string changed = whole;
      changed[at] = static_cast<char>(byte);
      SnapshotValues out;
      std::string error;
      // An ASSERT, so that a broken parser stops at the first accepted file instead of reporting
      // thousands.
      ASSERT_FALSE(ParseSnapshot(changed, out, error)) << "byte " << at << " made " << byte;
      EXPECT_TRUE(out.empty());
    }
  }
}

TEST(SnapshotFormat, EveryFileCutShortIsRefused) {
  SnapshotValues values = {{"Money", 120}, {"Name", std::string("hay")}, {"a.x", 1.0f}};
  std::string whole;
  WriteSnapshot(values, whole);
  // n stops one short of the full size, so the longest cut lacks nothing but the final line break,
  // and even that is refused.
  for (size_t n = 0; n < whole.size(); ++n) {
    SnapshotValues out;
    std::string error;
    EXPECT_FALSE(ParseSnapshot(std::string_view(whole).substr(0, n), out, error))
        << "cut to " << n << " bytes";
    EXPECT_TRUE(out.empty());
  }
}

TEST(SnapshotFormat, AnythingButOneWholeSnapshotIsRefusedWithTheOffset) {
  // Offsets count from 0 and the header line takes 15 bytes, so the first record starts at byte
  // 15. In "i 99 a 1" the key itself starts at byte 20, which is where its error points. A
  // repeated key is reported at the start of its second record: 15 + 8 = 23.
  struct Case {
    const char* what;
    std::string bytes;
    const char* fault;  // where the error must point
  } cases[] = {
      {"empty", "", "at byte 0:"},
      {"another file", "SQLite format 3\0", "at byte 0:"},
      {"a later version", "hayloft-save 3\nend 0\n", "at byte 0:"},
      {"no checksum", "hayloft-save 2\nend 0\n", "at byte 21:"},
      {"a wrong checksum", "hayloft-save 2\nend 0\ncrc 00000000\n", "at byte 25:"},
      {"a checksum in capitals", "hayloft-save 2\ni 1 a 1\nend 1\ncrc A70EFEDB\n", "at byte 33:"},
      {"another save's checksum", "hayloft-save 2\ni 1 a 2\nend 1\ncrc a70efedb\n", "at byte 33:"},
      {"a checksum on an older save", "hayloft-save 1\nend 0\ncrc 00000000\n", "at byte 21:"},
      {"an unknown kind", "hayloft-save 1\nx 1 a 1\nend 1\n", "at byte 15:"},
      {"a key past the end", "hayloft-save 1\ni 99 a 1\nend 1\n", "at byte 20:"},
      {"a negative length", "hayloft-save 1\ni -1 a 1\nend 1\n", "at byte 17:"},
      {"an integer beyond 32 bits", "hayloft-save 1\ni 1 a 2147483648\nend 1\n", "at byte 21:"},
      {"an integer with junk", "hayloft-save 1\ni 1 a 12x\nend 1\n", "at byte 23:"},
      {"a float of 7 digits", "hayloft-save 1\nf 1 a 3f80000\nend 1\n", "at byte 21:"},
      {"a float in capitals", "hayloft-save 1\nf 1 a 3F800000\nend 1\n", "at byte 21:"},
      {"a text past the end", "hayloft-save 1\nt 1 a 50 abc\nend 1\n", "at byte 24:"},
      {"a key twice", "hayloft-save 1\ni 1 a 1\ni 1 a 2\nend 2\n", "at byte 23:"},
      {"a wrong count", "hayloft-save 1\ni 1 a 1\nend 2\n", "at byte 29:"},
      {"bytes after the end", "hayloft-save 1\nend 0\nmore", "at byte 21:"},
  };
  for (const Case& c : cases) {
    SnapshotValues out;
    std::string error;
    EXPECT_FALSE(ParseSnapshot(c.bytes, out, error)) << c.what;
    // Holds also where good records came before the fault, as with the repeated key: the caller
    // gets all of a snapshot or nothing.
    EXPECT_TRUE(out.empty()) << c.what;
    // The error must begin with the expected place. The colon in the expected text keeps "at byte
    // 2" from passing for "at byte 21".
    EXPECT_EQ(error.rfind(c.fault, 0), 0u) << c.what << ": " << error;
    // The message stays on one line even if the faulty bytes contain line breaks.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": " << error;
  }
}

// ---------------------------------------------------------------------------------------
// The store.

class SnapshotSave : public ::testing::Test {
 protected:
  std::string path() const { return (dir.path / "hayloft.save").string(); }
  std::unique_ptr<Prefs> Open() {
    // The callback points into the fixture, so a store must not outlive it. The stores in these
    // tests are locals of the test body and go first.
    return OpenSnapshotPrefs(path(), [this] { ++written; });
  }
  // What a second store opened now reads from the file (-1 when absent).
  int OnDisk(std::string_view key) { return OpenSnapshotPrefs(path())->GetInt(key, -1); }

  TempDir dir;
  CapturedLog log;
  int written = 0;  // afterWrite calls
};

TEST_F(SnapshotSave, ValuesOfEveryKindSurviveAReopen) {
  auto store = Open();
  store->SetInt("Level", 2);
  store->SetFloat("Level", 0.5f);  // a key holds one kind: the float replaces the int
  store->SetString("Name", "hay");
  store->SetString("Name", "straw");
  store->SetInt(std::string("nul\0key", 7), 5);
  store->SetInt("gone", 1);
  store->DeleteKey("gone");
  // Closing comes before reopening on purpose. In store = Open() the new store is opened before
  // the old one is destroyed, so it would read the file without the values still waiting to be
  // written.
  store.reset();

  store = Open();
  // A key read as the wrong kind counts as absent and gives the default; the number is not
  // converted.
  EXPECT_EQ(store->GetInt("Level", -1), -1);
  EXPECT_EQ(store->GetFloat("Level", -1), 0.5f);
  EXPECT_EQ(store->GetString("Name", ""), "straw");
  EXPECT_EQ(store->GetInt(std::string("nul\0key", 7), -1), 5);
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SnapshotSave, FilesLandAtMostOncePerSecondOfPlayAndEachIsAnnounced) {
  auto store = Open();
  store->SetInt("Money", 1);
  EXPECT_EQ(store->GetInt("Money", -1), 1) << "a write is readable at once";
  store->Tick(0.5f);
  // 0.5 + 0.49 is 0.99 seconds, just short of the limit. The 0.02 that follows brings it to 1.01
  // and the file is written.
  store->Tick(0.49f);
  EXPECT_EQ(OnDisk("Money"), -1);
  EXPECT_EQ(written, 0);
  store->Tick(0.02f);
  EXPECT_EQ(OnDisk("Money"), 1) << "one second of play writes";
  EXPECT_EQ(written, 1);

  // The second starts again at the write; deletions go out with the next file.
  store->SetInt("Level", 3);
  store->DeleteKey("Money");
  store->Tick(0.9f);
  EXPECT_EQ(OnDisk("Level"), -1);
  // 0.9 + 0.1 reaches one second without passing it, and that is enough.
  store->Tick(0.1f);
  EXPECT_EQ(OnDisk("Level"), 3);
  EXPECT_EQ(OnDisk("Money"), -1);
  EXPECT_EQ(written, 2);

  // Nothing changed: no file, no announcement, however long the play.
  store->Tick(5.0f);
  // Even an explicit Save writes nothing when no value has changed since the last file.
  store->Save();
  EXPECT_EQ(written, 2);
  // After idle seconds the next change goes out on the next frame.
  store->SetInt("Level", 4);
  store->Tick(0.016f);
  EXPECT_EQ(OnDisk("Level"), 4);
  EXPECT_EQ(written, 3);

  // Games rewrite values they already hold every frame; only a real change is written.
  store->SetFloat("Zero", 0.0f);
  store->SetString("Name", "hay");
  store->Tick(1.0f);
  // Both new values go out together in one file, so the count rises by one.
  EXPECT_EQ(written, 4);
  store->SetInt("Level", 4);
  store->SetFloat("Zero", 0.0f);
  store->SetString("Name", "hay");
  store->Tick(1.0f);
  EXPECT_EQ(written, 4);
  store->SetFloat("Zero", -0.0f);  // equal as a number, not as stored bits
  store->Tick(1.0f);
  EXPECT_EQ(written, 5);
}

TEST_F(SnapshotSave, SaveDeleteAllAndExitWriteAtOnce) {
  auto store = Open();
  store->SetInt("a", 1);
  store->Save();
  EXPECT_EQ(OnDisk("a"), 1) << "Save";

  store->DeleteAll();
  // The second store finds no key at once, with neither a Tick nor a Save in between.
  EXPECT_EQ(OnDisk("a"), -1) << "DeleteAll";

  store->SetInt("b", 2);
  store.reset();
  EXPECT_EQ(OnDisk("b"), 2) << "exit";
  // One write each for Save, DeleteAll and the closing. The stores opened by OnDisk have no
  // callback and do not count.
  EXPECT_EQ(written, 3);
}

TEST_F(SnapshotSave, AWriteReplacesTheWholeFileAndAStrayTemporaryIsDropped) {
  auto store = Open();
  store->SetInt("Money", 10);
  store->Save();
  EXPECT_FALSE(fs::exists(path() + ".tmp")) << "the temporary is renamed into place";

  // A game killed between writing the temporary and renaming it leaves this behind.
  WriteBytes(path() + ".tmp", "hayloft-save 1\ni 5 Money 99\nend 1\n");
  // The old store is still open while the new one loads. This does no harm because Save has
  // already written everything, so its closing has nothing to add.
  store = Open();
  EXPECT_EQ(store->GetInt("Money", -1), 10) << "the last complete save wins";
  EXPECT_FALSE(fs::exists(path() + ".tmp"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SnapshotSave, ADamagedSaveIsMovedAsideAndAFreshSaveStarts) {
  std::string changedByte;
  WriteSnapshot({{"Money", 120}}, changedByte);
  // 120 becomes 920, still a well-formed number of the same length, so no rule of the layout is
  // broken.
  changedByte[changedByte.find("120")] = '9';
  const std::string damaged[] = {
      "not a save",
      "hayloft-save 1\ni 5 Money 120\n",  // cut before the end line
      changedByte,                        // a value changed: only the checksum tells
  };
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes);
    // Each input starts in an empty folder and with an empty log, so the counts of one file and
    // one line below belong to this input alone.
    fs::remove_all(dir.path);
    fs::create_directories(dir.path);
    CurrentLog().lines.clear();
    WriteBytes(path(), bytes);

    auto store = Open();
    EXPECT_FALSE(store->HasKey("Money")) << "nothing of the damaged save is read";
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir.path))
      if (e.path().filename().string().rfind("hayloft.save.corrupt-", 0) == 0)
        aside.push_back(e.path());
    // Checked with ASSERT because the next lines read aside[0].
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), bytes) << "the damaged file is kept as it was";
    ASSERT_EQ(log.lines().size(), 1u);
    // The log line names the file the damaged save was moved to, so it can be found again.
    EXPECT_NE(log.lines()[0].find(aside[0].filename().string()), std::string::npos)
        << log.lines()[0];

    // The fresh store is a real save, not a stand-in that forgets.
    store->SetInt("Money", 1);
    store.reset();
    // Read through a second store, which sees only what has reached the file.
    EXPECT_EQ(OnDisk("Money"), 1);
  }
}

TEST_F(SnapshotSave, AFailingWriteIsReportedOnceAndRetriedUntilItLands) {
  auto store = Open();
  store->SetInt("Money", 5);
  // A folder where the file should go: the rename over it fails.
  fs::create_directories(path());
  // Every tick is a full second, so a write is due each time, yet the log gets a single line.
  for (int frame = 0; frame < 3; ++frame) store->Tick(1.0f);
  EXPECT_EQ(written, 0);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("will retry"), std::string::npos) << log.lines()[0];
  EXPECT_FALSE(fs::exists(path() + ".tmp")) << "a failed write leaves no temporary";

  fs::remove(path());
  // Money is not set again here. The change has to stay pending through the failed writes for this
  // tick to write it.
  store->Tick(1.0f);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(OnDisk("Money"), 5);
}

TEST_F(SnapshotSave, AnUnusableFolderKeepsValuesInMemoryForTheRun) {
  // A plain file stands where the path needs a folder, so nothing can be created below it.
  WriteBytes(dir.path / "blocker", "keep me");
  std::string blocked = (dir.path / "blocker" / "hayloft.save").string();

  auto store = OpenSnapshotPrefs(blocked);
  store->SetInt("Money", 9);
  store->Save();
  EXPECT_EQ(store->GetInt("Money", 0), 9);
  // The whole run, with opening, setting and saving, reports the problem once and names the path.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find(blocked), std::string::npos) << log.lines()[0];
  // The file in the way belongs to somebody else as far as the store knows, and its content must
  // stay as it was.
  EXPECT_EQ(ReadBytes(dir.path / "blocker"), "keep me");
}

}  // namespace
}  // namespace hl
