// Level 1's tutorial as a new player meets it: the arrow stands on the first pad, and
// following it spot by spot buys the egg factory and the shop, catches the chickens,
// fills the pen, takes the eggs, stocks the shelf and empties the till; only then does
// the build marker point into the main chain. Left half way, it resumes at its step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building/pay_pad.h"
#include "core/data.h"
#include "core/stack.h"
#include "core/wallet.h"
#include "farm/animal.h"
#include "farm/factory.h"
#include "farm/paddock.h"
#include "farm/shepherd.h"
#include "game/game.h"
#include "platform/physics/physics.h"
#include "player/player.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/city.h"
#include "town/customer.h"
#include "town/guide.h"
#include "town/road.h"
#include "town/store.h"
#include "town/tutorial.h"

namespace hl {
namespace {

using test::Named;
using test::Session;

float Ground(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  d.y = 0;
  return d.Length();
}

class TutorialWalk : public ::testing::Test {
 protected:
  test::TempDir dir{"hayloft-e2e"};

  static Mark* guide() { return Game::active()->hud->tutorial.get(); }
  static Mark* build() { return Game::active()->hud->build.get(); }
  static int step() { return Data::Get("Tutorial", 0); }
  // The building whose pad the build marker points at; "" while it points at none.
  static std::string Marked() {
    Mark* m = build();
    if (!m->enabled() || !m->target) return "";
    auto* pad = m->target->GetComponent<PayPad>();
    return pad ? pad->owner()->name() : "(not a pad)";
  }
  // The spot stands, grown, with its trigger on and the tutorial marker on it.
  static bool Shown(Tutorial* t) {
    return t->gameObject()->activeInHierarchy() && t->coll->enabled() && guide()->enabled() &&
           guide()->target.get() == t->transform() && t->transform()->localScale().x > 0.99f;
  }
};

TEST_F(TutorialWalk, ANewGameFollowsItsSpotsThenTheBuildMarkerPointsIntoTheMainChain) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);  // the cover lifts
  auto* t = Named<Tutorial>(s, "Tutorial1");
  auto* factory = Named<Factory>(s, "EggFactory1");
  auto* shop = Named<Store>(s, "Shop1");
  ASSERT_TRUE(t && factory && shop);
  ASSERT_EQ(t->positions.size(), 7u);
  Player* p = s.player();
  Shepherd* ring = p->GetComponentInChildren<Shepherd>();
  ASSERT_NE(ring, nullptr);

  // Waits for step `i`'s spot, checks it stands where it should, and walks into it along
  // `way`; the step is stored once the player is in.
  auto follow = [&](int i, Vec3 where, const char* what, std::vector<Vec3> way = {}) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(s.WaitFor([&] { return Shown(t); }, 4)) << "the spot never showed";
    EXPECT_EQ(step(), i);
    EXPECT_LT(Ground(t->transform()->position(), where), 0.01f) << "the spot stands elsewhere";
    EXPECT_EQ(Marked(), "") << "the build marker waits for the tutorial";
    way.push_back(t->transform()->position());
    for (Vec3 at : way) ASSERT_TRUE(s.WalkTo(at, 0.4f)) << "the player never got there";
    ASSERT_TRUE(s.WaitFor([&] { return step() == i + 1; }, 1)) << "walking in did not count";
  };

  follow(0, factory->payPad->transform()->position(), "the first pad");
  ASSERT_TRUE(s.WaitFor([&] { return factory->level() == 1; }, 4)) << "the egg factory bought";

  follow(1, shop->payPad->transform()->position(), "the shop's pad");
  ASSERT_TRUE(s.WaitFor([&] { return shop->level() == 1; }, 4)) << "the egg shop bought";
  EXPECT_EQ(Data::money(), 0);

  std::vector<Animal*> chickens;
  s.city()->transform()->Find("Chickens1")->gameObject()->GetComponentsInChildren(chickens, false);
  ASSERT_GE(chickens.size(), 4u);
  follow(2, s.At("TutorialSpots1/Chickens"), "the chickens");
  // What the first customer holds as it starts to pay for its first purchase.
  Customer* first = shop->customers.front().get();
  int firstSale = -1;
  s.afterFrame = [&] {
    if (firstSale < 0 && first->money->count() > 0) firstSale = first->stack->count();
  };
  for (Animal* a : chickens) s.WalkTo(a->transform()->position(), 0.8f, 240);
  const int caught = static_cast<int>(ring->animals.size());
  ASSERT_GE(caught, 3) << "chickens follow in the ring";

  Paddock* pen = factory->paddock.get();
  const Vec3 at = pen->transform()->position();
  // Round the pen's east side to its gate in the south fence, and in.
  follow(3, at, "the pen",
         {at + Vec3{3.5f, 0, 4}, at + Vec3{3.5f, 0, -4.5f}, at + Vec3{0, 0, -4.5f}});
  ASSERT_TRUE(s.WaitFor([&] { return ring->isEmpty(); }, 4)) << "the ring emptied into the pen";

  Stack* out = factory->output.get();
  Stack* carry = p->stack.get();
  follow(4, out->transform()->position(), "the eggs");
  ASSERT_TRUE(s.WaitFor([&] { return carry->count() > 0; }, 6)) << "the player took eggs";
  s.WaitFor([&] { return carry->isFull() || (pen->isEmpty() && out->count() == 0); }, 20);

  follow(5, s.At("TutorialSpots1/Shelf"), "the shelf");
  ASSERT_TRUE(s.WaitFor([&] { return carry->count() == 0; }, 6)) << "the shelf took the eggs";

  Stack* till = shop->money.get();
  // The first sale is quick: one egg, paid before the spot moves on to the till.
  ASSERT_TRUE(s.WaitFor([&] { return till->count() > 0; }, 10)) << "nothing paid into the till";
  follow(6, s.At("TutorialSpots1/Till"), "the till");
  ASSERT_TRUE(s.WaitFor([&] { return Data::money() > 0; }, 4)) << "the coins reached the save";

  ASSERT_TRUE(s.WaitFor([&] { return !t->gameObject()->activeInHierarchy(); }, 1))
      << "the finished tutorial goes";
  EXPECT_EQ(step(), 7);
  EXPECT_FALSE(guide()->enabled());
  // The few coins of the first sale do not pay for the wool factory: the hint leads on
  // with the earning loop until they do, and then the build marker points at it.
  EXPECT_EQ(Marked(), "") << "no build marker at a pad that cannot be paid";
  ASSERT_TRUE(s.WaitFor([&] { return Guide::active()->hint->enabled(); }, 1))
      << "the hint points at the earning loop";
  Wallet::Add(20, MoneyChange::Lump);
  ASSERT_TRUE(s.WaitFor([&] { return Marked() == "WoolFactory1"; }, 1))
      << "the build marker points into the main chain";
  EXPECT_FALSE(Guide::active()->hint->enabled());
  EXPECT_EQ(firstSale, 1) << "eggs the first customer paid for";
  s.afterFrame = nullptr;
}

TEST_F(TutorialWalk, ARestartResumesAtTheStoredStep) {
  {
    Session s(dir.path);
    ASSERT_TRUE(s.booted());
    s.Frames(90);
    auto* t = Named<Tutorial>(s, "Tutorial1");
    auto* factory = Named<Factory>(s, "EggFactory1");
    auto* shop = Named<Store>(s, "Shop1");
    ASSERT_TRUE(t && factory && shop);
    for (Building* b : {static_cast<Building*>(factory), static_cast<Building*>(shop)}) {
      ASSERT_TRUE(s.WaitFor([&] { return Shown(t); }, 4));
      ASSERT_TRUE(test::Buy(s, b)) << b->name();
    }
    ASSERT_EQ(step(), 2);
    s.Frames(120);  // the save commits within a second
  }
  Session again(dir.path);
  ASSERT_TRUE(again.booted());
  again.Frames(90);
  auto* t = Named<Tutorial>(again, "Tutorial1");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(step(), 2);
  EXPECT_TRUE(Shown(t)) << "at once, without the steps' waits";
  EXPECT_LT(Ground(t->transform()->position(), again.At("TutorialSpots1/Chickens")), 0.01f)
      << "on the third spot";
  EXPECT_EQ(Marked(), "") << "the build marker still waits";
}

}  // namespace
}  // namespace hl
