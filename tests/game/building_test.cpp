// Buildings: what a stored level shows, the first cost and its factor as the pad's label
// reads it, remote factors reaching an unbuilt building once, raises that leave the city
// alone, Show on a shown building, and names that share a level.
#include "building/building.h"

#include <gtest/gtest.h>

#include "building/pay_pad.h"
#include "core/data.h"
#include "services/config.h"
#include "support/town.h"
#include "town/city.h"

namespace hl {
namespace {

using test::BuildingJson;
using test::CityJson;
using test::TownWorld;

// A null pointer counts as not showing, so a lookup that finds nothing also reads as false. An
// object whose own flag is on still reads false while a parent is hidden.
bool Active(const Component* c) { return c && c->gameObject()->activeInHierarchy(); }
bool Active(const Ref<Transform>& t) { return t && t->gameObject()->activeInHierarchy(); }

// The level is stored before the load, so the building comes up from the saved value and is not
// raised to it. Its place in the chain then counts as done, which is why the city starts at 1, on
// Silo.
TEST(Building, RestoredAtLevelTwoStaysBuiltAndNeverShowsItsPad) {
  TownWorld w;
  Data::Set("Barn", 2);
  w.LoadLevels({CityJson("Farm", R"("markables": ["$Barn", "$Silo"])",
                         {BuildingJson("Barn", 0, 20), BuildingJson("Silo", 10, 20)})});
  Building* barn = w.building("Barn");
  EXPECT_TRUE(Active(barn));
  EXPECT_TRUE(Active(barn->model));
  EXPECT_FALSE(Active(barn->payPad.get()));
  EXPECT_EQ(w.city()->marked(), 1) << "the chain passes over it";
  EXPECT_TRUE(Active(w.pad("Silo"))) << "and reveals the next";

  // Either call could open the pad of an unbuilt building: the factors re-price it, the reveal
  // shows it. The frame gives any late work a chance to surface before the check.
  w.RemoteFactors("1.0,1.5,2.0");
  barn->Show();
  w.Frame();
  EXPECT_FALSE(Active(barn->payPad.get())) << "neither remote factors nor a reveal bring it back";
  EXPECT_EQ(Data::Get("Barn", 0), 2);
}

// The price is the cost times the factor, with a tie going to the even neighbour. Two rows are
// needed to tell this apart: 25 x 1.5 = 37.5 goes up to 38, while 23 x 1.5 = 34.5 goes down to 34,
// where rounding halves up would give 35.
TEST(Building, TheFirstCostTimesItsFactorRoundsHalvesToEven) {
  struct Case {
    const char* factorType;
    int cost;
    const char* remote;  // null: the built-in factors
    const char* label;
  } cases[] = {
      {"Factor2", 25, nullptr, "<sprite=0>\n38"},        // 37.5 -> 38
      {"Factor2", 25, "1.0,1.5,2.0", "<sprite=0>\n38"},  // the same from the remote text
      {"Factor1", 25, "1.1,1.5,2.0", "<sprite=0>\n28"},  // 27.5 (in floats) -> 28
      {"Factor2", 23, nullptr, "<sprite=0>\n34"},        // 34.5 -> 34
      {"Factor3", 25, nullptr, "<sprite=0>\n50"},
      {"NoFactor", 25, "3,3,3", "<sprite=0>\n25"},  // no factor whatever arrives
      {"Factor1", 0, nullptr, "<sprite=0>\n1"},     // never less than 1 to pay
      {"Factor1", 1, "0.001,1.5,2.0", "<sprite=0>\n1"},
  };
  // Each row needs its own town, because a building takes remote factors only once and a reused
  // Barn would keep an earlier row's price.
  for (const Case& c : cases) {
    TownWorld w;
    w.LoadLevels(
        {CityJson("Farm", R"("markables": ["$Barn"])",
                  {BuildingJson("Barn", 0, c.cost,
                                std::string(R"("factorType": ")") + c.factorType + "\"")})});
    // The text arrives after the level stands, so these rows read a label that was re-priced in
    // place; the others read the price worked out at load.
    if (c.remote) w.RemoteFactors(c.remote);
    EXPECT_EQ(w.label("Barn"), c.label)
        << c.factorType << " " << c.cost << " " << (c.remote ? c.remote : "built-in");
    EXPECT_EQ(Data::Get("BarnPaid", 0), 0) << "nothing paid yet, and nothing owed back";
  }
}

// The first cost is 20 x 1.5 = 30 with the built-in factor. The first remote text makes the factor
// 2 and the label 40; the second makes it 4, which would give 80 if the building still listened.
TEST(Building, RemoteFactorsReachAnUnbuiltBuildingOnce) {
  TownWorld w;
  w.LoadLevels({CityJson("Farm", R"("markables": ["$Barn", "$Silo"])",
                         {BuildingJson("Barn", 0, 20, R"("factorType": "Factor2")"),
                          BuildingJson("Silo", 10, 20, R"("factorType": "Factor2")")})});
  EXPECT_EQ(w.label("Barn"), "<sprite=0>\n30");
  w.RemoteFactors("1,2,3");
  EXPECT_EQ(w.label("Barn"), "<sprite=0>\n40");
  EXPECT_EQ(w.label("Silo"), "<sprite=0>\n40") << "a hidden building is priced too";
  w.RemoteFactors("1,4,5");
  EXPECT_FLOAT_EQ(w.config->factor2, 4) << "the new factors did arrive";
  EXPECT_EQ(w.label("Barn"), "<sprite=0>\n40") << "but a cost does not move a second time";
  EXPECT_EQ(w.config->onLoad.count(), 0u) << "every building has let go of the notification";
}

// Barn is already past its turn, so Silo is the one on offer. A raise that wrongly moved the chain
// would take the index to 2 and bring out Mill, and the last checks watch for both.
TEST(Building, ARewardRaiseFromLevelOneLeavesTheListsAlone) {
  TownWorld w;
  Data::Set("Barn", 1);
  w.LoadLevels({CityJson(
      "Farm", R"("markables": ["$Barn", "$Silo", "$Mill"])",
      {BuildingJson("Barn", 0, 20), BuildingJson("Silo", 10, 20), BuildingJson("Mill", 20, 20)})});
  ASSERT_EQ(w.city()->marked(), 1);
  Building* barn = w.building("Barn");
  barn->Upgrade(1);
  // Two samples are needed: one early, while the scale is still swollen, and one late, when it
  // must be back at exactly one.
  w.Advance(0.1f);
  EXPECT_GT(barn->model->localScale().x, 1.01f) << "the raise is seen as a punch";
  w.Advance(1.5f);
  EXPECT_EQ(Data::Get("Barn", 0), 2);
  // The index is stored under the city's name joined to the list's name. The default of -1 makes a
  // missing key fail instead of passing as a value.
  EXPECT_EQ(Data::Get("Farmmarked", -1), 1) << "the main chain did not move";
  EXPECT_TRUE(Active(w.pad("Silo")));
  EXPECT_FALSE(Active(w.building("Mill")));
  EXPECT_EQ(barn->model->localScale(), Vec3::One());
}

TEST(Building, ShowOnAShownBuildingLeavesItsPadAsItIs) {
  TownWorld w;
  w.LoadLevels({CityJson("Farm", R"("markables": ["$Barn"])",
                         {BuildingJson("Barn", 0, 50, R"("factorType": "Factor1")")})});
  Building* barn = w.building("Barn");
  ASSERT_EQ(w.label("Barn"), "<sprite=0>\n50");
  // The pad's label reads differently now; a reveal must not rewrite or re-price it.
  w.config->factor1 = 3;
  // Marker text and a pad hidden by hand make both effects of a second reveal visible: a rewritten
  // label would lose "seen" (a new price would be 50 x 3 = 150), and a reopened pad would be
  // active.
  w.pad("Barn")->costText->text = "seen";
  barn->payPad->gameObject()->SetActive(false);
  barn->Show();
  EXPECT_EQ(w.label("Barn"), "seen");
  EXPECT_FALSE(Active(barn->payPad.get()));
}

TEST(Building, TwoBuildingsOfOneNameShareOneLevel) {
  TownWorld w;
  w.LoadLevels({CityJson("Farm", R"("markables": ["$Left/Barn", "$Right/Barn"])",
                         {R"({"name": "Left", "children": [)" +
                              BuildingJson("Barn", 0, 20, "", "Building", "Left") + "]}",
                          R"({"name": "Right", "children": [)" +
                              BuildingJson("Barn", 10, 20, "", "Building", "Right") + "]}"})});
  std::vector<Building*> barns;
  // Hidden buildings must be included, since the second Barn is still waiting for its turn in the
  // chain.
  w.city()->GetComponentsInChildren(barns, true);
  ASSERT_EQ(barns.size(), 2u);
  barns[0]->ForceUpgrade();
  EXPECT_EQ(barns[1]->level(), 1) << "one stored value under the name";
  // The reload builds new objects, so the old pointers must not be used after it; the list is
  // emptied and collected again.
  w.Reload();
  w.city()->GetComponentsInChildren(barns = {}, true);
  ASSERT_EQ(barns.size(), 2u);
  EXPECT_TRUE(Active(barns[1]->model)) << "the second comes back built as well";
  EXPECT_EQ(w.city()->marked(), 2);
}

TEST(Building, RestartHidesItAtLevelZero) {
  TownWorld w;
  Data::Set("Barn", 1);
  w.LoadLevels({CityJson("Farm", R"("markables": ["$Barn"])", {BuildingJson("Barn", 0, 20)})});
  Building* barn = w.building("Barn");
  barn->Restart();
  // The default of -1 tells a stored zero from a key that is gone.
  EXPECT_EQ(Data::Get("Barn", -1), 0);
  EXPECT_FALSE(Active(barn));
  // The model's own flag is read here, because the in-hierarchy test would be false merely from
  // the building being hidden.
  EXPECT_FALSE(barn->model->gameObject()->activeSelf());
}

}  // namespace
}  // namespace hl
