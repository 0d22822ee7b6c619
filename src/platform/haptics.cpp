// The platform's haptics: the browser's vibration on the web, nothing elsewhere.
#include "platform/haptics.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// clang-format off
EM_JS(int, hl_canVibrate, (), {
  return typeof navigator !== "undefined" && typeof navigator.vibrate === "function" ? 1 : 0;
});
EM_JS(void, hl_vibrate, (int ms), { navigator.vibrate(ms); });
// clang-format on
#endif

namespace hl {

#ifdef __EMSCRIPTEN__
WebHaptics::WebHaptics() : supported_(hl_canVibrate() != 0) {}

void WebHaptics::Play(HapticType type) {
  if (supported_) hl_vibrate(type == HapticType::Medium ? 25 : 10);
}
#endif

std::unique_ptr<Haptics> MakePlatformHaptics() {
#ifdef __EMSCRIPTEN__
  return std::make_unique<WebHaptics>();
#else
  return std::make_unique<DesktopHaptics>();
#endif
}

}  // namespace hl
