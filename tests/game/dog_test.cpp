// The herding dog and its kennel: where the dog takes its load (the least-stocked pen of
// its kind with room), that its ring keeps only its kind, that it stops when the gauge
// runs out and waits at home, and the two ways to send it out again, petting and the bone,
// with the patio and the bone offer that go with them.
#include "farm/dog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data.h"
#include "core/stack.h"
#include "farm/factory.h"
#include "farm/kennel.h"
#include "player/energy.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "shared/visibility_watcher.h"
#include "support/farm.h"

namespace hl {
namespace {

using test::Farm;

std::string Vec(Vec3 v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// A kennel at (0, 0, 20) with its dog on the patio in front, the patio's trigger and the
// bone reward zone. Animals and factories come first: the dog finds them at creation.
struct Yard {
  Farm farm;
  Kennel* kennel = nullptr;
  Dog* dog = nullptr;
  Reward* bone = nullptr;
  Player* player = nullptr;

  // An egg factory whose pen (capacity `room`) stands at `at` holding `waiting` chickens
  // already; its output is full, so nothing leaves the pen while a test watches.
  Paddock* AddPen(const std::string& name, Vec3 at, int waiting, bool built = true,
                  const std::string& item = "Egg", int room = 9) {
    if (built) Data::Set(name, 1);
    GameObject* g = farm.w.Build(R"({"name": ")" + name + R"(", "position": )" + Vec(at) +
                                 R"(, "components": {"EggFactory": {"paddock": "$Pen",
          "output": "$Output", "duration": 2}},
        "children": [
          {"name": "Pen", "layer": "Zone", "components": {"BoxCollider": {"isTrigger": true,
            "center": [0, 1, 0], "size": [5, 2, 5]}, "Paddock": {"maxCount": )" +
                                 std::to_string(room) + R"(}}},
          {"name": "Output", "position": [0, 0, -5], "components": {"Stack": {"type": ")" +
                                 item + R"(", "isPool": true, "size": [1, 1, 1]}}}]})");
    g->transform()->Find("Output")->GetComponent<Stack>()->SetCount(1, -1);
    Paddock* pen = g->transform()->Find("Pen")->GetComponent<Paddock>();
    for (int i = 0; i < waiting; ++i)
      pen->LetOut(farm.Add("Chicken", at + Vec3{static_cast<float>(i), 0, 8}));
    farm.w.Frame();
    return pen;
  }

  void AddKennel(bool built = true, const std::string& collect = "Chicken") {
    if (built) Data::Set("Kennel", 1);
    GameObject* g = farm.w.Build(R"({"name": "Kennel", "position": [0, 0, 20],
        "components": {"Kennel": {"patio": "$Patio", "dog": "$Dog", "reward": "$Bone",
                                  "bone": "$Toy", "petEnergy": 30}},
        "children": [
          {"name": "Toy", "position": [1.5, 0.1, -2]},
          {"name": "Patio", "layer": "Zone", "position": [0, 0, -2.2],
           "components": {"BoxCollider": {"isTrigger": true, "center": [0, 1, 0],
                                          "size": [3, 2, 2.4]}, "Patio": {}}},
          {"prefab": "farm/dog", "name": "Dog", "position": [0, 0, -2.1],
           "components": {"Dog": {"collect": ")" +
                                 collect + R"(", "kennel": "$"}}},
          {"name": "Bone", "position": [3, 0, -3],
           "components": {"Reward": {"id": "Bone", "duration": 60}}}]})");
    kennel = g->GetComponent<Kennel>();
    dog = g->transform()->Find("Dog")->GetComponent<Dog>();
    bone = g->transform()->Find("Bone")->GetComponent<Reward>();
    farm.w.Frame();
    farm.w.Frame();
  }

  // The player, well away from everything.
  void AddPlayer() {
    GameObject* g =
        farm.w.Build(R"({"prefab": "player", "name": "Player", "position": [40, 0, 40]})");
    player = g->GetComponent<Player>();
    farm.w.Frame();
  }

  // Steps the player onto the patio, as walking in would.
  void StepOnPatio() {
    player->transform()->SetPosition({0, 0, 16.5f});
    farm.w.Frame();
    farm.w.Frame();
  }

  std::string Countdown() const { return dog->energy->timer->text; }
  bool patioOpen() const {
    Collider* p = kennel->patio.get();
    return p->enabled() && p->gameObject()->activeInHierarchy();
  }
  Vec3 home() const { return dog->home; }
  float FromHome() const { return Vec3::Distance(dog->transform()->position(), dog->home); }
  bool Marked() const {
    Mark* m = Hud::active()->dog.get();
    return m->enabled() && m->target.get() == dog->transform();
  }
  bool Has(Paddock* pen, const Animal* a) const {
    for (const Ref<Animal>& r : pen->animals)
      if (r.get() == a) return true;
    return false;
  }
};

// ---- where the load goes ----

TEST(Dog, TakesItsLoadToTheLeastStockedPenOfItsKindThatHasRoom) {
  struct Case {
    const char* what;
    int waitingA, waitingB;  // chickens already in each pen
    bool builtB;
    const char* itemB;
    int roomA;
    Vec3 atA, atB;
    char want;
  } cases[] = {
      {"fewer animals wins over nearer", 2, 0, true, "Egg", 9, {-12, 0, 8}, {30, 0, 8}, 'B'},
      {"equal counts: the nearer", 1, 1, true, "Egg", 9, {-12, 0, 8}, {26, 0, 8}, 'A'},
      {"an unbuilt pen is never chosen", 2, 0, false, "Egg", 9, {-12, 0, 8}, {12, 0, 8}, 'A'},
      {"a factory of another egg kind is not its own",
       2,
       0,
       true,
       "OstrichEgg",
       9,
       {-12, 0, 8},
       {12, 0, 8},
       'A'},
      {"a full pen refuses the load", 1, 3, true, "Egg", 1, {-12, 0, 8}, {12, 0, 8}, 'B'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Yard y;
    Paddock* a = y.AddPen("WorksA", c.atA, c.waitingA, true, "Egg", c.roomA);
    Paddock* b = y.AddPen("WorksB", c.atB, c.waitingB, c.builtB, c.itemB);
    // Three chickens on the patio: the ring catches them the moment the dog sets off.
    std::vector<Animal*> load;
    for (float x : {-1.5f, 0.0f, 1.5f}) load.push_back(y.farm.Add("Chicken", {x, 0, 14.5f}));
    y.AddKennel();
    y.dog->AddEnergy(1, 60);
    Paddock* want = c.want == 'A' ? a : b;
    Paddock* other = c.want == 'A' ? b : a;
    bool delivered = false;
    for (int i = 0; i < 60 * 20 && !delivered; ++i) {
      y.farm.w.Frame();
      delivered = y.Has(want, load[0]) || y.Has(other, load[0]);
    }
    ASSERT_TRUE(delivered) << "the load reached a pen";
    y.farm.w.Advance(1);
    for (Animal* chicken : load) {
      EXPECT_TRUE(y.Has(want, chicken));
      EXPECT_FALSE(y.Has(other, chicken));
    }
  }
}

TEST(Dog, ItsRingKeepsOnlyItsKind) {
  Yard y;
  Paddock* pen = y.AddPen("Works", {-12, 0, 8}, 0);
  Animal* sheep = y.farm.Add("Sheep", {0, 0, 14.5f});
  Animal* chicken = y.farm.Add("Chicken", {1.5f, 0, 14.5f});
  y.AddKennel();
  y.dog->AddEnergy(1, 20);
  y.farm.w.Advance(0.5f);
  EXPECT_TRUE(chicken->caught);
  EXPECT_FALSE(sheep->caught) << "let go at once";
  EXPECT_TRUE(sheep->isWalkingHome() || sheep->inZone) << "and on its way home, not frozen";
  ASSERT_TRUE(y.farm.WaitHome(sheep, 5));
  y.farm.w.Advance(10);
  EXPECT_TRUE(y.Has(pen, chicken));
  EXPECT_FALSE(y.Has(pen, sheep));
}

TEST(Dog, WithNoPenThatHasRoomItsLoadWalksHomeAndSoDoesTheDog) {
  Yard y;
  Paddock* pen = y.AddPen("Works", {-12, 0, 8}, 1);
  std::vector<Animal*> load;
  for (float x : {-1.5f, 0.0f, 1.5f}) load.push_back(y.farm.Add("Chicken", {x, 0, 14.5f}));
  y.AddKennel();
  y.dog->AddEnergy(1, 60);
  ASSERT_TRUE([&] {
    for (int i = 0; i < 120; ++i, y.farm.w.Frame())
      if (y.dog->shepherd->isFull()) return true;
    return false;
  }()) << "the load caught";
  pen->maxCount = 1;  // the pen fills up meanwhile
  y.farm.w.Advance(4);
  for (Animal* chicken : load) EXPECT_FALSE(chicken->caught) << "not held for good";
  for (Animal* chicken : load) EXPECT_TRUE(y.farm.WaitHome(chicken, 5)) << "grazing at home again";
  y.farm.w.Advance(1);
  EXPECT_LT(y.FromHome(), 1) << "the dog waits at home";
  EXPECT_EQ(pen->count(), 1);
  // Room again: the dog, still working, goes out once more.
  pen->maxCount = 9;
  y.farm.w.Advance(20);
  EXPECT_EQ(pen->count(), 4);
}

// ---- energy ----

TEST(Dog, StopsHerdingWhenItsEnergyEndsAndWaitsAtHomeForThePlayer) {
  Yard y;
  Paddock* pen = y.AddPen("Works", {-12, 0, 8}, 0);
  std::vector<Animal*> flock;
  for (int i = 0; i < 9; ++i)
    flock.push_back(y.farm.Add("Chicken", {20.0f + static_cast<float>(i % 3) * 2, 0,
                                           8.0f + static_cast<float>(i / 3) * 2}));
  y.AddKennel();
  EXPECT_TRUE(y.dog->isEmpty());
  EXPECT_TRUE(y.Marked()) << "a tired dog is pointed at";
  EXPECT_TRUE(y.patioOpen());
  y.dog->AddEnergy(1, 3);  // three seconds of work: one trip
  EXPECT_FALSE(y.Marked());
  EXPECT_FALSE(y.patioOpen());
  y.farm.w.Advance(25);
  EXPECT_TRUE(y.dog->isEmpty());
  EXPECT_LT(y.FromHome(), 1) << "back home";
  EXPECT_TRUE(y.dog->shepherd->isEmpty());
  int delivered = pen->count();
  EXPECT_GE(delivered, 3) << "the load it had when the gauge ran out, delivered";
  EXPECT_TRUE(y.Marked());
  EXPECT_TRUE(y.patioOpen());
  EXPECT_TRUE(y.bone->active) << "the bone is offered again";
  y.farm.w.Advance(20);
  EXPECT_EQ(pen->count(), delivered) << "no more herding without energy";
  EXPECT_LT(y.FromHome(), 1);
}

TEST(Dog, WithEnergyAndNothingToCatchItWaitsAtHomeAndLooksAgain) {
  Yard y;
  Paddock* pen = y.AddPen("Works", {-12, 0, 8}, 0);
  Animal* late = y.farm.Add("Chicken", {6, 0, 10});
  late->gameObject()->SetActive(false);  // not in the level for now
  y.AddKennel();
  y.dog->AddEnergy(1, 60);
  y.farm.w.Advance(3);
  EXPECT_LT(y.FromHome(), 1);
  EXPECT_FALSE(y.patioOpen()) << "it has energy: nothing to pet";
  late->gameObject()->SetActive(true);
  y.farm.w.Advance(20);
  EXPECT_TRUE(y.Has(pen, late)) << "found at the next look";
}

// ---- petting and the bone ----

TEST(Kennel, PettingATiredDogRefillsItAndSendsItToWork) {
  Yard y;
  y.AddPen("Works", {-12, 0, 8}, 0);
  y.farm.Add("Chicken", {20, 0, 8});
  y.AddKennel();
  y.AddPlayer();
  ASSERT_TRUE(y.patioOpen());
  y.StepOnPatio();
  EXPECT_FALSE(y.player->enabled()) << "the player is taken over while he pets";
  EXPECT_FALSE(y.patioOpen());
  EXPECT_FALSE(y.bone->active) << "no bone while the dog is full";
  y.farm.w.Advance(1.5f);
  EXPECT_TRUE(y.dog->isEmpty()) << "filled at the end";
  y.farm.w.Advance(2);
  EXPECT_TRUE(y.player->enabled()) << "and given back";
  EXPECT_FALSE(y.dog->isEmpty());
  EXPECT_EQ(y.Countdown(), "0:30") << "petEnergy's thirty seconds, running down";
  EXPECT_FALSE(y.Marked());
  EXPECT_NEAR(Vec3::Distance(y.player->transform()->position(), y.home()), 2, 0.3f)
      << "he walked up to two units from the dog";
  y.farm.w.Advance(1);
  EXPECT_GT(y.FromHome(), 1) << "off to work";
}

TEST(Kennel, PettingADogWithEnergyDoesNothing) {
  Yard y;
  y.AddKennel();
  y.AddPlayer();
  y.dog->AddEnergy(1, 60);
  y.farm.w.Frame();
  y.kennel->Caress();
  EXPECT_TRUE(y.player->enabled());
  EXPECT_FALSE(y.kennel->isBusy());
}

TEST(Kennel, TheBoneSendsTheDogOutForTheRewardsDuration) {
  Yard y;
  y.AddKennel();
  y.AddPlayer();
  Transform* toy = y.kennel->bone.get();
  Vec3 at = toy->position();
  y.bone->onReceive.Invoke();
  EXPECT_FALSE(y.player->enabled());
  EXPECT_FALSE(y.patioOpen()) << "the bone scene closes the patio";
  y.farm.w.Advance(4);
  EXPECT_TRUE(y.player->enabled());
  EXPECT_EQ(y.Countdown(), "0:59");
  EXPECT_NEAR(Vec3::Distance(toy->position(), at), 0, 1e-3f) << "put back where it lay";
  EXPECT_FLOAT_EQ(toy->localScale().x, 0) << "and eaten";
  EXPECT_FALSE(y.Marked());
}

TEST(Kennel, AResumedBoneGivesTheShareOfItsTimeLeft) {
  Yard y;
  y.AddKennel();
  y.bone->onResume.Invoke(0.5f);
  EXPECT_FALSE(y.dog->isEmpty());
  EXPECT_EQ(y.Countdown(), "0:30");
}

// One scene at a time, and each ends the waiting loop without the loop's own end step
// (which would open the patio and start another loop while the scene runs).
TEST(Kennel, PettingAndTheBoneDoNothingWhileTheOtherRuns) {
  struct Case {
    const char* what;
    bool boneFirst;
    const char* countdown;  // after both
  } cases[] = {{"the bone during petting", false, "0:29"},
               {"petting during the bone", true, "0:58"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Yard y;
    y.AddKennel();
    y.AddPlayer();
    Vec3 toyAt = y.kennel->bone->position();
    if (c.boneFirst)
      y.bone->onReceive.Invoke();
    else
      y.kennel->Caress();
    // The dog turned to the player and keeps facing him: a waiting loop left to run its
    // end step would start another and look about.
    Vec3 facing = y.dog->model->transform()->forward();
    for (int i = 0; i < 60 * 2; ++i) {
      y.farm.w.Frame();
      ASSERT_FALSE(y.patioOpen()) << "frame " << i;
      ASSERT_GT(Vec3::Dot(facing, y.dog->model->transform()->forward()), 0.999f) << "frame " << i;
      if (i == 30) {
        if (c.boneFirst)
          y.kennel->Caress();
        else
          y.bone->onReceive.Invoke();
      }
    }
    if (!c.boneFirst) {
      EXPECT_NEAR(Vec3::Distance(y.kennel->bone->position(), toyAt), 0, 1e-3f) << "not thrown";
    }
    y.farm.w.Advance(3);
    EXPECT_TRUE(y.player->enabled());
    EXPECT_EQ(y.Countdown(), c.countdown);
  }
}

TEST(Kennel, ThePatioIsOpenOnlyWhileABuiltKennelsDogWaitsTiredAtHome) {
  {
    SCOPED_TRACE("away from home, tired, finishing its load");
    Yard y;
    y.AddPen("Works", {-12, 0, 8}, 0);
    for (float x : {20.0f, 22.0f, 24.0f}) y.farm.Add("Chicken", {x, 0, 8});
    y.AddKennel();
    y.dog->AddEnergy(1, 1.5f);
    y.farm.w.Advance(2);
    ASSERT_TRUE(y.dog->isEmpty());
    ASSERT_GT(y.FromHome(), 1);
    EXPECT_FALSE(y.patioOpen());
    // Delivered, tired, on its way home: still closed until it is there.
    bool walkingHome = false;
    for (int i = 0; i < 60 * 20 && !walkingHome; ++i) {
      y.farm.w.Frame();
      walkingHome = y.dog->shepherd->isEmpty() && !y.dog->shepherd->active && y.FromHome() > 1;
    }
    ASSERT_TRUE(walkingHome);
    EXPECT_FALSE(y.patioOpen());
    y.farm.w.Advance(8);
    EXPECT_LT(y.FromHome(), 1);
    EXPECT_TRUE(y.patioOpen()) << "open once it waits at home";
  }
}

TEST(Kennel, BuyingTheKennelOffersTheBoneAsTheForcedBuildDoes) {
  for (bool forced : {false, true}) {
    SCOPED_TRACE(forced ? "forced" : "bought");
    Yard y;
    y.AddKennel(false);
    EXPECT_FALSE(y.bone->active) << "not offered before it is built";
    if (forced) {
      y.kennel->ForceUpgrade();
    } else {
      y.kennel->Show();  // revealed by the city, then paid for
      y.kennel->Upgrade(0);
    }
    EXPECT_TRUE(y.bone->active);
    y.farm.w.Frame();
    EXPECT_TRUE(y.patioOpen()) << "its tired dog can be petted";
  }
}

}  // namespace
}  // namespace hl
