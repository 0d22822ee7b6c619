#include "platform/haptics.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace hl {

bool WebHaptics::supported() const {
#ifdef __EMSCRIPTEN__
  return EM_ASM_INT({ return typeof navigator !== "undefined" && !!navigator.vibrate ? 1 : 0; }) != 0;
#else
  return false;
#endif
}

void WebHaptics::Play(HapticType type) {
#ifdef __EMSCRIPTEN__
  // Short enough to read as a tap rather than a buzz.
  int ms = type == HapticType::Medium ? 25 : 10;
  EM_ASM({ if (navigator.vibrate) navigator.vibrate($0); }, ms);
#else
  static_cast<void>(type);
#endif
}

std::unique_ptr<Haptics> MakePlatformHaptics() {
#ifdef __EMSCRIPTEN__
  return std::make_unique<WebHaptics>();
#else
  return std::make_unique<DesktopHaptics>();
#endif
}

}  // namespace hl
