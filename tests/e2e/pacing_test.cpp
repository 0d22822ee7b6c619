// The pacing report of the real first level: the egg factory and the egg shop bought
// with the new game's coins, the activity told frame by frame as the bot will tell it.
// The page holds one plot of each kind for the level, the purchase timeline lists the
// prices the level file asks, and the figures read what was played.
#include "game/pacing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "building/building.h"
#include "core/data.h"
#include "core/pool.h"
#include "core/stack.h"
#include "game/game.h"
#include "game/ledger.h"
#include "platform/physics/physics.h"
#include "player/player.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/city.h"
#include "town/truck.h"
#include "town/truck_store.h"

namespace hl {
namespace {

using test::Buy;
using test::Named;
using test::Session;
using test::TempDir;

// The first cost the level file gives the building named `name`.
int CostInLevelFile(const std::string& name) {
  std::ifstream f(std::string(HAYLOFT_ASSETS) + "/levels/level1.json");
  nlohmann::json level = nlohmann::json::parse(f);
  int cost = -1;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      if (j.value("name", "") == name && j.contains("components"))
        for (const auto& [kind, fields] : j["components"].items())
          if (fields.contains("costs")) cost = fields["costs"][0].get<int>();
      for (const auto& [k, v] : j.items()) walk(v);
    } else if (j.is_array()) {
      for (const auto& v : j) walk(v);
    }
  };
  walk(level);
  return cost;
}

std::vector<std::string> All(const std::string& text, const std::string& pattern) {
  std::vector<std::string> out;
  std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it)
    out.push_back((*it)[1].str());
  return out;
}

// The part of the page from the SVG of `plot` to its end.
std::string Plot(const std::string& page, const std::string& plot) {
  size_t at = page.find("data-plot=\"" + plot + "\"");
  if (at == std::string::npos) return "";
  return page.substr(at, page.find("</svg>", at) - at);
}

TEST(PacingReport, PlotsTheFirstLevelsPurchasesAtThePricesOfItsFile) {
  TempDir dir;
  Session s(dir.path);
  auto* pacing = s.engine().scene.CreateObject("Pacing")->AddComponent<Pacing>();
  BotActivity now = BotActivity::Walking;
  int frames[kActivityCount] = {};
  s.afterFrame = [&] {
    pacing->Sample(now, s.engine().clock.deltaTime());
    if (!pacing->levels().empty()) ++frames[static_cast<int>(now)];
  };
  s.Frames(90);
  auto* factory = Named<Building>(s, "EggFactory1");
  auto* shop = Named<Building>(s, "Shop1");
  ASSERT_TRUE(factory && shop);
  ASSERT_TRUE(Buy(s, factory));
  now = BotActivity::Idle;
  s.Frames(90);
  now = BotActivity::Trading;
  s.Frames(30);
  now = BotActivity::Idle;
  s.Frames(60);
  now = BotActivity::Walking;
  ASSERT_TRUE(Buy(s, shop));
  now = BotActivity::Waiting;
  s.Frames(45);

  ASSERT_EQ(pacing->levels().size(), 1u);
  const LevelPacing& level = pacing->levels()[0];
  std::string page = pacing->Report();
  for (const char* plot : {"money", "purchases", "gaps", "activity", "goods"})
    EXPECT_EQ(All(page, std::string("data-plot=\"") + plot + "\" data-level=\"(\\d+)\""),
              std::vector<std::string>{"1"})
        << plot;
  EXPECT_EQ(All(page, "<svg (class)=").size(), 5u);
  // Self-contained: nothing fetched, nothing run.
  for (const char* outside : {"<script", "src=", "href=", "url("})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;

  const std::string factoryCost = std::to_string(CostInLevelFile("EggFactory1"));
  const std::string shopCost = std::to_string(CostInLevelFile("Shop1"));
  ASSERT_NE(factoryCost, "-1");
  EXPECT_EQ(All(Plot(page, "purchases"), "class=\"purchase\" data-cost=\"(\\d+)\""),
            (std::vector<std::string>{factoryCost, shopCost}));
  EXPECT_EQ(All(Plot(page, "purchases"), "class=\"value\">(\\d+)<"),
            (std::vector<std::string>{factoryCost, shopCost}))
      << "the costs are written beside their marks";

  // The wait before each purchase, the second from the first: at least the 3 s stood
  // idle and trading between them.
  std::vector<std::string> gaps = All(Plot(page, "gaps"), "data-value=\"([0-9.]+)\"");
  ASSERT_EQ(gaps.size(), 2u);
  EXPECT_GT(std::stod(gaps[0]), 0);
  EXPECT_GE(std::stod(gaps[1]), 3.0);
  EXPECT_NEAR(std::stod(gaps[0]) + std::stod(gaps[1]), level.purchases[1].time, 0.11);

  // Idle twice, 1.5 s and 1 s apart: the longest stretch is the first.
  EXPECT_NE(page.find("data-figure=\"idle\">1.5 s<"), std::string::npos);
  EXPECT_NE(page.find("data-figure=\"purchases\">2<"), std::string::npos);
  EXPECT_NE(page.find("data-figure=\"earned\">never<"), std::string::npos)
      << "the new game's coins paid for both";
  // The shares, as the frames were told.
  int total = 0;
  for (int n : frames) total += n;
  std::vector<std::string> shares = All(Plot(page, "activity"), "data-value=\"([0-9.]+)\"");
  ASSERT_EQ(shares.size(), 4u);
  for (int i = 0; i < kActivityCount; ++i)
    EXPECT_NEAR(std::stod(shares[static_cast<size_t>(i)]), 100.0 * frames[i] / total, 0.06)
        << ActivityName(static_cast<BotActivity>(i));
  // Money starts at the gift and ends at what the two purchases left.
  EXPECT_EQ(level.money.front().second, 25);
  EXPECT_EQ(level.money.back().second, 0);
}

// Where the player stands to trade with a stack: the middle of its trigger.
Vec3 ZoneOf(Stack* stack) {
  Transform* t = stack->transform();
  Vec3 at = t->position();
  if (auto* box = stack->GetComponent<BoxCollider>()) at = t->TransformPoint(box->center);
  at.y = 0;
  return at;
}

// The second level's truck station: milk loaded onto a truck counts as sold once the
// truck has pulled it, and its payment collected from the till is booked to the truck.
TEST(PacingReport, ATrucksCargoIsSoldAndItsPaymentBookedToTheTruck) {
  TempDir dir;
  Session s(dir.path);
  s.Frames(90);
  for (const char* built : {"MilkFactory2", "Shop2", "TruckStation2"}) Data::Set(built, 1);
  Data::Set("Farm2marked", 3);
  Data::SetLevel(1);
  MoneyLedger books;
  books.Open();
  auto* pacing = s.engine().scene.CreateObject("Pacing")->AddComponent<Pacing>();
  s.afterFrame = [&] { pacing->Sample(BotActivity::Trading, s.engine().clock.deltaTime()); };
  Game::active()->Load();
  s.Frames(120);
  ASSERT_EQ(s.city()->name(), "Farm2");
  auto* station = Named<TruckStore>(s, "TruckStation2");
  ASSERT_NE(station, nullptr);
  Truck* truck = station->truck.get();
  ASSERT_TRUE(s.WaitFor([&] { return truck->hasOrder() && !truck->isMoving; }, 20));
  s.Frames(30);
  const int cargo = truck->orderSize();
  ASSERT_GT(cargo, 0);

  Stack* carry = s.player()->stack.get();
  for (int i = 0; i < cargo; ++i)
    carry->Push(Pool::active()->Get(ItemType::Milk, carry->transform()));
  s.Frames(30);
  for (const Ref<Stack>& drop : station->inputs) {
    ASSERT_TRUE(s.WalkTo(ZoneOf(drop.get()), 0.5f));
    s.WaitFor([&] { return carry->count() == 0 || truck->stack->isFull(); }, 8);
  }
  ASSERT_TRUE(s.WaitFor([&] { return truck->stack->isFull(); }, 10)) << "loaded";
  const int payment = 2 * cargo * Pool::active()->GetPrefab(ItemType::Milk)->cost;
  ASSERT_TRUE(s.WaitFor([&] { return station->money->count() == payment; }, 6));
  ASSERT_TRUE(s.WalkTo(ZoneOf(station->money.get()), 0.5f));
  ASSERT_TRUE(s.WaitFor([&] { return station->money->isEmpty(); }, 10)) << "collected";
  s.Frames(30);

  ASSERT_FALSE(pacing->levels().empty());
  const LevelPacing& level = pacing->levels().back();
  EXPECT_EQ(level.level, 2);
  EXPECT_EQ(level.sold.at(ItemType::Milk), cargo);
  EXPECT_EQ(books.in(Account::Truck), payment);
  EXPECT_TRUE(books.balances()) << books.Report();
}

}  // namespace
}  // namespace hl
