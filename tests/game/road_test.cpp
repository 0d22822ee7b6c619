// Travellers on roads: braking and waiting while they may not go on, driving through and
// going on without the pull-away, the open route's jump to a pick-up segment's entry, and
// exchanges that end only when the traveller's stack reports full or empty.
#include "town/road.h"

#include <gtest/gtest.h>

#include <functional>

#include "building/building.h"
#include "core/data.h"
#include "core/stack.h"
#include "support/game_world.h"
#include "support/shop.h"
#include "town/character.h"

namespace hl {
namespace {

using test::GameWorld;
using test::RouteJson;

// A traveller whose rules the test sets; it counts what it is asked and told.
class Traveller : public Character {
 public:
  std::function<bool()> can = [] { return true; };
  std::function<bool()> need = [] { return false; };
  int checks = 0, stops = 0;
  bool canMove() override {
    ++checks;
    return can();
  }
  bool needStop() override { return need(); }
  void Stop() override { ++stops; }
};

// A depot building with a pile to take from (input) and one to give to (output), and a
// route of segments of the given kinds.
struct RoadWorld : GameWorld {
  Building* depot = nullptr;
  GameObject* town = nullptr;

  explicit RoadWorld(const std::string& modes, bool isLoop = true, int inputCount = 0,
                     int outputSize = 10, const std::string& farFrom = "") {
    MakePool({ItemType::Egg});
    Data::Set("Depot", 1);
    town = Build(R"({"name": "Town", "children": [
        {"name": "Depot", "components": {"Building": {"input": "$Depot/In", "output": "$Depot/Out"}},
         "children": [
           {"name": "In", "position": [0, 0, 5], "components": {"Stack": {"type": "Egg", "size": [1, 10, 1]}}},
           {"name": "Out", "position": [0, 0, 8], "components": {"Stack": {"size": [1, )" +
                 std::to_string(outputSize) + R"(, 1]}}}]},
        )" + RouteJson("Route", modes, isLoop, {}) +
                 "]}");
    depot = town->transform()->Find("Depot")->GetComponent<Building>();
    for (int i = 0; i < inputCount; ++i)
      depot->input->Push(Pool::active()->Get(ItemType::Egg, depot->input->transform()));
    Advance(0.5f);  // the eggs land
  }

  Road* road(int i) const {
    return town->transform()->Find("Route/R" + std::to_string(i))->GetComponent<Road>();
  }

  // A traveller at rest in the middle of segment `at`, carrying a stack of `capacity`.
  Traveller* Add(int at, int capacity = 3) {
    GameObject* g = Make("Traveller", road(at)->transform());
    g->transform()->SetLocalPosition({0, 0, 2.5f});
    GameObject* hold = Make("Hold", g->transform());
    auto* s = hold->AddComponent<Stack>();
    s->size = {1, capacity, 1};
    auto* t = g->AddComponent<Traveller>();
    t->stack = s;
    t->building = depot;
    t->path = town->transform()->Find("Route")->GetComponent<RoadPath>();
    t->road = road(at);
    return t;
  }
};

Vec3 Where(const Component* c) { return c->transform()->position(); }

void ExpectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR((a - b).Length(), 0, 0.01f)
      << what << ": at (" << a.x << ", " << a.y << ", " << a.z << "), expected (" << b.x << ", "
      << b.y << ", " << b.z << ")";
}

TEST(Road, ATravellerThatMayNotGoOnBrakesInTheMiddleAndKeepsCheckingEveryFrame) {
  RoadWorld w("....");
  Traveller* t = w.Add(0);
  int allowed = 1;  // the first check lets it leave; the second, on the new segment, does not
  t->can = [&] { return allowed-- > 0; };
  w.Frame();
  EXPECT_EQ(t->road.get(), w.road(1));
  EXPECT_FALSE(t->isMoving);
  w.Advance(2.1f);  // pull-away to the start (1 s), brake to the middle (1 s)
  ExpectNear(Where(t), {7.5f, 0, 0}, "braked in the middle of R1");
  EXPECT_EQ(t->stops, 1);
  EXPECT_TRUE(t->enabled()) << "a plain segment lets it check again";

  int before = t->checks;
  w.Advance(3);
  EXPECT_EQ(t->checks - before, 180) << "once a frame for 3 s";
  ExpectNear(Where(t), {7.5f, 0, 0}, "still there");
  EXPECT_EQ(t->road.get(), w.road(1));
  EXPECT_EQ(t->stops, 1);

  allowed = 100;
  w.Frame();
  EXPECT_EQ(t->road.get(), w.road(2)) << "goes on the frame it may";
}

TEST(Road, ATravellerThatDroveThroughAndWaitsKeepsMovingAndSkipsThePullAway) {
  RoadWorld w("....");
  Traveller* t = w.Add(0);
  w.Frame();  // R1: pull-away, then drive through (it may go on)
  EXPECT_TRUE(t->isMoving);
  t->can = [] { return false; };
  w.Advance(2.2f);
  ExpectNear(Where(t), {10, 0, 0}, "waits at the end of R1");
  EXPECT_TRUE(t->isMoving) << "no braking";
  EXPECT_EQ(t->stops, 0);
  EXPECT_TRUE(t->enabled());

  t->can = [] { return true; };
  w.Frame();
  EXPECT_EQ(t->road.get(), w.road(2));
  w.Advance(0.5f);
  // Without the pull-away it is half-way along R2's own path after half the segment's time;
  // after a pull-away it would still be easing to R2's first point, where it already is.
  EXPECT_NEAR(Where(t).x, 12.5f, 0.2f);
  w.Advance(0.55f);
  EXPECT_EQ(t->road.get(), w.road(3)) << "and R2 took one segment's time";
}

TEST(Road, AnOpenRouteJumpsToEveryPickUpSegmentsEntry) {
  struct Case {
    bool isLoop;
    bool jumps;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    // R0 and R2 are pick-up segments; R2 is moved far off, so a jump shows.
    RoadWorld w("I.I.", c.isLoop);
    w.road(2)->transform()->SetPosition({0, 0, 50});
    Traveller* t = w.Add(1);
    w.Frame();
    ASSERT_EQ(t->road.get(), w.road(2));
    if (c.jumps)
      ExpectNear(Where(t), {0, 0, 50}, "at R2's entry at once");
    else
      ExpectNear(Where(t), {7.5f, 0, 0}, "a loop leaves it where it was");

    // Round to R0, the route's first segment: the same.
    w.road(0)->transform()->SetPosition({0, 0, -50});
    w.Advance(2.05f);  // pulls away to R2's entry (it started at rest), drives through
    ASSERT_EQ(t->road.get(), w.road(3));
    for (int f = 0; f < 70 && t->road.get() != w.road(0); ++f) w.Frame();
    ASSERT_EQ(t->road.get(), w.road(0)) << (c.isLoop ? "loop" : "open");
    if (c.jumps)
      ExpectNear(Where(t), {0, 0, -50}, "at R0's entry at once");
    else
      EXPECT_GT(Where(t).x, 14.9f) << "a loop leaves it at R3's end";
  }
}

TEST(Road, APickUpEndsOnlyWhenTheTravellersStackIsFull) {
  RoadWorld w("I...", true, /*inputCount=*/2);
  Traveller* t = w.Add(3, /*capacity=*/3);
  t->need = [&] { return t->road->mode != Mode::None; };
  w.Frame();
  ASSERT_EQ(t->road.get(), w.road(0));
  w.Advance(6);
  EXPECT_EQ(t->stack->count(), 2) << "took what the input had";
  EXPECT_EQ(w.depot->input->count(), 0);
  EXPECT_EQ(t->road.get(), w.road(0)) << "not full: it waits";
  EXPECT_FALSE(t->enabled());

  w.depot->input->Push(Pool::active()->Get(ItemType::Egg, w.depot->input->transform()));
  w.Advance(1);
  EXPECT_EQ(t->stack->count(), 3);
  EXPECT_EQ(t->road.get(), w.road(1)) << "full: it drives on";
  EXPECT_TRUE(w.depot->input->sources.empty());
  EXPECT_TRUE(t->stack->sources.empty()) << "and lets go of the input";
}

TEST(Road, ADropOffEndsOnlyWhenTheTravellersStackIsEmpty) {
  RoadWorld w("O...", true, 0, /*outputSize=*/2);
  Traveller* t = w.Add(3, 3);
  for (int i = 0; i < 3; ++i)
    t->stack->Push(Pool::active()->Get(ItemType::Egg, t->stack->transform()));
  t->need = [&] { return t->road->mode != Mode::None; };
  t->can = [] { return true; };  // the base rule would hold it back once the output is full
  w.Frame();
  w.Advance(6);
  EXPECT_EQ(w.depot->output->count(), 2) << "the output took what it had room for";
  EXPECT_EQ(t->stack->count(), 1);
  EXPECT_EQ(t->road.get(), w.road(0)) << "not empty: it waits";

  Pool::active()->Put(w.depot->output->Pop(ItemType::None));  // room for one more
  w.Advance(1);
  EXPECT_EQ(t->stack->count(), 0);
  EXPECT_EQ(t->road.get(), w.road(1)) << "empty: it drives on";
  EXPECT_TRUE(w.depot->output->sources.empty()) << "and the output lets go of it";
}

TEST(Road, AStackAlreadyFullWhenThePullStartsGoesOnAtOnce) {
  RoadWorld w("I...", true, /*inputCount=*/5);
  Traveller* t = w.Add(3, /*capacity=*/0);  // a wish of nothing
  t->need = [&] { return t->road->mode != Mode::None; };
  w.Frame();
  w.Advance(2.05f);  // pull-away and braking
  EXPECT_EQ(t->road.get(), w.road(1)) << "no full report is coming: it must not wait for one";
  EXPECT_EQ(w.depot->input->count(), 5);
  EXPECT_TRUE(t->stack->sources.empty());
}

TEST(Road, TheBaseTravellerGoesOnWhileItsBuildingsOutputHasRoom) {
  RoadWorld w("....", true, 0, /*outputSize=*/1);
  GameObject* g = w.Make("Plain", w.road(0)->transform());
  auto* t = g->AddComponent<Character>();
  t->building = w.depot;
  t->road = w.road(0);
  w.Frame();
  EXPECT_EQ(t->road.get(), w.road(1));
  w.depot->output->Push(Pool::active()->Get(ItemType::Egg, w.depot->output->transform()));
  w.Advance(5);
  EXPECT_EQ(t->road.get(), w.road(1)) << "braked on R1 while the output is full";
  Pool::active()->Put(w.depot->output->Pop(ItemType::None));
  w.Frame();
  EXPECT_EQ(t->road.get(), w.road(2));
}

}  // namespace
}  // namespace hl
