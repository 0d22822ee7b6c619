// Remote price factors and the installation's test group. Each installation falls once,
// at its first run, into group 0 or 1; the three factors that multiply a building's first
// cost are read from the analytics service's remote configuration under the group's own
// key, else the common one. Until good values arrive the built-in ones hold; a malformed
// text is reported as an error event and changes nothing.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/types.h"
#include "platform/event.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Config : public Behaviour {
 public:
  // The largest factor taken. A factor multiplies a first cost held in 32 bits: with at
  // most 1000 every cost up to 2,147,483 stays in range, far above what levels ask.
  static constexpr float kMaxFactor = 1000.0f;
  static constexpr std::string_view kDefaultFactors = "1.0,1.5,2.0";

  float factor1 = 1.0f;
  float factor2 = 1.5f;
  float factor3 = 2.0f;
  // Each time the factors were read and parsed successfully.
  Event<> onLoad;

  static void Reflect(Fields<Config>&) {}
  static Config* active();

  // The stored test group, 0 or 1 ("Group"); the cheat menu writes it too.
  static int group();
  static void SetGroup(int value);

  // Called once by the analytics facade, after the analytics service is initialised.
  void Initialize();
  // Factor1 to Factor3 give their factor; anything else 1.
  float GetFactor(FactorType factor) const;

 protected:
  void OnDestroy() override;

 private:
  static bool firstTime();
  void CheckRemoteConfig();
  void LoadFactors();

  static inline Ref<Config> active_;
};

// Reads "a,b,c" into three factors. False with `error` set to the error event's message
// ("Config:Null", "Config:Length:<text>", "Config:Parse1:<text>" and its siblings) when
// the text is empty, has not exactly three comma-separated pieces, or a piece is not a
// number in the invariant format, not finite, not above 0 or above kMaxFactor. `out` is
// written only on success.
bool ParseFactors(std::string_view text, std::array<float, 3>& out, std::string& error);

// One piece: optional white space around an optional sign, digits with an optional "."
// and fraction, and an optional exponent; no thousands separators, no "inf" or "nan".
bool ParseInvariantFloat(std::string_view piece, float& out);

}  // namespace hl
