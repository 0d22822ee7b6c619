// The analytics facade: identifiers with the play-time padding, purchases, every
// advertisement report with its two design events and the service's own event, and what
// the facade starts and reports over a run (services, the clock, start, money, exit).
#include "services/analytics.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/data.h"
#include "platform/analytics.h"
#include "platform/clock.h"
#include "services/config.h"
#include "support/world.h"

namespace hl {
namespace {

using test::World;
using Ids = std::vector<std::string>;

// Six digits is a minimum width, not a limit: 7 becomes 000007, while 1234567 keeps its seven
// digits.
TEST(AnalyticsEvents, TheClockIsPaddedToSixDigitsAndWrittenInFullBeyond) {
  struct Row {
    int time;
    const char* id;
  };
  const Row rows[] = {{0, "Player:Start:Time000000"},
                      {7, "Player:Start:Time000007"},
                      {42, "Player:Start:Time000042"},
                      {999999, "Player:Start:Time999999"},
                      {1234567, "Player:Start:Time1234567"}};
  for (const Row& r : rows) {
    // A fresh world for each row starts with no events, so index 0 is the row's own. No Analytics
    // object is made: the static reports work without one.
    World w;
    Data::SetTime(r.time);
    Analytics::Event("Player", "Start", 5);
    ASSERT_EQ(w.analytics().designEvents.size(), 1u);
    EXPECT_EQ(w.analytics().designEvents[0].id, r.id);
    EXPECT_FLOAT_EQ(w.analytics().designEvents[0].value, 5);
  }
}

TEST(AnalyticsEvents, PurchasesNameTheBuildingAndLevelValuedAtThePlayTime) {
  World w;
  Data::SetTime(123);
  Analytics::Build("Barn", 0);
  Analytics::Upgrade("EggFactory", 2);
  const auto& e = w.analytics().designEvents;
  ASSERT_EQ(e.size(), 2u);
  // The level follows the name with no separator, and the value sent is the play time, 123, not a
  // price.
  EXPECT_EQ(e[0].id, "Build:Barn0:Time000123");
  EXPECT_FLOAT_EQ(e[0].value, 123);
  EXPECT_EQ(e[1].id, "Upgrade:EggFactory2:Time000123");
  EXPECT_FLOAT_EQ(e[1].value, 123);
  EXPECT_TRUE(w.analytics().adEvents.empty());
}

TEST(AnalyticsEvents, EachAdvertisementReportSendsItsEvents) {
  struct Row {
    // A plain function pointer, so the lambdas capture nothing and write out their places. The
    // placement check at the end of the loop relies on this: rewarded rows use "Milk",
    // interstitial rows "Interval".
    void (*report)();
    Ids ids;
    // False for the Paid reports, which send design events only. Their action and type are left at
    // defaults and are not read, since the loop moves on first.
    bool hasAdEvent;
    AdAction action;
    AdType type;
  };
  // Each report sends two design events, one with the place and one with the format, in that
  // order. A failure's reason is joined to the word Fail, so "Ready" gives FailReady; the
  // service's own event is FailedShow for both "Ready" and "Display".
  const Row rows[] = {
      {[] { Analytics::RequestRewarded("Milk"); },
       {"Ad:Request:Milk:Time000123", "Ad:Request:Rewarded:Time000123"},
       true,
       AdAction::Request,
       AdType::RewardedVideo},
      {[] { Analytics::ShowRewarded("Milk"); },
       {"Ad:Show:Milk:Time000123", "Ad:Show:Rewarded:Time000123"},
       true,
       AdAction::Show,
       AdType::RewardedVideo},
      {[] { Analytics::ReceiveRewarded("Milk"); },
       {"Ad:Receive:Milk:Time000123", "Ad:Receive:Rewarded:Time000123"},
       true,
       AdAction::RewardReceived,
       AdType::RewardedVideo},
      {[] { Analytics::FailRewarded("Milk", "Ready"); },
       {"Ad:FailReady:Milk:Time000123", "Ad:FailReady:Rewarded:Time000123"},
       true,
       AdAction::FailedShow,
       AdType::RewardedVideo},
      {[] { Analytics::ClickRewarded("Milk"); },
       {"Ad:Click:Milk:Time000123", "Ad:Click:Rewarded:Time000123"},
       true,
       AdAction::Clicked,
       AdType::RewardedVideo},
      {[] { Analytics::PaidRewarded("Milk"); },
       {"Ad:Paid:Milk:Time000123", "Ad:Paid:Rewarded:Time000123"},
       false,
       {},
       {}},
      {[] { Analytics::RequestInterstitial("Interval"); },
       {"Ad:Request:Interval:Time000123", "Ad:Request:Interstitial:Time000123"},
       true,
       AdAction::Request,
       AdType::Interstitial},
      {[] { Analytics::ShowInterstitial("Interval"); },
       {"Ad:Show:Interval:Time000123", "Ad:Show:Interstitial:Time000123"},
       true,
       AdAction::Show,
       AdType::Interstitial},
      {[] { Analytics::FailInterstitial("Interval", "Display"); },
       {"Ad:FailDisplay:Interval:Time000123", "Ad:FailDisplay:Interstitial:Time000123"},
       true,
       AdAction::FailedShow,
       AdType::Interstitial},
      {[] { Analytics::ClickInterstitial("Interval"); },
       {"Ad:Click:Interval:Time000123", "Ad:Click:Interstitial:Time000123"},
       true,
       AdAction::Clicked,
       AdType::Interstitial},
      {[] { Analytics::PaidInterstitial("Interval"); },
       {"Ad:Paid:Interval:Time000123", "Ad:Paid:Interstitial:Time000123"},
       false,
       {},
       {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ids[0]);
    World w;
    Data::SetTime(123);
    r.report();
    EXPECT_EQ(w.analytics().designIds(), r.ids);
    for (const auto& d : w.analytics().designEvents) EXPECT_FLOAT_EQ(d.value, 0);
    const auto& ads = w.analytics().adEvents;
    // Must be an ASSERT: the lines below index the first event and would read past an empty list.
    ASSERT_EQ(ads.size(), r.hasAdEvent ? 1u : 0u);
    if (!r.hasAdEvent) continue;
    EXPECT_EQ(ads[0].action, r.action);
    EXPECT_EQ(ads[0].type, r.type);
    EXPECT_EQ(ads[0].network, "Ad");
    EXPECT_EQ(ads[0].placement, r.type == AdType::RewardedVideo ? "Milk" : "Interval");
  }
}

TEST(AnalyticsEvents, AMissingPlaceIsEmptyText) {
  World w;
  Data::SetTime(9);
  Analytics::FailRewarded("", "Load");
  // An empty place keeps its field, hence the two colons in a row, so the time stays in the same
  // position.
  EXPECT_EQ(w.analytics().designIds(),
            (Ids{"Ad:FailLoad::Time000009", "Ad:FailLoad:Rewarded:Time000009"}));
  ASSERT_EQ(w.analytics().adEvents.size(), 1u);
  EXPECT_EQ(w.analytics().adEvents[0].placement, "");
}

// The facade in a run: with its Config, as the persistent scene has them.
class AnalyticsRun : public ::testing::Test {
 protected:
  World w;
  Config* config = nullptr;
  Analytics* analytics = nullptr;

  void SetUp() override {
    // A fixed wall clock keeps the runs repeatable. The reader is set outside the world, so
    // TearDown has to take it away or it would stay for later tests.
    SetWallClockReader([] { return int64_t{1'700'000'017}; });
  }
  void TearDown() override { SetWallClockReader(nullptr); }
  // Called by each test, not by SetUp, because creation already reports: money, time and the state
  // of the social service must be set beforehand.
  void Start() {
    config = w.Make<Config>("Config");
    analytics = w.Make<Analytics>("Analytics");
  }
};

TEST_F(AnalyticsRun, CreationStartsTheServicesAndReportsTheStart) {
  Data::SetMoney(250);
  Data::SetTime(41);
  Start();
  FakeAnalytics& a = w.analytics();
  EXPECT_EQ(a.initializeCount, 1);
  EXPECT_EQ(a.dimensions, Ids{"Group1"});  // Config ran its first-run step
  EXPECT_EQ(a.designIds(), Ids{"Player:Start:Time000041"});
  EXPECT_FLOAT_EQ(a.designEvents[0].value, 250);
  EXPECT_EQ(a.playTime, 41);
  // The play time has to reach the service before it is initialised; set afterwards, it would be
  // missing from what initialising sends.
  EXPECT_EQ(a.playTimeAtInitialize, 41) << "the run's first event carries its play time";
  EXPECT_EQ(a.onRemoteUpdated.count(), 1u);

  // The social service was not ready: the activation waits for its completion.
  EXPECT_EQ(w.social().initializeCount, 1);
  EXPECT_EQ(w.social().activations, 0);
  // Completion arrives only when the test triggers it, which shows that the activation is held
  // back until then, and sent once.
  w.social().CompleteInitialize();
  EXPECT_EQ(w.social().activations, 1);
  EXPECT_EQ(Analytics::active(), analytics);
}

TEST_F(AnalyticsRun, AReadySocialServiceIsToldAtOnce) {
  // Set before Start(), as the facade looks at it on creation: a ready service is not initialised
  // again, only activated.
  w.social().initialized = true;
  Start();
  EXPECT_EQ(w.social().initializeCount, 0);
  EXPECT_EQ(w.social().activations, 1);
}

TEST_F(AnalyticsRun, TheClockStepsAtTheFirstFrameThenEverySecondAndReportsMoneyAtTens) {
  Data::SetTime(7);
  Data::SetMoney(30);
  Start();
  // The first step comes with the first frame, 7 to 8, and later ones a second apart: 0.9 s
  // changes nothing, and the next 0.1 s completes the second to give 9.
  w.Frame();
  EXPECT_EQ(Data::time(), 8);
  EXPECT_EQ(w.analytics().playTime, 8);
  w.Advance(0.9f);
  EXPECT_EQ(Data::time(), 8);
  w.Advance(0.1f);
  EXPECT_EQ(Data::time(), 9);
  w.Advance(1.0f);
  EXPECT_EQ(Data::time(), 10);
  // Money is reported when the stepped time is a multiple of ten, and the event carries the new
  // time. So 10 reports, 11 to 19 send nothing, and 20 reports again.
  EXPECT_EQ(w.analytics().designIds(), (Ids{"Player:Start:Time000007", "Player:Money:Time000010"}));
  EXPECT_FLOAT_EQ(w.analytics().designEvents[1].value, 30);
  w.Advance(9.0f);
  EXPECT_EQ(Data::time(), 19);
  EXPECT_EQ(w.analytics().designEvents.size(), 2u);
  w.Advance(1.0f);
  EXPECT_EQ(w.analytics().designIds().back(), "Player:Money:Time000020");
}

TEST_F(AnalyticsRun, TheClockStopsAtItsLargestValueInsteadOfWrapping) {
  constexpr int kMax = std::numeric_limits<int>::max();
  // One step short of the limit: the first frame reaches it, and the three steps after that must
  // leave it alone, since adding one more would overflow a signed int.
  Data::SetTime(kMax - 1);
  Start();
  w.Frame();
  EXPECT_EQ(Data::time(), kMax);
  w.Advance(3.0f);
  EXPECT_EQ(Data::time(), kMax);
  EXPECT_EQ(w.analytics().playTime, kMax);
}

TEST_F(AnalyticsRun, DestroyingTheFacadeReportsTheExitWithTheMoney) {
  Start();
  // Steps at the first frame, at 1 s and at 2 s take the clock from 0 to 3, the time in the exit
  // event.
  w.Advance(2.5f);
  // Changed after the start, so the exit event must read the money at destruction, not a value
  // kept from creation.
  Data::SetMoney(77);
  Destroy(analytics->gameObject());
  // A frame has to pass for the destruction to be carried out and the exit to be reported.
  w.Frame();
  EXPECT_EQ(w.analytics().designIds().back(), "Player:Exit:Time000003");
  EXPECT_FLOAT_EQ(w.analytics().designEvents.back().value, 77);
  int time = Data::time();
  w.Advance(3);
  EXPECT_EQ(Data::time(), time);  // the clock went with it
}

}  // namespace
}  // namespace hl
