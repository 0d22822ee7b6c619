// The house network: its settings from the command line and remote.cfg, loads that take
// their delay and fail at their rate, and an advertisement on screen that stops the game's
// clock and sound, rewards only when its countdown ends, and reports clicks and closing.
#include "backend/house_ads.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "support/temp_dir.h"
#include "support/world.h"

namespace hl {
namespace {

// A streamed message is built only when its check fails, so faults.front() is not touched while
// the list is empty. The space after the first comma shows that blanks around a pair are dropped.
TEST(HouseAdSettings, ParsesPairsAndSkipsTheBadOnes) {
  HouseAdSettings s;
  std::vector<std::string> faults;
  s.Parse(
      "loadDelay=0.25, fillRate=0.5,displayFailRate=1,rewardedCountdown=7,"
      "interstitialCountdown=2,autoClose=0,show=interstitial,seed=9",
      &faults);
  EXPECT_TRUE(faults.empty()) << faults.front();
  EXPECT_FLOAT_EQ(s.loadDelay, 0.25f);
  EXPECT_FLOAT_EQ(s.fillRate, 0.5f);
  EXPECT_FLOAT_EQ(s.displayFailRate, 1);
  EXPECT_FLOAT_EQ(s.rewardedCountdown, 7);
  EXPECT_FLOAT_EQ(s.interstitialCountdown, 2);
  EXPECT_FLOAT_EQ(s.autoClose, 0);
  EXPECT_EQ(s.show, "interstitial");
  EXPECT_EQ(s.seed, 9u);

  // An untouched copy supplies the defaults, so the comparisons below keep working when a default
  // changes.
  HouseAdSettings d;
  // These break in different ways: above the range, no number, below it, not finite, no equals
  // sign, unknown key, unknown value for show, and text after the number. Each must cost exactly
  // one fault and leave the setting at its default.
  for (const char* bad : {"fillRate=1.5", "fillRate=x", "loadDelay=-1", "loadDelay=nan", "fillRate",
                          "speed=2", "show=banner", "loadDelay=1s"}) {
    SCOPED_TRACE(bad);
    HouseAdSettings t;
    // The list is shared by the whole loop, so it is emptied first to let the count belong to one
    // entry.
    faults.clear();
    t.Parse(bad, &faults);
    EXPECT_EQ(faults.size(), 1u);
    EXPECT_FLOAT_EQ(t.fillRate, d.fillRate);
    EXPECT_FLOAT_EQ(t.loadDelay, d.loadDelay);
    EXPECT_EQ(t.show, d.show);
  }
}

TEST(HouseAdSettings, NumbersOutsideTheirRangeAreRefusedWithALine) {
  struct Row {
    const char* pair;
    bool taken;
    // The value expected after parsing. A refused row expects 1, the default seed, because a bad
    // pair must leave the field alone. The largest value taken, 4294967295, is the top of
    // uint32_t, and one more is refused.
    uint32_t seed;
  } rows[] = {
      {"seed=0", true, 0},
      {"seed=4294967295", true, 4294967295u},
      // A float cast of these was undefined or silently rounded.
      {"seed=4294967296", false, 1},
      {"seed=1e10", false, 1},
      {"seed=-1", false, 1},
      {"seed=2.5", false, 1},
      {"seed=", false, 1},
      {"seed=0x10", false, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pair);
    HouseAdSettings s;
    std::vector<std::string> faults;
    s.Parse(r.pair, &faults);
    EXPECT_EQ(s.seed, r.seed);
    EXPECT_EQ(faults.size(), r.taken ? 0u : 1u);
  }
  // The comma in the last entry separates pairs, so it reads as fillRate=1, which is valid, and a
  // bare 5, which is the fault. That is why fillRate is not compared below. 1e39 is a finite
  // number but too large for a float.
  for (const char* bad : {"loadDelay=1e39", "initDelay=3601", "autoClose=-1.5", "fillRate=0x1",
                          "loadDelay=inf", "fillRate=1,5"}) {
    SCOPED_TRACE(bad);
    HouseAdSettings s, d;
    std::vector<std::string> faults;
    s.Parse(bad, &faults);
    EXPECT_FALSE(faults.empty());
    EXPECT_FLOAT_EQ(s.loadDelay, d.loadDelay);
    EXPECT_FLOAT_EQ(s.initDelay, d.initDelay);
    EXPECT_FLOAT_EQ(s.autoClose, d.autoClose);
  }
}

TEST(HouseAdSettings, AMillionBadLinesGiveAHandfulOfLines) {
  // This makes 1,000,001 faults: a million bad rates and one unknown key. With five of them kept,
  // the closing line reports 1,000,001 - 5 = 999,996. Changing kMaxFaults therefore also changes
  // the number in that text.
  std::string text;
  for (int i = 0; i < 1'000'000; ++i) text += "ads.fillRate=x\n";
  text += "ads.loadDelay=3\nads.huge=" + std::string(1 << 20, 'v') + "\n";
  HouseAdSettings s;
  std::vector<std::string> faults;
  s.ParseRemoteText(text, &faults);
  // The extra one is the summary line. The check is fatal because back() on an empty list would be
  // undefined.
  ASSERT_EQ(faults.size(), HouseAdSettings::kMaxFaults + 1);
  EXPECT_EQ(faults.back(), "ads: 999996 more faults not shown");
  for (const std::string& f : faults) EXPECT_LT(f.size(), 200u);
  EXPECT_FLOAT_EQ(s.loadDelay, 3) << "the good lines still apply";
}

TEST(HouseAdSettings, RemoteCfgIsReadThroughTheCheckedPath) {
  test::TempDir dir("hayloft-ads");
  // The mark is streamed as a literal of its own. A hex escape takes in all hex digits that follow
  // it, so \xBF written straight before the a of "ads" would become one number too big for a char.
  std::string path = (dir.path / "remote.cfg").string();
  // A byte-order mark no longer hides the first key.
  std::ofstream(path) << "\xEF\xBB\xBF"
                      << "ads.fillRate=0.25\n";
  // The temporary stream closed at the end of its statement, so the line is in the file before it
  // is read.
  HouseAdSettings s;
  std::vector<std::string> faults;
  s.ReadRemoteFile(path, &faults);
  EXPECT_FLOAT_EQ(s.fillRate, 0.25f);
  EXPECT_TRUE(faults.empty()) << faults.front();

  // A FIFO would block the start for ever; a directory is no file either.
  std::filesystem::remove(path);
  // mkfifo fails if the path exists, hence the removal first. The fatal check keeps the read below
  // from running against something other than a FIFO.
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  HouseAdSettings f;
  faults.clear();
  f.ReadRemoteFile(path, &faults);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("FIFO"), std::string::npos) << faults[0];
  std::filesystem::remove(path);
  // The same path is used again, so the FIFO had to be removed before a directory could take its
  // name.
  std::filesystem::create_directory(path);
  faults.clear();
  f.ReadRemoteFile(path, &faults);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("directory"), std::string::npos) << faults[0];
}

TEST(HouseAdSettings, ReadsOnlyItsOwnLinesOfRemoteCfg) {
  test::TempDir dir("hayloft-ads");
  std::string path = (dir.path / "remote.cfg").string();
  // The first line lacks the ads. prefix and is passed over without a fault, its carriage return
  // included. Blanks before the key and around the equals sign are accepted. Only ads.bad is
  // reported, with its prefix taken off.
  std::ofstream(path) << "factors=1.0,3.0,2.0\r\nads.fillRate=0.25\n  ads.loadDelay = 4\nads.bad\n";
  HouseAdSettings s;
  std::vector<std::string> faults;
  s.ReadRemoteFile(path, &faults);
  EXPECT_FLOAT_EQ(s.fillRate, 0.25f);
  EXPECT_FLOAT_EQ(s.loadDelay, 4);
  EXPECT_EQ(faults, (std::vector<std::string>{"ads: bad: expected key=value"}));
  // With no file to read, the settings stay at their defaults, here a fill rate of 1.
  HouseAdSettings none;
  none.ReadRemoteFile((dir.path / "missing.cfg").string(), &faults);
  EXPECT_FLOAT_EQ(none.fillRate, 1);
}

// Records what the network asks the game's view to draw.
struct FakeView : AdView {
  // The onClick and onClose callbacks come from AdView. The tests call them directly to play the
  // part of the player pressing a button.
  int opens = 0, closes = 0;
  // Starts as Rewarded, so a test that finds Interstitial here knows that Open delivered it.
  AdFormat format = AdFormat::Rewarded;
  // -1 means not opened yet. countdown keeps the length passed to Open, while timeLeft follows the
  // later updates.
  float countdown = -1, timeLeft = -1;
  void Open(AdFormat f, float c) override {
    ++opens;
    format = f;
    countdown = timeLeft = c;
  }
  void SetTimeLeft(float s) override { timeLeft = s; }
  void Close() override { ++closes; }
};

// A world with the house network, its notifications counted.
class HouseAdsTest : public ::testing::Test {
 protected:
  test::World w;
  // Not owned: the engine holds the network, and each Start points this at the new one.
  HouseAds* ads = nullptr;
  FakeView view;
  // Index 0 counts rewarded advertisements and index 1 interstitials. Rewards need no index, since
  // just the rewarded format has that notification.
  int loaded[2] = {}, failed[2] = {}, displayed[2] = {}, displayFailed[2] = {}, clicked[2] = {},
      hidden[2] = {}, paid[2] = {}, rewards = 0;

  // Installs a network with these settings and returns once it is initialized. The view and the
  // counters are attached before Initialize, so nothing it reports can be missed. It may be called
  // again within a test, but the counters then carry on from their old values.
  void Start(const std::string& settings) {
    HouseAdSettings s;
    s.Parse(settings);
    auto a = std::make_unique<HouseAds>(w.engine, s);
    // Taken before the move below, which leaves the unique_ptr empty.
    ads = a.get();
    w.engine.SetAds(std::move(a));
    ads->SetView(&view);
    for (AdFormat f : {AdFormat::Rewarded, AdFormat::Interstitial}) {
      int i = f == AdFormat::Rewarded ? 0 : 1;
      AdNotifications& e = ads->events(f);
      // The index is captured by value because the handlers run long after this loop's variable is
      // gone.
      e.onLoaded.Add([this, i](const AdInfo&) { ++loaded[i]; });
      e.onLoadFailed.Add([this, i](std::string_view, const AdError&) { ++failed[i]; });
      e.onDisplayed.Add([this, i](const AdInfo&) { ++displayed[i]; });
      e.onDisplayFailed.Add([this, i](const AdInfo&, const AdError&) { ++displayFailed[i]; });
      e.onClicked.Add([this, i](const AdInfo&) { ++clicked[i]; });
      e.onHidden.Add([this, i](const AdInfo&) { ++hidden[i]; });
      e.onRevenuePaid.Add([this, i](const AdInfo&) { ++paid[i]; });
    }
    ads->rewarded.onRewardReceived.Add([this](const AdInfo&, const AdReward&) { ++rewards; });
    ads->Initialize();
    // The extra 0.05 lets the frame that crosses the delay run before the check.
    w.Advance(s.initDelay + 0.05f);
    ASSERT_TRUE(ads->isInitialized());
  }
  // Loads `f` and waits for it to be ready.
  void Ready(AdFormat f) {
    // Needs an earlier Start whose fill rate lets the load succeed. The wait follows the
    // configured delay, so it holds for other loadDelay values too.
    ads->Load(f, "unit");
    w.Advance(ads->settings().loadDelay + 0.05f);
    ASSERT_TRUE(ads->IsReady(f, "unit"));
  }
};

TEST_F(HouseAdsTest, ALoadCompletesAfterItsDelay) {
  Start("loadDelay=1.5");
  ads->Load(AdFormat::Interstitial, "unit");
  // The two steps straddle the delay of 1.5: 1.45 is just short of it, and 1.55 just past.
  w.Advance(1.45f);
  EXPECT_EQ(loaded[1], 0);
  EXPECT_FALSE(ads->IsReady(AdFormat::Interstitial, "unit"));
  w.Advance(0.1f);
  EXPECT_EQ(loaded[1], 1);
  EXPECT_TRUE(ads->IsReady(AdFormat::Interstitial, "unit"));
  EXPECT_FALSE(ads->IsReady(AdFormat::Interstitial, "another unit"));
  EXPECT_FALSE(ads->IsReady(AdFormat::Rewarded, "unit"));
}

TEST_F(HouseAdsTest, LoadsFailAtTheFillRate) {
  for (float rate : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(rate);
    Start("loadDelay=0,fillRate=" + std::to_string(rate));
    int tries = 0;
    // Runs until 200 loads have ended one way or the other. With no delay, a frame is enough for a
    // result.
    while (loaded[0] + failed[0] < 200) {
      ads->Load(AdFormat::Rewarded, "unit");
      w.Frame();
      // A loaded advertisement is shown and closed to use it up, so that the next round can load
      // afresh.
      if (ads->IsReady(AdFormat::Rewarded, "unit")) {
        ads->Show(AdFormat::Rewarded, "unit");
        ads->Close();
      }
      // Ends the test if loads stop giving results, where the loop would otherwise spin for ever.
      ASSERT_LT(++tries, 1000);
    }
    // For a rate of 0.5 this accepts 75 to 125 loads. The standard deviation of 200 such draws is
    // about 7, so 25 leaves ample room for chance.
    EXPECT_NEAR(loaded[0], 200 * rate, 25);
    // The counters belong to the fixture and outlive Start. Left as they are, the next rate would
    // find 200 results and skip its loop.
    loaded[0] = failed[0] = 0;
  }
}

TEST_F(HouseAdsTest, AShownAdvertisementStopsTheGamesClockAndSoundUntilItCloses) {
  Start("");
  Ready(AdFormat::Interstitial);
  // A volume other than full shows that closing restores the earlier value and does not just set
  // 1.
  w.engine.audio.SetMasterVolume(0.8f);
  double before = w.engine.clock.time();
  ads->Show(AdFormat::Interstitial, "unit");
  EXPECT_EQ(displayed[1], 1);
  // Revenue is reported on showing, before a click or a close has happened.
  EXPECT_EQ(paid[1], 1);
  EXPECT_EQ(view.opens, 1);
  EXPECT_EQ(view.format, AdFormat::Interstitial);
  EXPECT_FLOAT_EQ(view.countdown, 3);
  EXPECT_FALSE(ads->IsReady(AdFormat::Interstitial, "unit")) << "shown once";
  w.Advance(2.9f);  // game-time Advance counts real frames here: the clock stands still
  EXPECT_EQ(w.engine.clock.time(), before);
  EXPECT_EQ(w.engine.audio.masterVolume(), 0);
  // The default countdown of 3 less 2.9 leaves 0.1. The tolerance covers the rounding to whole
  // frames.
  EXPECT_NEAR(view.timeLeft, 0.1f, 0.02f);
  w.Advance(0.2f);
  EXPECT_EQ(view.timeLeft, 0) << "the close button shows";
  view.onClick();
  EXPECT_EQ(clicked[1], 1);
  view.onClose();
  EXPECT_EQ(hidden[1], 1);
  EXPECT_EQ(view.closes, 1);
  EXPECT_EQ(w.engine.audio.masterVolume(), 0.8f);
  // The clock moves again with the next frame, not at the close itself.
  w.Frame();
  EXPECT_GT(w.engine.clock.time(), before);
  EXPECT_EQ(rewards, 0) << "an interstitial grants nothing";
}

TEST_F(HouseAdsTest, ARewardedAdvertisementRewardsWhenItsCountdownEndsAndNotIfClosedBefore) {
  Start("");
  Ready(AdFormat::Rewarded);
  ads->Show(AdFormat::Rewarded, "unit");
  EXPECT_FLOAT_EQ(view.countdown, 5);
  // The default countdown is 5, so 4.9 is just before its end and the next step, to 5.1, just
  // after.
  w.Advance(4.9f);
  EXPECT_EQ(rewards, 0);
  w.Advance(0.2f);
  EXPECT_EQ(rewards, 1);
  w.Advance(3);
  EXPECT_EQ(rewards, 1) << "once";
  view.onClose();
  EXPECT_EQ(hidden[0], 1);

  // The first advertisement was used up by being shown, so another must be loaded.
  Ready(AdFormat::Rewarded);
  ads->Show(AdFormat::Rewarded, "unit");
  w.Advance(4);
  view.onClose();  // the back button, before the countdown ends
  // Together with the 4 before closing this makes 7, well past the countdown of 5, so a countdown
  // still running after the close would show up as a second reward.
  w.Advance(3);
  EXPECT_EQ(rewards, 1) << "closed early: no reward";
  EXPECT_EQ(hidden[0], 2);
  EXPECT_FALSE(ads->isShowing());
}

TEST_F(HouseAdsTest, ShowFailsWhenNothingIsReadyOrAtTheDisplayFailureRate) {
  Start("displayFailRate=1");
  // Nothing has been loaded yet, so this failure comes from the missing advertisement. The one
  // after Ready comes from the failure rate.
  ads->Show(AdFormat::Rewarded, "unit");
  EXPECT_EQ(displayFailed[0], 1);
  Ready(AdFormat::Rewarded);
  ads->Show(AdFormat::Rewarded, "unit");
  EXPECT_EQ(displayFailed[0], 2);
  EXPECT_EQ(displayed[0], 0);
  EXPECT_EQ(view.opens, 0);
  // A failed show must leave the game running, as no view opened that could be closed to start it
  // again.
  EXPECT_EQ(w.engine.clock.timeScale, 1);
}

TEST_F(HouseAdsTest, AutoCloseEndsTheAdvertisementAfterItsCountdown) {
  Start("autoClose=1");
  Ready(AdFormat::Interstitial);
  ads->Show(AdFormat::Interstitial, "unit");
  // The interstitial countdown of 3 plus autoClose of 1 makes 4. It is still up at 3.9 and gone by
  // 4.1, with onHidden reported although nobody pressed close.
  w.Advance(3.9f);
  EXPECT_TRUE(ads->isShowing());
  w.Advance(0.2f);
  EXPECT_FALSE(ads->isShowing());
  EXPECT_EQ(hidden[1], 1);
}

}  // namespace
}  // namespace hl
