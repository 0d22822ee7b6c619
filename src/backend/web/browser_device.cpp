#include "backend/web/browser_device.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, hl_canVibrate, (), {
  return typeof navigator !== "undefined" && typeof navigator.vibrate === "function" ? 1 : 0;
});
EM_JS(void, hl_vibrate, (int ms), { navigator.vibrate(ms); });
// clang-format on

namespace hl {

BrowserHaptics::BrowserHaptics() : supported_(hl_canVibrate() != 0) {}

void BrowserHaptics::Play(HapticType type) {
  if (supported_) hl_vibrate(type == HapticType::Medium ? 25 : 10);
}

std::string BrowserLocale() {
  char buffer[32] = {};
  EM_ASM({ stringToUTF8((navigator.language || "en"), $0, 32); }, buffer);
  return buffer;
}

}  // namespace hl
