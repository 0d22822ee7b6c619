// The test group is drawn from the wall clock's second on the first run; the factors are
// polled for once a second until the service has remote values, then re-read whenever it
// says they changed.
#include "services/config.h"

#include <cstdlib>

#include "core/data.h"
#include "platform/analytics.h"
#include "platform/clock.h"
#include "platform/decimal.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace hl {
namespace {

// The white space the invariant number format allows around a number.
bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

Config* Config::active() { return FindInstance(active_); }

int Config::group() { return Data::Get("Group", 0); }
void Config::SetGroup(int value) { Data::Set("Group", value); }
bool Config::firstTime() { return Data::Get("FirstTime", 1) == 1; }

void Config::Initialize() {
  AnalyticsService& service = CurrentEngine().analytics();
  if (firstTime()) {
    Data::Set("FirstTime", 0);
    SetGroup(LocalSecond() % 2);
    // Only the first run tells the service; it keeps the dimension from then on.
    service.SetDimension1("Group" + std::to_string(group()));
  }
  service.onRemoteUpdated.Remove(this, &Config::LoadFactors);
  service.onRemoteUpdated.Add(this, &Config::LoadFactors);
  CancelInvoke("CheckRemoteConfig");
  InvokeRepeating("CheckRemoteConfig", 0, 1, [this] { CheckRemoteConfig(); });
}

void Config::OnDestroy() {
  if (HasEngine()) CurrentEngine().analytics().onRemoteUpdated.Remove(this, &Config::LoadFactors);
}

float Config::GetFactor(FactorType factor) const {
  switch (factor) {
    case FactorType::Factor1:
      return factor1;
    case FactorType::Factor2:
      return factor2;
    case FactorType::Factor3:
      return factor3;
    default:
      return 1.0f;
  }
}

void Config::CheckRemoteConfig() {
  if (!CurrentEngine().analytics().IsRemoteReady()) return;
  CancelInvoke("CheckRemoteConfig");
  LoadFactors();
}

void Config::LoadFactors() {
  AnalyticsService& service = CurrentEngine().analytics();
  std::string key = "factors" + std::to_string(group());
  std::optional<std::string> text = service.RemoteValue(key, std::nullopt);
  if (!text) {
    key = "factors";
    text = service.RemoteValue(key, kDefaultFactors);
  }
  std::array<float, 3> factors{};
  std::string error;
  if (!ParseFactors(text ? *text : std::string_view(), factors, error)) {
    service.ErrorEvent(ErrorSeverity::Error, error);
    // One line per reading, with the start of the value: a huge one makes no huge line.
    constexpr size_t kQuoted = 120;
    if (error.size() > kQuoted) error = error.substr(0, kQuoted) + "...";
    CurrentLog().Warning("remote value " + key + " refused (" + error +
                         "); the factors stay as they were");
    return;
  }
  factor1 = factors[0];
  factor2 = factors[1];
  factor3 = factors[2];
  onLoad();
}

bool ParseInvariantFloat(std::string_view piece, float& out) {
  size_t begin = 0, end = piece.size();
  while (begin < end && IsNumberSpace(piece[begin])) ++begin;
  while (end > begin && IsNumberSpace(piece[end - 1])) --end;
  std::string_view s = piece.substr(begin, end - begin);
  return ParsePlainDecimal(s, out);  // out of range: infinity or zero, which the caller refuses
}

bool ParseFactors(std::string_view text, std::array<float, 3>& out, std::string& error) {
  if (text.empty()) {
    error = "Config:Null";
    return false;
  }
  std::array<std::string_view, 3> pieces;
  size_t count = 0, start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string_view piece = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (count < pieces.size()) pieces[count] = piece;
    ++count;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (count != pieces.size()) {
    error = "Config:Length:" + std::string(text);
    return false;
  }
  std::array<float, 3> parsed{};
  for (size_t i = 0; i < pieces.size(); ++i) {
    float v = 0;
    // A factor that is no number, or one that would make a cost overflow or go to zero
    // or below, is refused as its piece's parse error. Written so that NaN fails too.
    if (!ParseInvariantFloat(pieces[i], v) || !(v > 0.0f && v <= Config::kMaxFactor)) {
      error = "Config:Parse" + std::to_string(i + 1) + ":" + std::string(text);
      return false;
    }
    parsed[i] = v;
  }
  out = parsed;
  return true;
}

}  // namespace hl
