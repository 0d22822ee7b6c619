// The advertising facade against a fake network: start-up, the growing retry delays of
// failed loads, the pacing of interstitials and its pause by the reward zones, rewarded
// requests and their one reward, and the stored flag that switches advertisements off.
#include "services/ad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/engine.h"
#include "support/world.h"

namespace hl {
namespace {

constexpr AdFormat kRewarded = AdFormat::Rewarded;
constexpr AdFormat kInterstitial = AdFormat::Interstitial;

// The facade on a fresh object over a fake network that has finished initialising.
class AdTest : public ::testing::Test {
 protected:
  test::World w;
  // Borrowed pointer: the engine owns the fake network after SetUp, so it is valid only as long as
  // w.
  FakeAds* ads = nullptr;
  Ad* ad = nullptr;

  // The fake goes into the engine before the facade is made, because the facade starts the network
  // on creation: initializeCalls is already 1 before Init() runs. The raw pointer is taken before
  // the move empties the unique_ptr.
  void SetUp() override {
    auto fake = std::make_unique<FakeAds>();
    ads = fake.get();
    w.engine.SetAds(std::move(fake));
    ad = w.Make<Ad>("Ad");
  }
  // Stands for the network's late answer. The tests' timings count from here: the frame below runs
  // check one, which leaves the pacing timer at 10, and further checks follow 10 s apart.
  void Init() {
    ads->CompleteInitialization();
    w.Frame();  // the first pacing check runs at once
  }
  double now() const { return w.engine.clock.time(); }
  // The advertisement reports to analytics since the last call, without their play-time
  // suffix.
  std::vector<std::string> Reports() {
    // Cuts each identifier at its last colon, so "Ad:Request:Milk:Time000123" becomes
    // "Ad:Request:Milk" and an empty place leaves "Ad:FailLoad:". Reading consumes: a call whose
    // result is ignored just skips what was reported so far.
    std::vector<std::string> out;
    const auto& events = static_cast<FakeAnalytics&>(w.engine.analytics()).designEvents;
    for (; seen < events.size(); ++seen) {
      const std::string& id = events[seen].id;
      if (id.rfind("Ad:", 0) == 0) out.push_back(id.substr(0, id.rfind(':')));
    }
    return out;
  }
  size_t seen = 0;
  // Seconds from now until the facade next loads `format`; -1 if not within `limit`.
  double UntilNextLoad(AdFormat format, float limit = 100) {
    // The count is taken before any frame runs, so only a load started while waiting ends the
    // loop. Time moves a frame at a time, which makes the answer exact to about one frame.
    int before = ads->loadCount(format);
    double start = now();
    while (now() - start < limit) {
      w.Frame();
      if (ads->loadCount(format) > before) return now() - start;
    }
    return -1;
  }
};

TEST_F(AdTest, StartsTheNetworkAndLoadsBothKindsOnceItIsReady) {
  EXPECT_EQ(ads->sdkKey, ad->sdkKey);
  EXPECT_EQ(ads->initializeCalls, 1);
  EXPECT_TRUE(ads->loads.empty()) << "nothing loads before initialisation completes";
  EXPECT_TRUE(ad->interstitialActive);
  Init();
  EXPECT_EQ(ads->loads, (std::vector<FakeAds::Call>{{kRewarded, ad->rewardedId},
                                                    {kInterstitial, ad->interstitialId}}));
  EXPECT_EQ(ad->interstitialTimer(), 10) << "the first pacing check ran at once";
}

TEST_F(AdTest, FailedLoadsRetryAfterGrowingDelaysAndASuccessResetsThem) {
  Init();
  struct Case {
    const char* what;
    std::vector<bool> outcomes;  // of consecutive loads: true loaded, false failed
    // In seconds. The delay doubles with each failure in a row, 2, 4, 8 and so on up to 64, and a
    // success starts it at 2 again: failed, failed, loaded, failed waits 2, 4, then 2.
    double delay;                // until the load after the last failure
  };
  const Case cases[] = {
      {"one failure", {false}, 2},
      {"three failures delay the fourth load", {false, false, false}, 8},
      {"a success, then a failure", {false, false, true, false}, 2},
      {"six failures", {false, false, false, false, false, false}, 64},
      {"seven failures stay at 64", {false, false, false, false, false, false, false}, 64},
  };
  for (AdFormat format : {kRewarded, kInterstitial}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (format == kRewarded ? ", rewarded" : ", interstitial"));
      // Start from a clean count: a success.
      ads->Loaded(format);
      double delay = -1;
      for (size_t i = 0; i < c.outcomes.size(); ++i) {
        if (c.outcomes[i]) {
          ads->Loaded(format);
          continue;
        }
        ads->LoadFailed(format);
        // Waiting out each retry keeps the failures consecutive, with no older retry still
        // pending. Only the last delay is kept for the check; the limit of 100 s leaves room for
        // the longest, 64 s.
        delay = UntilNextLoad(format);
      }
      EXPECT_NEAR(delay, c.delay, 1.5 / 60);
    }
  }
}

TEST_F(AdTest, ALoadFailureBeforeAnyRequestReportsAnEmptyPlace) {
  Init();
  Reports();
  ads->LoadFailed(kRewarded);
  ads->LoadFailed(kInterstitial);
  EXPECT_EQ(Reports(), (std::vector<std::string>{"Ad:FailLoad:", "Ad:FailLoad:Rewarded",
                                                 "Ad:FailLoad:", "Ad:FailLoad:Interstitial"}));
}

TEST_F(AdTest, TheFirstInterstitialComesAtTheTwentiethCheckAndTheNextAfter200s) {
  // Slot 1 of ready is the interstitial, slot 0 the rewarded advertisement.
  ads->ready[1] = true;
  double start = now();
  Init();
  // Init ran check one and 18 more fall within this time, so the timer reads 19 x 10 = 190. The
  // twentieth check, 190 s after the first, brings it to 200 and shows the advertisement.
  w.Advance(189.5f);
  EXPECT_TRUE(ads->shows.empty()) << "nineteen checks, nothing due";
  EXPECT_EQ(ad->interstitialTimer(), 190);
  w.Advance(1);
  ASSERT_EQ(ads->shows.size(), 1u);
  EXPECT_EQ(ads->shows[0], (FakeAds::Call{kInterstitial, ad->interstitialId}));
  EXPECT_NEAR(now() - start, 190.5, 0.1);
  EXPECT_EQ(ad->interstitialTimer(), 0);
  EXPECT_EQ(Reports(),
            (std::vector<std::string>{"Ad:Request:Interval", "Ad:Request:Interstitial"}));
  ads->Displayed(kInterstitial);
  EXPECT_EQ(Reports(), (std::vector<std::string>{"Ad:Show:Interval", "Ad:Show:Interstitial"}));
  ads->Hidden(kInterstitial);
  EXPECT_EQ(ads->loadCount(kInterstitial), 2) << "a closed interstitial is replaced at once";
  ads->Loaded(kInterstitial);
  // The timer restarted at the show, about 190 s in, so twenty more checks are needed. This stops
  // half a second short of the last one.
  w.Advance(199);
  EXPECT_EQ(ads->shows.size(), 1u);
  w.Advance(1);
  EXPECT_EQ(ads->shows.size(), 2u);
}

TEST_F(AdTest, NothingReadyWhenDueReportsAndTriesAgainAtTheNextCheck) {
  Init();
  w.Advance(190);
  EXPECT_EQ(Reports(),
            (std::vector<std::string>{"Ad:Request:Interval", "Ad:Request:Interstitial",
                                      "Ad:FailReady:Interval", "Ad:FailReady:Interstitial"}));
  // A failed attempt does not reset the timer, so the next check, 10 s later, is due as well; only
  // then does it return to 0.
  EXPECT_EQ(ad->interstitialTimer(), 200) << "left as it was";
  ads->ready[1] = true;
  w.Advance(10);
  EXPECT_EQ(ads->shows.size(), 1u);
  EXPECT_EQ(ad->interstitialTimer(), 0);
}

TEST_F(AdTest, AZonePausesThePacingAndTheFirstCheckAfterThePauseTries) {
  ads->ready[1] = true;
  Init();
  // The checks at 10 to 90 s add 90 to the 10 from Init. The 200 s of pause below hold twenty more
  // checks, which gives 300.
  w.Advance(95);                   // nine more checks: 100 s counted
  ad->interstitialActive = false;  // the player steps into a reward zone
  w.Advance(200);
  EXPECT_TRUE(ads->shows.empty()) << "due since 190 s, but paused";
  EXPECT_EQ(ad->interstitialTimer(), 300) << "the timer kept counting";
  ad->interstitialActive = true;  // and steps out, half way to the next check
  // Now at 295 s, and the next check falls at 300 s. Lifting the pause shows nothing by itself;
  // the overdue advertisement waits for that check.
  w.Advance(4.5f);
  EXPECT_TRUE(ads->shows.empty());
  w.Advance(1);
  EXPECT_EQ(ads->shows.size(), 1u);
}

TEST_F(AdTest, ARewardedAdvertisementRewardsOnceAndRestartsThePacing) {
  ads->ready[0] = true;
  Init();
  w.Advance(150);
  ad->interstitialActive = false;
  Reports();
  int rewards = 0;
  ad->ShowRewarded("Milk", [&] { ++rewards; });
  EXPECT_EQ(ads->shows, (std::vector<FakeAds::Call>{{kRewarded, ad->rewardedId}}));
  EXPECT_EQ(Reports(), (std::vector<std::string>{"Ad:Request:Milk", "Ad:Request:Rewarded"}));
  w.Advance(1.05f);
  EXPECT_TRUE(ad->interstitialActive) << "interstitials resume 1 s after a rewarded request";
  // Paused again, so that the check after the reward proves that the reward itself lifts the
  // pause, not the 1 s resume seen above.
  ad->interstitialActive = false;
  ads->Displayed(kRewarded);
  ads->Clicked(kRewarded);
  ads->RevenuePaid(kRewarded);
  EXPECT_EQ(rewards, 0) << "nothing before the network grants it";
  ads->RewardReceived();
  // A repeated grant is reported again, hence two pairs of Ad:Receive below, but the callback has
  // been used up and runs no second time.
  ads->RewardReceived();
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(ad->interstitialActive);
  // The timer stood at 160 before the reward: the check in Init and fifteen more.
  EXPECT_EQ(ad->interstitialTimer(), 0);
  EXPECT_EQ(Reports(), (std::vector<std::string>{
                           "Ad:Show:Milk", "Ad:Show:Rewarded", "Ad:Click:Milk", "Ad:Click:Rewarded",
                           "Ad:Paid:Milk", "Ad:Paid:Rewarded", "Ad:Receive:Milk",
                           "Ad:Receive:Rewarded", "Ad:Receive:Milk", "Ad:Receive:Rewarded"}));
  int loads = ads->loadCount(kRewarded);
  // Closing and failing to display each start a new load at once. Closing sends no report, and the
  // place "Milk" is still remembered for the failure after it.
  ads->Hidden(kRewarded);
  EXPECT_EQ(ads->loadCount(kRewarded), loads + 1);
  ads->DisplayFailed(kRewarded);
  EXPECT_EQ(ads->loadCount(kRewarded), loads + 2);
  EXPECT_EQ(Reports(),
            (std::vector<std::string>{"Ad:FailDisplay:Milk", "Ad:FailDisplay:Rewarded"}));
}

TEST_F(AdTest, ARewardedRequestWithNothingReadyDropsItsCallback) {
  Init();
  Reports();
  int rewards = 0;
  EXPECT_FALSE(ad->RewardedIsReady());
  ad->ShowRewarded("Milk", [&] { ++rewards; });
  EXPECT_TRUE(ads->shows.empty());
  EXPECT_EQ(Reports(), (std::vector<std::string>{"Ad:Request:Milk", "Ad:Request:Rewarded",
                                                 "Ad:FailReady:Milk", "Ad:FailReady:Rewarded"}));
  // A grant arriving after the refused request must find no callback left over, or the player
  // would be paid for an advertisement that was not shown.
  ads->RewardReceived();
  EXPECT_EQ(rewards, 0) << "the requester is not called back";
}

TEST_F(AdTest, AdvertisementsOffRewardAtOnceAndShowNothing) {
  // The facade already exists here, so the flag has to be read when it is used, not copied at
  // creation.
  Data::SetAd(false);
  Init();
  Reports();
  EXPECT_TRUE(ad->RewardedIsReady()) << "nothing is loaded, yet a zone may offer itself";
  int rewards = 0;
  ad->ShowRewarded("Milk", [&] { ++rewards; });
  EXPECT_EQ(rewards, 1);
  // Reports success although nothing is shown, as the empty lists below confirm.
  EXPECT_TRUE(ad->ShowInterstitial("CheckInt"));
  w.Advance(190);
  EXPECT_EQ(ad->interstitialTimer(), 0) << "the pacing timer returns to 0 when due";
  EXPECT_TRUE(ads->shows.empty());
  EXPECT_TRUE(Reports().empty());
  EXPECT_FALSE(ad->IsInvoking("ActivateInterstitial"));
}

TEST_F(AdTest, AnyStoredValueButOneMeansOff) {
  // Init is not called: with advertisements off the reward does not depend on the network. With 1
  // stored the second request goes the normal way, and the count stays at 1 for want of a grant.
  Data::Set("Ad", 2);
  int rewards = 0;
  ad->ShowRewarded("Milk", [&] { ++rewards; });
  EXPECT_EQ(rewards, 1);
  Data::Set("Ad", 1);
  ad->ShowRewarded("Milk", [&] { ++rewards; });
  EXPECT_EQ(rewards, 1);
}

}  // namespace
}  // namespace hl
