// The factories that turn an animal from their paddock into an item: when the timer ticks,
// what stops and restarts it, how long a step lasts, what the animal looks like when it
// leaves, and the item on the output stack.
#include "farm/factory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "building/pay_pad.h"
#include "core/data.h"
#include "core/pool.h"
#include "core/sounds.h"
#include "core/stack.h"
#include "farm/egg_factory.h"
#include "farm/milk_factory.h"
#include "farm/paddock.h"
#include "farm/wool_factory.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

std::string Num(float v) { return std::to_string(v); }

// A factory of `kind` ("EggFactory", …) at the origin: its paddock 6 units east, its
// entrance 3 units east, its exit 2 units south at `exitHeight`, its centre (where items
// appear) 2 units up, and an output stack of `room` items of `item`.
std::string FactoryJson(const std::string& kind, float duration, int room, const std::string& item,
                        float exitHeight = 0) {
  return R"({"name": "Works", "components": {")" + kind +
         R"(": {"model": "$Model", "paddock": "$Pen", "output": "$Output", "center": "$Center",
             "enter": "$Enter", "exit": "$Exit", "duration": )" +
         Num(duration) + R"(}},
    "children": [
      {"name": "Model"},
      {"name": "Pen", "position": [6, 0, 0], "components": {"Paddock": {}}},
      {"name": "Output", "position": [0, 0, -4],
       "components": {"Stack": {"type": ")" +
         item + R"(", "size": [1, )" + std::to_string(room) + R"(, 1], "pushTime": 0.2}}},
      {"name": "Center", "position": [0, 2, 0]},
      {"name": "Enter", "position": [3, 0, 0]},
      {"name": "Exit", "position": [0, )" +
         Num(exitHeight) + R"(, -2]}]})";
}

// What differs between the factories of the tests, besides kind, period and room.
struct Setup {
  bool built = true;     // stored at level 1 before it is made, as bought in an earlier run
  float exitHeight = 0;  // of the exit point
  int storedOutput = 0;  // items left on the output stack in an earlier run
};

// One factory with its paddock and output stack in a world of its own.
struct Works {
  GameWorld w;
  Pool* pool = w.MakePool({ItemType::Egg, ItemType::Wool, ItemType::Milk});
  Factory* factory = nullptr;
  Paddock* pen = nullptr;
  Stack* output = nullptr;
  std::vector<Animal*> herd;

  Works(const std::string& kind, float duration, int room, const std::string& item,
        Setup setup = {}) {
    if (setup.built) Data::Set("Works", 1);
    Data::Set("WorksOutput", setup.storedOutput);
    GameObject* g = w.Build(FactoryJson(kind, duration, room, item, setup.exitHeight));
    factory = g ? g->GetComponent<Factory>() : nullptr;
    EXPECT_NE(factory, nullptr);
    if (!factory) return;
    pen = factory->paddock.get();
    output = factory->output.get();
    w.Frame();
  }
  // An animal grazing at home, 20 units north of the paddock, with a fleece.
  Animal* MakeAnimal(const std::string& type) {
    std::string n = "Animal" + std::to_string(herd.size());
    GameObject* g =
        w.Build(R"({"name": ")" + n + R"(", "position": [)" + Num(static_cast<float>(herd.size())) +
                R"(, 0, 20], "components": {"Animal": {"type": ")" + type +
                R"(", "skin": "$Fleece"}}, "children": [{"name": "Fleece"}]})");
    Animal* a = g ? g->GetComponent<Animal>() : nullptr;
    herd.push_back(a);
    return a;
  }
  // Caught animals walk into the paddock one after another, at once.
  void Deliver(int n, const std::string& type = "Chicken") {
    for (int i = 0; i < n; ++i) pen->LetOut(MakeAnimal(type));
  }
  int penned() const { return static_cast<int>(pen->animals.size()); }
  std::string Kinds() const {
    std::string out;
    for (const Ref<Item>& i : output->items)
      out += std::string(kItemTypeNames[static_cast<size_t>(i->type)]) + " ";
    return out;
  }
  // Frames until `done` holds (or `limit` seconds); the seconds that took.
  template <class F>
  float Until(F done, float limit = 10) {
    float t = 0;
    while (!done() && t < limit) {
      w.Frame();
      t += GameWorld::kFrame;
    }
    return t;
  }
  float UntilPenned(int n) {
    return Until([&] { return penned() <= n; });
  }
  float UntilCount(int n) {
    return Until([&] { return output->count() >= n; });
  }
};

constexpr float kFrame = GameWorld::kFrame;

TEST(Factory, EverySequenceLastsExactlyOnePeriod) {
  struct Case {
    const char* kind;
    const char* animal;
    const char* item;
    float duration;
  } cases[] = {
      {"EggFactory", "Chicken", "Egg", 0.8f}, {"EggFactory", "Ostrich", "Egg", 2.0f},
      {"WoolFactory", "Sheep", "Wool", 0.8f}, {"WoolFactory", "Alpaca", "Wool", 2.0f},
      {"MilkFactory", "Cow", "Milk", 0.8f},   {"MilkFactory", "Buffalo", "Milk", 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + Num(c.duration));
    Works f(c.kind, c.duration, 9, c.item);
    f.Deliver(1, c.animal);
    f.UntilPenned(0);
    ASSERT_EQ(f.penned(), 0);
    EXPECT_NEAR(f.factory->seq.Duration(), c.duration, 1e-5);
    // From the frame the animal left the pen to the frame its item landed on the stack.
    float took = f.UntilCount(1);
    EXPECT_NEAR(took, c.duration, kFrame * 1.01f);
    EXPECT_EQ(f.Kinds(), std::string(c.item) + " ");
  }
}

// Penned, and again as the factory leads it in: the animal's own call, whatever the kind.
TEST(Factory, AnAnimalCallsAsItIsPennedAndAgainAsItIsTakenIn) {
  const char* kinds[] = {"Chicken", "Sheep",    "Cow",    "Ostrich", "Alpaca",
                         "Buffalo", "Dinosaur", "Dragon", "Unicorn"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    Works f("EggFactory", 0.5f, 9, "Egg");
    test::Shell shell = f.w.BuildShell();
    f.Deliver(1, kind);
    const std::string_view call = sounds::CallOf(f.herd[0]->type);
    EXPECT_EQ(f.w.Plays(call), 1) << "penned";
    f.UntilPenned(0);
    ASSERT_EQ(f.penned(), 0);
    EXPECT_EQ(f.w.Plays(call), 2) << "taken in";
  }
}

TEST(Factory, AFullPaddockOfNineIsEmptiedInNinePeriods) {
  const float d = 0.5f;
  Works f("EggFactory", d, 9, "Egg");
  f.Deliver(9);
  ASSERT_EQ(f.penned(), 9);
  f.w.Advance(1 - 3 * kFrame);
  EXPECT_EQ(f.penned(), 9) << "the first tick is a second after the first delivery";
  f.w.Advance(6 * kFrame);
  // From here each period ends one step and starts the next: no tick finds nothing to do.
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(f.penned(), 8 - k) << "period " << k;
    EXPECT_EQ(f.output->count(), k) << "period " << k;
    f.w.Advance(d);
  }
  EXPECT_EQ(f.penned(), 0);
  EXPECT_EQ(f.output->count(), 9);
  EXPECT_EQ(f.Kinds(), "Egg Egg Egg Egg Egg Egg Egg Egg Egg ");
}

TEST(Factory, TheNewestAnimalGoesFirstAndEveryAnimalWalksHome) {
  Works f("MilkFactory", 0.5f, 9, "Milk");
  f.Deliver(3, "Cow");
  f.w.Advance(1.1f);
  ASSERT_EQ(f.penned(), 2);
  EXPECT_EQ(f.pen->animals[0].get(), f.herd[0]);
  EXPECT_EQ(f.pen->animals[1].get(), f.herd[1]) << "the third, delivered last, went first";
  f.w.Advance(5);
  for (Animal* a : f.herd)
    EXPECT_NEAR((a->transform()->position() - a->home).Length(), 0, 1e-3) << a->name();
  EXPECT_EQ(f.output->count(), 3) << "one item per animal";
}

TEST(Factory, ThePaddockWakesItsFactoryASecondLaterOnlyWhenItWasEmpty) {
  // A second delivery into a pen that holds an animal keeps the timer as it was: the
  // first tick is one second after the first delivery, not after the second.
  {
    Works f("EggFactory", 2, 9, "Egg");
    f.Deliver(1);
    f.w.Advance(0.5f);
    f.Deliver(1);
    f.w.Advance(0.5f - 3 * kFrame);
    EXPECT_EQ(f.penned(), 2);
    f.w.Advance(6 * kFrame);
    EXPECT_EQ(f.penned(), 1) << "one second after the first delivery";
    EXPECT_EQ(f.pen->animals[0].get(), f.herd[0]);
  }
  // Into a pen emptied by a step that still runs: the timer starts a second after that
  // step ends, not a second after the delivery, nor when the step ends.
  {
    const float d = 2;
    Works f("WoolFactory", d, 9, "Wool");
    f.Deliver(1, "Sheep");
    f.w.Advance(1 + 3 * kFrame);
    ASSERT_EQ(f.penned(), 0);
    f.w.Advance(0.5f);
    f.Deliver(1, "Sheep");  // the step of the first sheep ends in 1.5 s
    f.w.Advance(1.5f + 1 - 6 * kFrame);
    EXPECT_EQ(f.output->count(), 1);
    EXPECT_EQ(f.penned(), 1) << "the old tick, due when the step ended, was replaced";
    f.w.Advance(6 * kFrame);
    EXPECT_EQ(f.penned(), 0) << "taken a second after the step ended";
  }
  // An unbuilt factory runs no timer; bought with animals waiting, it starts a second later.
  {
    Works f("MilkFactory", 0.5f, 9, "Milk", {.built = false});
    f.Deliver(2, "Cow");
    f.w.Advance(3);
    EXPECT_EQ(f.penned(), 2);
    EXPECT_FALSE(f.factory->canMake()) << "animals and room, but not built";
    f.factory->Upgrade(1);
    EXPECT_TRUE(f.factory->canMake());
    f.w.Advance(1 - 3 * kFrame);
    EXPECT_EQ(f.penned(), 2);
    f.w.Advance(6 * kFrame);
    EXPECT_EQ(f.penned(), 1);
    // Restart takes it back to unbuilt: the timer stops with it.
    f.factory->Restart();
    f.w.Advance(2);
    EXPECT_EQ(f.penned(), 1);
    EXPECT_EQ(Data::Get("Works", -1), 0);
    // A forced unlock (the cheat menu's) builds it as a purchase does: it starts work a
    // second later.
    f.factory->ForceUpgrade();
    f.w.Advance(1 - 3 * kFrame);
    EXPECT_EQ(f.penned(), 1);
    f.w.Advance(6 * kFrame);
    EXPECT_EQ(f.penned(), 0) << "the forced build produces";
  }
}

TEST(Factory, AnAnimalTakenOnItsWayToItsSlotDoesNotGrazeInTheBuilding) {
  const float d = 1;
  Works f("MilkFactory", d, 9, "Milk");
  f.Deliver(2, "Cow");
  f.w.Advance(1 + 3 * kFrame);  // the second cow is taken, the first waits
  ASSERT_EQ(f.penned(), 1);
  f.w.Advance(d - 0.1f - 3 * kFrame);
  f.Deliver(1, "Cow");  // its walk to the slot lasts past the next tick
  Animal* late = f.herd[2];
  f.w.Advance(0.1f + 2 * kFrame);
  ASSERT_EQ(f.penned(), 1) << "taken at the tick, mid-walk";
  ASSERT_EQ(f.pen->animals[0].get(), f.herd[0]);
  f.w.Advance(0.3f);
  EXPECT_FALSE(late->isEating) << "the slot walk's end must not start grazing";
  f.w.Advance(d / 2);
  Vec3 exit = f.factory->exit->position();
  EXPECT_NEAR((late->transform()->position() - exit).Length(), 0, 1e-3)
      << "it stands at the exit, not on its slot";
}

TEST(Factory, AFullOutputStopsProductionAndAPopRestartsIt) {
  const float d = 0.5f;
  Works f("EggFactory", d, 2, "Egg", {.storedOutput = 2});
  ASSERT_TRUE(f.output->isFull());
  f.Deliver(1);
  f.w.Advance(1 + 6 * d);
  EXPECT_EQ(f.penned(), 1) << "with a full output no animal is taken";
  EXPECT_EQ(f.output->count(), 2);

  // The player takes one egg: the next tick takes the animal, one period later its egg lands.
  Item* taken = f.output->Pop(ItemType::None);
  ASSERT_NE(taken, nullptr);
  f.pool->Put(taken);
  EXPECT_EQ(f.output->count(), 1);
  float waited = f.UntilPenned(0);
  EXPECT_LE(waited, d + kFrame) << "resumed by itself at the next tick";
  EXPECT_EQ(f.output->count(), 1);
  EXPECT_NEAR(f.UntilCount(2), d, kFrame * 1.01f);
  EXPECT_EQ(f.Kinds(), "Egg Egg ");
  EXPECT_TRUE(f.output->isFull());
}

TEST(Factory, AnOutputThatFillsDuringAStepSendsThatItemBack) {
  const float d = 1;
  Works f("EggFactory", d, 1, "Egg");
  f.Deliver(1);
  f.w.Advance(1 + 3 * kFrame);
  ASSERT_EQ(f.penned(), 0) << "the step runs";
  // Someone else fills the last place meanwhile.
  f.output->Push(f.pool->Get(ItemType::Egg, f.output->transform()));
  size_t parked = f.pool->data[ItemType::Egg].size();
  f.w.Advance(d);
  EXPECT_EQ(f.output->count(), 1) << "nothing pushed past the top";
  EXPECT_EQ(f.pool->data[ItemType::Egg].size(), parked + 1) << "the step's egg is parked";
  Animal* a = f.herd[0];
  f.w.Advance(3);
  EXPECT_NEAR((a->transform()->position() - a->home).Length(), 0, 1e-3) << "used and sent home";
}

TEST(Factory, TheItemAppearsAtTheCentreAndJumpsOntoTheOutputStack) {
  Works f("MilkFactory", 0.5f, 4, "Milk");
  f.Deliver(1, "Cow");
  f.UntilCount(1);
  ASSERT_EQ(f.output->count(), 1);
  Item* milk = f.output->items[0].get();
  Vec3 centre = f.factory->center->position();
  EXPECT_NEAR((milk->transform()->position() - centre).Length(), 0, 0.3f) << "it starts there";
  f.w.Advance(0.3f);
  Vec3 slot = f.output->transform()->position() + f.output->Position(0);
  EXPECT_NEAR((milk->transform()->position() - slot).Length(), 0, 1e-3) << "and lands there";
  EXPECT_EQ(milk->transform()->parent(), f.output->transform());
  EXPECT_EQ(f.Kinds(), "Milk ");
  EXPECT_EQ(Data::Get("WorksOutput", 0), 1) << "the output stack stores its count";
}

TEST(WoolFactory, TheFleeceIsHalfSizeForTwoSecondsAndGrowsBackInOne) {
  const float d = 1;
  Works f("WoolFactory", d, 9, "Wool");
  f.Deliver(1, "Sheep");
  Transform* fleece = f.herd[0]->skin.get();
  ASSERT_NE(fleece, nullptr);
  f.UntilPenned(0);
  f.UntilCount(1);  // the step has just ended: the sheep walks home
  EXPECT_NEAR(fleece->localScale().x, 0.5f, 1e-3);
  EXPECT_EQ(f.Kinds(), "Wool ");
  struct Sample {
    float at;  // seconds after the step ended
    float low, high;
  } samples[] = {
      {0.1f, 0.5f, 0.5f},    {1.0f, 0.5f, 0.5f}, {1.95f, 0.5f, 0.5f},  // shorn
      {2.25f, 0.55f, 0.98f},  // a quarter of the way: still well short of its size
      {3.05f, 1.0f, 1.0f},   {5.0f, 1.0f, 1.0f},  // grown back
  };
  float now = 0;
  for (const Sample& s : samples) {
    f.w.Advance(s.at - now);
    now = s.at;
    Vec3 scale = fleece->localScale();
    EXPECT_GE(scale.x, s.low - 1e-3) << "at " << s.at;
    EXPECT_LE(scale.x, s.high + 1e-3) << "at " << s.at;
    EXPECT_NEAR(scale.y, scale.x, 1e-5) << "uniformly";
    EXPECT_NEAR(scale.z, scale.x, 1e-5) << "uniformly";
  }
}

TEST(EggFactory, TheAnimalAlwaysLeavesFromTheGroundAtTheExit) {
  for (float height : {0.0f, 1.5f, 4.0f}) {
    SCOPED_TRACE("exit at height " + Num(height));
    Works f("EggFactory", 1, 9, "Egg", {.exitHeight = height});
    f.Deliver(1);
    Animal* hen = f.herd[0];
    f.UntilPenned(0);
    f.w.Advance(0.75f);  // in the pause at the exit
    Vec3 exit = f.factory->exit->position();
    EXPECT_NEAR((hen->transform()->position() - exit).Length(), 0, 1e-3) << "hopped to the exit";
    f.UntilCount(1);
    Vec3 p = hen->transform()->position();
    EXPECT_NEAR(p.y, 0, 1e-5) << "put down on the ground";
    EXPECT_NEAR(p.x, exit.x, 0.5f);
    EXPECT_NEAR(p.z, exit.z, 0.5f);
    f.w.Advance(0.5f);
    EXPECT_NEAR(hen->transform()->position().y, 0, 1e-5) << "and walks home on it";
  }
}

TEST(FactoryPrefab, EachKitFactoryTurnsItsAnimalIntoItsItem) {
  struct Case {
    const char* prefab;
    const char* animal;
    ItemType item;
  } cases[] = {
      {"farm/egg_factory", "kit/animals/Chicken", ItemType::Egg},
      {"farm/wool_factory", "kit/animals/Sheep", ItemType::Wool},
      {"farm/milk_factory", "kit/animals/Cow", ItemType::Milk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefab);
    GameWorld w(HAYLOFT_ASSETS);
    Pool* pool = w.MakePool({ItemType::Egg, ItemType::Wool, ItemType::Milk});
    ASSERT_NE(pool, nullptr);
    GameObject* g = w.Build(std::string(R"({"prefab": ")") + c.prefab + R"(", "name": "Works"})");
    ASSERT_NE(g, nullptr);
    auto* factory = g->GetComponent<Factory>();
    ASSERT_NE(factory, nullptr);
    Paddock* pen = factory->paddock.get();
    Stack* output = factory->output.get();
    ASSERT_TRUE(pen && output && factory->enter && factory->exit && factory->center);
    EXPECT_EQ(output->type, c.item);
    EXPECT_EQ(output->mode, Mode::Out);

    // Unbuilt: the city shows the pay pad, not the building.
    w.Frame();
    factory->Show();
    w.Frame();
    EXPECT_TRUE(factory->payPad->gameObject()->activeInHierarchy());
    EXPECT_FALSE(factory->model->gameObject()->activeInHierarchy());

    GameObject* a = w.Build(std::string(R"({"prefab": ")") + c.animal +
                            R"(", "name": "Guest", "position": [10, 0, 20]})");
    ASSERT_NE(a, nullptr);
    Animal* animal = a->GetComponent<Animal>();
    w.Frame();
    pen->LetOut(animal);
    factory->Upgrade(1);
    EXPECT_TRUE(factory->model->gameObject()->activeInHierarchy());
    w.Advance(0.5f);
    // The slot lies inside the pen's fences.
    Vec3 fromPen = animal->transform()->position() - pen->transform()->position();
    EXPECT_LT(std::abs(fromPen.x), 2.6f);
    EXPECT_LT(std::abs(fromPen.z), 2.6f);

    w.Advance(0.5f + factory->duration + 2 * kFrame);
    ASSERT_EQ(output->count(), 1);
    EXPECT_EQ(output->items[0]->type, c.item);
    EXPECT_EQ(pen->animals.size(), 0u);
    w.Advance(3);
    EXPECT_NEAR((animal->transform()->position() - animal->home).Length(), 0, 1e-3) << "back home";
  }
}

}  // namespace
}  // namespace hl
