#include "backend/web/browser_device.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, hl_canVibrate, (), {
  return typeof navigator !== "undefined" && typeof navigator.vibrate === "function" ? 1 : 0;
});
EM_JS(void, hl_vibrate, (int ms), { navigator.vibrate(ms); });
// A named parameter, not EM_ASM's $0: a '$' in an identifier is outside standard C++.
EM_JS(void, hl_languageCopy, (char* out, int bytes), {
  stringToUTF8(navigator.language || "en", out, bytes);
});
// clang-format on

namespace hl {

BrowserHaptics::BrowserHaptics() : supported_(hl_canVibrate() != 0) {}

void BrowserHaptics::Play(HapticType type) {
  if (supported_) hl_vibrate(type == HapticType::Medium ? 25 : 10);
}

std::string BrowserLocale() {
  char buffer[32] = {};
  hl_languageCopy(buffer, static_cast<int>(sizeof buffer));
  return buffer;
}

}  // namespace hl
