// Reward zones as the player and the save see them: the fill while he stands in a zone,
// the free first use and the advertisement every later one needs, a request with no
// advertisement ready, the stored use count and finish time, a bonus resumed after a
// restart for the play time that was left or finished at start, the bubble, and the
// paced interstitials that wait while he stands in a zone and come again whenever the
// zone stops being the reason.
#include "rewards/reward.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/data.h"
#include "platform/ads.h"
#include "player/player.h"
#include "rewards/bubble.h"
#include "rewards/reward_menu.h"
#include "services/ad.h"
#include "support/reward_world.h"
#include "town/city.h"

namespace hl {
namespace {

using test::CityJson;
using test::RewardWorld;
using test::ZoneJson;

// A null transform counts as hidden, and so does an object that is switched on itself but sits
// under a switched-off parent.
bool Visible(const Transform* t) { return t && t->gameObject()->activeInHierarchy(); }
// The bar's share is read from its x scale: 0 is empty, 0.5 half full.
float Fill(Bubble* b) { return b->progress->localScale().x; }

// A level with one zone, "Milk", and its owner.
std::string Level(const std::string& fields) {
  // `fields` goes into the zone's JSON as raw text after the members already there, so a non-empty
  // value has to begin with a comma, as in `, "delay": 60`.
  return CityJson("Farm", "", {ZoneJson("Milk", "Milk", 0, fields)});
}

// The helpers look the zone and its owner up by name on each call, because a reload builds the
// level anew. After one, owner() gives an owner whose counters start from zero again, so the
// counts in a test are those since the last load.
class RewardTest : public ::testing::Test {
 protected:
  RewardWorld w;

  void Load(const std::string& fields = "") { w.LoadLevels({Level(fields)}); }
  Reward* milk() { return w.zone("Milk"); }
  test::RewardOwner* owner() { return w.owner("Milk"); }
  // The default of -1 tells a key that was never written from a stored 0; the tests below rely on
  // the difference.
  int stored() { return Data::Get("Milk", -1); }
  int storedFinish() { return Data::Get("MilkTime", -1); }
  // The zone shows at its first check, within a second; the player steps in and stays
  // until the bar is full.
  void FillUp() {
    w.Advance(1.0f);
    // A failed ASSERT returns from this helper only; the test that called it carries on with its
    // next line.
    ASSERT_TRUE(w.Shown("Milk"));
    w.StandIn("Milk");
    // The delay is read from the zone, so levels that set their own still fill; the extra 0.1 s
    // carries the clock past the moment the bar is full.
    w.Advance(milk()->delay + 0.1f);
  }
};

TEST_F(RewardTest, AFreshZoneHidesAtEnableThenShowsOnceAnAdvertisementIsReady) {
  // Set before the level loads, so that the zone's very first check already finds no rewarded
  // advertisement.
  w.ads->ready[0] = false;
  Load();
  EXPECT_FALSE(w.Shown("Milk"));
  EXPECT_FALSE(Visible(milk()->bubble->transform())) << "the bubble goes with the zone";
  w.Advance(3);
  EXPECT_FALSE(w.Shown("Milk")) << "no advertisement, no offer";
  w.ads->ready[0] = true;
  w.Advance(0.6f);
  EXPECT_TRUE(w.Shown("Milk"));
  EXPECT_TRUE(Visible(milk()->item.get()));
  EXPECT_EQ(milk()->bubble->duration->text, "0 min") << "10 s of bonus";
  EXPECT_EQ(stored(), -1) << "nothing is stored before a use";
  EXPECT_EQ(owner()->resumes.size(), 0u) << "a fresh install resumes nothing";
  EXPECT_EQ(owner()->finishes, 0) << "and finishes nothing";
}

TEST_F(RewardTest, TheFirstUseIsFreeAndEveryLaterOneNeedsAnAdvertisement) {
  Load(R"(, "firstFree": true, "duration": 90)");
  Bubble* b = milk()->bubble.get();
  EXPECT_TRUE(b->free->gameObject()->activeSelf());
  EXPECT_FALSE(b->ad->gameObject()->activeSelf());
  EXPECT_EQ(b->duration->text, "1 min") << "90 s reads as whole minutes";
  FillUp();
  EXPECT_EQ(w.RewardedShows(), 0) << "the free use plays no advertisement";
  EXPECT_EQ(w.Events("Ad:"), 0) << "and reports none";
  EXPECT_EQ(owner()->receives, 1);
  EXPECT_EQ(stored(), 1);
  // The finish is stored as a moment on the Data::time() clock, not as a length: a use at second
  // 100 would store 190.
  EXPECT_EQ(storedFinish(), Data::time() + 90);
  EXPECT_FALSE(w.Shown("Milk"));
  EXPECT_TRUE(b->ad->gameObject()->activeSelf()) << "the next use needs an advertisement";
  EXPECT_FALSE(b->free->gameObject()->activeSelf());

  w.Advance(90.5f);
  EXPECT_EQ(owner()->finishes, 1);
  EXPECT_TRUE(w.Shown("Milk")) << "offered again at once, the player still on it";
  // No second StandIn is needed: the player was never moved, so the bar fills again from the
  // moment the zone is back.
  w.Advance(milk()->delay + 0.1f);
  EXPECT_EQ(w.RewardedShows(), 1) << "the second fill asks for an advertisement";
  EXPECT_EQ(owner()->receives, 1) << "nothing until it grants its reward";
  w.Grant();
  EXPECT_EQ(owner()->receives, 2);
  EXPECT_EQ(stored(), 2);
}

TEST_F(RewardTest, LeavingBeforeTheBarIsFullRequestsNothingAndReturningStartsFromEmpty) {
  Load();
  w.Advance(1.0f);
  w.StandIn("Milk");
  // Two of the default 3 s fill the bar to about 0.67, clear of the 0.5 checked next.
  w.Advance(2.0f);
  EXPECT_GT(Fill(w.bubble("Milk")), 0.5f);
  w.Leave();
  w.Advance(0.05f);
  EXPECT_EQ(Fill(w.bubble("Milk")), 0);
  // Had the fill gone on unseen, 2 s and these 3 s would have passed the 3 s delay and requested a
  // reward.
  w.Advance(3.0f);
  EXPECT_EQ(w.RewardedShows(), 0);
  w.StandIn("Milk");
  w.Advance(1.5f);
  // 1.5 s of 3 is half the bar. Had the earlier 2 s been kept, the sum of 3.5 s would have filled
  // it and requested an advertisement.
  EXPECT_NEAR(Fill(w.bubble("Milk")), 1.5f / 3, 0.05f) << "from empty, over `delay`";
  EXPECT_EQ(w.RewardedShows(), 0);
}

TEST_F(RewardTest, AnAdvertisementNotReadyDropsTheRequestAndTheZoneOffersItselfAgain) {
  Load();
  w.Advance(1.0f);
  w.StandIn("Milk");
  // Stops 0.05 s short of the 3 s delay, so the next 0.1 s completes the bar before a check has
  // hidden the zone.
  w.Advance(2.95f);
  w.ads->ready[0] = false;  // gone between two checks, just before the bar is full
  w.Advance(0.1f);
  EXPECT_EQ(w.RewardedShows(), 0);
  EXPECT_EQ(w.Events("Ad:FailReady:Milk"), 1) << "the request is reported as failed";
  w.Advance(0.5f);
  EXPECT_FALSE(w.Shown("Milk")) << "hidden while nothing is ready";
  w.Grant();  // a late reward for nobody: the request was dropped
  EXPECT_EQ(owner()->receives, 0);

  w.Advance(0.5f);
  ASSERT_TRUE(w.Shown("Milk")) << "offered again once one is loaded";
  w.Advance(milk()->delay + 0.1f);
  EXPECT_EQ(w.RewardedShows(), 1) << "the player still on it fills it again";
  w.Grant();
  EXPECT_EQ(owner()->receives, 1);
}

TEST_F(RewardTest, WhileABonusRunsTheZoneStaysAwayAndItsEndOffersItAgain) {
  Load();
  FillUp();
  w.Grant();
  ASSERT_EQ(owner()->receives, 1);
  EXPECT_TRUE(milk()->isUsing());
  // The default bonus lasts 10 s: 9.5 s is still inside it, and the 0.6 s further down brings the
  // total to 10.1 s.
  w.Advance(9.5f);
  EXPECT_FALSE(w.Shown("Milk")) << "an advertisement is ready, and still the zone stays away";
  EXPECT_EQ(owner()->finishes, 0);
  w.Advance(0.6f);
  EXPECT_EQ(owner()->finishes, 1);
  EXPECT_TRUE(w.Shown("Milk"));
  EXPECT_EQ(storedFinish(), 0) << "nothing left to resume or finish at the next start";
}

TEST_F(RewardTest, AnOwnerThatNeverUsesLeavesTheZoneHiddenAndStoresNothing) {
  Load(R"(, "firstFree": true)");
  // Has to come after Load, which creates the owner, and before FillUp, at whose end the owner
  // receives the reward.
  owner()->useAtOnce = false;
  FillUp();
  EXPECT_EQ(owner()->receives, 1);
  EXPECT_TRUE(Visible(milk()->item.get())) << "the power-up waits for its owner";
  w.Advance(20);
  EXPECT_FALSE(w.Shown("Milk"));
  // The count reads 0 here, not the -1 of a missing key: the reward was received, but no use was
  // counted.
  EXPECT_EQ(stored(), 0);
  EXPECT_EQ(storedFinish(), 0);
  EXPECT_EQ(owner()->receives, 1);
}

// The bonus ran 4 s of its 10 when the game closed; the restart finds 6 s of play left,
// whatever time passed while the game was closed.
TEST_F(RewardTest, ABonusRunningAtExitResumesForThePlayTimeLeft) {
  Load();
  FillUp();
  w.Grant();
  int finish = storedFinish();
  ASSERT_EQ(finish, Data::time() + 10);
  w.Advance(4.0f);
  // The clock moves with play: 4 s of the 10 are gone, so it stands 6 s before the stored finish.
  EXPECT_EQ(Data::time(), finish - 6);
  w.Reload();
  ASSERT_EQ(owner()->resumes.size(), 1u);
  // The owner is told the share of the bonus that is left, not the seconds: 6 s of 10 is 0.6.
  EXPECT_FLOAT_EQ(owner()->resumes[0], 0.6f);
  EXPECT_EQ(owner()->receives, 0) << "a resume is not a new reward";
  EXPECT_FALSE(w.Shown("Milk"));
  EXPECT_FALSE(Visible(milk()->item.get())) << "the power-up stays hidden";
  EXPECT_EQ(stored(), 1) << "and it is not another use";
  // 5.8 s stays just inside the 6 s left; the 0.3 s after it makes 6.1 s and crosses the end.
  w.Advance(5.8f);
  EXPECT_EQ(owner()->finishes, 0);
  w.Advance(0.3f);
  EXPECT_EQ(owner()->finishes, 1) << "6 s of play after the restart";
  w.Advance(0.1f);
  EXPECT_TRUE(w.Shown("Milk"));
}

TEST_F(RewardTest, ABonusWhoseFinishTimePassedFinishesAtStartOnce) {
  Data::SetTime(500);
  struct Case {
    const char* what;
    int finish;
    int finishes;
  };
  for (Case c : {Case{"a fresh install", 0, 0}, Case{"due at this second", 500, 1},
                 Case{"long past", 120, 1}}) {
    // Written before the level loads, since the zone deals with a stored finish as it starts. With
    // the clock at 500, a finish of 500 is already due, while 0 stands for no bonus at all.
    Data::Set("MilkTime", c.finish);
    w.LoadLevels({Level("")});
    EXPECT_EQ(owner()->finishes, c.finishes) << c.what;
    EXPECT_TRUE(owner()->resumes.empty()) << c.what;
    EXPECT_EQ(storedFinish(), 0) << c.what;
    w.Reload();
    EXPECT_EQ(owner()->finishes, 0) << c.what << ": the next start has nothing to finish";
    w.Advance(1.0f);
    EXPECT_TRUE(w.Shown("Milk")) << c.what << ": offered as usual";
  }
}

TEST_F(RewardTest, TheNextLevelsZoneOfTheSameIdResumesTheBonusWithTheTimeLeft) {
  // The second zone has its own object name, "Milk2", but the same id. The stored keys follow the
  // id, so both levels share "MilkTime", and 3 s played of 10 leave a share of 0.7 for the next
  // owner.
  w.LoadLevels({Level(""), CityJson("Farm2", "", {ZoneJson("Milk2", "Milk", 8)})});
  FillUp();
  w.Grant();
  w.Advance(3.0f);
  Data::SetLevel(1);
  w.Reload();
  test::RewardOwner* next = w.owner("Milk2");
  ASSERT_EQ(next->resumes.size(), 1u);
  EXPECT_FLOAT_EQ(next->resumes[0], 0.7f);
  w.Advance(7.1f);
  EXPECT_EQ(next->finishes, 1);
}

TEST_F(RewardTest, TheBubblePopsUpWhileThePlayerIsNearAndOnlyWhileTheZoneIsShown) {
  Load();
  Bubble* b = w.bubble("Milk");
  w.Advance(1.0f);
  EXPECT_FALSE(Visible(b->model.get()));
  // 3.5 units to the side is close enough for the bubble but outside the zone, which keeps the two
  // distances apart in this test.
  w.player()->transform()->SetPosition(milk()->transform()->position() + Vec3{3.5f, 0, 0});
  // Leaves time for the pop-up to finish, as the model's scale is then compared with exactly one.
  w.Advance(0.4f);
  EXPECT_TRUE(Visible(b->model.get())) << "near, not in the zone";
  EXPECT_EQ(b->model->localScale(), Vec3::One());
  EXPECT_EQ(Fill(b), 0) << "no fill outside the zone";
  w.Leave();
  w.Advance(0.4f);
  EXPECT_FALSE(Visible(b->model.get()));

  // The zone is hidden first and the player then put back on the very spot where the bubble showed
  // before, so only the zone's state can make the difference.
  w.ads->ready[0] = false;
  w.Advance(0.6f);
  w.player()->transform()->SetPosition(milk()->transform()->position() + Vec3{3.5f, 0, 0});
  w.Advance(0.4f);
  EXPECT_FALSE(Visible(b->model.get())) << "a hidden zone's bubble stays away";
}

// ---- paced interstitials ----

int Interstitials(RewardWorld& w) {
  int n = 0;
  // The list holds rewarded shows too, so the format is compared; each match adds 1.
  for (const FakeAds::Call& c : w.ads->shows) n += c.format == AdFormat::Interstitial;
  return n;
}

// An interstitial is ready and due at every pacing check (10 s); the player stands in a
// zone that fills for a minute, so only what each case does ends his stay.
TEST(Pacing, AZoneHoldsThePacedInterstitialsUntilItStopsBeingTheReason) {
  struct Case {
    const char* what;
    std::string fields;
    std::function<void(RewardWorld&)> end;
  };
  // A delay of 60 s outlasts the whole case, about 31 s of standing, so those bars never fill. The
  // last case needs no action: its 20.2 s delay is 0.2 s short when the first 20 s end, then the
  // free use hides the zone, and the 60 s bonus keeps it hidden.
  const Case cases[] = {
      {"the player leaves", R"(, "delay": 60)", [](RewardWorld& w) { w.Leave(); }},
      {"the player leaves once no advertisement is ready", R"(, "delay": 60)",
       [](RewardWorld& w) {
         w.ads->ready[0] = false;
         w.Leave();
       }},
      {"the zone hides under the player", R"(, "delay": 60)",
       [](RewardWorld& w) { w.ads->ready[0] = false; }},
      {"the owner switches the zone off", R"(, "delay": 60)",
       [](RewardWorld& w) { w.zone("Milk")->active = false; }},
      {"the zone's object is switched off", R"(, "delay": 60)",
       [](RewardWorld& w) { w.zone("Milk")->gameObject()->SetActive(false); }},
      {"its free first use", R"(, "delay": 20.2, "firstFree": true, "duration": 60)",
       [](RewardWorld&) {}},
  };
  for (const Case& c : cases) {
    RewardWorld w;
    w.ad->interstitialInterval = 10;
    w.ads->ready[1] = true;
    w.LoadLevels({Level(c.fields)});
    w.Advance(1.0f);
    w.StandIn("Milk");
    // Counted once the player is in the zone, so an interstitial shown earlier does not matter.
    int before = Interstitials(w);
    // Twice the pacing interval, so the checks that fall in this time would have shown one if the
    // zone did not hold them.
    w.Advance(20);
    EXPECT_EQ(Interstitials(w), before) << c.what << ": none while he stands in the zone";
    c.end(w);
    // Slightly more than one interval, so a pacing check falls inside it wherever the last one
    // was.
    w.Advance(10.5f);
    EXPECT_GT(Interstitials(w), before) << c.what << ": the next pacing check shows one";
    EXPECT_TRUE(w.ad->interstitialActive) << c.what;
  }
}

TEST_F(RewardTest, TwoZonesUnderThePlayerHoldThemUntilHeHasLeftBoth) {
  w.LoadLevels({CityJson("Farm", "",
                         {ZoneJson("Milk", "Milk", 0, R"(, "delay": 60)"),
                          ZoneJson("Egg", "Egg", 1.5f, R"(, "delay": 60)")})});
  w.Advance(1.0f);
  // The zones lie 1.5 apart, so 0.75 is the midpoint and inside both.
  w.player()->transform()->SetPosition(milk()->transform()->position() + Vec3{0.75f, 0, 0});
  w.Advance(0.1f);
  // Both zones must be holding the interstitials first; otherwise switching one off would prove
  // nothing about the other.
  ASSERT_TRUE(w.zone("Milk")->isPausing() && w.zone("Egg")->isPausing());
  w.zone("Egg")->active = false;
  w.Advance(0.6f);
  EXPECT_FALSE(w.ad->interstitialActive) << "still standing in the other";
  w.Leave();
  w.Advance(0.1f);
  EXPECT_TRUE(w.ad->interstitialActive);
}

}  // namespace
}  // namespace hl
