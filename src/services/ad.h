// The game's one door to the ad-mediation service. It keeps a rewarded and an
// interstitial advertisement loaded (a failed load retries after 2, 4, 8, ... 64 s), plays
// a rewarded advertisement for a requester and hands the reward back, and shows an
// interstitial on a pace of play time that the reward zones pause while the player
// stands in one. Every step is reported to analytics under the place of the request.
// With the stored flag "Ad" off, rewards come at once and no interstitial is shown.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/ads.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Ad : public Behaviour {
 public:
  std::string sdkKey = "hayloft-house-key";
  std::string interstitialId = "hayloft-interstitial";
  std::string rewardedId = "hayloft-rewarded";
  int interstitialInterval = 200;  // seconds of pacing between two interstitials
  int interstitialDelta = 10;      // period of the pacing check and what each check adds
  // Interstitials may be shown; the reward zones clear it while the player stands in one.
  bool interstitialActive = true;

  static void Reflect(Fields<Ad>& f);
  static Ad* active();

  bool RewardedIsReady() const;
  // onReward runs at most once: when the network grants the reward, or at once with
  // advertisements off. A request with nothing ready drops it.
  void ShowRewarded(std::string_view place, std::function<void()> onReward);
  // True when shown (or with advertisements off), false when none was ready.
  bool ShowInterstitial(std::string_view place);

  // Seen by tests and the cheat menu.
  int interstitialTimer() const { return interstitialTimer_; }
  const std::string& place() const { return place_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static Ads& service();
  void OnInitialized();
  void TryShowInterstitial();
  void ActivateInterstitial() { interstitialActive = true; }
  void LoadRewarded();
  void LoadInterstitial();
  // 2 to the power min(retries, 6) seconds.
  static float RetryDelay(int retries);
  void Subscribe(bool on);

  void OnRewardedLoaded(const AdInfo&);
  void OnRewardedLoadFailed(std::string_view, const AdError&);
  void OnRewardedDisplayed(const AdInfo&);
  void OnRewardedDisplayFailed(const AdInfo&, const AdError&);
  void OnRewardedClicked(const AdInfo&);
  void OnRewardedHidden(const AdInfo&);
  void OnRewardReceived(const AdInfo&, const AdReward&);
  void OnRewardedRevenuePaid(const AdInfo&);
  void OnInterstitialLoaded(const AdInfo&);
  void OnInterstitialLoadFailed(std::string_view, const AdError&);
  void OnInterstitialDisplayed(const AdInfo&);
  void OnInterstitialDisplayFailed(const AdInfo&, const AdError&);
  void OnInterstitialClicked(const AdInfo&);
  void OnInterstitialHidden(const AdInfo&);
  void OnInterstitialRevenuePaid(const AdInfo&);

  std::function<void()> onReward_;
  std::string place_;
  int rewardedRetry_ = 0;
  int interstitialRetry_ = 0;
  int interstitialTimer_ = 0;
  bool subscribed_ = false;
  static inline Ref<Ad> active_;
};

}  // namespace hl
