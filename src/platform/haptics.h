// Haptic taps: a light and a medium impact. The desktop has no motor and does nothing;
// the web build pulses the browser's vibration where the page has it; tests install a
// fake that records every tap. The engine holds the current one (Engine::haptics).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace hl {

enum class HapticType : uint8_t { Light, Medium };

class Haptics {
 public:
  virtual ~Haptics() = default;
  // Whether this device can give haptic feedback at all.
  virtual bool supported() const = 0;
  virtual void Play(HapticType type) = 0;
};

// The desktop: nothing to shake.
class DesktopHaptics final : public Haptics {
 public:
  bool supported() const override { return false; }
  void Play(HapticType) override {}
};

#ifdef __EMSCRIPTEN__
// The browser's vibration call. Browsers have no impact presets, so a light tap is a
// 10 ms pulse and a medium one 25 ms: short enough to read as a tap, not a buzz.
class WebHaptics final : public Haptics {
 public:
  WebHaptics();
  bool supported() const override { return supported_; }
  void Play(HapticType type) override;

 private:
  bool supported_;  // asked once: the page's abilities do not change while it runs
};
#endif

// Records what the game asked for; `isSupported` plays the device's answer.
class FakeHaptics final : public Haptics {
 public:
  bool isSupported = true;
  std::vector<HapticType> played;

  bool supported() const override { return isSupported; }
  void Play(HapticType type) override { played.push_back(type); }
  int count(HapticType type) const {
    int n = 0;
    for (HapticType t : played) n += t == type;
    return n;
  }
};

// What this build runs on: the browser's on the web, the desktop's elsewhere.
std::unique_ptr<Haptics> MakePlatformHaptics();

}  // namespace hl
