// The cheat menu on the game's own persistent scene (main.json) and first level: the
// hidden spot's press count, each shortcut through the table of debug commands, the
// prompt before the save is wiped, creative mode, the cheat keys of a player's build and
// the frame-rate readout.
#include "ui/cheats.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "building/building.h"
#include "core/data.h"
#include "core/debug_commands.h"
#include "core/wallet.h"
#include "game/game.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "player/camera_rig.h"
#include "player/player.h"
#include "services/ad.h"
#include "services/config.h"
#include "shared/hud.h"
#include "support/game_world.h"
#include "town/city.h"
#include "town/unlock_level.h"

namespace hl {
namespace {

using test::GameWorld;

// The game as main.json builds it, its first level standing and the cover gone. A
// player's build (`development` false) opens the menu only after the presses it wants.
struct Played {
  // Declared first, so the world is ready before the constructor body installs the ads and loads
  // the scene.
  GameWorld w;
  FakeAds* ads = nullptr;
  GameObject* root = nullptr;

  // The fake ads go in before the scene is built, so the game never starts with other ones. The
  // raw pointer is taken before the move, because the engine owns the object afterwards and the
  // local handle is empty. The checks are EXPECT because the fatal ASSERT macros cannot be used in
  // a constructor; a failed load therefore still runs on with a null root.
  explicit Played(bool development = true) : w(HAYLOFT_ASSETS, development) {
    auto fake = std::make_unique<FakeAds>();
    ads = fake.get();
    w.engine.SetAds(std::move(fake));
    const Template* t = w.templates->Load("main.json");
    root = t ? Instantiate(*t) : nullptr;
    EXPECT_NE(root, nullptr);
    // Time for the first level to be built and the cover to go; the reload and wipe tests wait
    // just as long.
    w.Advance(1.5f);
    EXPECT_NE(city(), nullptr);
  }
  Cheats* cheats() const { return Cheats::active(); }
  // Looked up on every call, since a reload replaces the city. A pointer a test keeps across one
  // is good for comparing only.
  City* city() const {
    Game* g = Game::active();
    return g ? g->city.get() : nullptr;
  }
  Player* player() const { return Player::active(); }
  std::string counter() const { return Hud::active()->money->text; }
  bool Run(const char* command) { return w.library->commands.Run(command); }
  // The key is only queued by the script; the frame that follows is what lets the game read it.
  void Press(char key) {
    w.Key(key);
    w.Frame();
  }
  // Corners 0 and 2 lie opposite each other, so half their sum is the middle of the rectangle. The
  // tap goes through the screen like a real one, so the target has to be showing; the 0.1 seconds
  // let the press and its result go through.
  void TapOn(Transform* t) {
    Vec2 c[4];
    RectTransformOf(t->gameObject())->GetScreenCorners(c);
    w.script.Tap((c[0] + c[2]) * 0.5f);
    w.Advance(0.1f);
  }
  void TapSpot() { TapOn(cheats()->spot->transform()); }
  // The menu's button named `name`.
  Transform* ButtonNamed(const char* name) const { return cheats()->menu->Find(name); }
  // A running total for the whole game, so tests compare it with a count taken just before.
  int Clicks() const { return w.Plays("Click"); }
  float cameraSize() const { return CameraRig::active()->cam->orthographicSize; }
};

// Nine presses must do nothing and the tenth opens the menu and zeroes the counter. After closing,
// a single press is enough although the counter starts again from 0, so having found the menu is
// remembered apart from the count.
TEST(Cheats, TheSpotOpensTheMenuAtItsCountAndThenAtEveryPress) {
  Played g(false);
  ASSERT_NE(g.cheats(), nullptr);
  Cheats& c = *g.cheats();
  ASSERT_EQ(c.maxCounter, 10);
  EXPECT_FALSE(c.isOpen()) << "hidden at start";
  for (int i = 1; i < 10; ++i) {
    g.TapSpot();
    ASSERT_FALSE(c.isOpen()) << "press " << i;
  }
  g.TapSpot();
  EXPECT_TRUE(c.isOpen()) << "the tenth press";
  EXPECT_EQ(c.counter(), 0);
  g.TapOn(g.ButtonNamed("Close"));
  EXPECT_FALSE(c.isOpen()) << "the close button runs the menu's command";
  g.TapSpot();
  EXPECT_TRUE(c.isOpen()) << "found once, one press opens it for the rest of the run";
}

TEST(Cheats, InADevelopmentBuildThePressOpensAtOnce) {
  Played g(true);
  g.TapSpot();
  EXPECT_TRUE(g.cheats()->isOpen());
}

// Every button of the menu runs a command of the table, with the click.
TEST(Cheats, EveryButtonOfTheMenuNamesACommand) {
  Played g;
  std::vector<CommandButton*> buttons;
  // Hidden objects are included, as the menu is closed at this point. The minimum of 17 keeps the
  // loop from passing on an empty list.
  g.root->GetComponentsInChildren(buttons, true);
  ASSERT_GE(buttons.size(), 17u);
  for (CommandButton* b : buttons) {
    SCOPED_TRACE(b->name());
    EXPECT_NE(g.w.library->commands.Find(b->command), nullptr);
  }
  // The menu has to be open before the tap, or the button would not be there to receive it.
  g.Run("cheat-menu");
  int clicks = g.Clicks();
  int before = Wallet::money();
  g.TapOn(g.ButtonNamed("Money100"));
  EXPECT_EQ(Wallet::money(), before + 100);
  EXPECT_EQ(g.Clicks(), clicks + 1);
}

TEST(Cheats, MoneyAddsToTheStoreTheCounterAndThePile) {
  Played g;
  // The starting sum is read, not assumed, so the test holds whatever a new game gives. The two
  // commands add 100 and then 10000, 10100 in all.
  int before = Wallet::money();
  ASSERT_TRUE(g.Run("money"));
  EXPECT_EQ(Data::money(), before + 100);
  EXPECT_EQ(g.counter(), "<sprite=0>" + std::to_string(before + 100));
  EXPECT_EQ(g.player()->money->count(), before + 100) << "the pile mirrors the wallet";
  g.Run("money-10k");
  EXPECT_EQ(Data::money(), before + 10100);
}

TEST(Cheats, UnlockBuildsEveryListAndOpensTheGate) {
  Played g;
  City* city = g.city();
  ASSERT_TRUE(g.Run("unlock"));
  for (IndexType kind : {IndexType::marked, IndexType::zone1, IndexType::zone2, IndexType::zone3}) {
    // An index equal to the list's size means that nothing is left to offer. No time passes after
    // the command, so it has to finish all four lists and the gate within its own call.
    EXPECT_EQ(city->Index(kind), static_cast<int>(city->List(kind).size()));
    for (const Ref<Building>& b : city->List(kind)) {
      SCOPED_TRACE(b->name());
      EXPECT_EQ(b->level(), 1);
      EXPECT_TRUE(b->gameObject()->activeInHierarchy());
    }
  }
  EXPECT_EQ(city->unlockLevel->level(), 1);
}

// The index counts finished entries, so after step i the building just raised is at i - 1. Four
// steps are run because the first side list opens at three: it gets one turn, while the second,
// with its threshold of four, must still be at 0.
TEST(Cheats, NextBuildingBuildsTheNextOfTheMainChainAndOfEachOpenSideList) {
  Played g;
  City* city = g.city();
  ASSERT_EQ(city->marked(), 0);
  ASSERT_EQ(city->zone1Min, 3);
  for (int i = 1; i <= 4; ++i) {
    g.Run("next-building");
    // A short wait between steps, so that one build has taken effect before the next is asked for.
    g.w.Advance(0.1f);
    SCOPED_TRACE(i);
    EXPECT_EQ(city->marked(), i);
    EXPECT_EQ(city->markables[static_cast<size_t>(i - 1)]->level(), 1);
  }
  // The fourth step found the main chain past three: the first side list moved once.
  EXPECT_EQ(city->zone1(), 1);
  EXPECT_EQ(city->zones1[0]->level(), 1);
  EXPECT_EQ(city->zone2(), 0) << "its threshold is four: not passed before the fourth step";
}

TEST(Cheats, CreativeModeHidesTheMoneyDisplayAndZoomsIn) {
  Played g;
  Cheats& c = *g.cheats();
  // What goes off is the money display's canvas, not its object, and the menu draws on a canvas of
  // its own, which is why it can stay up.
  Canvas* hud = Hud::active()->canvas.get();
  CameraRig* view = CameraRig::active();
  EXPECT_EQ(c.creative->text, "Creative off");
  ASSERT_TRUE(hud->enabled());
  g.Run("creative");
  EXPECT_TRUE(Data::creative());
  EXPECT_EQ(c.creative->text, "Creative on");
  EXPECT_FALSE(hud->enabled()) << "no counter, no reward buttons";
  // The zoom is given 0.6 seconds to arrive, after which the size must equal the target. The
  // second switch goes back to the rig's ordinary zoom, not to a size remembered here.
  g.w.Advance(0.6f);
  EXPECT_FLOAT_EQ(g.cameraSize(), static_cast<float>(view->creativeZoom));
  EXPECT_TRUE(c.transform()->GetComponent<Canvas>()->enabled()) << "the menu stays";
  g.Run("creative");
  EXPECT_FALSE(Data::creative());
  EXPECT_EQ(c.creative->text, "Creative off");
  EXPECT_TRUE(hud->enabled());
  g.w.Advance(0.6f);
  EXPECT_FLOAT_EQ(g.cameraSize(), view->zoom());
}

TEST(Cheats, AdsAndGroupSwitchesStoreAndSay) {
  Played g;
  Cheats& c = *g.cheats();
  // The label starts as "Ad on" while the command writes "Ads on", so the last check can only pass
  // if the command wrote the text again.
  EXPECT_EQ(c.ads->text, "Ad on");
  g.Run("ads");
  EXPECT_FALSE(Data::ad());
  EXPECT_EQ(c.ads->text, "Ads off");
  g.Run("ads");
  EXPECT_EQ(Data::Get("Ad", -1), 1) << "from off, on again";
  EXPECT_EQ(c.ads->text, "Ads on");

  // The group is fixed first so that both directions are known: 1 goes to 0, then 0 back to 1.
  Config::SetGroup(1);
  g.Run("test-group");
  EXPECT_EQ(Config::group(), 0) << "group 1 gives group 0";
  EXPECT_EQ(c.group->text, "A/B test\ngroup 0\nneed restart");
  g.Run("test-group");
  EXPECT_EQ(Config::group(), 1);
}

// The fake reports nothing unless told to, so the test plays the network's part step by step:
// initialised, ready, reward received, hidden. Slot 0 of ready is used for the rewarded format and
// slot 1 for the interstitial.
TEST(Cheats, TestAdvertisementsGoOutUnderTheirPlaces) {
  Played g;
  g.ads->CompleteInitialization();
  g.Run("cheat-menu");
  g.ads->ready[1] = true;
  g.Run("test-interstitial");
  EXPECT_EQ(Ad::active()->place(), "CheckInt");
  ASSERT_FALSE(g.ads->shows.empty());
  EXPECT_EQ(g.ads->shows.back().format, AdFormat::Interstitial);
  // The first advertisement is reported closed before the second is asked for, so the two never
  // overlap.
  g.ads->Hidden(AdFormat::Interstitial);

  g.ads->ready[0] = true;
  g.Run("test-rewarded");
  EXPECT_EQ(Ad::active()->place(), "CheckRV");
  EXPECT_EQ(g.ads->shows.back().format, AdFormat::Rewarded);
  EXPECT_TRUE(g.cheats()->isOpen());
  // The reward comes before the closing, and the menu is checked a moment after both. It was still
  // open while the advertisement was up, so the showing alone does not close it.
  g.ads->RewardReceived();
  g.ads->Hidden(AdFormat::Rewarded);
  g.w.Advance(0.1f);
  EXPECT_FALSE(g.cheats()->isOpen()) << "the reward closes the menu";
}

TEST(Cheats, CameraSizeStaysBetweenOneAndFifty) {
  Played g;
  Cheats& c = *g.cheats();
  struct Case {
    int from;
    const char* command;
    int to;
  } cases[] = {{16, "camera-smaller", 15}, {16, "camera-larger", 17}, {1, "camera-smaller", 1},
               {50, "camera-larger", 50},  {2, "camera-smaller", 1},  {49, "camera-larger", 50}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.command) + " from " + std::to_string(k.from));
    c.zoomSize = k.from;
    // An impossible size is put in first. At a bound zoomSize does not change, and only the camera
    // going from 99 to 1 or 50 shows that the command still applied it.
    CameraRig::active()->cam->orthographicSize = 99;
    g.Run(k.command);
    EXPECT_EQ(c.zoomSize, k.to);
    EXPECT_FLOAT_EQ(g.cameraSize(), static_cast<float>(k.to)) << "set even at a bound";
  }
}

// The index runs -1, 0, 1, 0, -1, -1. The last step back is the edge case: it stays on the own
// body and does not wrap round to the final skin.
TEST(Cheats, SkinsStepThroughThePlayersLooks) {
  Played g;
  Player* p = g.player();
  ASSERT_EQ(p->skinIndex, -1);
  g.Run("next-skin");
  EXPECT_EQ(p->skinIndex, 0);
  EXPECT_TRUE(p->skins[0]->gameObject()->activeSelf());
  g.Run("next-skin");
  g.Run("prev-skin");
  EXPECT_EQ(p->skinIndex, 0);
  g.Run("prev-skin");
  g.Run("prev-skin");
  EXPECT_EQ(p->skinIndex, -1) << "the own body is the first end";
}

TEST(Cheats, TheFrameRateReadoutNeverDividesByNoTime) {
  Played g;
  Label* fps = g.cheats()->fps.get();
  EXPECT_FALSE(fps->gameObject()->activeSelf()) << "off at start";
  g.Run("fps");
  ASSERT_TRUE(fps->gameObject()->activeSelf());
  // The frame length is passed straight to the engine to get a known reading, 1 / (1/40) = 40. The
  // next frame lasts 0, where the same division would have no finite result.
  g.w.engine.Frame(1.0f / 40);
  EXPECT_EQ(fps->text, "40");
  g.w.engine.Frame(0);
  EXPECT_EQ(fps->text, "40") << "a frame of no time keeps the last reading";
  g.Run("fps");
  EXPECT_FALSE(fps->gameObject()->activeSelf());
}

TEST(Cheats, ReloadBuildsTheLevelAgain) {
  Played g;
  // Kept only to compare addresses later; it must not be followed once the reload has run.
  City* before = g.city();
  int clicks = g.Clicks();
  ASSERT_TRUE(g.Run("reload"));
  EXPECT_EQ(g.Clicks(), clicks + 1);
  EXPECT_TRUE(Game::active()->isLoading());
  g.w.Advance(1.5f);
  EXPECT_NE(g.city(), nullptr);
  EXPECT_NE(g.city(), before);
}

TEST(Cheats, WipingTheSaveAsksFirst) {
  Played g;
  // Money is added first so that the sum is above a new game's, and the drop at the end can only
  // come from the wipe.
  g.Run("money");
  int money = Data::money();
  ASSERT_GT(money, 0);
  g.Run("reset-progress");
  EXPECT_TRUE(g.cheats()->isAsking()) << "the prompt, with the menu";
  EXPECT_TRUE(g.cheats()->isOpen());
  // As long as a reload takes in these tests, so a wipe begun without an answer would have shown
  // by now.
  g.w.Advance(1.5f);
  EXPECT_EQ(Data::money(), money) << "nothing wiped yet";
  EXPECT_FALSE(Game::active()->isLoading());
  // Keep: the next request asks again.
  g.TapOn(g.cheats()->keep->transform());
  EXPECT_FALSE(g.cheats()->isAsking());
  // Asked again after a refusal: the earlier request must not count as a first confirmation.
  g.Run("reset-progress");
  EXPECT_TRUE(g.cheats()->isAsking());
  // The prompt's own button wipes.
  g.TapOn(g.cheats()->confirm->Find("Wipe"));
  EXPECT_FALSE(g.cheats()->isOpen());
  g.w.Advance(1.5f);
  // The display is compared with the store as it is after the wipe, so a counter still showing the
  // old sum would fail.
  EXPECT_EQ(g.counter(), "<sprite=0>" + std::to_string(Data::money()));
  EXPECT_LT(Data::money(), money) << "a new game's money";
}

// A player's build: the cheat keys do nothing until the menu is open; the others work.
TEST(Cheats, InAPlayersBuildTheCheatKeysWaitForTheMenu) {
  Played g(false);
  Cheats& c = *g.cheats();
  City* city = g.city();
  int money = Data::money();
  for (char key : {'m', 'c', 'l', 'r', 'u', 'n'}) {
    SCOPED_TRACE(std::string(1, key));
    // The menu staying shut covers two keys at once, since the prompt behind 'c' would open it as
    // well. Money and the city are compared after the loop, when no key may have touched them.
    g.Press(key);
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(Game::active()->isLoading());
  }
  EXPECT_EQ(Data::money(), money);
  EXPECT_EQ(city->marked(), 0);
  // The same address means that the level was not rebuilt.
  EXPECT_EQ(g.city(), city);
  // Ten taps, the full count a player's build asks for; a cheat key pressed earlier must not have
  // helped.
  for (int i = 0; i < 10; ++i) g.TapSpot();
  ASSERT_TRUE(c.isOpen());
  g.Press('m');
  EXPECT_EQ(Data::money(), money + 100);
  g.Press('n');
  EXPECT_EQ(city->marked(), 1);
  g.Press('c');
  EXPECT_TRUE(c.isAsking()) << "asks first, by key too";
  // Closing by key works even while the prompt is up. The 'm' that follows is ignored, so the keys
  // depend on the menu being open now, not on its having been found once.
  g.Press('l');
  EXPECT_FALSE(c.isOpen());
  g.Press('m');
  EXPECT_EQ(Data::money(), money + 100) << "closed again";
}

TEST(Cheats, InADevelopmentBuildTheKeysWorkWithTheMenuClosed) {
  Played g(true);
  int money = Data::money();
  g.Press('m');
  EXPECT_EQ(Data::money(), money + 100);
  g.Press('c');
  EXPECT_TRUE(g.cheats()->isAsking()) << "one key never wipes";
  // The prompt opened the menu, so the first 'l' closes it and the second opens it again.
  g.Press('l');
  EXPECT_FALSE(g.cheats()->isOpen());
  g.Press('l');
  EXPECT_TRUE(g.cheats()->isOpen());
}

}  // namespace
}  // namespace hl
