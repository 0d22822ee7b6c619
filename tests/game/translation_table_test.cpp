// The translation table format.
#include <gtest/gtest.h>

#include "core/translation_table.h"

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
      {2, "greeting", "Hola"},
      {3, "greeting", "Hallo"},
      {1, "greeting", "greeting"},  // the key column is the keys' own language
      {2, "quoted", "Citado"},      // quotes and the carriage return trimmed
      {3, "quoted", "Zitiert"},
      {2, "hello, world", "Hola, mundo"},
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

}  // namespace
}  // namespace hl
