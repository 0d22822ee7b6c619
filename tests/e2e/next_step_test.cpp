// The farm's reading on level 1 after the tutorial, from states a save can hold: what a
// player sees (a pad he can pay, coins in the till, eggs on the factory's pallet, an
// empty pen) decides the one next step and the place it names.
#include "town/next_step.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "core/stack.h"
#include "core/wallet.h"
#include "farm/animal.h"
#include "farm/factory.h"
#include "game/game.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/city.h"
#include "town/store.h"
#include "town/tutorial.h"

namespace hl {
namespace {

using test::Named;
using test::Session;

struct Case {
  const char* what;
  int money;
  std::vector<std::pair<const char*, int>> stored;  // saved values on top of the base
  StepKind kind;
  // The building whose part the step names: its pad (Pay), till (Collect) or output (Fetch).
  const char* building;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class Reading : public ::testing::TestWithParam<Case> {};

TEST_P(Reading, NamesTheNextStep) {
  const Case& c = GetParam();
  test::TempDir dir("hayloft-e2e");
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  // The tutorial done, the egg factory and its shop bought; the wool factory is next.
  Tutorial::SetIndex(static_cast<int>(s.city()->tutorial->positions.size()));
  Data::Set("EggFactory1", 1);
  Data::Set("Shop1", 1);
  Data::Set("Farm1marked", 2);
  for (const auto& [key, value] : c.stored) Data::Set(key, value);
  Wallet::Add(c.money - Wallet::money(), MoneyChange::Lump);
  Game::active()->Load();
  s.Frames(150);

  FarmReading reading(*s.city());
  Step step = reading.Next();
  EXPECT_EQ(StepName(step.kind), std::string(StepName(c.kind))) << c.what;
  ASSERT_NE(step.target, nullptr) << c.what;
  if (c.kind == StepKind::Catch) {
    ASSERT_NE(step.animal, nullptr);
    EXPECT_EQ(step.animal->type, AnimalType::Chicken) << "the egg factory's pen wants chickens";
    return;
  }
  auto* b = Named<Building>(s, c.building);
  ASSERT_NE(b, nullptr);
  const Transform* expected = c.kind == StepKind::Pay ? b->payPad->transform()
                              : c.kind == StepKind::Collect
                                  ? static_cast<Store*>(b)->money->transform()
                                  : b->output->transform();
  EXPECT_EQ(step.target, expected) << c.what << ": " << step.target->name();
}

INSTANTIATE_TEST_SUITE_P(
    Level1, Reading,
    ::testing::Values(
        Case{"the money is there: the next purchase", 20, {}, StepKind::Pay, "WoolFactory1"},
        Case{"short of it, coins wait in the till",
             2,
             {{"Shop1Money", 12}},
             StepKind::Collect,
             "Shop1"},
        Case{"eggs on the pallet, an empty shelf",
             0,
             {{"EggFactory1Output", 3}},
             StepKind::Fetch,
             "EggFactory1"},
        Case{"nothing made yet: chickens for the empty pen", 0, {}, StepKind::Catch, ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace hl
