// Pens as the player fills them: the ring walks in, the animals leave it for their slots
// and graze there, the factory is woken by the first one, a full pen or a buffalo pen
// leaves the rest in the ring, the livestock truck drives its load off on Space, and a
// factory's fenced pen lets animals in by its gate only.
#include "farm/paddock.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/data.h"
#include "farm/factory.h"
#include "player/joystick.h"
#include "support/farm.h"

namespace hl {
namespace {

using test::Farm;

float Flat(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  d.y = 0;
  return d.Length();
}

TEST(Paddock, SlotsMakeAGridCentredOnThePenAlongTheWorldAxes) {
  Farm f;
  Paddock* pen = f.AddPen("Paddock", {10, 0, 20});
  pen->transform()->SetEulerAngles({0, 45, 0});  // the grid ignores the pen's turn
  struct Case {
    int slot;
    Vec3 offset;
  };
  for (Case c : {Case{0, {-2, 0, -2}}, Case{1, {0, 0, -2}}, Case{3, {-2, 0, 0}}, Case{4, {0, 0, 0}},
                 Case{8, {2, 0, 2}}, Case{9, {-2, 0, -2}}}) {
    SCOPED_TRACE(c.slot);
    Vec3 p = pen->Position(c.slot);
    EXPECT_NEAR(p.x, 10 + c.offset.x, 1e-4f);
    EXPECT_NEAR(p.z, 20 + c.offset.z, 1e-4f);
  }
}

// Nine sheep walk in; the tenth stays in the ring and keeps following.
TEST(Paddock, TakesAnimalsOntoSlotsUpToItsCapacity) {
  Farm f;
  std::vector<Animal*> herd;
  for (int i = 0; i < 10; ++i) herd.push_back(f.Add("Chicken", {-9.0f + 2.0f * i, 0, -20}));
  f.Walk({-9, 0, -20});
  f.Walk({9, 0, -20});
  ASSERT_EQ(f.ring->animals.size(), 10u);
  Paddock* pen = f.AddPen("Paddock", {0, 0, 10});
  std::vector<float> delays;
  pen->onWake.Add([&](float d) { delays.push_back(d); });
  f.Walk({0, 0, 0});
  f.Walk({0, 0, 10}, 4);
  f.Stand(1);
  EXPECT_EQ(pen->count(), 9);
  ASSERT_EQ(f.ring->animals.size(), 1u) << "the tenth stays in the ring";
  Animal* tenth = f.ring->animals[0].get();
  EXPECT_TRUE(tenth->caught);
  EXPECT_EQ(tenth->index, 0);
  for (int i = 0; i < pen->count(); ++i) {
    Animal* a = pen->animals[static_cast<size_t>(i)].get();
    EXPECT_FALSE(a->caught);
    EXPECT_TRUE(a->body->isKinematic);
    EXPECT_FALSE(a->coll->enabled());
    EXPECT_TRUE(a->isEating) << "grazes in the pen";
    EXPECT_FALSE(a->inZone) << "without stepping off its slot";
    EXPECT_LT(Flat(a->transform()->position(), pen->Position(i)), 0.01f) << "on slot " << i;
  }
  ASSERT_FALSE(delays.empty());
  EXPECT_EQ(delays.size(), 1u) << "only the first into an empty pen wakes the factory";
  EXPECT_EQ(delays[0], 1.0f);

  f.Walk({0, 0, 40});
  EXPECT_LT(Flat(tenth->transform()->position(), {0, 0, 40}), 6.0f) << "and keeps following";

  // The factory takes the newest; the pen, emptied, wakes it again on the next arrival.
  Animal* newest = pen->animals.back().get();
  EXPECT_EQ(pen->Pop(), newest);
  while (!pen->isEmpty()) pen->Pop()->GoHome();
  newest->GoHome();
  f.Walk({0, 0, 10});
  EXPECT_EQ(delays.size(), 2u);
  EXPECT_EQ(pen->count(), 1);
}

TEST(Paddock, ABuffaloPenRefusesOtherKindsButWakesItsFactoryAllTheSame) {
  Farm f;
  Animal* sheep = f.Add("Sheep", {0, 0, -20});
  Animal* buffalo = f.Add("Buffalo", {3, 0, -20});
  f.Walk({0, 0, -20});
  f.Walk({3, 0, -20});
  ASSERT_EQ(f.ring->animals.size(), 2u);
  Paddock* pen = f.AddPen("BuffaloPaddock", {0, 0, 10});
  int wakes = 0;
  pen->onWake.Add([&](float) { ++wakes; });
  f.Walk({0, 0, 10}, 4);
  f.Stand(1);
  ASSERT_EQ(pen->count(), 1);
  EXPECT_EQ(pen->animals[0].get(), buffalo);
  EXPECT_TRUE(f.InRing(sheep)) << "the sheep stays in the ring";
  EXPECT_TRUE(sheep->caught);
  EXPECT_FALSE(f.InRing(buffalo));
  EXPECT_GE(wakes, 1);
  f.Walk({0, 0, 40});
  EXPECT_LT(Flat(sheep->transform()->position(), {0, 0, 40}), 6.0f);
}

TEST(Paddock, AnEmptyBuffaloPenOfferedASheepWakesItsFactory) {
  Farm f;
  Animal* sheep = f.Add("Sheep", {0, 0, -20});
  f.Walk({0, 0, -20});
  Paddock* pen = f.AddPen("BuffaloPaddock", {0, 0, 10});
  std::vector<float> delays;
  pen->onWake.Add([&](float d) { delays.push_back(d); });
  f.Walk({0, 0, 10}, 4);
  EXPECT_TRUE(pen->isEmpty());
  EXPECT_TRUE(f.InRing(sheep));
  ASSERT_FALSE(delays.empty()) << "woken though it took nothing";
  for (float d : delays) EXPECT_EQ(d, 1.0f);
}

// The truck fixture: the pen with a tailgate and a body that drives off, a joystick.
struct TruckFarm {
  Farm f;
  LivestockTruck* truck = nullptr;
  Transform* body = nullptr;
  Transform* door = nullptr;

  TruckFarm() {
    f.w.Build(R"({"name": "Stick", "components": {"Canvas": {}, "Joystick": {"canvas": "$"}}})");
    GameObject* g = f.w.Build(R"({"name": "Lorry", "position": [0, 0, 0], "children": [
        {"name": "Body", "children": [{"name": "Door", "position": [0, 0, -3]}]},
        {"name": "Pen", "components": {"BoxCollider": {"isTrigger": true, "size": [6, 2, 6]},
          "LivestockTruck": {"door": "$Body/Door", "truck": "$Body", "maxCount": 6,
                             "size": [2, 1, 3]}}}]})");
    truck = g->GetComponentInChildren<LivestockTruck>();
    body = g->transform()->Find("Body");
    door = g->transform()->Find("Body/Door");
    Joystick::SetStick(true);  // as a loaded level has it
  }
};

TEST(LivestockTruck, SpaceDrivesTheLoadOffAndLetsItWalkHome) {
  TruckFarm t;
  Farm& f = t.f;
  std::vector<Animal*> herd;
  for (int i = 0; i < 3; ++i) herd.push_back(f.Add("Cow", {-3.0f + 3.0f * i, 0, -20}));
  f.Walk({-3, 0, -20});
  f.Walk({3, 0, -20});
  f.Walk({0, 0, 0}, 4);
  f.Stand(1);
  ASSERT_EQ(t.truck->count(), 3);
  for (Animal* a : herd) EXPECT_EQ(a->transform()->parent(), t.body) << "rides on the truck";
  EXPECT_TRUE(Joystick::stick());

  f.w.Key(' ');
  f.w.Frame();
  f.w.Frame();
  EXPECT_TRUE(t.truck->isReleasing());
  EXPECT_FALSE(Joystick::stick()) << "the joystick goes while the truck leaves";
  f.w.Advance(2.2f);
  EXPECT_NEAR(t.body->position().z, 14, 0.01f) << "driven off to z 14";
  for (Animal* a : herd) EXPECT_GT(a->transform()->position().z, 11) << "with the animals on it";
  f.w.Advance(1.6f);
  EXPECT_TRUE(t.truck->isEmpty()) << "all sent out";
  EXPECT_TRUE(Joystick::stick()) << "the joystick is back";
  for (Animal* a : herd) {
    EXPECT_NE(a->transform()->parent(), t.body) << "off the truck";
    EXPECT_TRUE(f.WaitHome(a, 10));
    EXPECT_LT(Flat(a->transform()->position(), a->home), 0.6f);
    EXPECT_TRUE(a->isEating);
  }
  // Driving off again later takes none of them along.
  t.body->SetPosition({0, 0, 40});
  for (Animal* a : herd) EXPECT_LT(Flat(a->transform()->position(), a->home), 0.6f);
}

TEST(LivestockTruck, SpaceWithAnEmptyTruckLeavesTheJoystickAlone) {
  TruckFarm t;
  t.f.w.Key(' ');
  t.f.w.Advance(0.2f);
  EXPECT_FALSE(t.truck->isReleasing());
  EXPECT_TRUE(Joystick::stick());
  EXPECT_EQ(t.body->position(), Vec3{});
}

TEST(LivestockTruck, NeverWakesAFactoryAndRefusesPastItsCapacity) {
  TruckFarm t;
  Farm& f = t.f;
  t.truck->maxCount = 1;
  int wakes = 0;
  t.truck->onWake.Add([&](float) { ++wakes; });
  Animal* a = f.Add("Sheep", {-2, 0, -20});
  Animal* b = f.Add("Sheep", {2, 0, -20});
  f.Walk({-2, 0, -20});
  f.Walk({2, 0, -20});
  f.Walk({0, 0, 0}, 4);
  EXPECT_EQ(t.truck->count(), 1);
  EXPECT_NE(f.InRing(a), f.InRing(b)) << "one in the truck, one still in the ring";
  EXPECT_EQ(wakes, 0);
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

using test::Farm;

// A factory of the game's prefabs (the egg factory unless said) as levels place it, at the
// origin, built; with its output full, what goes into its pen stays there. Its pen stands
// east of the house, the gate in the pen's south fence, a door in its west one.
Paddock* KitPen(Farm& f, const std::string& prefab = "farm/egg_factory", bool working = false) {
  Data::Set("Works", 1);
  Data::Set("WorksOutput", working ? 0 : 1000);
  GameObject* g = f.w.Build(R"({"prefab": ")" + prefab + R"(", "name": "Works"})");
  f.w.Frame();
  auto* factory = g ? g->GetComponent<Factory>() : nullptr;
  return factory ? factory->paddock.get() : nullptr;
}

// Whether the ground segments p-q and a-b cross.
bool Crosses(Vec3 p, Vec3 q, Vec3 a, Vec3 b) {
  auto side = [](Vec3 o, Vec3 u, Vec3 v) {
    return (u.x - o.x) * (v.z - o.z) - (u.z - o.z) * (v.x - o.x);
  };
  return side(a, b, p) * side(a, b, q) < 0 && side(p, q, a) * side(p, q, b) < 0;
}

// Whether `p` stands in the pen's yard: inside its fence, the fence itself included.
bool InYard(const Paddock& pen, Vec3 p) {
  constexpr float kFenceOuter = 2.8f;  // half the yard plus half the fence's thickness
  Vec3 c = pen.transform()->position();
  return std::abs(p.x - c.x) < kFenceOuter && std::abs(p.z - c.z) < kFenceOuter;
}

// Led into the pen from whichever side, the ring's owner walking straight over the fence,
// the caught animal follows him over it and is taken in, and then grazes in the yard.
TEST(PenFence, AnimalsLedIntoThePenFromAnySideAreTakenIn) {
  struct Case {
    const char* kind;
    const char* side;
    Vec3 from;  // where it is caught, from the pen's centre
  };
  const Case cases[] = {
      {"Chicken", "east", {11, 0, 0}},   {"Chicken", "north", {0, 0, 11}},
      {"Chicken", "south", {0, 0, -11}}, {"Cow", "east", {11, 0, 0}},
      {"Cow", "north", {0, 0, 11}},      {"Cow", "south", {0, 0, -11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " from the " + c.side);
    Farm f;
    Paddock* pen = KitPen(f);
    ASSERT_NE(pen, nullptr);
    Vec3 centre = pen->transform()->position();
    Animal* a = f.Add(c.kind, centre + c.from);
    f.Walk(centre + c.from + Vec3{0, 0, 1});
    ASSERT_TRUE(a->caught);
    // Into the yard, then on the spot, pulling all the while.
    Vec3 lastCaught = a->transform()->position();
    Vec3 ringFrom = f.ring->transform()->position();
    for (int i = 1; i <= 900 && a->caught; ++i) {
      Vec3 to = Vec3::Lerp(ringFrom, centre, std::min(1.0f, static_cast<float>(i) / 180));
      f.Walk(to + Vec3{0.001f * static_cast<float>(i % 2), 0, 0}, 1000);
      if (!a->caught) break;
      lastCaught = a->transform()->position();
    }
    ASSERT_EQ(pen->count(), 1) << "taken in; last caught at " << lastCaught.x - centre.x << ", "
                               << lastCaught.z - centre.z;
    EXPECT_FALSE(a->caught);
    f.w.Advance(0.5f);
    EXPECT_TRUE(InYard(*pen, a->transform()->position())) << "grazing in the yard";
  }
}

// Taken into its factory, an animal leaves the pen by the door in the fence beside the
// house, never through the rails, for every kind of house the pens stand by.
TEST(PenFence, AnAnimalTakenIntoItsFactoryLeavesByTheDoor) {
  for (const char* prefab : {"farm/egg_factory", "farm/wool_factory", "farm/milk_factory"}) {
    SCOPED_TRACE(prefab);
    Farm f;
    Paddock* pen = KitPen(f, prefab, true);
    ASSERT_NE(pen, nullptr);
    Vec3 c = pen->transform()->position();
    // The fence's pieces as its solid boxes lay them: each one's middle line, end to end.
    std::vector<std::array<Vec3, 2>> rails;
    std::vector<BoxCollider*> boxes;
    pen->GetComponentsInChildren(boxes, false);
    for (BoxCollider* b : boxes) {
      if (b->isTrigger) continue;
      Transform* t = b->transform();
      bool alongZ = b->size.z > b->size.x;
      Vec3 half = alongZ ? Vec3{0, 0, b->size.z / 2} : Vec3{b->size.x / 2, 0, 0};
      rails.push_back({t->TransformPoint(b->center - half), t->TransformPoint(b->center + half)});
    }
    ASSERT_EQ(rails.size(), 6u) << "back, east, two by the gate, two by the door";
    // A pen full of sheep (any kind goes into any pen) on every slot.
    std::vector<Animal*> herd;
    for (int i = 0; i < 9; ++i) {
      Animal* a = f.Add("Sheep", c + Vec3{-8.0f + 2.0f * static_cast<float>(i), 0, -14});
      herd.push_back(a);
    }
    f.Walk(c + Vec3{-9, 0, -13});
    f.Walk(c + Vec3{9, 0, -13});
    f.Walk(c + Vec3{0, 0, -8});
    f.Walk(c, 4);
    std::vector<Vec3> last;
    for (Animal* a : herd) last.push_back(a->transform()->position());
    // From its slot into the house and out again; the walk home is another matter.
    std::vector<bool> through(herd.size(), false), home(herd.size(), false);
    for (int frame = 0; frame < 60 * 25; ++frame) {
      f.w.Frame();
      for (size_t i = 0; i < herd.size(); ++i) {
        if (herd[i]->isWalkingHome()) home[i] = true;
        if (home[i]) continue;
        Vec3 p = herd[i]->transform()->position();
        for (const auto& r : rails)
          if (Crosses(last[i], p, r[0], r[1])) through[i] = true;
        last[i] = p;
      }
    }
    EXPECT_TRUE(pen->isEmpty()) << "the factory took every one it was given";
    int taken = 0;
    for (size_t i = 0; i < herd.size(); ++i) {
      taken += home[i] ? 1 : 0;
      EXPECT_FALSE(through[i]) << "sheep " << i;
    }
    EXPECT_GE(taken, 6);
  }
}

// A grazing animal shoved at the fence (by the farmer, a customer, the crowd) stays out.
TEST(PenFence, AGrazingAnimalPushedAtTheFenceStaysOut) {
  Farm f;
  Paddock* pen = KitPen(f);
  ASSERT_NE(pen, nullptr);
  Vec3 centre = pen->transform()->position();
  for (Vec3 side : {Vec3{1, 0, 0}, Vec3{0, 0, 1}, Vec3{0.7071f, 0, 0.7071f}}) {
    Animal* a = f.Add("Sheep", centre + side * 5.5f);
    bool wasInYard = false;
    for (int i = 0; i < 60; ++i) {
      a->body->velocity = side * -10.0f;
      f.w.Frame();
      if (InYard(*pen, a->transform()->position())) wasInYard = true;
    }
    EXPECT_FALSE(wasInYard) << "pushed from " << side.x << ", " << side.z;
    EXPECT_FALSE(a->caught);
    EXPECT_EQ(pen->count(), 0);
  }
}

}  // namespace
}  // namespace hl
