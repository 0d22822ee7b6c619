// The city's progression as the player meets it: which buildings stand revealed, where
// the build marker points, what the store keeps; the unlock building and its gate, the
// level change through a gate, and the animal portal.
#include "town/city.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "farm/animal.h"
#include "farm/shepherd.h"
#include "game/game.h"
#include "platform/physics/physics.h"
#include "player/player.h"
#include "shared/feedback.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "support/town.h"
#include "town/gate.h"
#include "town/next_level.h"
#include "town/unlock_level.h"

namespace hl {
namespace {

using test::BuildingJson;
using test::CityJson;
using test::TownWorld;

// A null component counts as inactive, so callers need not check first. An inactive parent also
// makes the result false, even if the object itself is switched on.
bool Active(const Component* c) { return c && c->gameObject()->activeInHierarchy(); }

// The gate to level 2 (or back) and the unlock building that opens it, as level files
// author them.
std::string GateJson(const std::string& name, bool isNext, float z) {
  // The "$" references are built from the gate's own name, so they lead to the three children
  // written below and two gates with different names can share a level. The manager starts
  // inactive, which lets a test see the gate switch it on.
  return R"({"name": ")" + name + R"(", "position": [0, 0, )" + std::to_string(z) +
         R"(], "components": {
      "NextLevel": {"isNext": )" +
         (isNext ? "true" : "false") + R"(, "fenceLeft": "$)" + name +
         R"(/Left", "fenceRight": "$)" + name + R"(/Right", "leftRotation": [0, -90, 0],
                    "rightRotation": [0, 90, 0], "manager": "$)" +
         name + R"(/Manager"},
      "BoxCollider": {"isTrigger": true, "size": [4, 2, 1], "center": [0, 1, 0]}},
    "children": [{"name": "Left", "position": [-2, 0, 0]}, {"name": "Right", "position": [2, 0, 0]},
                 {"name": "Manager", "active": false}]})";
}
// An unlock building with a cost of 50. It refers to "$Sign" and "$Gate", so a level that uses it
// must also hold kSign and a gate named "Gate".
std::string UnlockJson(float x) {
  return BuildingJson("Unlock", x, 50, R"("text": "$Sign", "nextLevel": "$Gate")", "UnlockLevel");
}
const std::string kSign = R"({"name": "Sign", "components": {"TextLabel": {"text": "Level 2"}}})";

class CityTest : public ::testing::Test {
 protected:
  TownWorld w;

  Mark* mark() const { return w.shell.hud->build.get(); }
  // The pad the build marker points at, by its building's name; "" while it points at none.
  std::string marked() const {
    Mark* m = mark();
    // A disabled marker counts as pointing nowhere, whether or not it still has a target.
    if (!m->enabled() || !m->target) return "";
    auto* pad = m->target->GetComponent<PayPad>();
    // A target without a pay pad gives "?", which matches neither a building's name nor the empty
    // string, so a test fails with a readable value instead of following a null pointer.
    return pad ? pad->owner()->name() : "?";
  }
  // This asks for the pad, not the building: a building that stands built has no active pad and so
  // counts as not shown.
  bool Shown(const std::string& name) const { return Active(w.pad(name)); }
  // What the pay pad does when the cost is paid.
  void Buy(const std::string& name) {
    // OnBuy is called directly, so neither money nor the player's position matters. The ASSERT
    // leaves only this helper when it fails; the calling test goes on with its next line.
    PayPad* pad = w.pad(name);
    ASSERT_TRUE(Active(pad)) << name << " is not for sale";
    pad->OnBuy();
  }
};

TEST_F(CityTest, SideListOneOpensWithTheFourthMainChainReveal) {
  std::vector<std::string> b;
  // Makes A to E, 8 apart along x. Five buildings leave the main chain unfinished after three
  // purchases, so the marker still has a place in it when the side list opens.
  for (int i = 0; i < 5; ++i) b.push_back(BuildingJson(std::string(1, 'A' + i), i * 8.0f, 10));
  b.push_back(BuildingJson("S1", 0, 10));
  b.push_back(BuildingJson("S2", 8, 10));
  w.LoadLevels({CityJson(
      "Farm", R"("markables": ["$A", "$B", "$C", "$D", "$E"], "zones1": ["$S1", "$S2"])", b)});
  EXPECT_EQ(marked(), "A");
  for (const char* name : {"A", "B"}) {
    Buy(name);
    EXPECT_EQ(marked(), "") << "the marker waits for the next reveal";
    // The next reveal comes about a second after a purchase. 1.05 s is just past it, and the 0.9 s
    // used further down is just short of it.
    w.Advance(1.05f);
  }
  EXPECT_EQ(marked(), "C");
  Buy("C");
  w.Advance(0.9f);
  EXPECT_FALSE(Shown("D"));
  EXPECT_FALSE(Shown("S1"));
  w.Advance(0.15f);
  EXPECT_TRUE(Shown("D"));
  EXPECT_TRUE(Shown("S1")) << "three main-chain steps open side list 1";
  EXPECT_EQ(marked(), "D") << "the marker stays in the main chain";
  // Progress is stored under the city's name followed by the list's: A, B and C are bought, so
  // "Farmmarked" is 3. Buying S1 later raises "Farmzone1" and leaves this count alone.
  EXPECT_EQ(Data::Get("Farmmarked", 0), 3);
  Buy("S1");
  w.Advance(1.05f);
  EXPECT_TRUE(Shown("S2"));
  EXPECT_EQ(marked(), "D");
  EXPECT_EQ(Data::Get("Farmzone1", 0), 1);
}

TEST_F(CityTest, ABuiltMainChainBuildingIsPassedOver) {
  // A building's own name is its key, and 1 means built. It has to be set before the level loads.
  Data::Set("B", 1);  // built by a cheat before
  w.LoadLevels(
      {CityJson("Farm", R"("markables": ["$A", "$B", "$C"])",
                {BuildingJson("A", 0, 10), BuildingJson("B", 8, 10), BuildingJson("C", 16, 10)})});
  Buy("A");
  w.Advance(1.05f);
  // One purchase moves the count by two: A takes it from 0 to 1, and B, already built, is skipped
  // to reach 2, the index of C.
  EXPECT_EQ(Data::Get("Farmmarked", 0), 2);
  EXPECT_FALSE(Shown("B")) << "no pad for what stands built";
  EXPECT_TRUE(Shown("C"));
  EXPECT_EQ(marked(), "C");
}

// With the main chain complete the marker points into side list 1; buying its last
// building moves it to side list 2, or on to side list 3 when list 2 is complete.
TEST(CitySideLists, TheMarkerMovesThroughThemInOrder) {
  struct Case {
    bool zone2Done;
    const char* next;
  } cases[] = {{false, "T1"}, {true, "U1"}};
  for (const Case& c : cases) {
    // Each case needs its own world and store: the second expects S1 to be for sale again although
    // the first one bought it.
    TownWorld t;
    Data::Set("A", 1);
    Data::Set("Farmmarked", 1);
    if (c.zone2Done) {
      Data::Set("T1", 1);
      Data::Set("Farmzone2", 1);
    }
    // Each list opens after one main-chain step, and the stored count is already 1, so all three
    // are open from the start. That leaves the order of the marker as the only thing under test.
    t.LoadLevels(
        {CityJson("Farm",
                  R"("markables": ["$A"], "zones1": ["$S1"], "zones2": ["$T1"], "zones3": ["$U1"],
            "zone1Min": 1, "zone2Min": 1, "zone3Min": 1)",
                  {BuildingJson("A", 0, 10), BuildingJson("S1", 8, 10), BuildingJson("T1", 16, 10),
                   BuildingJson("U1", 24, 10)})});
    Mark* m = t.shell.hud->build.get();
    // The same reading as CityTest::marked, repeated because this plain test has no fixture. It
    // expects a target to have a pay pad.
    auto at = [m]() -> std::string {
      if (!m->enabled() || !m->target) return "";
      return m->target->GetComponent<PayPad>()->owner()->name();
    };
    EXPECT_EQ(at(), "S1");
    EXPECT_TRUE(Active(t.pad("U1"))) << "open side lists are revealed side by side";
    // S1 is the only entry of list 1, so this completes it. With T1 unbuilt the marker goes to T1;
    // with list 2 stored as complete it passes on to U1.
    t.pad("S1")->OnBuy();
    t.Advance(1.05f);
    EXPECT_EQ(at(), c.next) << (c.zone2Done ? "list 2 done" : "list 2 open");
  }
}

TEST_F(CityTest, WithEmptySideListsTheUnlockBuildingFollowsTheMainChain) {
  // No side lists are given, and an empty list must count as complete, or the unlock building
  // would never be revealed. A is the whole main chain, so buying it is enough.
  w.LoadLevels(
      {CityJson("Farm", R"("markables": ["$A"], "unlockLevel": "$Unlock")",
                {BuildingJson("A", 0, 10), UnlockJson(20), GateJson("Gate", true, 30), kSign})});
  EXPECT_FALSE(Shown("Unlock"));
  Buy("A");
  w.Advance(1.05f);
  EXPECT_TRUE(Shown("Unlock"));
  EXPECT_EQ(marked(), "Unlock");
}

TEST_F(CityTest, WhileTheTutorialRunsTheMarkerStaysOffTheMainChain) {
  std::string level = CityJson(
      "Farm", R"("markables": ["$A", "$B"], "tutorial": "$Tutorial")",
      {BuildingJson("A", 0, 10), BuildingJson("B", 8, 10),
       R"({"name": "Tutorial", "components": {"Tutorial": {"positions": ["$A", "$B"]}}})"});
  // The tutorial has two positions, so a stored 1 is still one short of the end and 2 is past the
  // last.
  Data::Set("Tutorial", 1);
  w.LoadLevels({level});
  EXPECT_TRUE(Shown("A")) << "revealed all the same";
  EXPECT_EQ(marked(), "");
  Data::Set("Tutorial", 2);  // the last step done: the tutorial asks the city to point
  // Storing the value does not move the marker by itself in this test; SetBuildings makes the city
  // look at its state again.
  w.city()->SetBuildings();
  EXPECT_EQ(marked(), "A");
}

TEST_F(CityTest, ARevealedSideBuildingComesBackWithItsPaymentAfterARestart) {
  Data::Set("A", 1);
  Data::Set("Farmmarked", 1);
  w.LoadLevels({CityJson("Farm", R"("markables": ["$A"], "zones1": ["$S1"], "zone1Min": 1)",
                         {BuildingJson("A", 0, 10), BuildingJson("S1", 8, 60)})});
  // 25 is less than the cost of 60, so the payment stops partway and the pad stays for sale.
  w.GiveMoney(25);
  w.StepOn("S1");
  w.Advance(2.0f);
  // The part payment is stored under the building's name followed by "Paid". After the reload the
  // label shows what is left: 60 - 25 = 35.
  ASSERT_EQ(Data::Get("S1Paid", 0), 25);
  w.Reload();
  EXPECT_TRUE(Shown("S1"));
  EXPECT_EQ(w.label("S1"), "<sprite=0>\n35");
  EXPECT_EQ(marked(), "S1");
}

TEST_F(CityTest, BuyingTheUnlockBuildingOpensTheGateAndLeavesTheListsAlone) {
  // With A built and counted, the main chain is complete at load, so the unlock building is for
  // sale at once and Buy needs no wait.
  Data::Set("A", 1);
  Data::Set("Farmmarked", 1);
  w.LoadLevels(
      {CityJson("Farm", R"("markables": ["$A"], "unlockLevel": "$Unlock")",
                {BuildingJson("A", 0, 10), UnlockJson(20), GateJson("Gate", true, 30), kSign})});
  // This pointer belongs to the loaded city. Reload replaces that city, so the gate has to be
  // looked up again afterwards.
  auto* gate = w.city()->transform()->Find("Gate")->GetComponent<NextLevel>();
  EXPECT_FALSE(gate->manager->activeSelf());
  EXPECT_TRUE(w.city()->transform()->Find("Sign")->gameObject()->activeSelf());
  Buy("Unlock");
  EXPECT_EQ(Data::Get("Unlock", 0), 1);
  EXPECT_EQ(Data::Get("Gate", 0), 1) << "the gate is stored open";
  EXPECT_FALSE(w.city()->transform()->Find("Sign")->gameObject()->activeSelf());
  EXPECT_TRUE(gate->manager->activeSelf());
  EXPECT_EQ(w.shell.effect->puff->transform()->position(), gate->transform()->position())
      << "the puff plays at the gate";
  EXPECT_EQ(marked(), "Unlock") << "the marker stays where it was";
  // The fences swing over time, and 0.6 s is enough for them to finish.
  w.Advance(0.6f);
  // The left fence is authored with -90 degrees, which reads back as 270 because the angle is
  // given in the range from 0 to 360.
  EXPECT_NEAR(gate->fenceLeft->localEulerAngles().y, 270, 0.1f);
  EXPECT_NEAR(gate->fenceRight->localEulerAngles().y, 90, 0.1f);
  EXPECT_FALSE(Active(w.building("Unlock")->model.get())) << "no model to show";
  // The unlock building is not one of the markables, so buying it leaves the count at 1, for A
  // alone.
  EXPECT_EQ(Data::Get("Farmmarked", 0), 1);

  w.Reload();
  gate = w.city()->transform()->Find("Gate")->GetComponent<NextLevel>();
  // No time is advanced after the reload, so a fence that had to swing open again would fail here.
  EXPECT_NEAR(gate->fenceRight->localEulerAngles().y, 90, 0.1f) << "open at once after a restart";
  EXPECT_TRUE(gate->manager->activeSelf());
  EXPECT_FALSE(Shown("Unlock"));
  EXPECT_FALSE(w.city()->transform()->Find("Sign")->gameObject()->activeSelf());
  EXPECT_EQ(marked(), "") << "a finished level has nothing to point at";
}

TEST_F(CityTest, ForceUnlockBuildsEverythingAndOpensTheGate) {
  w.LoadLevels(
      {CityJson("Farm", R"("markables": ["$A", "$B"], "zones1": ["$S1"], "unlockLevel": "$Unlock")",
                {BuildingJson("A", 0, 10), BuildingJson("B", 8, 10), BuildingJson("S1", 16, 10),
                 UnlockJson(24), GateJson("Gate", true, 30), kSign})});
  // All of this is checked without advancing time, so the stored values, the model and the hidden
  // pad must be in place when the call returns.
  w.city()->ForceUnlock();
  for (const char* name : {"A", "B", "S1", "Unlock"}) EXPECT_EQ(Data::Get(name, 0), 1) << name;
  EXPECT_EQ(Data::Get("Farmmarked", 0), 2);
  EXPECT_EQ(Data::Get("Farmzone1", 0), 1);
  EXPECT_EQ(Data::Get("Gate", 0), 1);
  EXPECT_TRUE(Active(w.building("B")->model.get()));
  EXPECT_FALSE(Shown("B"));
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // that the id begins with "Build:".
  for (const std::string& id : w.analytics().designIds())
    EXPECT_NE(id.rfind("Build:", 0), 0u) << "nothing was bought: " << id;
}

// Three levels, the first two with gates; the player walks through.
class LevelGateTest : public CityTest {
 protected:
  void SetUp() override {
    Data::Set("Gate", 1);  // open: the fence no longer keeps the player out
    // The levels have indices 0, 1 and 2. The third is there so that a gate that counted twice
    // would land on a real level and show up as index 2.
    w.LoadLevels({CityJson("Farm", R"("markables": ["$A"])",
                           {BuildingJson("A", 0, 10), GateJson("Gate", true, 20)}),
                  CityJson("Hill", R"("markables": ["$H"], "portal": "$Arrival")",
                           {BuildingJson("H", 0, 10), GateJson("Back", false, -25),
                            R"({"name": "Arrival", "position": [6, 0, -20]})"}),
                  CityJson("Peak", "", {})});
  }
  void WalkInto(const std::string& gate) {
    // The player is set straight into the gate's trigger box. The short advance lets the contact
    // be noticed and the next level load.
    w.player()->transform()->SetPosition(w.city()->transform()->Find(gate)->position());
    w.Advance(0.1f);
  }
};

TEST_F(LevelGateTest, WalkingThroughTheGateLoadsTheNextLevelAtItsArrivalPoint) {
  WalkInto("Gate");
  EXPECT_EQ(Data::level(), 1);
  ASSERT_EQ(w.city()->name(), "Hill");
  // The arrival point is the object that Hill names as its "portal", at (6, 0, -20), and not the
  // Back gate at z -25.
  EXPECT_EQ(w.player()->transform()->position(), (Vec3{6, 0, -20}));
  EXPECT_TRUE(w.city()->isPortal) << "entered through its gate";
}

TEST_F(LevelGateTest, OnlyTheFirstEntryCounts) {
  auto* gate = w.city()->transform()->Find("Gate")->GetComponent<NextLevel>();
  // Both calls come before any time passes, while the first city still stands. If each counted,
  // the level would be 2 instead of 1.
  gate->PlayerEnter();
  gate->PlayerEnter();  // a second contact before the city is gone
  w.Advance(0.1f);
  EXPECT_EQ(Data::level(), 1) << "one level on, not two";
}

TEST_F(LevelGateTest, ABackGateOnTheFirstLevelLoadsItAgain) {
  Data::SetLevel(0);
  auto* back = w.city()->transform()->Find("Gate")->GetComponent<NextLevel>();
  // Turns the first level's forward gate into a back gate. One level back from 0 would be -1, so
  // the index has to stay at 0.
  back->isNext = false;
  City* before = w.city();
  back->PlayerEnter();
  w.Advance(0.1f);
  EXPECT_EQ(Data::level(), 0);
  ASSERT_NE(w.city(), nullptr);
  EXPECT_NE(w.city(), before) << "loaded again";
  EXPECT_EQ(w.city()->name(), "Farm");
}

// The animal portal with factor 0, animals walking in one after another.
class PortalTest : public CityTest {
 protected:
  // The gate and the animals are owned by the loaded city; these pointers hold only as long as it
  // does.
  Gate* gate = nullptr;
  std::vector<Animal*> animals;

  void SetUp() override {
    std::vector<std::string> children{
        R"({"name": "Portal", "position": [0, 0, 10], "components": {"Gate": {"portal": "$Out"},
            "BoxCollider": {"isTrigger": true, "size": [3, 2, 3]}}})",
        R"({"name": "Out", "position": [10, 0, 10]})"};
    const char* kinds[] = {"Chicken", "Sheep", "Cow", "Chicken", "Dog"};
    // The animals stand in a row at z -4, from x -8 to 0. The portal's box reaches from z 8.5 to
    // 11.5, so none of them touches it at the start and the count begins at zero.
    for (int i = 0; i < 5; ++i)
      children.push_back(R"({"name": "Animal)" + std::to_string(i) + R"(", "position": [)" +
                         std::to_string(-8 + 2 * i) +
                         R"(, 0, -4], "components": {"Animal": {"type": ")" + kinds[i] +
                         R"("}, "SphereCollider": {"radius": 0.5}}})");
    w.LoadLevels({CityJson("Farm", "", children)});
    gate = w.city()->transform()->Find("Portal")->GetComponent<Gate>();
    for (int i = 0; i < 5; ++i)
      animals.push_back(
          w.city()->transform()->Find("Animal" + std::to_string(i))->GetComponent<Animal>());
  }
  // Reports the contact directly, without moving the animal. A test that cares where the animal is
  // must place it first.
  void Through(Animal* a) { gate->OnTriggerEnter(a->GetComponent<Collider>()); }
};

TEST_F(PortalTest, EverySecondAnimalIsTakenFreedFromItsRingAndSentHome) {
  Shepherd* ring = w.player()->GetComponentInChildren<Shepherd>();
  for (int i = 0; i < 4; ++i) ring->Catch(animals[static_cast<size_t>(i)]);
  // Noted before the animal is moved to the portal, to compare with where it ends up.
  Vec3 home = animals[1]->home;
  animals[1]->transform()->SetPosition({0, 0, 10});
  Through(animals[0]);
  EXPECT_TRUE(Active(animals[0])) << "the first stays";
  Through(animals[1]);
  EXPECT_FALSE(animals[1]->gameObject()->activeSelf()) << "the second is taken";
  EXPECT_EQ(w.shell.effect->puff->transform()->position(), (Vec3{0, 0, 10}));
  EXPECT_FLOAT_EQ(w.shell.effect->puff->transform()->localScale().x, 4);
  // The ring held animals 0, 1, 2 and 3. Without animal 1 the list is 0, 2, 3, so animal 2 moves
  // to index 1 and animal 3 to index 2.
  ASSERT_EQ(ring->animals.size(), 3u) << "and no longer listed in the ring";
  EXPECT_EQ(ring->animals[1].get(), animals[2]);
  EXPECT_EQ(animals[2]->index, 1) << "those behind it close up";
  EXPECT_EQ(animals[3]->index, 2);
  // If the dog were counted it would be the third, and animal 2 would be taken as the fourth
  // instead of staying.
  Through(animals[4]);  // the dog passes and is not counted
  Through(animals[2]);
  EXPECT_TRUE(Active(animals[2])) << "the third stays";
  Through(animals[3]);
  EXPECT_FALSE(animals[3]->gameObject()->activeSelf()) << "the fourth is taken";
  EXPECT_TRUE(Active(animals[4]));
  w.Advance(1.0f);
  EXPECT_EQ(animals[1]->transform()->position(), home) << "sent home";
}

TEST_F(PortalTest, WithAFactorEveryAnimalIsCopiedToThePortal) {
  // A factor other than 0 switches from taking every second animal to copying, so the very first
  // one through already gives a copy.
  gate->factor = 1;
  Through(animals[0]);
  Through(animals[1]);
  std::vector<Animal*> all;
  // The second argument includes inactive objects. The search also finds the three Animal
  // components that belong to the player's looks, hence 5 + 2 + 3 = 10.
  w.city()->GetComponentsInChildren(all, true);
  EXPECT_EQ(all.size(), 5u + 2u + 3u) << "five of the level, two copies, the player's looks";
  int atPortal = 0;
  for (Animal* a : all)
    if (a->transform()->position() == Vec3{10, 0, 10}) {
      ++atPortal;
      EXPECT_TRUE(a->home == animals[0]->home || a->home == animals[1]->home);
    }
  EXPECT_EQ(atPortal, 2);
  EXPECT_TRUE(Active(animals[0]) && Active(animals[1])) << "the originals stay";
}

// A copy is one of its herd: it comes out at the portal, walks to the original's home and
// grazes there, on the layer that grazing animals use, not the caught one it was copied in.
TEST_F(PortalTest, ACopyWalksToItsHerdAndGrazesThereOnTheAnimalsLayer) {
  gate->factor = 1;
  Shepherd* ring = w.player()->GetComponentInChildren<Shepherd>();
  Animal* sheep = animals[1];
  const Vec3 home = sheep->home;
  Collider* catcher = ring->GetComponent<Collider>();
  ASSERT_NE(catcher, nullptr);
  sheep->OnTriggerEnter(catcher);  // caught as the farmer's ring touches it
  ASSERT_TRUE(sheep->caught);
  const int caughtLayer = sheep->gameObject()->layer;
  const int grazingLayer = w.engine.scene.layers.NameToLayer("Animal");
  // The two layers must differ, or the check at the end could not tell a copy that went back to
  // grazing from one that kept the caught layer.
  ASSERT_NE(caughtLayer, grazingLayer);
  sheep->transform()->SetPosition({0, 0, 10});
  Through(sheep);
  std::vector<Animal*> all;
  w.city()->GetComponentsInChildren(all, true);
  Animal* copy = nullptr;
  for (Animal* a : all)
    if (a != sheep && a->name() == sheep->name()) copy = a;
  ASSERT_NE(copy, nullptr);
  // Gives the copy time to walk from the portal's exit to its herd and begin to graze.
  w.Advance(4.0f);
  EXPECT_EQ(copy->home, home) << "the home the portal gave it, not the portal's exit";
  Vec3 off = copy->transform()->position() - home;
  // Only the distance on the ground counts, so height is left out. The 0.5 allows for a small
  // overshoot of the roaming radius.
  EXPECT_LT(std::hypot(off.x, off.z), copy->roamRadius + 0.5f) << "with its herd";
  EXPECT_EQ(copy->gameObject()->layer, grazingLayer);
  EXPECT_TRUE(copy->inZone && copy->isEating && !copy->caught);
  EXPECT_EQ(sheep->home, home) << "the original keeps its own";
}

}  // namespace
}  // namespace hl
