// The guidance on level 1 once the tutorial is done: with the next building out of reach,
// the build arrow steps aside and the softer hint points at the earning loop's next step
// (here, with the pen empty, a chicken to catch), its world arrow over that very spot;
// once the money is there the build arrow is back on the pad and the hint is gone.
#include <gtest/gtest.h>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "core/wallet.h"
#include "farm/animal.h"
#include "game/game.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/city.h"
#include "town/guide.h"
#include "town/tutorial.h"

namespace hl {
namespace {

using test::Named;
using test::Session;

float Flat(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  d.y = 0;
  return d.Length();
}

bool Showing(const Mark* m, const Transform* target) {
  return m && m->enabled() && m->target.get() == target;
}

TEST(Hint, PointsAtTheEarningStepUntilTheNextBuildingIsAffordable) {
  test::TempDir dir("hayloft-e2e");
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  // The tutorial done, the egg factory and the shop bought with the gift, nothing left.
  Tutorial::SetIndex(static_cast<int>(s.city()->tutorial->positions.size()));
  Data::Set("EggFactory1", 1);
  Data::Set("Shop1", 1);
  Data::Set("Farm1marked", 2);
  Wallet::Add(-Wallet::money(), MoneyChange::Lump);
  Game::active()->Load();
  s.Frames(150);

  Building* next = Named<Building>(s, "WoolFactory1");
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(next->payPad->gameObject()->activeInHierarchy());
  ASSERT_GT(next->payPad->cost(), Wallet::money());
  Hud* hud = Game::active()->hud.get();
  Guide* guide = Guide::active();
  ASSERT_TRUE(guide && guide->hint.get() && guide->arrow.get());
  Mark* hint = guide->hint.get();
  Transform* pad = next->payPad->transform();

  EXPECT_FALSE(hud->build->enabled()) << "no build arrow at a pad that cannot be paid";
  ASSERT_TRUE(hint->enabled()) << "the hint shows instead";
  Transform* target = hint->target.get();
  ASSERT_NE(target, nullptr);
  Animal* chicken = target->GetComponent<Animal>();
  ASSERT_NE(chicken, nullptr) << "the pen is empty: the hint points at an animal to catch, not "
                              << target->name();
  EXPECT_EQ(chicken->type, AnimalType::Chicken);
  s.Frames(2);
  Transform* arrow = guide->arrow.get();
  EXPECT_TRUE(arrow->gameObject()->activeInHierarchy());
  EXPECT_LT(Flat(arrow->position(), chicken->transform()->position()), 0.5f)
      << "the world arrow stands over the chicken";
  EXPECT_GT(arrow->position().y, 1.5f);

  // The money arrives: the build arrow as before, the hint gone.
  Wallet::Add(next->payPad->cost(), MoneyChange::Lump);
  s.Frames(20);
  EXPECT_TRUE(Showing(hud->build.get(), pad)) << "the build arrow points at the pad again";
  EXPECT_FALSE(hint->enabled());
  EXPECT_FALSE(arrow->gameObject()->activeInHierarchy());

  // And gone again: back to the hint.
  Wallet::Add(-Wallet::money(), MoneyChange::Lump);
  s.Frames(20);
  EXPECT_FALSE(hud->build->enabled());
  EXPECT_TRUE(hint->enabled());
}

TEST(Hint, LeavesTheTutorialToLeadAlone) {
  test::TempDir dir("hayloft-e2e");
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(120);
  ASSERT_FALSE(s.city()->tutorial->isComplete());
  Guide* guide = Guide::active();
  ASSERT_NE(guide, nullptr);
  EXPECT_FALSE(guide->hint->enabled());
  EXPECT_FALSE(guide->arrow->gameObject()->activeInHierarchy());
  EXPECT_TRUE(Game::active()->hud->tutorial->enabled());
}

}  // namespace
}  // namespace hl
