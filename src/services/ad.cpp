// The advertising facade: start-up, the pacing check, the two requests, and one handler
// per notification of the network.
#include "services/ad.h"

#include <algorithm>

#include "core/data.h"
#include "platform/engine.h"
#include "services/analytics.h"

namespace hl {

void Ad::Reflect(Fields<Ad>& f) {
  f("sdkKey", &Ad::sdkKey)("interstitialId", &Ad::interstitialId)("rewardedId", &Ad::rewardedId)(
      "interstitialInterval", &Ad::interstitialInterval)("interstitialDelta",
                                                         &Ad::interstitialDelta);
}

Ad* Ad::active() { return FindInstance(active_); }

Ads& Ad::service() { return CurrentEngine().ads(); }

void Ad::Awake() {
  // Added before Initialize, so a notification sent from inside that call is not missed.
  service().onInitialized.Add(this, &Ad::OnInitialized);
  service().SetSdkKey(sdkKey);
  service().Initialize();
  interstitialActive = true;
}

void Ad::OnDestroy() {
  service().onInitialized.Remove(this, &Ad::OnInitialized);
  // Does nothing if the network never reported that it was initialized, since subscribed_ is still
  // false then.
  Subscribe(false);
}

void Ad::OnInitialized() {
  Subscribe(true);
  LoadRewarded();
  LoadInterstitial();
  // The first check runs at once and already adds a full delta: with a delta of 10 and an interval
  // of 60, the sixth check, 50 seconds in, is the first one due.
  InvokeRepeating("TryShowInterstitial", 0, static_cast<float>(interstitialDelta),
                  [this] { TryShowInterstitial(); });
}

// The network's notification lists outlive this object; it takes its handlers with it.
void Ad::Subscribe(bool on) {
  // Keeps each handler in its list once, however often the same state is asked for.
  if (on == subscribed_) return;
  subscribed_ = on;
  AdNotifications& r = service().rewarded;
  AdNotifications& i = service().interstitial;
  // Generic parameters let one helper serve events with different signatures, and adding and
  // removing share one list of handlers, so the two cannot drift apart.
  auto set = [on, this](auto& event, auto method) {
    if (on)
      event.Add(this, method);
    else
      event.Remove(this, method);
  };
  set(r.onLoaded, &Ad::OnRewardedLoaded);
  set(r.onLoadFailed, &Ad::OnRewardedLoadFailed);
  set(r.onDisplayed, &Ad::OnRewardedDisplayed);
  set(r.onDisplayFailed, &Ad::OnRewardedDisplayFailed);
  set(r.onClicked, &Ad::OnRewardedClicked);
  set(r.onHidden, &Ad::OnRewardedHidden);
  set(r.onRewardReceived, &Ad::OnRewardReceived);
  set(r.onRevenuePaid, &Ad::OnRewardedRevenuePaid);
  set(i.onLoaded, &Ad::OnInterstitialLoaded);
  set(i.onLoadFailed, &Ad::OnInterstitialLoadFailed);
  set(i.onDisplayed, &Ad::OnInterstitialDisplayed);
  set(i.onDisplayFailed, &Ad::OnInterstitialDisplayFailed);
  set(i.onClicked, &Ad::OnInterstitialClicked);
  set(i.onHidden, &Ad::OnInterstitialHidden);
  set(i.onRevenuePaid, &Ad::OnInterstitialRevenuePaid);
}

// The timer advances while interstitials are paused too, so one is due at the first
// check after the pause ends.
void Ad::TryShowInterstitial() {
  interstitialTimer_ += interstitialDelta;
  if (interstitialActive && interstitialTimer_ >= interstitialInterval) {
    // The timer restarts only on success; when no interstitial is ready it stays past the
    // interval, and the next check tries again.
    if (ShowInterstitial("Interval")) interstitialTimer_ = 0;
  }
}

bool Ad::RewardedIsReady() const {
  // With ads off a reward needs no ad, and ShowRewarded grants it on the spot, so it counts as
  // ready.
  if (!Data::ad()) return true;
  return service().IsReady(AdFormat::Rewarded, rewardedId);
}

void Ad::ShowRewarded(std::string_view place, std::function<void()> onReward) {
  if (!Data::ad()) {
    if (onReward) onReward();
    return;
  }
  // The place and the callback are stored before Show, so that notifications arriving during that
  // call already find them. Both formats share place_, which holds the latest request.
  place_ = place;
  onReward_ = std::move(onReward);
  Analytics::RequestRewarded(place_);
  Invoke("ActivateInterstitial", 1, [this] { ActivateInterstitial(); });
  if (service().IsReady(AdFormat::Rewarded, rewardedId)) {
    service().Show(AdFormat::Rewarded, rewardedId);
  } else {
    // A request that cannot be shown is dropped along with its callback, so a later reward does
    // not pay it.
    onReward_ = nullptr;
    Analytics::FailRewarded(place_, "Ready");
  }
}

// Returns true when the caller may restart its pacing: the ad was requested, or ads are off and
// nothing is shown. A failure to display comes later, through its own notification, and does not
// change this result.
bool Ad::ShowInterstitial(std::string_view place) {
  if (!Data::ad()) return true;
  place_ = place;
  Analytics::RequestInterstitial(place_);
  if (!service().IsReady(AdFormat::Interstitial, interstitialId)) {
    Analytics::FailInterstitial(place_, "Ready");
    return false;
  }
  service().Show(AdFormat::Interstitial, interstitialId);
  return true;
}

// Doubles with each failure in a row: the first gives 2 seconds, the second 4, and from the sixth
// on it stays at 64. The clamp also keeps the shift within the width of an int.
float Ad::RetryDelay(int retries) { return static_cast<float>(1 << std::clamp(retries, 0, 6)); }

void Ad::LoadRewarded() { service().Load(AdFormat::Rewarded, rewardedId); }
void Ad::LoadInterstitial() { service().Load(AdFormat::Interstitial, interstitialId); }

// ---- rewarded ----

void Ad::OnRewardedLoaded(const AdInfo&) { rewardedRetry_ = 0; }

void Ad::OnRewardedLoadFailed(std::string_view, const AdError&) {
  Analytics::FailRewarded(place_, "Load");
  // Raised before the delay is computed; a successful load sets it back to 0.
  ++rewardedRetry_;
  Invoke("LoadRewarded", RetryDelay(rewardedRetry_), [this] { LoadRewarded(); });
}

void Ad::OnRewardedDisplayed(const AdInfo&) { Analytics::ShowRewarded(place_); }

void Ad::OnRewardedDisplayFailed(const AdInfo&, const AdError&) {
  Analytics::FailRewarded(place_, "Display");
  // Loads again at once, without the growing delay that failed loads get.
  LoadRewarded();
}

void Ad::OnRewardedClicked(const AdInfo&) { Analytics::ClickRewarded(place_); }

// An ad is used up once shown, so the next one is loaded as soon as this one closes.
void Ad::OnRewardedHidden(const AdInfo&) { LoadRewarded(); }

// The network's label and amount mean nothing here: the requester knows its reward.
void Ad::OnRewardReceived(const AdInfo&, const AdReward&) {
  Analytics::ReceiveRewarded(place_);
  interstitialActive = true;
  // The reward restarts the pacing, so the next timed interstitial is a whole interval of checks
  // away.
  interstitialTimer_ = 0;
  // Taken out and cleared before the call: the callback may itself request another ad, and
  // clearing afterwards would wipe the new callback. A repeated notification finds nothing to pay
  // twice. The explicit null matters because a moved-from std::function has an unspecified state.
  std::function<void()> reward = std::move(onReward_);
  onReward_ = nullptr;
  if (reward) reward();
}

void Ad::OnRewardedRevenuePaid(const AdInfo&) { Analytics::PaidRewarded(place_); }

// ---- interstitial ----

void Ad::OnInterstitialLoaded(const AdInfo&) { interstitialRetry_ = 0; }

void Ad::OnInterstitialLoadFailed(std::string_view, const AdError&) {
  Analytics::FailInterstitial(place_, "Load");
  // Counted apart from the rewarded failures, so trouble with one format does not slow the retries
  // of the other.
  ++interstitialRetry_;
  Invoke("LoadInterstitial", RetryDelay(interstitialRetry_), [this] { LoadInterstitial(); });
}

void Ad::OnInterstitialDisplayed(const AdInfo&) { Analytics::ShowInterstitial(place_); }

void Ad::OnInterstitialDisplayFailed(const AdInfo&, const AdError&) {
  Analytics::FailInterstitial(place_, "Display");
  LoadInterstitial();
}

void Ad::OnInterstitialClicked(const AdInfo&) { Analytics::ClickInterstitial(place_); }

void Ad::OnInterstitialHidden(const AdInfo&) { LoadInterstitial(); }

void Ad::OnInterstitialRevenuePaid(const AdInfo&) { Analytics::PaidInterstitial(place_); }

}  // namespace hl
