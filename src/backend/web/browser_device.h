// What the browser tells of its device: the vibration the page may use, and the
// language it is set to. The web app hands both to the engine at start-up
// (EngineOptions::haptics, SetLocaleReader).
#pragma once

#include <string>

#include "platform/haptics.h"

namespace hl {

// The browser's vibration call. Browsers have no impact presets, so a light tap is a
// 10 ms pulse and a medium one 25 ms: short enough to read as a tap, not a buzz.
class BrowserHaptics final : public Haptics {
 public:
  BrowserHaptics();
  bool supported() const override { return supported_; }
  void Play(HapticType type) override;

 private:
  bool supported_;  // asked once: the page's abilities do not change while it runs
};

// The browser's language ("pt-BR"); "en" when it gives none.
std::string BrowserLocale();

}  // namespace hl
