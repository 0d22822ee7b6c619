/*
 * Holds no balance itself: both calls go to Data, and onChange reads it afresh, so it includes
 * whatever an onBook handler added.
 */
#include "core/wallet.h"

#include "core/data.h"
#include "platform/engine.h"

namespace hl {

Wallet* Wallet::active() { return FindInstance(active_); }

int Wallet::money() { return Data::money(); }

void Wallet::Add(int delta, MoneyChange kind, MoneyTag tag) {
  Data::SetMoney(Data::money() + delta);
  if (Wallet* w = active()) {
    w->onBook.Invoke(delta, tag);
    w->onChange.Invoke(Data::money(), delta, kind);
  }
}

}  // namespace hl
