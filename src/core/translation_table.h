// The translation table: comma-separated text, one row per interface text, one column
// per language. Row 0 is a header; "&#44;" stands for a comma; quotes around a cell are
// trimmed (they do not protect commas); the first row too short to hold the chosen
// column ends the table. Keys are matched in lower case.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace hl {

using TranslationWords = std::unordered_map<std::string, std::string>;

// Reads `text` with the key in column `keyColumn` and the wanted language in `column`.
TranslationWords ParseTranslationTable(std::string_view text, int keyColumn, int column);

// Lower case for ASCII and the Latin-1 and Cyrillic letters of the table's languages.
std::string LowerKey(std::string_view key);

}  // namespace hl
