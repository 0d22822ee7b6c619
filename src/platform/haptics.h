// Haptic taps: light and medium impacts. The desktop has no motor and does nothing; the
// web build vibrates through the browser where it can; tests use a fake that records
// every call. The engine holds the current one.
#pragma once

#include <memory>
#include <vector>

namespace hl {

enum class HapticType { Light, Medium };

class Haptics {
 public:
  virtual ~Haptics() = default;
  // Whether the device can play haptics at all.
  virtual bool supported() const = 0;
  virtual void Play(HapticType type) = 0;
};

// The desktop: nothing to shake.
class DesktopHaptics final : public Haptics {
 public:
  bool supported() const override { return false; }
  void Play(HapticType) override {}
};

// The browser's vibration call, where the page has one.
class WebHaptics final : public Haptics {
 public:
  bool supported() const override;
  void Play(HapticType type) override;
};

class FakeHaptics final : public Haptics {
 public:
  bool isSupported = true;
  std::vector<HapticType> played;
  bool supported() const override { return isSupported; }
  void Play(HapticType type) override { played.push_back(type); }
};

// What this build runs on: the browser's on the web, the desktop's elsewhere.
std::unique_ptr<Haptics> MakePlatformHaptics();

}  // namespace hl
