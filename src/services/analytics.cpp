// Every report goes through Event, so each identifier ends in the play-time clock; the
// advertisement reports add the service's own event after their two design events.
#include "services/analytics.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/data.h"
#include "core/wallet.h"
#include "platform/analytics.h"
#include "platform/engine.h"
#include "services/config.h"

namespace hl {
namespace {

constexpr std::string_view kAdNetwork = "Ad";

AnalyticsService& Service() { return CurrentEngine().analytics(); }

// The two "Ad" design events of one advertisement step: for the place, then for the
// kind. `step` is "Request", "Show", … or "Fail" followed by the reason.
void AdEvents(std::string_view step, std::string_view place, std::string_view kind) {
  std::string head(step);
  head += ':';
  Analytics::Event("Ad", head + std::string(place), 0);
  Analytics::Event("Ad", head + std::string(kind), 0);
}

std::string FailStep(std::string_view reason) { return "Fail" + std::string(reason); }

}  // namespace

Analytics* Analytics::active() { return FindInstance(active_); }

int Analytics::PlayTime() { return Data::time(); }

std::string Analytics::TimeText(int seconds) {
  // Six digits at least, the sign before them: -5 gives Time-000005.
  long long v = seconds;
  char digits[24];
  std::snprintf(digits, sizeof digits, "%s%06lld", v < 0 ? "-" : "", v < 0 ? -v : v);
  return std::string("Time") + digits;
}

void Analytics::Event(std::string_view message, std::string_view param, float value) {
  // One buffer for every event: the money report every ten seconds of play then costs no
  // allocation once the buffer has grown. The game runs on one thread.
  static std::string id;
  id.clear();
  id.append(message).append(":").append(param).append(":").append(time());
  Service().DesignEvent(id, value);
}

void Analytics::Build(std::string_view id, int level) {
  Event("Build", std::string(id) + std::to_string(level), static_cast<float>(PlayTime()));
}

void Analytics::Upgrade(std::string_view id, int level) {
  Event("Upgrade", std::string(id) + std::to_string(level), static_cast<float>(PlayTime()));
}

void Analytics::RequestRewarded(std::string_view place) {
  AdEvents("Request", place, "Rewarded");
  Service().AdEvent(AdAction::Request, AdType::RewardedVideo, kAdNetwork, place);
}

void Analytics::ShowRewarded(std::string_view place) {
  AdEvents("Show", place, "Rewarded");
  Service().AdEvent(AdAction::Show, AdType::RewardedVideo, kAdNetwork, place);
}

void Analytics::ReceiveRewarded(std::string_view place) {
  AdEvents("Receive", place, "Rewarded");
  Service().AdEvent(AdAction::RewardReceived, AdType::RewardedVideo, kAdNetwork, place);
}

void Analytics::FailRewarded(std::string_view place, std::string_view reason) {
  AdEvents(FailStep(reason), place, "Rewarded");
  Service().AdEvent(AdAction::FailedShow, AdType::RewardedVideo, kAdNetwork, place);
}

void Analytics::ClickRewarded(std::string_view place) {
  AdEvents("Click", place, "Rewarded");
  Service().AdEvent(AdAction::Clicked, AdType::RewardedVideo, kAdNetwork, place);
}

void Analytics::PaidRewarded(std::string_view place) { AdEvents("Paid", place, "Rewarded"); }

void Analytics::RequestInterstitial(std::string_view place) {
  AdEvents("Request", place, "Interstitial");
  Service().AdEvent(AdAction::Request, AdType::Interstitial, kAdNetwork, place);
}

void Analytics::ShowInterstitial(std::string_view place) {
  AdEvents("Show", place, "Interstitial");
  Service().AdEvent(AdAction::Show, AdType::Interstitial, kAdNetwork, place);
}

void Analytics::FailInterstitial(std::string_view place, std::string_view reason) {
  AdEvents(FailStep(reason), place, "Interstitial");
  Service().AdEvent(AdAction::FailedShow, AdType::Interstitial, kAdNetwork, place);
}

void Analytics::ClickInterstitial(std::string_view place) {
  AdEvents("Click", place, "Interstitial");
  Service().AdEvent(AdAction::Clicked, AdType::Interstitial, kAdNetwork, place);
}

void Analytics::PaidInterstitial(std::string_view place) {
  AdEvents("Paid", place, "Interstitial");
}

void Analytics::Awake() {
  Engine& engine = CurrentEngine();
  // Before the first event, so that the start is stamped with the run's play time.
  engine.analytics().SetPlayTime(PlayTime());
  engine.analytics().Initialize();
  if (Config* config = Config::active()) config->Initialize();
  SocialService& social = engine.social();
  if (social.isInitialized()) {
    social.ReportAppActivation();
  } else {
    // The completion outlives nothing of ours: it reaches the service, not this object.
    social.Initialize([&social] { social.ReportAppActivation(); });
  }
  // The first step lands in the first frame, so every start counts one second.
  InvokeRepeating("UpdateTime", 0, static_cast<float>(deltaTime), [this] { UpdateTime(); });
  Event("Player", "Start", static_cast<float>(Wallet::money()));
}

void Analytics::UpdateTime() {
  // Saturates: decades of play, or a damaged save near the limit, never wrap negative.
  int played = PlayTime();
  int now = deltaTime > 0 && played > std::numeric_limits<int>::max() - deltaTime
                ? std::numeric_limits<int>::max()
                : played + deltaTime;
  Data::SetTime(now);
  Service().SetPlayTime(now);
  if (now % 10 == 0) Event("Player", "Money", static_cast<float>(Wallet::money()));
}

void Analytics::OnDestroy() { Event("Player", "Exit", static_cast<float>(Wallet::money())); }

}  // namespace hl
