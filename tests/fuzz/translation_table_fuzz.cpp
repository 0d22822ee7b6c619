// libFuzzer target: any bytes either parse into a table or into nothing; never a crash,
// and every key and text that comes out is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/translation_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int column = data[0] % 8;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  hl::TranslationWords words = hl::ParseTranslationTable(text, 1, column);
  for (const auto& [k, v] : words) {
    if (hl::LowerKey(k) != k) __builtin_trap();  // keys are stored folded
    // No broken byte reaches a label.
    if (!hl::IsValidUtf8(k) || !hl::IsValidUtf8(v)) __builtin_trap();
  }
  return 0;
}
