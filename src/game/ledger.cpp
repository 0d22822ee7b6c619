/*
 * Books the wallet's money changes to accounts and checks that they explain the money now stored.
 * Open subscribes Book to the wallet; Book has AccountFor name the account, which for coins means
 * climbing from the tagged stack to the owner that holds it. Known accounts feed the expected sum,
 * while unaccounted changes are only tallied and counted. Report and balances compare that sum
 * with the wallet's current money.
 */
#include "game/ledger.h"

#include <cstdio>

#include "building/pay_pad.h"
#include "core/stack.h"
#include "rewards/save_box.h"
#include "town/manager.h"
#include "town/store.h"
#include "town/truck_store.h"

namespace hl {
namespace {

// The account of a pile the player pulled a coin from, by the owner that holds it.
Account PileAccount(const Stack* s) {
  if (!s) return Account::Unaccounted;
  const GameObject* g = s->gameObject();
  // Having the right parent is not enough: the stack must be the very one the owner points to.
  // Another pile inside a shop falls through these checks and ends as Pile.
  if (Store* store = g->GetComponentInParent<Store>(true)) {
    if (store->money.get() == s) return Account::Till;
    if (store->moneyTip.get() == s) return Account::Tips;
  }
  if (TruckStore* t = g->GetComponentInParent<TruckStore>(true); t && t->money.get() == s)
    return Account::Truck;
  if (Manager* m = g->GetComponentInParent<Manager>(true); m && m->output.get() == s)
    return Account::Manager;
  if (SaveBox* b = g->GetComponentInParent<SaveBox>(true); b && b->moneyStack.get() == s)
    return Account::Reward;
  return Account::Pile;
}

bool IsPayPad(const Stack* s) {
  if (!s) return false;
  PayPad* p = s->gameObject()->GetComponentInParent<PayPad>(true);
  return p && p->money.get() == s;
}

}  // namespace

const char* AccountName(Account a) {
  switch (a) {
    case Account::Till:
      return "till";
    case Account::Tips:
      return "tips";
    case Account::Truck:
      return "truck";
    case Account::Manager:
      return "manager";
    case Account::Reward:
      return "money box";
    case Account::Pile:
      return "pile";
    case Account::Gift:
      return "level gift";
    case Account::Cheat:
      return "cheat";
    case Account::PayPad:
      return "pay pad";
    case Account::Unaccounted:
      return "unaccounted";
  }
  return "?";
}

Account AccountFor(int delta, const MoneyTag& tag) {
  switch (tag.source) {
    case MoneySource::Collected:
      return delta > 0 ? PileAccount(tag.stack) : Account::Unaccounted;
    case MoneySource::Given:
    case MoneySource::Paid:
      // Spending counts only when money leaves and the stack is a pay pad's own counting stack; a
      // positive delta with this tag is unaccounted.
      return delta < 0 && IsPayPad(tag.stack) ? Account::PayPad : Account::Unaccounted;
    case MoneySource::LevelGift:
      return delta >= 0 ? Account::Gift : Account::Unaccounted;
    case MoneySource::Cheat:
      return Account::Cheat;
    case MoneySource::Reset:
    case MoneySource::Untagged:
      break;
  }
  return Account::Unaccounted;
}

void MoneyLedger::Open() {
  // Drops an earlier subscription first; otherwise opening twice would book each change twice.
  Close();
  in_ = {};
  out_ = {};
  opening_ = Wallet::money();
  sinceReset_ = 0;
  unaccountedChanges_ = 0;
  if (Wallet* w = Wallet::active()) {
    wallet_ = w;
    token_ = w->onBook.Add([this](int delta, MoneyTag tag) { Book(delta, tag); });
  }
}

void MoneyLedger::Close() {
  if (Wallet* w = wallet_.get()) w->onBook.Remove(token_);
  wallet_.Reset();
  token_ = 0;
}

void MoneyLedger::Book(int delta, MoneyTag tag) {
  if (tag.source == MoneySource::Reset) {
    // A progress reset starts the money anew: the books reopen at what it is now.
    opening_ = Wallet::money();
    // The account totals and the unaccounted count survive a reset, so Report still lists coins
    // from before it, and an earlier unaccounted change still keeps the books from balancing.
    sinceReset_ = 0;
    return;
  }
  if (delta == 0) return;
  Account a = AccountFor(delta, tag);
  auto i = static_cast<size_t>(a);
  (delta > 0 ? in_[i] : out_[i]) += delta;
  if (a == Account::Unaccounted)
    ++unaccountedChanges_;
  else
    sinceReset_ += delta;
}

int64_t MoneyLedger::expected() const { return opening_ + sinceReset_; }

// Opening at 100, +20 from a till and -50 at a pay pad give an expected 70. Untagged changes of +5
// and then -5 bring the stored money back to 70, but the count of 2 still makes this false.
bool MoneyLedger::balances() const {
  return unaccountedChanges_ == 0 && expected() == Wallet::money();
}

std::string MoneyLedger::Report() const {
  std::string text = "ledger: opening " + std::to_string(opening_);
  for (int i = 0; i < kAccountCount; ++i) {
    auto a = static_cast<Account>(i);
    if (in(a) != 0) text += ", " + std::string(AccountName(a)) + " +" + std::to_string(in(a));
    if (out(a) != 0) text += ", " + std::string(AccountName(a)) + " " + std::to_string(out(a));
  }
  text +=
      "; expected " + std::to_string(expected()) + ", stored " + std::to_string(Wallet::money());
  text += balances() ? " (balances)" : " (does NOT balance)";
  return text;
}

}  // namespace hl
