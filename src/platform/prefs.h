// The key-value settings store (placeholder interface until the store lands).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace hl {

class Prefs {
 public:
  virtual ~Prefs() = default;
  virtual void Tick(float unscaledSeconds) {}
};

class MemoryPrefs : public Prefs {};

void SetActivePrefs(Prefs* prefs);

}  // namespace hl
