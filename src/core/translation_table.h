// The translation table: comma-separated text, one row per interface text, one column
// per language. Row 0 is a header; "&#44;" stands for a comma; quotes around a cell are
// trimmed (they do not protect commas); the first row too short to hold the chosen
// column ends the table. Keys are matched in lower case. A cell that is not valid UTF-8
// is refused: a bad key leaves its row out, a bad text leaves that text out (the key
// then stands for itself), so no broken byte reaches a label.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hl {

using TranslationWords = std::unordered_map<std::string, std::string>;

// Reads `text` with the key in column `keyColumn` and the wanted language in `column`.
// Each refused cell adds one line to `faults`: "LINE: ..." with the file's line number
// (the header is line 1) and the cell's column counted from 0, as `keyColumn` is.
TranslationWords ParseTranslationTable(std::string_view text, int keyColumn, int column,
                                       std::vector<std::string>* faults = nullptr);

// Well-formed UTF-8: no stray continuation bytes, cut sequences, overlong forms,
// surrogates or code points above U+10FFFF.
bool IsValidUtf8(std::string_view s);

// Lower case for ASCII and the Latin-1 and Cyrillic letters of the table's languages.
std::string LowerKey(std::string_view key);

}  // namespace hl
