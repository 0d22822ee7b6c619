// Animals as the player meets them: grazing about their home, caught by the ring and
// pulled after it (round its centre, or in single file), freed by a fence or by losing
// their ring and walking home, babies going everywhere with their parent, and nothing at
// all done off screen.
#include "farm/animal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/data.h"
#include "core/sounds.h"
#include "shared/visibility_watcher.h"
#include "support/farm.h"

namespace hl {
namespace {

using test::Farm;

float Flat(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  d.y = 0;
  return d.Length();
}

TEST(Animal, EveryKindGrazesBreathesAndStaysNearHome) {
  Farm f;
  const std::vector<std::string> kinds = {"Chicken", "Sheep",    "Cow",    "Ostrich", "Alpaca",
                                          "Buffalo", "Dinosaur", "Dragon", "Unicorn"};
  std::vector<Animal*> herd;
  for (size_t i = 0; i < kinds.size(); ++i)
    herd.push_back(f.Add(kinds[i], {-20.0f + 10.0f * static_cast<float>(i % 5), 0,
                                    20.0f + 10.0f * static_cast<float>(i / 5)}));
  float farthest = 0;
  std::vector<float> lowest(herd.size(), 1e9f), highest(herd.size(), 0);
  std::vector<bool> nodded(herd.size(), false), turned(herd.size(), false);
  std::vector<float> startYaw;
  for (Animal* a : herd) startYaw.push_back(a->model->transform()->localEulerAngles().y);
  for (int frame = 0; frame < 60 * 600; ++frame) {
    f.w.Frame();
    for (size_t i = 0; i < herd.size(); ++i) {
      Animal* a = herd[i];
      farthest = std::max(farthest, Flat(a->transform()->position(), a->home));
      float y = a->model->transform()->localScale().y;
      lowest[i] = std::min(lowest[i], y);
      highest[i] = std::max(highest[i], y);
      float pitch = a->head->localEulerAngles().x;
      if (pitch > 20 && pitch < 40) nodded[i] = true;  // down to 3 x headAngle to eat
      if (std::abs(a->model->transform()->localEulerAngles().y - startYaw[i]) > 5) turned[i] = true;
    }
  }
  for (size_t i = 0; i < herd.size(); ++i) {
    SCOPED_TRACE(kinds[i]);
    EXPECT_TRUE(herd[i]->isEating);
    EXPECT_TRUE(herd[i]->inZone);
    EXPECT_NEAR(lowest[i], 1.0f, 0.02f) << "breathes out to its size";
    EXPECT_NEAR(highest[i], 1.1f, 0.02f) << "and in to idleScale";
    EXPECT_TRUE(nodded[i]) << "lowers its head to eat";
    EXPECT_TRUE(turned[i]) << "turns about as it grazes";
  }
  EXPECT_LT(farthest, 4.0f) << "ten minutes of small steps never wander off";
  EXPECT_GT(farthest, 0.5f) << "but they do step about";
}

TEST(Animal, RingModeCrowdsRoundTheRingAndHoldsStillWhenTheOwnerStops) {
  Farm f;
  std::vector<Animal*> herd;
  for (int i = 0; i < 3; ++i) herd.push_back(f.Add("Sheep", {-3.0f + 3.0f * i, 0, -20}));
  f.Walk({-3, 0, -20});
  f.Walk({3, 0, -20});
  f.Walk({0, 0, -20});
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(herd[i]->caught);
    EXPECT_FALSE(herd[i]->inZone);
    EXPECT_FALSE(herd[i]->isEating) << "a caught animal stops grazing";
  }
  ASSERT_EQ(f.ring->animals.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.ring->animals[i]->index, i);

  f.Walk({30, 0, -20});
  f.Walk({30, 0, 10});
  for (Animal* a : herd) {
    EXPECT_LT(Flat(a->transform()->position(), f.ring->transform()->position()), 6.0f)
        << "kept up with a ring walking at half its speed";
    // Facing the way the ring went (+z) or the owner's heading, which is the same here.
    EXPECT_GT(Vec3::Dot(a->model->transform()->forward(), Vec3::Forward()), 0.7f);
  }
  std::vector<Vec3> before;
  for (Animal* a : herd) before.push_back(a->transform()->position());
  f.Stand(1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(Flat(herd[i]->transform()->position(), before[i]), 0.2f)
        << "stands still at once while the owner does";
    EXPECT_EQ(herd[i]->body->velocity, Vec3{});
  }
  f.Walk({0, 0, 10});
  EXPECT_LT(Flat(herd[0]->transform()->position(), {0, 0, 10}), 6.0f) << "and goes on after";
}

TEST(Animal, LineModeWalksInSingleFileBehindTheOwner) {
  Farm f(/*isLine=*/true);
  std::vector<Animal*> herd;
  for (int i = 0; i < 4; ++i) herd.push_back(f.Add("Cow", {-4.5f + 3.0f * i, 0, -26}));
  for (Animal* a : herd) EXPECT_TRUE(a->coll->isTrigger) << "line mode: colliders are triggers";
  f.Walk({-4.5f, 0, -26});
  f.Walk({4.5f, 0, -26});
  f.Walk({0, 0, -26});
  ASSERT_EQ(f.ring->animals.size(), 4u);
  f.Walk({0, 0, 20}, 8);
  // In file: each one behind the one before it, along the way walked.
  Vec3 ahead = f.ring->transform()->position();
  for (const Ref<Animal>& r : f.ring->animals) {
    Animal* a = r.get();
    Vec3 p = a->transform()->position();
    EXPECT_LT(p.z, ahead.z) << "index " << a->index << " is behind the one it follows";
    EXPECT_LT(Flat(p, ahead), 5.0f) << "and close to it";
    EXPECT_NEAR(p.x, 0, 2.0f) << "on the line walked";
    EXPECT_GT(Vec3::Dot(a->model->transform()->forward(), Vec3::Forward()), 0.9f)
        << "looking at the one ahead";
    ahead = p;
  }
  // Freeing the first lets the second follow the owner directly.
  Animal* second = f.ring->animals[1].get();
  f.ring->Free(f.ring->animals[0].get());
  EXPECT_EQ(second->index, 0);
  f.Walk({0, 0, 40}, 8);
  EXPECT_LT(Flat(second->transform()->position(), {0, 0, 40}), 5.0f);
}

// The ring walked back over its own file, and contacts coming in again, catch nobody twice:
// the list holds each animal once at the place its index says, and the file closes up.
TEST(Animal, ARingPassingOverItsOwnAnimalsCatchesNoneTwice) {
  Farm f(/*isLine=*/true);
  std::vector<Animal*> herd;
  for (int i = 0; i < 3; ++i) herd.push_back(f.Add("Cow", {-3.0f + 3.0f * i, 0, -26}));
  f.Walk({-3, 0, -26});
  f.Walk({3, 0, -26});
  f.Walk({0, 0, -26});
  f.Walk({0, 0, 10}, 8);
  for (int pass = 0; pass < 2; ++pass) {
    f.Walk({0, 0, -15}, 8);  // back along the file, over every follower
    f.Walk({0, 0, 10}, 8);
  }
  // The same contacts heard again: being caught already is enough to refuse them.
  for (Animal* a : herd) a->OnTriggerEnter(f.ring->sphere.get());
  EXPECT_EQ(f.ring->animals.size(), herd.size()) << "each animal once";
  for (size_t i = 0; i < f.ring->animals.size(); ++i)
    EXPECT_EQ(f.ring->animals[i]->index, static_cast<int>(i)) << "index is its place";
  for (Animal* a : herd) EXPECT_TRUE(f.InRing(a));
  f.Walk({0, 0, 40}, 8);
  Vec3 ahead = f.ring->transform()->position();
  for (const Ref<Animal>& r : f.ring->animals) {
    Vec3 p = r->transform()->position();
    EXPECT_LT(Flat(p, ahead), 5.0f) << "index " << r->index << " keeps up with the one ahead";
    ahead = p;
  }
}

TEST(Animal, ABarrierFreesACaughtAnimalAndItWalksHome) {
  Farm f;
  Animal* a = f.Add("Sheep", {0, 0, -20});
  Vec3 home = a->home;
  f.Walk({0, 0, -20});
  ASSERT_TRUE(f.InRing(a));
  f.AddBarrier({0, 0, 0});
  f.Walk({0, 0, 10}, 8);
  EXPECT_FALSE(f.InRing(a)) << "the fence took it out of the ring";
  EXPECT_FALSE(a->caught);
  EXPECT_TRUE(f.WaitHome(a));
  EXPECT_LT(Flat(a->transform()->position(), home), 0.6f);
  EXPECT_TRUE(a->coll->enabled());
  EXPECT_FALSE(a->body->isKinematic);
  EXPECT_EQ(a->gameObject()->layer, f.w.engine.scene.layers.NameToLayer("Animal"))
      << "catchable again";
  // And it can be caught again.
  f.Walk(a->transform()->position());
  EXPECT_TRUE(f.InRing(a));
}

TEST(Animal, AnAnimalWhoseRingIsGoneWalksHome) {
  Farm f;
  Animal* a = f.Add("Cow", {0, 0, -20});
  Vec3 home = a->home;
  f.Walk({0, 0, -20});
  f.Walk({20, 0, -20});
  ASSERT_TRUE(a->caught);
  f.w.engine.scene.Destroy(f.ring->gameObject());
  f.w.Advance(0.1f);
  EXPECT_FALSE(a->caught);
  EXPECT_TRUE(f.WaitHome(a));
  EXPECT_LT(Flat(a->transform()->position(), home), 0.6f);
}

// A dog's ring reaching an animal the player's ring holds, later or in the very same step:
// the animal is in one ring's list only, once.
TEST(Animal, TouchingARingWhileCaughtChangesNothing) {
  for (bool sameStep : {false, true}) {
    SCOPED_TRACE(sameStep ? "both rings touch it at once" : "the dog's ring comes later");
    Farm f;
    Animal* a = f.Add("Sheep", {0, 0, -20});
    if (!sameStep) f.Walk({0, 0, -20});
    GameObject* other = f.w.Build(R"({"name": "DogRing", "layer": "Ring", "position": [0, 0, -20],
        "components": {"Rigidbody": {"isKinematic": true},
                       "SphereCollider": {"isTrigger": true, "radius": 3}, "Shepherd": {}}})");
    if (sameStep) f.ring->transform()->SetPosition({0, 0, -20});
    f.Stand(0.5f);
    Shepherd* dog = other->GetComponent<Shepherd>();
    Shepherd* holder = a->shepherd.get();
    ASSERT_TRUE(holder == f.ring || holder == dog);
    Shepherd* rest = holder == f.ring ? dog : f.ring;
    EXPECT_TRUE(rest->isEmpty());
    ASSERT_EQ(holder->animals.size(), 1u);
    EXPECT_EQ(holder->animals[0].get(), a);
    EXPECT_EQ(a->index, 0);
    if (!sameStep) {
      EXPECT_EQ(holder, f.ring) << "the ring that caught it first keeps it";
    }
  }
}

TEST(Animal, BabiesAreCaughtReleasedAndSentHomeWithTheirParent) {
  Farm f;
  Animal* mum = f.AddWithBaby("Sheep", {0, 0, -20}, {8, 0, -20});
  Animal* baby = mum->baby.get();
  ASSERT_NE(baby, nullptr);
  Vec3 babyHome = baby->home;
  Vec3 babyScale = baby->transform()->localScale();

  // The ring touches only the baby: a baby answers no contact of its own.
  f.Walk({8, 0, -20});
  EXPECT_TRUE(f.ring->isEmpty());
  // The parent brings it.
  f.Walk({0, 0, -20});
  ASSERT_EQ(f.ring->animals.size(), 2u);
  EXPECT_TRUE(f.InRing(mum));
  EXPECT_TRUE(f.InRing(baby));
  EXPECT_TRUE(baby->caught);
  f.Walk({0, 0, -5});
  EXPECT_LT(Flat(baby->transform()->position(), {0, 0, -5}), 6.0f) << "the baby follows too";

  Paddock* pen = f.AddPen("Paddock", {0, 0, 10});
  f.Walk({0, 0, 10});
  EXPECT_TRUE(f.ring->isEmpty()) << "both left the ring";
  ASSERT_EQ(pen->count(), 1) << "only the parent takes a slot";
  EXPECT_EQ(pen->animals[0].get(), mum);
  EXPECT_FALSE(baby->caught);
  Vec3 frozen = baby->transform()->position();
  f.Walk({0, 0, 30});
  EXPECT_LT(Flat(baby->transform()->position(), frozen), 0.01f) << "stays where it was";
  EXPECT_TRUE(f.ring->isEmpty()) << "later contacts free nothing";

  pen->Pop()->GoHome();
  EXPECT_TRUE(baby->isWalkingHome()) << "sent home with its parent";
  EXPECT_TRUE(f.WaitHome(baby));
  EXPECT_LT(Flat(baby->transform()->position(), babyHome), 0.6f);
  EXPECT_EQ(baby->transform()->localScale(), babyScale) << "punches keep a baby small";
}

// Refused by a pen (full, or of another kind) the parent stays in the ring: so does the
// baby, following as before, and it is let out only when the parent is.
TEST(Animal, ABabyStaysInTheRingWhenThePenRefusesItsParent) {
  for (std::string pen : {"BuffaloPaddock", "Paddock"}) {
    SCOPED_TRACE(pen);
    Farm f;
    Animal* mum = f.AddWithBaby("Sheep", {0, 0, -20}, {2, 0, -20});
    Animal* baby = mum->baby.get();
    f.Walk({0, 0, -20});
    Paddock* p = f.AddPen(pen, {0, 0, 10}, pen == "Paddock" ? R"("maxCount": 0)" : "");
    f.Walk({0, 0, 10});
    f.Walk({0, 0, 40});
    EXPECT_TRUE(p->isEmpty());
    EXPECT_TRUE(f.InRing(mum));
    EXPECT_TRUE(f.InRing(baby)) << "the baby is not let out on its own";
    EXPECT_TRUE(baby->caught);
    EXPECT_FALSE(baby->body->isKinematic);
    EXPECT_LT(Flat(baby->transform()->position(), {0, 0, 40}), 8.0f) << "and keeps following";
  }
}

// The parent arrives home first and is caught again while its baby still walks: the baby
// comes along, with its body back, and the file behind it moves on.
TEST(Animal, ABabyCaughtOnItsWayHomeGetsItsBodyBack) {
  Farm f(/*isLine=*/true);
  Animal* mum = f.AddWithBaby("Sheep", {0, 0, -20}, {-20, 0, 40});
  Animal* baby = mum->baby.get();
  // Both sent home, the parent from its home (there at once), the baby from far off.
  baby->transform()->SetPosition({20, 0, -40});  // 4.5 s from home
  mum->GoHome();
  f.w.Advance(0.2f);
  ASSERT_TRUE(baby->isWalkingHome());
  ASSERT_FALSE(mum->isWalkingHome());
  Animal* last = f.Add("Cow", {6, 0, -20});
  f.Walk({0, 0, -20});
  f.Walk({6, 0, -20});
  ASSERT_EQ(f.ring->animals.size(), 3u);
  EXPECT_EQ(last->index, 2) << "the cow follows the baby";
  EXPECT_FALSE(baby->isWalkingHome());
  EXPECT_FALSE(baby->body->isKinematic);
  EXPECT_TRUE(baby->coll->enabled());
  f.Walk({6, 0, 20}, 8);
  EXPECT_LT(Flat(baby->transform()->position(), {6, 0, 20}), 8.0f) << "the baby follows";
  EXPECT_LT(Flat(last->transform()->position(), {6, 0, 20}), 12.0f) << "and so does the cow";
  EXPECT_FALSE(baby->inZone);
  EXPECT_FALSE(baby->isEating) << "it never arrived home to graze in the ring";
}

TEST(Animal, OffScreenItNeitherGrazesNorAnimatesButStillFollows) {
  Farm f;
  Animal* a = f.Add("Sheep", {0, 0, -20});
  f.Walk({0, 0, -20});
  ASSERT_TRUE(a->caught);
  f.Walk({0, 0, -90}, 10);  // off the camera's field
  EXPECT_FALSE(a->model->isVisible);
  Vec3 legs = a->forwardLegs->localEulerAngles();
  f.Walk({0, 0, -100}, 10);
  EXPECT_LT(Flat(a->transform()->position(), {0, 0, -100}), 6.0f) << "physics still pulls it";
  EXPECT_EQ(a->forwardLegs->localEulerAngles(), legs) << "no leg swing off screen";
  // Nor does it breathe or wag its tail there.
  ASSERT_TRUE(a->tail);
  Quat tail = a->tail->localRotation();
  Vec3 breath = a->model->transform()->localScale();
  f.Stand(0.4f);
  EXPECT_EQ(a->tail->localRotation(), tail) << "no tail wag off screen";
  EXPECT_EQ(a->model->transform()->localScale(), breath) << "no breathing off screen";

  // Grazing off screen: no cycle starts, and it resumes when seen again.
  a->shepherd->Free(a);
  a->GoHome();
  f.Stand(0.5f);
  EXPECT_TRUE(a->isWalkingHome());
  EXPECT_TRUE(f.WaitHome(a, 20));
  EXPECT_TRUE(a->isEating);
  EXPECT_TRUE(a->model->isVisible);
  EXPECT_TRUE(a->eating.IsAlive());
  tail = a->tail->localRotation();
  f.Stand(0.2f);
  EXPECT_NE(a->tail->localRotation(), tail) << "seen again, it wags again";
}

TEST(Animal, LegsSwingWithTheWalkAndRestWhenStill) {
  Farm f;
  Animal* a = f.Add("Cow", {0, 0, -20});
  f.Walk({0, 0, -20});
  float widest = 0;
  Vec3 from = f.ring->transform()->position();
  f.ring->active = true;
  for (int i = 1; i <= 120; ++i) {
    f.ring->transform()->SetPosition(from + Vec3{0, 0, 0.15f * i});
    f.w.Frame();
    float x = a->forwardLegs->localEulerAngles().x;
    if (x > 180) x -= 360;
    float back = a->backLegs->localEulerAngles().x;
    if (back > 180) back -= 360;
    EXPECT_NEAR(back, -x, 0.1f) << "the pairs swing in opposite phase";
    widest = std::max(widest, std::abs(x));
  }
  EXPECT_GT(widest, 10.0f);
  EXPECT_LE(widest, 30.5f) << "never past legAngle";
  f.Stand(1);
  EXPECT_NEAR(a->forwardLegs->localEulerAngles().x, 0, 0.01f);
}

TEST(Animal, AStillAnimalPutsBackLegsAndHeadThatSomethingElseTurned) {
  Farm f;
  Animal* a = f.Add("Cow", {0, 0, -20});
  f.Walk({0, 0, -20});
  f.Stand(1);
  ASSERT_TRUE(a->caught);
  ASSERT_FALSE(a->isEating);
  ASSERT_NEAR(a->forwardLegs->localEulerAngles().x, 0, 0.01f);
  // Turned from outside after the walk set them at rest, as a tween or a fall could.
  a->forwardLegs->SetLocalEulerAngles({20, 0, 0});
  a->backLegs->SetLocalEulerAngles({-20, 0, 0});
  a->head->SetLocalEulerAngles({0, 35, 0});
  f.w.Frame();
  for (Transform* part : {a->forwardLegs.get(), a->backLegs.get(), a->head.get()}) {
    Quat q = part->localRotation();
    EXPECT_NEAR(std::abs(q.w), 1, 1e-5) << part->name() << " back at rest";
  }
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

using test::Farm;

const char* const kKinds[] = {"Chicken", "Sheep",    "Cow",    "Ostrich", "Alpaca",
                              "Buffalo", "Dinosaur", "Dragon", "Unicorn"};

AnimalType TypeOf(std::string_view kind) {
  for (size_t i = 0; i < kAnimalTypeNames.size(); ++i)
    if (kAnimalTypeNames[i] == kind) return static_cast<AnimalType>(i);
  ADD_FAILURE() << "no kind " << kind;
  return AnimalType::Dog;
}

int AllCalls(const Farm& f) {
  int n = 0;
  for (const char* kind : kKinds) n += f.w.Plays(sounds::CallOf(TypeOf(kind)));
  return n;
}

// Each kind calls with its own voice as the ring sweeps it up, and again as the pen takes
// it; the calls of the other kinds stay silent.
TEST(AnimalCalls, EachKindCallsWhenCaughtAndWhenPenned) {
  for (const char* kind : kKinds) {
    SCOPED_TRACE(kind);
    Farm f;
    Animal* a = f.Add(kind, {0, 0, -20});
    const std::string_view call = sounds::CallOf(a->type);
    ASSERT_FALSE(call.empty());
    ASSERT_EQ(AllCalls(f), 0) << "grazing is quiet";
    f.Walk({0, 0, -20});
    ASSERT_TRUE(a->caught);
    EXPECT_EQ(f.w.Plays(call), 1) << "caught";
    EXPECT_EQ(AllCalls(f), 1);
    Paddock* pen = f.AddPen("Paddock", {0, 0, 0});
    f.Walk({0, 0, 0}, 4);
    f.Stand(0.5f);
    ASSERT_EQ(pen->count(), 1);
    EXPECT_EQ(f.w.Plays(call), 2) << "penned";
    EXPECT_EQ(AllCalls(f), 2);
  }
}

TEST(AnimalCalls, AFlockSweptUpAtOnceCallsOncePerKind) {
  Farm f;
  for (int i = 0; i < 4; ++i) f.Add("Chicken", {0.5f * static_cast<float>(i), 0, -20});
  f.Add("Cow", {1, 0, -18});
  f.Walk({0.75f, 0, -19});
  EXPECT_EQ(f.ring->animals.size(), 5u);
  EXPECT_EQ(f.w.Plays(sounds::kCluck), 1) << "four chickens in one step cluck once";
  EXPECT_EQ(f.w.Plays(sounds::kMoo), 1) << "and the cow is heard all the same";
}

TEST(AnimalCalls, WithSoundSwitchedOffNoAnimalIsHeard) {
  Farm f;
  Data::Set("Sound", false);
  std::vector<Animal*> herd;
  for (int i = 0; i < 3; ++i) herd.push_back(f.Add(kKinds[i], {-4.0f + 4.0f * i, 0, -20}));
  f.Walk({-4, 0, -20});
  f.Walk({4, 0, -20});
  ASSERT_EQ(f.ring->animals.size(), 3u);
  Paddock* pen = f.AddPen("Paddock", {0, 0, 0});
  f.Walk({0, 0, 0}, 4);
  f.Stand(0.5f);
  ASSERT_EQ(pen->count(), 3);
  EXPECT_EQ(AllCalls(f), 0);
}

}  // namespace
}  // namespace hl
