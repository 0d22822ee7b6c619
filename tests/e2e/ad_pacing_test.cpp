// Advertisements end to end, through the real house network and the persistent scene: a
// run reaches the first paced interstitial, which covers the game for its 3 s countdown
// while game time and sound stand still, closes at the press of its close button, and
// play goes on; a rewarded advertisement grants its reward only when its countdown ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/event_log.h"
#include "backend/house_ads.h"
#include "backend/local_services.h"
#include "backend/remote_values.h"
#include "game/boot.h"
#include "platform/analytics.h"
#include "platform/engine.h"
#include "platform/input/script.h"
#include "platform/ui/ui.h"
#include "services/ad.h"
#include "services/ad_screen.h"
#include "services/config.h"
#include "support/house_game.h"
#include "support/temp_dir.h"

namespace hl {
namespace {

class Session : public test::HouseGame {
 public:
  // With `save`, analytics and the social service are this machine's, logging every event
  // to events.db there; without, the engine's fakes.
  explicit Session(const std::filesystem::path* save = nullptr, RemoteValues remote = {})
      : HouseGame(Options(save, std::move(remote))) {}
  void Press(Button* b) {
    Vec2 c[4];
    b->rectTransform()->GetScreenCorners(c);
    thumb->Tap((c[0] + c[2]) * 0.5f);
    Frames(2);
  }
  // The advertisement reports to analytics since the last call, without their play-time
  // suffix.
  std::vector<std::string> Reports() {
    std::vector<std::string> out;
    const auto& events = static_cast<FakeAnalytics&>(engine.analytics()).designEvents;
    for (; seen < events.size(); ++seen) {
      const std::string& id = events[seen].id;
      if (id.rfind("Ad:", 0) == 0) out.push_back(id.substr(0, id.rfind(':')));
    }
    return out;
  }
  size_t seen = 0;

  static EngineOptions Options(const std::filesystem::path* save, RemoteValues remote) {
    EngineOptions o;
    if (!save) return o;
    LocalAnalyticsOptions ao;
    ao.remote = std::move(remote);
    LocalServices services =
        MakeLocalServices(OpenSqliteEventLog((*save / "events.db").string()), std::move(ao));
    o.analytics = std::move(services.analytics);
    o.social = std::move(services.social);
    return o;
  }
};

TEST(AdPacing, TheFirstPacedInterstitialCoversTheGameFor3sWhileGameTimeStandsStill) {
  Session run;
  ASSERT_TRUE(run.game->root);
  Ad* ad = Ad::active();
  ASSERT_NE(ad, nullptr);
  AdScreen* screen = CurrentScene().FindObjectOfType<AdScreen>();
  ASSERT_NE(screen, nullptr);

  // Initialised after 0.5 s, then the first check at once and nineteen more 10 s apart.
  double shownAfter = run.Until([&] { return run.house->isShowing(); }, 300);
  EXPECT_NEAR(shownAfter, 190.5, 0.1);
  EXPECT_EQ(run.Reports(),
            (std::vector<std::string>{"Ad:Request:Interval", "Ad:Request:Interstitial",
                                      "Ad:Show:Interval", "Ad:Show:Interstitial",
                                      "Ad:Paid:Interval", "Ad:Paid:Interstitial"}));
  EXPECT_TRUE(run.IsCovered());
  Canvas* hud = CurrentScene().Find("HUD")->GetComponent<Canvas>();
  EXPECT_FALSE(hud->enabled()) << "the advertisement covers the game's interface";

  double gameTime = run.engine.clock.time();
  run.Frames(60 * 3 - 2);
  EXPECT_EQ(run.engine.clock.time(), gameTime) << "game time stands still";
  EXPECT_EQ(run.engine.audio.masterVolume(), 0) << "and so does the sound";
  EXPECT_FALSE(screen->close->gameObject()->activeSelf()) << "no close button yet";
  run.Frames(3);
  ASSERT_TRUE(screen->close->gameObject()->activeSelf()) << "3 s later it can be closed";
  run.Frames(120);
  EXPECT_TRUE(run.IsCovered()) << "it waits for the player";

  run.Press(screen->action.get());
  EXPECT_EQ(run.Reports(),
            (std::vector<std::string>{"Ad:Click:Interval", "Ad:Click:Interstitial"}));
  run.Press(screen->close.get());
  EXPECT_FALSE(run.IsCovered());
  EXPECT_FALSE(run.house->isShowing());
  EXPECT_TRUE(hud->enabled());
  EXPECT_EQ(run.engine.audio.masterVolume(), 1);
  run.Frames(1);
  EXPECT_GT(run.engine.clock.time(), gameTime) << "play goes on";
  EXPECT_EQ(ad->interstitialTimer(), 0);

  // A fresh interstitial is loaded, and the next is shown 200 s of play later.
  double next = run.Until([&] { return run.house->isShowing(); }, 300);
  EXPECT_NEAR(next, 200, 0.1);
}

TEST(AdPacing, ARewardedAdvertisementRewardsAtTheEndOfItsCountdownAndNotWhenClosedBefore) {
  Session run;
  ASSERT_TRUE(run.game->root);
  Ad* ad = Ad::active();
  ASSERT_GT(run.Until([&] { return ad->RewardedIsReady(); }, 10), 0);
  int rewards = 0;
  ad->ShowRewarded("Milk", [&] { ++rewards; });
  ASSERT_TRUE(run.IsCovered());
  run.Frames(60 * 4);
  run.thumb->Key(KeyCode::Escape);  // the back button, a second early
  run.Frames(2);
  EXPECT_FALSE(run.IsCovered());
  EXPECT_EQ(rewards, 0);

  ASSERT_GT(run.Until([&] { return ad->RewardedIsReady(); }, 10), 0) << "a new one loads";
  run.Reports();
  ad->ShowRewarded("Milk", [&] { ++rewards; });
  double rewarded = run.Until([&] { return rewards > 0; }, 10);
  EXPECT_NEAR(rewarded, 5, 0.05);
  EXPECT_TRUE(run.IsCovered()) << "the reward comes with the close button, not instead";
  run.Press(CurrentScene().FindObjectOfType<AdScreen>()->close.get());
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(run.Reports(),
            (std::vector<std::string>{"Ad:Request:Milk", "Ad:Request:Rewarded", "Ad:Show:Milk",
                                      "Ad:Show:Rewarded", "Ad:Paid:Milk", "Ad:Paid:Rewarded",
                                      "Ad:Receive:Milk", "Ad:Receive:Rewarded"}));
}

// Closing reports nothing: only the request, the show and the revenue are events.
// As `hayloft --headless --remote factors=1.0,3.0,2.0` runs: the remote factors arrive and
// the first paced interstitial is logged under the play time.
TEST(AdPacing, TheEventLogHoldsTheInterstitialsRequestAndShowUnderThePlayTime) {
  test::TempDir dir("hayloft-ads-e2e");
  {
    Session run(&dir.path, RemoteValues{{"factors", "1.0,3.0,2.0"}});
    ASSERT_TRUE(run.game->root);
    run.Frames(120);
    ASSERT_NE(Config::active(), nullptr);
    EXPECT_EQ(Config::active()->GetFactor(FactorType::Factor2), 3.0f) << "the remote factors";
    EXPECT_EQ(Config::active()->GetFactor(FactorType::Factor3), 2.0f);
    ASSERT_GT(run.Until([&] { return run.house->isShowing(); }, 300), 0);
    run.Frames(60 * 3);
    run.house->Close();
    run.Frames(2);
    EndGame(run.engine, *run.game);
  }
  std::vector<LoggedEvent> events;
  std::string error;
  ASSERT_TRUE(ReadSqliteEvents((dir.path / "events.db").string(), 1000, events, error)) << error;
  std::vector<std::string> ads;
  for (const LoggedEvent& e : events)
    if (e.identifier.find("Interval") != std::string::npos ||
        e.identifier.find("Interstitial") != std::string::npos)
      ads.push_back(e.kind + " " + e.identifier);
  ASSERT_FALSE(ads.empty());
  // The play-time clock stepped at the first frame and then every second: 191 at the
  // twentieth pacing check, 190.5 s after start.
  EXPECT_EQ(
      ads, (std::vector<std::string>{
               "design Ad:Request:Interval:Time000191", "design Ad:Request:Interstitial:Time000191",
               "ad Request:Interstitial:Ad:Interval", "design Ad:Show:Interval:Time000191",
               "design Ad:Show:Interstitial:Time000191", "ad Show:Interstitial:Ad:Interval",
               "design Ad:Paid:Interval:Time000191", "design Ad:Paid:Interstitial:Time000191"}))
      << ::testing::PrintToString(ads);
}

}  // namespace
}  // namespace hl
