// Managers: the coins a boost earns reach the money pile once, over a whole boost, across
// a restart in the middle and as a catch-up after the boost ran out elsewhere; waiting
// coins are never dropped, a boost never started pays nothing, no payment exceeds the
// boost; the hand-over takes the player's controls and gives them back; the gate's manager.
#include "town/manager.h"

#include <gtest/gtest.h>

#include <string>

#include "core/data.h"
#include "core/stack.h"
#include "player/energy.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "support/game_world.h"
#include "town/next_level.h"

namespace hl {
namespace {

using test::GameWorld;
using test::Shell;

// A manager as a level authors one: his counting stack, the pile the player collects from
// (`room` coins), the reward zone "Boost" and his gauge. `factor` coins a second.
std::string ManagerJson(int factor, int duration, int room, const std::string& at = "") {
  std::string json = R"({"name": "Office", "children": [
    {"name": "Boss", "components": {"Manager": {"money": "$Boss/Coins", "output": "$Boss/Pile",
        "reward": "$Boss/Zone", "energy": "$Boss/Gauge", "animator": "$Boss/Body",
        "factor": )" +
                     std::to_string(factor) + R"(}},
     "children": [
      {"name": "Body", "components": {"Animator": {}}},
      {"name": "Coins", "components": {"Stack": {"isPool": true, "type": "Money",
                                                 "size": [1, 1000000, 1]}}},
      {"name": "Pile", "components": {"Stack": {"type": "Money", "mode": "Out",
          "size": [1, )" +
                     std::to_string(room) + R"(, 1], "popTime": 0.02, "pushTime": 0.05}}},
      {"name": "Zone", "components": {"Reward": {"id": "Boost", "duration": )" +
                     std::to_string(duration) + R"(}}},
      {"name": "Gauge", "components": {"Energy": {"on": "$Boss/Gauge/On",
          "progress": "$Boss/Gauge/Bar", "timer": "$Boss/Gauge/Timer"}},
       "children": [{"name": "On"}, {"name": "Bar"},
                    {"name": "Timer", "components": {"TextLabel": {}}}]}]},
    {"name": "Collector", "components": {"Stack": {"isPool": true, "type": "Money",
                                                   "size": [1, 1000000, 1], "popTime": 0.02}}}]})";
  // References name paths from the file's root: below another root, from there.
  for (size_t i = json.find("\"$Boss"); i != std::string::npos; i = json.find("\"$Boss", i + 1))
    json.insert(i + 2, at);
  return json;
}

struct Office {
  GameWorld w;
  Shell shell = w.BuildShell();
  Pool* pool = w.MakePool({ItemType::Money});
  int factor, duration, room;
  GameObject* root = nullptr;
  Manager* boss = nullptr;
  Reward* zone = nullptr;
  Stack* collector = nullptr;  // the player's side: takes what lands on the pile

  explicit Office(int boost = 1, int seconds = 120, int space = 100000)
      : factor(boost), duration(seconds), room(space) {
    Data::SetTime(1000);
    Open();
  }
  // The level is built (again: a restart or a return to it).
  void Open() {
    root = w.Build(ManagerJson(factor, duration, room));
    ASSERT_NE(root, nullptr);
    boss = root->GetComponentInChildren<Manager>();
    zone = boss->reward.get();
    collector = root->transform()->Find("Collector")->gameObject()->GetComponent<Stack>();
    w.Frame();
  }
  // The level goes (a restart or a trip to the other level).
  void Close() {
    w.engine.scene.Destroy(root);
    w.Frame();
  }
  // The player hands the item over; at its end the zone's Use stores when the boost ends.
  void Boost() {
    zone->onReceive.Invoke();
    w.Advance(4);
    Data::Set("BoostTime", Data::time() + duration);
  }
  void Play(int seconds) { Data::SetTime(Data::time() + seconds); }
  void Finish() {
    zone->onFinish.Invoke();
    Settle();
  }
  void Resume() {
    zone->onResume.Invoke(static_cast<float>(Data::Get("BoostTime", 0) - Data::time()) /
                          static_cast<float>(duration));
    Settle();
  }
  // Long enough for every owed coin to fly onto the pile (and on to the collector).
  void Settle() { w.Advance(20); }
  int pile() const { return Data::Get("BossMoney", 0); }
  void Collect() { collector->AddSource(boss->output.get()); }
};

TEST(Manager, AWholeBoostPaysFactorCoinsForEachOfItsSecondsIntoThePile) {
  struct Case {
    int factor, duration, coins;
  } cases[] = {{1, 120, 120}, {3, 120, 360}, {2, 30, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.factor) + " x " + std::to_string(c.duration));
    Office o(c.factor, c.duration);
    o.Boost();
    o.Play(c.duration / 2);
    EXPECT_EQ(o.pile(), 0) << "nothing is paid while the boost runs";
    o.Play(c.duration - c.duration / 2);
    o.Finish();
    EXPECT_EQ(o.pile(), c.coins);
    o.Finish();
    EXPECT_EQ(o.pile(), c.coins) << "a second end of the same boost pays nothing more";
  }
}

TEST(Manager, ARestartMidBoostPaysTheSecondsSoFarAtOnceAndTheRestAtTheEnd) {
  Office o;
  o.Boost();
  o.Play(50);
  o.Close();
  o.Open();
  o.Resume();
  EXPECT_EQ(o.pile(), 50) << "the 50 seconds before the restart";
  o.Play(70);
  o.Finish();
  EXPECT_EQ(o.pile(), 120) << "each second of the boost paid once";
}

TEST(Manager, ABoostThatRanOutElsewhereIsCaughtUpOnceWhenTheLevelIsBuilt) {
  // Back after more than the 70 seconds left, and back at the very second it ended (which
  // the zone does not resume either).
  for (int away : {71, 500, 70}) {
    SCOPED_TRACE(away);
    Office o;
    o.Boost();
    o.zone->active = false;
    o.Play(50);
    o.Close();
    o.Play(away);
    o.Open();
    o.Settle();
    EXPECT_EQ(o.pile(), 120);
    EXPECT_TRUE(o.zone->active) << "the zone is offered again";
    o.Finish();
    o.Close();
    o.Open();
    o.Settle();
    EXPECT_EQ(o.pile(), 120) << "paid once";
  }
}

TEST(Manager, CoinsWaitingBehindAFullPileStayOwedWhenMoreArePaid) {
  Office o(1, 30, 10);
  o.Boost();
  o.Play(15);
  o.Close();
  o.Open();
  o.Resume();
  EXPECT_EQ(o.pile(), 10) << "the pile is full, five coins wait";
  o.Play(15);
  o.zone->onFinish.Invoke();
  o.Collect();
  o.w.Advance(20);
  EXPECT_EQ(o.collector->count(), 30) << "every coin of the boost reached the player";
  EXPECT_EQ(o.pile(), 0);
}

TEST(Manager, PaysOnlyForSecondsOfABoostItStarted) {
  struct Case {
    const char* what;
    int start;    // stored before the level is built
    int finish;   // the zone's stored end
    int now;      // play time when the hook fires
    bool resume;  // a resume, else the end
    int coins;
  } cases[] = {
      {"an end with nothing started", 0, 1120, 1110, false, 0},
      {"a resume with nothing started", 0, 1120, 1050, true, 0},
      {"an end from a start older than the boost", 10, 1120, 1110, false, 120},
      {"a resume from a start older than the boost", 10, 1120, 1050, true, 50},
      {"an end from a start after the boost's end", 1130, 1120, 1110, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Office o;
    o.Close();
    Data::Set("BossStart", c.start);
    Data::Set("BoostTime", c.finish);
    Data::SetTime(c.now);
    o.Open();  // the zone itself resumes a stored bonus as the level opens
    o.Settle();
    if (c.resume)
      o.Resume();
    else
      o.Finish();
    EXPECT_EQ(o.pile(), c.coins);
  }
}

TEST(Manager, TheHandOverTakesThePlayerAndTheGaugeThenRunsDownOverTheBoost) {
  Office o(1, 120);
  GameObject* g = o.w.Build(R"({"name": "Player", "components": {"Rigidbody": {},
      "HandIK": {"right": "$Right", "left": "$Left"},
      "Player": {"model": "$Model", "body": "$", "stack": "$Back", "ik": "$"}},
    "children": [{"name": "Model"}, {"name": "Right", "position": [0.6, 2.2, 0.7]},
                 {"name": "Left", "position": [-0.6, 2.2, 0.7]},
                 {"name": "Back", "components": {"Stack": {"size": [1, 3, 1]}}}]})");
  ASSERT_NE(g, nullptr);
  o.w.Frame();
  Player* player = g->GetComponent<Player>();
  Energy* gauge = o.boss->energy.get();
  o.zone->onReceive.Invoke();
  o.w.Advance(1);
  EXPECT_FALSE(player->enabled()) << "the player is taken over for the hand-over";
  EXPECT_TRUE(gauge->isEmpty());
  o.w.Advance(2.5f);
  EXPECT_TRUE(player->enabled()) << "and given back when the gauge is full";
  EXPECT_FALSE(gauge->isEmpty());
  EXPECT_EQ(gauge->timer->text, "2:00") << "counting down the boost";
  EXPECT_EQ(Data::Get("BossStart", 0), 1000) << "earning from now";

  // A level change in the middle of the next hand-over gives the controls back too.
  o.zone->onReceive.Invoke();
  o.w.Advance(1);
  ASSERT_FALSE(player->enabled());
  o.Close();
  EXPECT_TRUE(player->enabled());
}

TEST(Manager, TheGatesManagerAppearsWhenTheGateOpensAndEarnsFromThen) {
  GameWorld w;
  w.BuildShell();
  w.MakePool({ItemType::Money});
  Data::SetTime(1000);
  std::string office = ManagerJson(2, 60, 1000, "Office/");
  GameObject* root = w.Build(R"({"name": "Exit", "children": [
      {"name": "Gate", "components": {"NextLevel": {"isNext": true, "manager": "$Office"}}},
      )" + office + "]}");
  ASSERT_NE(root, nullptr);
  w.Frame();
  auto* gate = root->transform()->Find("Gate")->gameObject()->GetComponent<NextLevel>();
  GameObject* officeObject = root->transform()->Find("Office")->gameObject();
  EXPECT_FALSE(officeObject->activeSelf()) << "hidden behind the closed gate";
  gate->Unlock();
  w.Frame();
  ASSERT_TRUE(officeObject->activeSelf());
  auto* boss = officeObject->GetComponentInChildren<Manager>();
  boss->reward->onReceive.Invoke();
  w.Advance(4);
  Data::Set("BoostTime", Data::time() + 60);
  Data::SetTime(Data::time() + 60);
  boss->reward->onFinish.Invoke();
  w.Advance(10);
  EXPECT_EQ(Data::Get("BossMoney", 0), 120);
}

}  // namespace
}  // namespace hl
