/*
 * Splits the text into rows at line feeds and rows into cells at commas, as views into the
 * caller's text, so only a row's key and wanted text are copied. Each of the two is cleaned, then
 * tested as UTF-8, and only then is the key lower-cased and the pair stored. That order matters:
 * LowerKey joins two bytes without checking the second, so it relies on the test before it.
 */
#include "core/translation_table.h"

#include <vector>

namespace hl {
namespace {

// The search resumes behind the inserted text, so a replacement containing `from` is not replaced
// again. `from` must not be empty, or the loop would never end.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// Runs after the row is split, so a decoded comma stays inside its cell. Trimming takes quotes and
// line ends off both ends only; inner quotes and outer spaces stay.
std::string CleanCell(std::string_view raw) {
  std::string cell(raw);
  ReplaceAll(cell, "&#44;", ",");
  auto trimmed = [](char c) { return c == '"' || c == '\r' || c == '\n'; };
  size_t b = 0, e = cell.size();
  while (b < e && trimmed(cell[b])) ++b;
  while (e > b && trimmed(cell[e - 1])) --e;
  return cell.substr(b, e - b);
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The sequence's length and the range its second byte may take (which rules out
    // overlong forms, surrogates and code points past U+10FFFF).
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // Must precede the reads below: a sequence cut off by the end of the text would be read past
    // it.
    if (i + n > s.size()) return false;
    unsigned char second = static_cast<unsigned char>(s[i + 1]);
    if (second < lo || second > hi) return false;
    for (size_t k = 2; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

std::string LowerKey(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (size_t i = 0; i < key.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(key[i]);
    if (c < 0x80) {
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c));
      continue;
    }
    // Two-byte UTF-8: Latin-1 capitals (U+00C0..U+00DE, not U+00D7) and Cyrillic
    // capitals (U+0410..U+042F, U+0400..U+040F) have lower-case partners at fixed offsets.
    if (i + 1 < key.size() && (c & 0xE0) == 0xC0) {
      // Example: D0 A0 gives 0x420, which becomes 0x440 and is written D1 80, so the lead byte can
      // change too. Results stay below 0x800 and fit two bytes.
      unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(key[i + 1]) & 0x3Fu);
      if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        cp += 0x20;
      else if (cp >= 0x410 && cp <= 0x42F)
        cp += 0x20;
      else if (cp >= 0x400 && cp <= 0x40F)
        cp += 0x50;
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

TranslationWords ParseTranslationTable(std::string_view text, int keyColumn, int column,
                                       std::vector<std::string>* faults) {
  TranslationWords words;
  if (keyColumn < 0 || column < 0) return words;
  std::vector<std::string_view> cells;
  size_t rowStart = 0;
  bool header = true;
  int line = 0;
  auto refuse = [&](int cell, const char* what) {
    if (faults)
      faults->push_back(std::to_string(line) + ": column " + std::to_string(cell) +
                        " is not valid UTF-8; " + what);
  };
  while (rowStart <= text.size()) {
    ++line;
    size_t rowEnd = text.find('\n', rowStart);
    std::string_view row = text.substr(
        rowStart, rowEnd == std::string_view::npos ? std::string_view::npos : rowEnd - rowStart);
    // After the last row this is size + 1, which ends the loop; a closing line feed still yields
    // one empty row.
    rowStart = rowEnd == std::string_view::npos ? text.size() + 1 : rowEnd + 1;
    if (header) {
      header = false;
      continue;
    }
    cells.clear();
    // Even an empty row gives one empty cell, so it ends the table only when a wanted column is
    // above 0.
    for (size_t b = 0;;) {
      size_t comma = row.find(',', b);
      cells.push_back(
          row.substr(b, comma == std::string_view::npos ? std::string_view::npos : comma - b));
      if (comma == std::string_view::npos) break;
      b = comma + 1;
    }
    // A row too short for the wanted column ends the table (the file's last empty line
    // does so too).
    if (static_cast<size_t>(column) >= cells.size() ||
        static_cast<size_t>(keyColumn) >= cells.size())
      break;
    std::string key = CleanCell(cells[static_cast<size_t>(keyColumn)]);
    if (!IsValidUtf8(key)) {
      refuse(keyColumn, "row left out");
      continue;
    }
    std::string value = CleanCell(cells[static_cast<size_t>(column)]);
    if (!IsValidUtf8(value)) {
      refuse(column, "text left out");
      continue;
    }
    // A repeated key, also one differing only in case, takes the later row's text.
    words[LowerKey(key)] = std::move(value);
  }
  return words;
}

}  // namespace hl
