/*
 * Scans the text once with a single index to check its form, and converts it only if the scan ends
 * exactly at the last character.
 */
#include "platform/decimal.h"

#include <cstdlib>
#include <string>

namespace hl {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParsePlainDecimal(std::string_view s, float& out) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass while "-" and "."
  // fail.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  // Trailing characters, as in "1.5x", are refused here; every refusal leaves out unchanged.
  if (i != s.size()) return false;
  std::string copy(s);  // strtof wants a terminated string
  out = std::strtof(copy.c_str(), nullptr);
  return true;
}

}  // namespace hl
