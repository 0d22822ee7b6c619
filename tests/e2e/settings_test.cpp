// The settings panel and the rating prompt in the shipped scene (main.json), through the
// screen as a thumb presses it: the money display's button opens the panel; each switch
// is stored, reported and acts on its service; the zoom slider moves the camera; all of
// it survives a restart; a review service that never answers cannot hold the panel; the
// prompt asks at its marks of play time. And the pause while the player looks away.
#include "ui/settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/focus_pause.h"
#include "backend/house_review.h"
#include "core/data.h"
#include "game/game.h"
#include "platform/engine.h"
#include "platform/haptics.h"
#include "player/camera_rig.h"
#include "player/joystick.h"
#include "services/ad.h"
#include "shared/feedback.h"
#include "shared/hud.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "ui/rate.h"
#include "ui/rate_dialog.h"

namespace hl {
namespace {

using test::Session;
using test::TempDir;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }

  // A (re)start of the game on the same save folder.
  void Start() {
    session.reset();
    // An advertising network that is ready at once, so the pacing runs.
    session = std::make_unique<Session>(save.path, [this](EngineOptions& o) {
      auto a = std::make_unique<FakeAds>();
      ads = a.get();
      o.ads = std::move(a);
    });
    ads->CompleteInitialization();
    ASSERT_TRUE(session->booted());
    auto h = std::make_unique<FakeHaptics>();
    haptics = h.get();
    engine().SetHaptics(std::move(h));
    session->Frames(90);  // the cover lifts, the joystick shows
    panel = Game::active()->settings.get();
    ASSERT_NE(panel, nullptr);
  }

  Engine& engine() { return session->engine(); }
  FakeAnalytics& analytics() { return dynamic_cast<FakeAnalytics&>(engine().analytics()); }
  FakeReview& review() { return dynamic_cast<FakeReview&>(engine().review()); }
  int clicks() const { return session->engine().audio.plays("Click"); }

  // A tap in the middle of an interface element, and the frames it takes to land.
  void Press(Transform* element) {
    Vec2 c[4];
    RectTransformOf(element->gameObject())->GetScreenCorners(c);
    session->thumb().Tap((c[0] + c[2]) * 0.5f);
    session->Frames(3);
  }
  void Open() {
    Press(Game::active()->hud->settings.get());
    session->Frames(30);  // scaled in
    ASSERT_TRUE(panel->enabled()) << "the panel does not take presses once open";
  }
  // The last design event's identifier without its time stamp, and its value.
  std::pair<std::string, float> LastEvent() {
    const auto& d = analytics().designEvents;
    if (d.empty()) return {"", -1};
    std::string id = d.back().id;
    return {id.substr(0, id.rfind(':')), d.back().value};
  }
  bool StickShown() { return Joystick::stick(); }

  TempDir save;
  std::unique_ptr<Session> session;
  FakeHaptics* haptics = nullptr;
  FakeAds* ads = nullptr;
  Settings* panel = nullptr;
};

TEST_F(SettingsTest, AFreshGameHasEverythingOnAndTheMiddleZoom) {
  EXPECT_TRUE(Settings::sound());
  EXPECT_TRUE(Settings::vibro());
  EXPECT_TRUE(Settings::shadow());
  EXPECT_EQ(Settings::zoom(), 1);
  EXPECT_TRUE(engine().render.shadows);
  CameraRig* rig = CameraRig::active();
  EXPECT_FLOAT_EQ(rig->cam->orthographicSize, static_cast<float>(rig->zooms[1]));
  EXPECT_FALSE(panel->isOpen());
  for (Image* mark : {panel->vibroOn.get(), panel->soundOn.get(), panel->shadowOn.get()})
    EXPECT_TRUE(mark->gameObject()->activeSelf()) << mark->name();
  EXPECT_FLOAT_EQ(panel->zoomSlider->value(), 1);
}

TEST_F(SettingsTest, TheSettingsButtonOpensThePanelOverAHiddenJoystickAndCloseGivesItBack) {
  ASSERT_TRUE(StickShown());
  int before = clicks();
  Press(Game::active()->hud->settings.get());
  EXPECT_EQ(clicks(), before + 1) << "the settings button answers with a click";
  EXPECT_TRUE(panel->isOpen());
  EXPECT_FALSE(StickShown());
  // While it scales in, a switch is not taken.
  panel->ToggleVibro();
  EXPECT_TRUE(Settings::vibro()) << "a press during the opening animation changed a setting";
  session->Frames(30);
  ASSERT_TRUE(panel->enabled());

  Press(panel->closeButton->transform());
  EXPECT_EQ(clicks(), before + 2);
  session->Frames(30);
  EXPECT_FALSE(panel->isOpen());
  EXPECT_TRUE(StickShown());
}

// Each switch: stored under its key, its mark, its analytics report, and what it does.
TEST_F(SettingsTest, EachSwitchIsStoredReportedAndActsOnItsService) {
  Open();
  struct Case {
    const char* name;
    Button* button;
    Image* mark;
    const char* key;
    const char* event;
  } cases[] = {
      {"vibration", panel->vibroButton.get(), panel->vibroOn.get(), "Vibro", "Settings:Vibro"},
      {"sound", panel->soundButton.get(), panel->soundOn.get(), "Sound", "Settings:Sound"},
      {"shadows", panel->shadowButton.get(), panel->shadowOn.get(), "Shadow", "Settings:Shadow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool on : {false, true}) {
      Press(c.button->transform());
      EXPECT_EQ(engine().prefs().GetInt(c.key, -1), on ? 1 : 0);
      EXPECT_EQ(c.mark->gameObject()->activeSelf(), on);
      EXPECT_EQ(LastEvent(), std::make_pair(std::string(c.event), on ? 1.0f : 0.0f));
    }
  }

  // What each does, seen where the player would notice it.
  Feedback* feedback = Feedback::active();
  Press(panel->soundButton->transform());  // off: that press itself is silent
  int silent = clicks();
  feedback->Click();
  EXPECT_EQ(clicks(), silent) << "a click sounded with the sound off";
  Press(panel->soundButton->transform());  // on again: heard at once
  EXPECT_EQ(clicks(), silent + 1) << "switching the sound on is not heard";

  session->Frames(10);  // past the haptics' spacing
  size_t taps = haptics->played.size();
  Press(panel->vibroButton->transform());  // off: no tick for that press
  session->Frames(10);
  feedback->Click();
  EXPECT_EQ(haptics->played.size(), taps) << "a haptic played with vibration off";
  Press(panel->vibroButton->transform());
  EXPECT_EQ(haptics->played.size(), taps + 1) << "switching vibration on gives no tick";

  Press(panel->shadowButton->transform());
  EXPECT_FALSE(engine().render.shadows) << "the renderer still draws shadows";
  Press(panel->shadowButton->transform());
  EXPECT_TRUE(engine().render.shadows);
}

// The quality button goes Auto, High, Low and round again: each press is stored, named
// on the button, reported, and sets the renderer's ladder (High and Low hold their rung
// whatever the frames; Auto moves again). A restart keeps it.
TEST_F(SettingsTest, TheQualityButtonCyclesItsModesAndTheLadderFollows) {
  QualityLadder& ladder = engine().render.quality;
  EXPECT_EQ(ladder.mode(), QualityMode::Auto) << "a fresh game";
  EXPECT_EQ(panel->qualityLabel->text, "Auto");
  Open();
  struct Case {
    QualityMode mode;
    const char* name;
    int stored, rung;
  } cases[] = {{QualityMode::High, "High", 1, QualityLadder::kTop},
               {QualityMode::Low, "Low", 2, QualityLadder::kBottom},
               {QualityMode::Auto, "Auto", 0, QualityLadder::kBottom}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Press(panel->qualityButton->transform());
    EXPECT_EQ(engine().prefs().GetInt("Quality", -1), c.stored);
    EXPECT_EQ(panel->qualityLabel->text, c.name);
    EXPECT_EQ(LastEvent(), std::make_pair(std::string("Settings:Quality"), float(c.stored)));
    EXPECT_EQ(ladder.mode(), c.mode);
    EXPECT_EQ(ladder.rung(), c.rung);
  }
  Press(panel->qualityButton->transform());
  Press(panel->qualityButton->transform());  // Low
  Start();
  EXPECT_EQ(Settings::quality(), QualityMode::Low);
  EXPECT_EQ(engine().render.quality.mode(), QualityMode::Low);
  EXPECT_EQ(engine().render.quality.rung(), QualityLadder::kBottom);
  EXPECT_EQ(panel->qualityLabel->text, "Low");
}

TEST_F(SettingsTest, TheZoomSliderStoresTheNearestStepAndTheCameraFollows) {
  Open();
  Slider* slider = panel->zoomSlider.get();
  Camera* cam = CameraRig::active()->cam.get();
  // Halfway goes to the even step; a value that rounds to the stored step changes nothing.
  struct Case {
    float value;
    int step;
    bool reported;
  } cases[] = {{0.4f, 0, true}, {0.5f, 0, false}, {1.5f, 2, true}, {1.49f, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    size_t events = analytics().designEvents.size();
    slider->SetValue(c.value);
    EXPECT_EQ(engine().prefs().GetInt("Zoom", -1), c.step);
    EXPECT_EQ(analytics().designEvents.size(), events + (c.reported ? 1 : 0));
    if (c.reported)
      EXPECT_EQ(LastEvent(), std::make_pair(std::string("Settings:Zoom"), float(c.step)));
  }
  // A drag to the right end: the largest step, the camera gliding out to it in half a second.
  Vec2 corners[4];
  slider->rectTransform()->GetScreenCorners(corners);
  session->thumb().Tap({corners[2].x - 2, (corners[0].y + corners[2].y) * 0.5f});
  session->Frames(3);
  EXPECT_EQ(Settings::zoom(), 2);
  float widest = static_cast<float>(CameraRig::active()->zooms[2]);
  EXPECT_LT(cam->orthographicSize, widest) << "the camera jumped instead of gliding";
  session->Frames(35);
  EXPECT_FLOAT_EQ(cam->orthographicSize, widest);
}

TEST_F(SettingsTest, TheSettingsSurviveARestart) {
  Open();
  Press(panel->soundButton->transform());
  Press(panel->shadowButton->transform());
  panel->zoomSlider->SetValue(2);
  Start();
  EXPECT_FALSE(Settings::sound());
  EXPECT_TRUE(Settings::vibro());
  EXPECT_FALSE(Settings::shadow());
  EXPECT_FALSE(panel->soundOn->gameObject()->activeSelf());
  EXPECT_FALSE(panel->shadowOn->gameObject()->activeSelf());
  EXPECT_FALSE(engine().render.shadows);
  EXPECT_FLOAT_EQ(panel->zoomSlider->value(), 2);
  CameraRig* rig = CameraRig::active();
  EXPECT_FLOAT_EQ(rig->cam->orthographicSize, static_cast<float>(rig->zooms[2]));
  int before = clicks();
  Feedback::active()->Click();
  EXPECT_EQ(clicks(), before);
}

TEST_F(SettingsTest, ARatingRequestRunsItsTwoStepsAndGivesThePanelBack) {
  Open();
  Press(panel->rateButton->transform());
  EXPECT_EQ(review().requests, 1);
  EXPECT_FALSE(panel->enabled()) << "switches are taken while the request runs";
  ASSERT_TRUE(review().CompleteRequest(0));
  EXPECT_EQ(review().launches, 1);
  ASSERT_TRUE(review().CompleteLaunch(0));
  EXPECT_TRUE(panel->enabled());

  // A failed ask launches nothing and gives the panel back.
  Press(panel->rateButton->transform());
  ASSERT_TRUE(review().CompleteRequest(7));
  EXPECT_EQ(review().launches, 1);
  EXPECT_TRUE(panel->enabled());
}

// A review service that never answers: Close still closes, and the request gives up.
TEST_F(SettingsTest, AReviewServiceThatNeverAnswersCannotHoldThePanelOrTheJoystick) {
  Open();
  Press(panel->rateButton->transform());
  ASSERT_TRUE(panel->isReviewing());
  Press(panel->closeButton->transform());
  session->Frames(30);
  EXPECT_FALSE(panel->isOpen()) << "Close was ignored while the rating request ran";
  EXPECT_TRUE(StickShown());
  // Its late answer changes nothing.
  review().CompleteRequest(0);
  EXPECT_EQ(review().launches, 0);
  EXPECT_FALSE(panel->isOpen());

  Open();
  Press(panel->rateButton->transform());
  session->Frames(static_cast<int>(panel->reviewTimeout * 60) - 10);
  EXPECT_FALSE(panel->enabled());
  session->Frames(20);
  EXPECT_TRUE(panel->enabled()) << "the request did not give up";
  Press(panel->vibroButton->transform());
  EXPECT_FALSE(Settings::vibro());
}

// The desktop's and the web's service: the game's own dialogue, the answer logged.
TEST_F(SettingsTest, TheHouseReviewShowsTheGamesDialogueAndLogsTheAnswer) {
  auto* dialog = engine().scene.FindObjectOfType<RateDialog>(true);
  ASSERT_NE(dialog, nullptr);
  engine().SetReview(std::make_unique<HouseReview>(engine().analytics()));
  engine().review().SetView(dialog);
  Open();
  Press(panel->rateButton->transform());
  session->Frames(2);
  ASSERT_TRUE(dialog->isOpen());
  EXPECT_FALSE(panel->enabled());
  int before = clicks();
  Transform* stars = dialog->stars.get();
  Press(stars->GetChild(3));  // the fourth star
  EXPECT_GT(clicks(), before);
  EXPECT_FALSE(dialog->isOpen());
  EXPECT_EQ(analytics().designEvents.back().id, "Review:Rated:Stars4");
  EXPECT_EQ(analytics().designEvents.back().value, 4);
  session->Frames(2);
  EXPECT_TRUE(panel->enabled());

  Press(panel->rateButton->transform());
  session->Frames(2);
  Press(dialog->later->transform());
  EXPECT_EQ(analytics().designEvents.back().id, "Review:Later");
  // Without the dialogue the ask fails, and the panel is given back.
  engine().review().SetView(nullptr);
  Press(panel->rateButton->transform());
  session->Frames(3);
  EXPECT_TRUE(panel->enabled());
}

TEST_F(SettingsTest, TheRatingPromptAsksOnceAtEachMarkOfPlayTime) {
  auto* prompt = engine().scene.FindObjectOfType<Rate>(true);
  ASSERT_NE(prompt, nullptr);
  prompt->levels = {60, 300};
  Data::SetTime(55);
  session->Frames(60 * 3);
  EXPECT_EQ(review().requests, 0) << "asked before the first mark";
  session->Frames(60 * 3);
  EXPECT_EQ(review().requests, 1);
  EXPECT_GE(Rate::rateShowed(), 60);
  int asked = Rate::rateShowed();
  review().CompleteRequest(0);
  review().CompleteLaunch(0);

  Data::SetTime(200);
  session->Frames(60 * 3);
  EXPECT_EQ(review().requests, 1) << "asked again between the marks";
  // At the next mark, not over the open panel: it waits until the panel closes.
  Open();
  Data::SetTime(300);
  session->Frames(60 * 3);
  EXPECT_EQ(review().requests, 1) << "asked over the open settings panel";
  Press(panel->closeButton->transform());
  session->Frames(60 * 2);
  EXPECT_EQ(review().requests, 2);
  EXPECT_GT(Rate::rateShowed(), asked);
}

TEST_F(SettingsTest, ASaveThatPassedSeveralMarksIsAskedOnceAndARestartDoesNotAskAgain) {
  Data::Set("RateShowed", 0);
  Data::SetTime(8000);  // past every authored mark
  session->Frames(60 * 3);
  EXPECT_EQ(review().requests, 1);
  session->Frames(60 * 5);
  EXPECT_EQ(review().requests, 1);
  Start();
  session->Frames(60 * 3);
  EXPECT_EQ(review().requests, 0) << "a restart asked at a mark already asked at";
}

// Looking away: the play-time clock, the sound and the advertisement pacing stand still,
// and go on from where they were.
TEST_F(SettingsTest, TheGamePausesWhileThePlayerLooksAwayAndGoesOnWhereItWas) {
  Ad* ad = Ad::active();
  ASSERT_NE(ad, nullptr);
  session->Frames(60 * 12);  // a pacing check or more has run
  FocusPause away(engine());
  int time = Data::time(), pacing = ad->interstitialTimer();
  double gameTime = engine().clock.time();
  away.SetFocused(false);
  session->Frames(60 * 30);
  EXPECT_EQ(Data::time(), time) << "the play-time clock ran in the background";
  EXPECT_EQ(ad->interstitialTimer(), pacing) << "the advertisement pacing ran in the background";
  EXPECT_EQ(engine().audio.masterVolume(), 0);
  EXPECT_DOUBLE_EQ(engine().clock.time(), gameTime);
  away.SetFocused(true);
  EXPECT_EQ(engine().audio.masterVolume(), 1);
  session->Frames(60 * 12);
  EXPECT_GE(Data::time(), time + 11);
  EXPECT_GT(ad->interstitialTimer(), pacing);

  // An advertisement that closes while the window is away leaves the game paused; it runs
  // on once the player is back.
  engine().SetPaused(PauseReason::Advertisement, true);
  away.SetHidden(true);
  engine().SetPaused(PauseReason::Advertisement, false);
  time = Data::time();
  session->Frames(60 * 3);
  EXPECT_EQ(Data::time(), time) << "the game ran on behind a hidden page";
  away.SetHidden(false);
  session->Frames(60 * 3);
  EXPECT_GT(Data::time(), time);
  EXPECT_EQ(engine().clock.timeScale, 1);
}

}  // namespace
}  // namespace hl
