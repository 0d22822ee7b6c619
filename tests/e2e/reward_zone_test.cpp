// A reward zone end to end, through the real house network and the persistent scene: the
// player stands in a zone put into the first level, its bar fills, the rewarded
// advertisement covers the game for its countdown while game time stands still, and the
// reward arrives with the close button; and the reward menu's button on the HUD, pressed
// as a thumb presses it, moves the player onto its zone and plays the advertisement.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "backend/house_ads.h"
#include "core/data.h"
#include "game/boot.h"
#include "game/game.h"
#include "platform/engine.h"
#include "platform/input/script.h"
#include "platform/templates/templates.h"
#include "platform/ui/ui.h"
#include "player/player.h"
#include "rewards/bubble.h"
#include "rewards/reward.h"
#include "rewards/reward_button.h"
#include "rewards/reward_menu.h"
#include "rewards/save_box.h"
#include "rewards/tip_box.h"
#include "services/ad.h"
#include "services/ad_screen.h"
#include "support/house_game.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/city.h"
#include "town/tutorial.h"

namespace hl {
namespace {

class Playing : public test::HouseGame {
 public:
  // The game's zone prefab under the level, beside the player's start, with an owner that
  // starts its bonus as soon as the reward comes.
  Reward* PlaceZone(const std::string& id) {
    Game* g = Game::active();
    City* city = g ? g->city.get() : nullptr;
    if (!city) return nullptr;
    const Template* t = CurrentTemplates().LoadText(
        "zone", R"({"prefab": "rewards/reward_zone", "name": ")" + id +
                    R"(", "components": {"Reward": {"id": ")" + id + R"(", "icon": "IconMilk"}}})");
    if (!t) return nullptr;
    GameObject* g2 = Instantiate(*t, city->transform());
    Reward* zone = g2->GetComponent<Reward>();
    zone->transform()->SetPosition(player()->transform()->position() + Vec3{0, 0, 4});
    zone->onReceive.Add(
        [this, zone] {
          ++receives;
          zone->Use();
        },
        zone);
    return zone;
  }
  Player* player() { return Player::active(); }

  int receives = 0;
};

TEST(RewardZoneE2E, TheFillEndsInTheHouseAdvertisementAndItsRewardArrivesAtTheCountdownsEnd) {
  Playing run;
  ASSERT_TRUE(run.game->root);
  Ad* ad = Ad::active();
  ASSERT_GT(run.Until([&] { return !Game::active()->isLoading() && ad->RewardedIsReady(); }, 10),
            0);
  Reward* zone = run.PlaceZone("Milk");
  ASSERT_NE(zone, nullptr);
  ASSERT_GT(run.Until([&] { return zone->coll->enabled(); }, 2), 0) << "offered within a second";
  Bubble* bubble = zone->bubble.get();

  run.player()->transform()->SetPosition(zone->transform()->position());
  run.Frames(30);
  EXPECT_TRUE(bubble->model->gameObject()->activeInHierarchy()) << "the panel pops up";
  EXPECT_FALSE(ad->interstitialActive) << "no paced interstitial while he stands here";
  double covered = run.Until([&] { return run.IsCovered(); }, 5);
  EXPECT_NEAR(covered, 3 - 0.5, 0.1) << "the rest of the 3 s fill";
  EXPECT_EQ(bubble->progress->localScale().x, 1);

  double gameTime = run.engine.clock.time();
  int playTime = Data::time();
  double rewarded = run.Until([&] { return run.receives > 0; }, 10);
  EXPECT_NEAR(rewarded, 5, 0.05) << "the reward comes at the end of the countdown";
  EXPECT_EQ(run.engine.clock.time(), gameTime) << "game time stood still";
  EXPECT_EQ(Data::time(), playTime) << "and so did the play-time clock";
  EXPECT_TRUE(run.IsCovered()) << "the advertisement waits for its close button";
  EXPECT_EQ(Data::Get("Milk", 0), 1) << "the use is stored";
  EXPECT_EQ(Data::Get("MilkTime", 0), playTime + zone->duration);
  EXPECT_FALSE(zone->coll->enabled()) << "the zone gives way to its bonus";

  run.house->Close();
  run.Frames(2);
  EXPECT_FALSE(run.IsCovered());
  EXPECT_TRUE(ad->interstitialActive);
  EXPECT_EQ(run.receives, 1);
}

TEST(RewardZoneE2E, TheHudsRewardButtonPressedMovesThePlayerOntoItsZoneAndPlaysTheAdvertisement) {
  Playing run;
  ASSERT_TRUE(run.game->root);
  Game* game = Game::active();
  ASSERT_NE(game->rewards.get(), nullptr) << "the game holds the menu";
  ASSERT_GT(run.Until([&] { return !game->isLoading() && Ad::active()->RewardedIsReady(); }, 10),
            0);
  Reward* zone = run.PlaceZone("Milk");
  ASSERT_NE(zone, nullptr);
  RewardButton* button = game->rewards->ButtonOf("Milk");
  ASSERT_NE(button, nullptr);
  // The rotation's first turn comes 10 s after the start.
  ASSERT_GT(run.Until([&] { return button->gameObject()->activeInHierarchy(); }, 12), 0);
  run.Frames(30);
  EXPECT_EQ(button->duration->text, "0 min");
  Vec2 c[4];
  button->GetComponent<Button>()->rectTransform()->GetScreenCorners(c);
  run.thumb->Tap((c[0] + c[2]) * 0.5f);
  run.Frames(2);
  Vec3 at = run.player()->transform()->position();
  Vec3 want = zone->transform()->position();
  EXPECT_NEAR(at.x, want.x, 0.2f);
  EXPECT_NEAR(at.z, want.z, 0.2f);
  EXPECT_TRUE(run.IsCovered()) << "at once, without the fill";
  ASSERT_GT(run.Until([&] { return run.receives > 0; }, 10), 0);
  run.house->Close();
  run.Frames(20);
  EXPECT_FALSE(button->gameObject()->activeInHierarchy());
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

// Level 1's own money box, its second gift: the zone's fill ends in the house
// advertisement, game time stands still for its countdown, the coins pour onto the pile,
// and the farmer collecting them raises the stored money by exactly the gift.
TEST(RewardZoneE2E, LevelOnesMoneyBoxPaysItsGiftThroughTheAdvertisementIntoTheStoredMoney) {
  Playing run;
  ASSERT_TRUE(run.game->root);
  Game* game = Game::active();
  ASSERT_GT(run.Until([&] { return !game->isLoading() && Ad::active()->RewardedIsReady(); }, 10),
            0);
  City* city = game->city.get();
  ASSERT_NE(city, nullptr);
  if (Tutorial* t = city->tutorial.get()) t->ForceComplete();
  city->ForceUnlock();
  city->SetBuildings();  // the boxes see the finished main chain
  SaveBox* box = city->saveBox.get();
  ASSERT_TRUE(box && box->reward && box->moneyStack);
  Reward* zone = box->reward.get();
  Data::Set(zone->id, 1);  // the free first gift was taken long ago
  const int gift = box->currentOffer();
  ASSERT_EQ(gift, box->offer[1]);
  ASSERT_GT(run.Until([&] { return zone->coll && zone->coll->enabled(); }, 3), 0)
      << "the money box's zone is offered";

  int before = Data::money();
  run.player()->transform()->SetPosition(zone->transform()->position());
  ASSERT_GT(run.Until([&] { return run.IsCovered(); }, 5), 0)
      << "the fill ends in the advertisement";
  double gameTime = run.engine.clock.time();
  run.Until([&] { return box->moneyStack->count() > 0 || !run.IsCovered(); }, 4.9);
  EXPECT_EQ(run.engine.clock.time(), gameTime) << "game time stands still under it";
  EXPECT_EQ(box->moneyStack->count(), 0) << "nothing pours while it covers the game";
  run.Frames(30);  // the countdown's end: the close button
  run.house->Close();
  // Off the zone and clear of the pile while it fills.
  run.player()->transform()->SetPosition(box->transform()->position() + Vec3{0, 0, -9});
  ASSERT_GT(run.Until([&] { return Data::Get(zone->id, 0) == 2; }, 3), 0)
      << "the door opens and the use is counted as the pour starts";
  ASSERT_GT(run.Until([&] { return box->moneyStack->count() >= gift; }, 15), 0)
      << "the gift pours onto the pile";
  EXPECT_EQ(Data::money(), before) << "poured, not yet collected";

  run.player()->transform()->SetPosition(box->moneyStack->transform()->position());
  ASSERT_GT(run.Until([&] { return box->moneyStack->count() == 0; }, 15), 0)
      << "the farmer collects the pile";
  run.Frames(60);
  EXPECT_EQ(Data::money(), before + gift) << "exactly the gift, once";
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

// A tip bonus running when the game closes runs on after the restart for the play time
// that was left: the farmer earns it on level 1's own tip box, plays ten seconds, quits,
// and finds the box tipping again with the rest of its countdown.
TEST(RewardZoneE2E, ATipBonusRunningAtExitResumesAfterARestartForThePlayTimeLeft) {
  test::TempDir dir{"hayloft-tips"};
  int left = 0;
  {
    test::Session s(dir.path);
    ASSERT_TRUE(s.booted());
    Data::SetAd(false);  // the reward comes at the end of the fill, as after an advertisement
    ASSERT_TRUE(s.WaitFor([&] { return s.city() && !Game::active()->isLoading(); }, 3));
    City* city = s.city();
    if (Tutorial* t = city->tutorial.get()) t->ForceComplete();
    city->ForceUnlock();
    city->SetBuildings();
    TipBox* box = city->tipBox.get();
    ASSERT_TRUE(box && box->reward);
    Reward* zone = box->reward.get();
    ASSERT_TRUE(s.WaitFor([&] { return zone->isOffered(); }, 3)) << "the tip box's zone is offered";
    s.player()->transform()->SetPosition(zone->transform()->position());
    ASSERT_TRUE(s.WaitFor([&] { return box->isTipping; }, 6)) << "the fill ends in the bonus";
    int start = Data::time();
    s.Frames(600);
    ASSERT_GE(Data::time(), start + 9) << "the play-time clock runs while he plays";
    left = zone->finishTime() - Data::time();
    ASSERT_GT(left, 0);
    ASSERT_LT(left, zone->duration);
  }
  test::Session s(dir.path);
  ASSERT_TRUE(s.WaitFor([&] { return s.city() && !Game::active()->isLoading(); }, 3));
  TipBox* box = s.city()->tipBox.get();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTipping) << "the bonus runs on after the restart";
  int shown = 0, minutes = 0, seconds = 0;
  ASSERT_EQ(std::sscanf(box->timer->text.c_str(), "%d:%d", &minutes, &seconds), 2)
      << box->timer->text;
  shown = minutes * 60 + seconds;
  EXPECT_NEAR(shown, left, 1) << "for the play time that was left, not a whole bonus";
}

}  // namespace
}  // namespace hl
