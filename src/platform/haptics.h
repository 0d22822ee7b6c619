// Haptic taps: a light and a medium impact. The desktop has no motor and does nothing;
// the web app hands the engine the browser's vibration (src/backend/web); tests install a
// fake that records every tap. The engine holds the current one (Engine::haptics).
#pragma once

#include <cstdint>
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

}  // namespace hl
