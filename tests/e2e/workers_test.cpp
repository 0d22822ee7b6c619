// The workers on the levels as they ship. Level 1: the kennel, bought with the coins on
// its pay pad, brings a tired dog; one petting on its patio and the dog herds the chickens
// into the egg factory on its own while nobody is at the thumb, until its energy ends and
// it waits at home again. Level 2: its carrier, bought after the shop, hauls the milk from
// the factory to the shop's shelf on its own, the customers pay for it into the till, and
// the carrier walks home when nothing is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building/pay_pad.h"
#include "core/data.h"
#include "core/stack.h"
#include "farm/dog.h"
#include "farm/factory.h"
#include "farm/kennel.h"
#include "farm/shepherd.h"
#include "game/game.h"
#include "player/energy.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/carrier.h"
#include "town/store.h"

namespace hl {
namespace {

using test::Named;
using test::Session;

TEST(Workers, TheKennelsDogHerdsChickensIntoTheEggFactoryWithNobodyAtTheThumb) {
  test::TempDir dir("hayloft-e2e");
  Session s(dir.path / "save");
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  // The main chain and the wool shop bought: the kennel is the next purchase.
  for (const char* name : {"EggFactory1", "Shop1", "WoolFactory1", "YarnTable1", "WoolShop1"})
    Data::Set(name, 1);
  Data::Set("Farm1marked", 4);
  Data::Set("Farm1zone1", 1);
  Data::SetMoney(50);
  Game::active()->Load();
  s.Frames(120);
  auto* kennel = Named<Kennel>(s, "Kennel1");
  auto* factory = Named<Factory>(s, "EggFactory1");
  ASSERT_TRUE(kennel && factory);
  Reward* bone = kennel->reward.get();
  ASSERT_TRUE(bone);
  EXPECT_FALSE(bone->active) << "no bone before the kennel";
  ASSERT_TRUE(s.WaitFor([&] { return kennel->payPad->gameObject()->activeInHierarchy(); }, 3));
  ASSERT_TRUE(s.WalkRound(kennel->payPad->transform()->position(), 0.3f));
  ASSERT_TRUE(s.WaitFor([&] { return kennel->level() == 1; }, 6)) << "the kennel bought";
  EXPECT_EQ(Data::money(), 10);
  s.Frames(30);

  Dog* dog = kennel->dog.get();
  ASSERT_TRUE(dog && dog->gameObject()->activeInHierarchy()) << "its dog came with it";
  EXPECT_TRUE(dog->energy->isEmpty());
  EXPECT_TRUE(bone->active) << "the bone is offered";
  Mark* mark = Hud::active()->dog.get();
  EXPECT_TRUE(mark->enabled() && mark->target.get() == dog->transform()) << "pointing at it";

  // Onto the patio: the player pets the dog, then lets go of the thumb.
  // He is taken over as he steps onto it, and walked up to the dog.
  // Straight at it from the pay pad: he slides round the kennel's corner on the way.
  bool takenOver = false;
  s.afterFrame = [&] { takenOver = takenOver || !s.player()->enabled(); };
  s.WalkTo(kennel->patio->transform()->position(), 2.2f);
  ASSERT_TRUE(takenOver || s.WaitFor([&] { return !s.player()->enabled(); }, 1))
      << "taken over to pet";
  s.afterFrame = nullptr;
  ASSERT_TRUE(s.WaitFor([&] { return s.player()->enabled(); }, 5)) << "and given back";
  // And off the patio, so the tired dog coming home is not petted again.
  s.WalkTo(kennel->patio->transform()->position() + Vec3{-5, 0, 0}, 1.0f);
  s.thumb().Release();
  EXPECT_FALSE(dog->energy->isEmpty());
  EXPECT_FALSE(mark->enabled());

  Stack* eggs = factory->output.get();
  Paddock* pen = factory->paddock.get();
  std::vector<Animal*> chickens;
  s.city()->transform()->Find("Chickens1")->gameObject()->GetComponentsInChildren(chickens);
  int herded = 0;
  bool inPen = false;
  s.afterFrame = [&] {
    if (!pen->isEmpty() && !inPen) ++herded;
    inPen = !pen->isEmpty();
  };
  ASSERT_TRUE(s.WaitFor([&] { return eggs->count() >= 3; }, 30)) << "eggs from herded chickens";
  EXPECT_GE(herded, 1) << "chickens walked into the paddock";
  EXPECT_TRUE(s.player()->GetComponentInChildren<Shepherd>()->isEmpty()) << "not the player's";

  // The thirty seconds of petting run out: the dog finishes its load and goes home.
  ASSERT_TRUE(s.WaitFor([&] { return dog->isWaiting() && dog->energy->isEmpty(); }, 40));
  s.afterFrame = nullptr;
  EXPECT_LT(Vec3::Distance(dog->transform()->position(), dog->home), 1);
  EXPECT_TRUE(dog->shepherd->isEmpty());
  EXPECT_TRUE(mark->enabled() && mark->target.get() == dog->transform());
  for (Animal* c : chickens) EXPECT_FALSE(c->caught) << "none left in a ring";
  // What is in the pen still becomes eggs; after that, no more.
  ASSERT_TRUE(s.WaitFor([&] { return pen->isEmpty(); }, 30));
  s.Frames(60 * 3);
  int laid = eggs->count();
  s.Frames(60 * 10);
  EXPECT_EQ(eggs->count(), laid) << "no more herding without energy";
  EXPECT_TRUE(pen->isEmpty());
}

TEST(Workers, LevelTwosCarrierTakesTheMilkToTheShop) {
  test::TempDir dir("hayloft-e2e");
  Session s(dir.path / "save");
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  Data::SetLevel(1);
  Data::Set("MilkFactory2", 1);
  Data::Set("MilkFactory2Output", 6);
  Data::Set("Shop2", 1);
  Data::Set("Farm2marked", 2);
  Data::Set("Farm2Gift", true);
  Data::SetMoney(40);
  Game::active()->Load();
  s.Frames(120);
  auto* worker = Named<Building>(s, "Carrier2");
  auto* shop = Named<Store>(s, "Shop2");
  ASSERT_TRUE(worker && shop);
  ASSERT_TRUE(s.WaitFor([&] { return worker->payPad->gameObject()->activeInHierarchy(); }, 3))
      << "offered after the shop";
  ASSERT_TRUE(s.WalkRound(worker->payPad->transform()->position(), 0.3f));
  ASSERT_TRUE(s.WaitFor([&] { return worker->level() == 1; }, 6)) << "the carrier bought";
  s.thumb().Release();
  auto* carrier = Named<Carrier>(s, "Worker");
  ASSERT_TRUE(carrier && carrier->gameObject()->activeInHierarchy());
  Stack* milk = Named<Factory>(s, "MilkFactory2")->output.get();
  Stack* till = shop->money.get();
  int coins = till->count();
  ASSERT_TRUE(s.WaitFor([&] { return milk->isEmpty() && carrier->stack->isEmpty(); }, 40))
      << "all the milk fetched and handed over";
  EXPECT_TRUE(s.WaitFor([&] { return till->count() > coins; }, 30)) << "and sold into the till";
  EXPECT_TRUE(s.WaitFor(
      [&] { return Vec3::Distance(carrier->transform()->position(), carrier->home()) < 0.1f; }, 20))
      << "home with nothing left to do";
}

}  // namespace
}  // namespace hl
