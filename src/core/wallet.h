// The player's money: the stored "Money" changes here and only here, and every change is
// told once, after the store holds it, to whoever shows money (the counter, the player's
// coin pile). A coin that flies onto or off the pile is a shown change: the counter
// punches with the money sound. A lump (a level's starting gift, the extra units one coin
// of a pay pad carries) is quiet: the counter and the pile are only set to it.
// Each change also says where the money came from or went (its tag), for the books that
// check every coin is accounted for; an untagged change is one the books cannot place.
// The notification lives on the wallet object of the persistent scene, so its handlers
// end with their engine; without one (a test's bare farm) money is still stored.
#pragma once

#include "platform/event.h"
#include "platform/reflect.h"
#include "platform/scene.h"

namespace hl {

class Stack;

enum class MoneyChange { Coin, Lump };

enum class MoneySource : uint8_t {
  Untagged,
  Collected,  // a coin pulled onto the pile from another stack (`stack`: that one)
  Given,      // a coin pulled off the pile by another stack (`stack`: that one)
  Paid,       // the extra units a pay pad's coin carries (`stack`: the pad's)
  LevelGift,  // a level's first-visit coins
  Cheat,      // the test menu's money
  Reset,      // a progress reset set the money anew
};

struct MoneyTag {
  MoneySource source = MoneySource::Untagged;
  const Stack* stack = nullptr;
};

class Wallet : public Behaviour {
 public:
  // (money now, delta, kind)
  Event<int, int, MoneyChange> onChange;
  // (delta, tag), told just before onChange.
  Event<int, MoneyTag> onBook;

  static void Reflect(Fields<Wallet>&) {}
  static Wallet* active();

  static int money();
  // Adds `delta` (negative takes) to the stored money, then tells onChange. The game's
  // own arithmetic is not second-guessed: a payment may briefly take it below zero.
  static void Add(int delta, MoneyChange kind = MoneyChange::Coin, MoneyTag tag = {});

 private:
  static inline Ref<Wallet> active_;
};

}  // namespace hl
