/*
 * Turns comma-separated text into a map from lower-cased key to the cell of one chosen column.
 * Rows are split at line feeds and commas without regard to quotes, so a comma within a text is
 * written as &#44; and restored by CleanCell after the split. Keys are stored through LowerKey, so
 * a lookup has to apply it as well.
 */
#include "core/translation_table.h"

#include <vector>

namespace hl {
namespace {

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

std::string CleanCell(std::string_view raw) {
  std::string cell(raw);
  ReplaceAll(cell, "&#44;", ",");
  // Stripped at both ends only: quotes inside the text and spaces stay.
  auto trimmed = [](char c) { return c == '"' || c == '\r' || c == '\n'; };
  size_t b = 0, e = cell.size();
  while (b < e && trimmed(cell[b])) ++b;
  while (e > b && trimmed(cell[e - 1])) --e;
  return cell.substr(b, e - b);
}

}  // namespace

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
      // The code point is rebuilt whole because its lower-case partner may need another lead byte:
      // D0 A0 is U+0420, plus 0x20 is U+0440, which is written as D1 80.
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
    // Bytes of longer sequences, and a lead byte cut off at the end, pass through unchanged.
    out.push_back(static_cast<char>(c));
  }
  return out;
}

TranslationWords ParseTranslationTable(std::string_view text, int keyColumn, int column) {
  TranslationWords words;
  if (keyColumn < 0 || column < 0) return words;
  std::vector<std::string_view> cells;
  size_t rowStart = 0;
  bool header = true;
  while (rowStart <= text.size()) {
    size_t rowEnd = text.find('\n', rowStart);
    std::string_view row =
        text.substr(rowStart, rowEnd == std::string_view::npos ? std::string_view::npos
                                                                : rowEnd - rowStart);
    // Without a further line feed the start moves past the end of the text, which stops the loop
    // after this row.
    rowStart = rowEnd == std::string_view::npos ? text.size() + 1 : rowEnd + 1;
    if (header) {
      // The first row is skipped whatever it holds.
      header = false;
      continue;
    }
    cells.clear();
    for (size_t b = 0;;) {
      size_t comma = row.find(',', b);
      cells.push_back(row.substr(b, comma == std::string_view::npos ? std::string_view::npos
                                                                    : comma - b));
      if (comma == std::string_view::npos) break;
      b = comma + 1;
    }
    // A row too short for the wanted column ends the table (the file's last empty line
    // does so too).
    if (static_cast<size_t>(column) >= cells.size() ||
        static_cast<size_t>(keyColumn) >= cells.size())
      break;
    // When a key occurs twice, the later row wins.
    words[LowerKey(CleanCell(cells[static_cast<size_t>(keyColumn)]))] =
        CleanCell(cells[static_cast<size_t>(column)]);
  }
  return words;
}

}  // namespace hl
