// The money's books over a real first level: the new game's coins go into the egg
// factory's and the egg shop's pads, the eggs sell, and the coins from the till come
// back onto the pile. Every coin is booked where it came from or went, and the books
// balance against the stored money; a change of money from nowhere unbalances them.
#include "game/ledger.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "building/building.h"
#include "core/data.h"
#include "core/stack.h"
#include "core/wallet.h"
#include "farm/animal.h"
#include "farm/factory.h"
#include "farm/shepherd.h"
#include "game/pacing.h"
#include "player/player.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/city.h"
#include "town/store.h"

namespace hl {
namespace {

using test::Buy;
using test::Named;
using test::Session;
using test::TempDir;

TEST(Ledger, BalancesOverAFirstLevelThatEarnsAndPaysAndCatchesMoneyFromNowhere) {
  TempDir dir;
  Session s(dir.path);
  MoneyLedger books;
  books.Open();  // before the level gives its coins
  auto* pacing = s.engine().scene.CreateObject("Pacing")->AddComponent<Pacing>();
  s.afterFrame = [&] { pacing->Sample(BotActivity::Walking, s.engine().clock.deltaTime()); };
  s.Frames(90);
  auto* factory = Named<Factory>(s, "EggFactory1");
  auto* shop = Named<Store>(s, "Shop1");
  ASSERT_TRUE(factory && shop);
  ASSERT_TRUE(Buy(s, factory));
  ASSERT_TRUE(Buy(s, shop));

  // Chickens into the ring, the ring into the paddock round its east side.
  Shepherd* ring = s.player()->GetComponentInChildren<Shepherd>();
  std::vector<Animal*> chickens;
  s.city()->transform()->Find("Chickens1")->gameObject()->GetComponentsInChildren(chickens, false);
  for (Animal* a : chickens) s.WalkTo(a->transform()->position(), 0.8f, 240);
  ASSERT_GE(ring->animals.size(), 2u);
  const Vec3 pen = factory->paddock->transform()->position();
  for (Vec3 step : {Vec3{3.5f, 0, 4}, Vec3{3.5f, 0, -4.5f}, Vec3{0, 0, -4.5f}, Vec3{}})
    ASSERT_TRUE(s.WalkTo(pen + step, 0.8f));
  s.WaitFor([&] { return ring->isEmpty(); }, 4);
  Stack* out = factory->output.get();
  ASSERT_TRUE(s.WaitFor([&] { return out->count() >= 2; }, 12));
  s.Frames(180);

  // The eggs onto the shelf; the customers buy them; the coins off the till.
  Stack* carry = s.player()->stack.get();
  Stack* shelf = shop->input.get();
  int stocked = 0;
  while (out->count() > 0) {
    ASSERT_TRUE(s.WalkTo(out->transform()->position(), 1.0f));
    ASSERT_TRUE(s.WaitFor([&] { return carry->isFull() || out->count() == 0; }, 4));
    stocked += carry->count();
    ASSERT_TRUE(s.WalkTo(shelf->transform()->position(), 1.0f));
    ASSERT_TRUE(s.WaitFor([&] { return carry->count() == 0; }, 4));
  }
  ASSERT_TRUE(s.WalkTo({0, 0, -12}, 1.0f));
  ASSERT_TRUE(s.WaitFor([&] { return shelf->count() == 0; }, 60)) << "sold out";
  s.Frames(600);
  Stack* till = shop->money.get();
  ASSERT_GT(till->count() + Data::money(), 0) << "paid (the walk may pass the till and collect)";
  ASSERT_TRUE(s.WalkTo(till->transform()->position(), 1.0f));
  ASSERT_TRUE(s.WaitFor([&] { return till->count() == 0; }, 6));
  s.Frames(60);

  // The gift, 25, bought both (10 and 15).
  EXPECT_EQ(books.in(Account::Gift), 25);
  EXPECT_EQ(books.out(Account::PayPad), -25);
  EXPECT_GT(books.in(Account::Till), 0);
  EXPECT_EQ(books.opening() + books.in(Account::Gift) + books.out(Account::PayPad) +
                books.in(Account::Till),
            Data::money());
  EXPECT_EQ(books.in(Account::Unaccounted) + books.out(Account::Unaccounted), 0);
  EXPECT_TRUE(books.balances()) << books.Report();

  // The same play in the pacing report's goods: every egg carried to the shelf was made
  // at the factory (a chicken caught again may lay more), and the customers took them
  // all off the shelf.
  const LevelPacing& level = pacing->levels().at(0);
  ASSERT_GT(stocked, 0);
  EXPECT_GE(level.made.at(ItemType::Egg), stocked);
  EXPECT_EQ(level.sold.at(ItemType::Egg), stocked);
  EXPECT_EQ(level.sold.size(), 1u) << "no coin counted as goods";

  // Money from nowhere: a coin added untagged, or the store written behind the wallet.
  struct Plant {
    const char* what;
    std::function<void()> plant;
  } plants[] = {
      {"an untagged Wallet::Add", [] { Wallet::Add(3); }},
      {"a coin 'collected' from no stack",
       [] {
         Wallet::Add(1, MoneyChange::Coin, {MoneySource::Collected, nullptr});
       }},
      {"a coin 'paid' into the till, no pad",
       [&] {
         Wallet::Add(-1, MoneyChange::Coin, {MoneySource::Given, till});
       }},
      {"the stored money written directly", [] { Data::SetMoney(Data::money() + 1); }},
  };
  for (const Plant& p : plants) {
    MoneyLedger fresh;
    fresh.Open();
    ASSERT_TRUE(fresh.balances());
    p.plant();
    EXPECT_FALSE(fresh.balances()) << p.what << ": " << fresh.Report();
  }
}

}  // namespace
}  // namespace hl
