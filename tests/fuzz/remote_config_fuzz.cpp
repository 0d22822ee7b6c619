// libFuzzer target for remote configuration from outside: the remote.cfg reader, the
// factor text of each value it yields, and the house network's "ads." settings of the same
// text. Any bytes give key=value pairs or nothing, never a crash; every factor text gives
// three factors in range or one error message; the ads settings end in range whatever
// the text, with a handful of fault lines at most.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backend/house_ads.h"
#include "backend/remote_values.h"
#include "services/config.h"

namespace {

void CheckFactors(std::string_view text) {
  std::array<float, 3> factors = {-1, -1, -1};
  std::string error;
  if (hl::ParseFactors(text, factors, error)) {
    // A taken factor keeps every cost in range and above zero.
    for (float f : factors)
      if (!(f > 0.0f && f <= hl::Config::kMaxFactor)) __builtin_trap();
  } else {
    if (error.rfind("Config:", 0) != 0) __builtin_trap();
    // A refused text leaves the factors as they were.
    for (float f : factors)
      if (f != -1) __builtin_trap();
  }
}

void CheckAds(std::string_view text) {
  hl::HouseAdSettings s;
  std::vector<std::string> faults;
  s.ParseRemoteText(text, &faults);
  auto in = [](float v, float lo, float hi) { return v >= lo && v <= hi; };
  if (!in(s.initDelay, 0, 3600) || !in(s.loadDelay, 0, 3600) || !in(s.fillRate, 0, 1) ||
      !in(s.displayFailRate, 0, 1) || !in(s.rewardedCountdown, 0, 3600) ||
      !in(s.interstitialCountdown, 0, 3600) || !in(s.autoClose, -1, 3600))
    __builtin_trap();
  if (!s.show.empty() && s.show != "rewarded" && s.show != "interstitial") __builtin_trap();
  if (faults.size() > hl::HouseAdSettings::kMaxFaults + 1) __builtin_trap();
  for (const std::string& f : faults)
    if (f.rfind("ads: ", 0) != 0 || f.size() > 200) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckFactors(text);
  CheckAds(text);
  hl::RemoteValues values;
  std::string error;
  if (hl::ParseRemoteValues(text, values, error)) {
    for (const auto& [key, value] : values) {
      // Keys are never empty, and nothing keeps the white space the reader trims.
      if (key.empty() || key.find('=') != std::string::npos) __builtin_trap();
      if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) __builtin_trap();
      CheckFactors(value);
    }
  } else if (!values.empty() || error.rfind("line ", 0) != 0) {
    __builtin_trap();
  }
  return 0;
}
