// The translation table format.
#include "core/translation_table.h"

#include <gtest/gtest.h>

namespace hl {
namespace {

constexpr const char* kTable =
    "note,key,es,de\n"
    ",greeting,Hola,Hallo\n"
    ",\"Quoted\",\"Citado\",Zitiert\r\n"
    ",Hello&#44; world,Hola&#44; mundo,Hallo&#44; Welt\n"
    ",Dup,first,erste\n"
    ",dup,second,zweite\n"
    "\n";

TEST(TranslationTable, ReadsTheChosenColumnByLowerCaseKey) {
  struct Case {
    int column;
    const char* key;
    const char* expected;
  } cases[] = {
      {2, "greeting", "Hola"},     {3, "greeting", "Hallo"},
      {1, "greeting", "greeting"},  // the key column is the keys' own language
      {2, "quoted", "Citado"},      // quotes and the carriage return trimmed
      {3, "quoted", "Zitiert"},    {2, "hello, world", "Hola, mundo"},
      {2, "dup", "second"},  // a later row with the same key wins
  };
  for (const Case& c : cases) {
    TranslationWords words = ParseTranslationTable(kTable, 1, c.column);
    auto it = words.find(c.key);
    ASSERT_NE(it, words.end()) << c.key << " in column " << c.column;
    EXPECT_EQ(it->second, c.expected) << c.key << " in column " << c.column;
  }
}

TEST(TranslationTable, AShortRowEndsTheTable) {
  const char* text =
      "h,k,es\n"
      ",one,uno\n"
      ",two\n"  // too short for column 2
      ",three,tres\n";
  TranslationWords words = ParseTranslationTable(text, 1, 2);
  EXPECT_EQ(words.count("one"), 1u);
  EXPECT_EQ(words.count("two"), 0u);
  EXPECT_EQ(words.count("three"), 0u) << "rows after a short row are not read";
  // The same row is long enough for the key column alone.
  EXPECT_EQ(ParseTranslationTable(text, 1, 1).count("three"), 1u);
}

TEST(TranslationTable, HeaderIsSkippedAndEmptyInputGivesNothing) {
  EXPECT_TRUE(ParseTranslationTable("", 1, 1).empty());
  EXPECT_TRUE(ParseTranslationTable("x,hello,hola", 1, 2).empty());
}

TEST(TranslationTable, LowerKeyFoldsLatinAndCyrillicCapitals) {
  EXPECT_EQ(LowerKey("HELLO"), "hello");
  EXPECT_EQ(LowerKey("ÉTÉ"), "été");
  EXPECT_EQ(LowerKey("ПРИВЕТ"), "привет");
}

TEST(TranslationTable, Utf8Validity) {
  struct Case {
    std::string_view text;
    bool valid;
  } cases[] = {
      {"MÁX", true},
      {"Загрузка", true},
      {"\xE2\x82\xAC", true},           // the euro sign, three bytes
      {"\xF0\x9F\x90\x94", true},       // a four-byte code point
      {"Hol\xE1", false},               // Latin-1
      {"\x80", false},                  // a stray continuation byte
      {{"\xC3\xA1", 1}, false},         // cut at the end of the cell
      {"\xC3(", false},                 // cut before the next character
      {"\xC0\xAF", false},              // overlong
      {"\xE0\x80\xAF", false},          // overlong
      {"\xED\xA0\x80", false},          // a surrogate
      {"\xF4\x90\x80\x80", false},      // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", false},  // five bytes
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(IsValidUtf8(cases[i].text), cases[i].valid) << "case " << i;
}

TEST(TranslationTable, CellsThatAreNotUtf8AreRefusedWithTheirLine) {
  const char* text =
      "note,key,es\n"
      ",Hello,Hol\xE1\n"  // the text is refused: the key stands for itself
      ",Bad\xFF,Malo\n"   // the key is refused: the row is left out
      ",Good,Bueno\n";
  std::vector<std::string> faults;
  TranslationWords words = ParseTranslationTable(text, 1, 2, &faults);
  EXPECT_EQ(words.count("hello"), 0u);
  EXPECT_EQ(words.size(), 1u);
  EXPECT_EQ(words["good"], "Bueno") << "rows after a refused cell are still read";
  EXPECT_EQ(faults, (std::vector<std::string>{"2: column 2 is not valid UTF-8; text left out",
                                              "3: column 1 is not valid UTF-8; row left out"}));
  // An earlier good text is kept when a later row for the same key is refused.
  words = ParseTranslationTable("h,k,es\n,Hi,Hola\n,Hi,Hol\xE1\n", 1, 2);
  EXPECT_EQ(words["hi"], "Hola");
}

}  // namespace
}  // namespace hl
