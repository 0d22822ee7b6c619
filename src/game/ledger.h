// The books of the player's money: every change the wallet tells is booked to where the
// coins came from (a shop's till or tips, a truck's till, a manager's pile, the money
// box, another pile, a level's gift, the test menu) or went (a pay pad). The books
// balance when the money stored now is the opening money plus everything booked and no
// change came untagged or from where money should not come.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/wallet.h"
#include "platform/event.h"

namespace hl {

enum class Account : uint8_t {
  Till,     // a shop's till
  Tips,     // a shop's tips while the tip box bonus runs
  Truck,    // the truck station's till
  Manager,  // a manager's pile
  Reward,   // the money box's pile
  Pile,     // any other pile of coins the player collects
  Gift,     // a level's first-visit coins
  Cheat,    // the test menu
  PayPad,   // spent on a building
  Unaccounted,
};
inline constexpr int kAccountCount = static_cast<int>(Account::Unaccounted) + 1;
const char* AccountName(Account a);

// Where a tagged change of money belongs.
Account AccountFor(int delta, const MoneyTag& tag);

class MoneyLedger {
 public:
  MoneyLedger() = default;
  ~MoneyLedger() { Close(); }
  MoneyLedger(const MoneyLedger&) = delete;
  MoneyLedger& operator=(const MoneyLedger&) = delete;

  // Opens the books at the money stored now and listens to the wallet from here on.
  void Open();
  void Close();

  // Coins booked into (> 0) and out of (< 0) an account.
  int64_t in(Account a) const { return in_[static_cast<size_t>(a)]; }
  int64_t out(Account a) const { return out_[static_cast<size_t>(a)]; }
  int64_t opening() const { return opening_; }
  // Opening plus everything booked to a known account.
  int64_t expected() const;
  bool balances() const;
  // One line per account with coins, then the balance.
  std::string Report() const;

  void Book(int delta, MoneyTag tag);

 private:
  std::array<int64_t, kAccountCount> in_{}, out_{};
  int64_t opening_ = 0;
  int64_t sinceReset_ = 0;  // booked to known accounts since the books last opened
  int64_t unaccountedChanges_ = 0;
  Ref<Wallet> wallet_;
  Event<int, MoneyTag>::Token token_ = 0;
};

}  // namespace hl
