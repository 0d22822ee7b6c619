// libFuzzer target for remote configuration from outside: the remote.cfg reader and the
// factor text of each value it yields. Any bytes give key=value pairs or nothing, never a
// crash; every factor text gives three factors in range or one error message.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckFactors(text);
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
