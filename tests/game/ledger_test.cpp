// Where the books put a change of money: by the owner of the stack a coin came from or
// went to, whatever that stack is called or wherever it sits below its owner.
#include "game/ledger.h"

#include <gtest/gtest.h>

#include <string>

#include "building/pay_pad.h"
#include "core/data.h"
#include "core/stack.h"
#include "rewards/save_box.h"
#include "support/game_world.h"
#include "town/manager.h"
#include "town/store.h"
#include "town/truck_store.h"

namespace hl {
namespace {

using test::GameWorld;

// Googletest constructs this fixture afresh for each test, so objects and stacks made in one test
// never turn up in the next.
class LedgerTest : public ::testing::Test {
 protected:
  GameWorld w;

  // A stack two levels below a new object carrying T.
  template <class T>
  std::pair<T*, Stack*> Owned(const char* name) {
    // The component goes on the top object and the stack on its grandchild, so owner and coins are
    // two parents apart. Position alone does not make the stack a till: the caller still has to
    // store the returned stack in the owner's own field.
    GameObject* owner = w.engine.scene.CreateObject(name);
    T* t = owner->AddComponent<T>();
    GameObject* mid = w.engine.scene.CreateObject("Part", owner->transform());
    Stack* s = w.engine.scene.CreateObject("Coins", mid->transform())->AddComponent<Stack>();
    return {t, s};
  }
};

TEST_F(LedgerTest, BooksACoinToTheOwnerOfTheStackItCameFrom) {
  auto [shop, till] = Owned<Store>("Shop");
  shop->money = till;
  Stack* tips = w.engine.scene.CreateObject("Tips", shop->transform())->AddComponent<Stack>();
  shop->moneyTip = tips;
  // No field of the shop receives this stack, so although it hangs below the same owner as the
  // till, its coins are expected under Pile.
  Stack* shelf = w.engine.scene.CreateObject("Shelf", shop->transform())->AddComponent<Stack>();
  auto [station, stationTill] = Owned<TruckStore>("Station");
  station->money = stationTill;
  auto [boss, pile] = Owned<Manager>("Boss");
  boss->output = pile;
  auto [box, gift] = Owned<SaveBox>("Box");
  box->moneyStack = gift;
  auto [pad, padCoins] = Owned<PayPad>("Pad");
  pad->money = padCoins;
  Stack* loose = w.engine.scene.CreateObject("Heap")->AddComponent<Stack>();

  using S = MoneySource;
  // Source, stack and sign decide together. The same till gives Till for Collected +1 but
  // Unaccounted for Collected -1, and the pad's stack gives PayPad for Paid -19 but Unaccounted
  // for Paid +1.
  struct Case {
    const char* what;
    int delta;
    MoneyTag tag;
    Account account;
  } cases[] = {
      {"a shop's till", 1, {S::Collected, till}, Account::Till},
      {"a shop's tips", 1, {S::Collected, tips}, Account::Tips},
      {"the station's till", 1, {S::Collected, stationTill}, Account::Truck},
      {"a manager's pile", 1, {S::Collected, pile}, Account::Manager},
      {"the money box's pile", 1, {S::Collected, gift}, Account::Reward},
      {"a pile of no known owner", 1, {S::Collected, loose}, Account::Pile},
      {"a shop's stack that is not its till", 1, {S::Collected, shelf}, Account::Pile},
      {"a coin off the pile into a pad", -1, {S::Given, padCoins}, Account::PayPad},
      {"a pad's extra units", -19, {S::Paid, padCoins}, Account::PayPad},
      {"a level's gift", 25, {S::LevelGift, nullptr}, Account::Gift},
      {"the test menu", 1000, {S::Cheat, nullptr}, Account::Cheat},
      // What money must not do:
      {"collected from nowhere", 1, {S::Collected, nullptr}, Account::Unaccounted},
      {"a coin off the pile into a till", -1, {S::Given, till}, Account::Unaccounted},
      {"a pad giving money back", 1, {S::Paid, padCoins}, Account::Unaccounted},
      {"a coin 'collected' away", -1, {S::Collected, till}, Account::Unaccounted},
      {"no tag at all", 5, {}, Account::Unaccounted},
  };
  // Names are compared instead of enum values so that a failure prints readable accounts; the
  // std::string makes it a comparison of characters, not of pointers.
  for (const Case& c : cases)
    EXPECT_EQ(AccountName(AccountFor(c.delta, c.tag)), std::string(AccountName(c.account)))
        << c.what;
}

TEST_F(LedgerTest, AResetReopensTheBooksAtTheMoneyLeft) {
  w.BuildShell();
  // Set before Open, so the 40 coins count as the opening balance and not as a change to explain.
  Data::SetMoney(40);
  MoneyLedger books;
  books.Open();
  Wallet::Add(10, MoneyChange::Lump, {MoneySource::Cheat});
  EXPECT_TRUE(books.balances()) << books.Report();
  Data::SetMoney(0);  // a progress reset wipes the save, then tells the wallet
  // The amount is zero, so what this call brings is the Reset tag. The books had 40 + 10 = 50 to
  // account for; after it they start again from 0.
  Wallet::Add(0, MoneyChange::Lump, {MoneySource::Reset});
  EXPECT_TRUE(books.balances()) << books.Report();
  EXPECT_EQ(books.opening(), 0);
  // No tag is passed, so the seven coins have no source to be booked under.
  Wallet::Add(7);
  EXPECT_FALSE(books.balances()) << "seven coins from nowhere";
  EXPECT_NE(books.Report().find("unaccounted +7"), std::string::npos) << books.Report();
}

}  // namespace
}  // namespace hl
