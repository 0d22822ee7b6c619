// The levels as they ship, end to end: a new game's coins pay for the first building of
// the main chain,
// sees the next one revealed a second later with the tutorial's marker turned to it, finds
// the gate to level 2 shut, and once everything is unlocked walks through it, arriving
// at level 2's portal; back through level 2's gate, level 1 is as it was left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "core/stack.h"
#include "farm/animal.h"
#include "farm/factory.h"
#include "farm/family.h"
#include "farm/hand_worked_factory.h"
#include "farm/paddock.h"
#include "farm/shepherd.h"
#include "farm/table_factory.h"
#include "game/game.h"
#include "platform/physics/physics.h"
#include "platform/reflect.h"
#include "platform/render/render.h"
#include "platform/templates/templates.h"
#include "player/player.h"
#include "player/trash.h"
#include "rewards/player_upgrade.h"
#include "rewards/reward.h"
#include "rewards/save_box.h"
#include "rewards/tip_box.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/city.h"
#include "town/fence.h"
#include "town/gate.h"
#include "town/next_level.h"
#include "town/store.h"
#include "town/unlock_level.h"

namespace hl {
namespace {

using test::Named;
using test::Session;

class Levels : public ::testing::Test {
 protected:
  test::TempDir dir{"hayloft-e2e"};

  // How many levels the game lists (its cityPrefabs): the tests that go over every level
  // take them from there, so a level added to the game is checked as well.
  int LevelCount() {
    int n = static_cast<int>(Game::active()->cityPrefabs.size());
    EXPECT_GT(n, 0) << "the game lists no levels";
    return n;
  }

  // Loads the shipped level `level` (0 first) as the game loads a stored level, and gives
  // it two seconds to settle; returns its city.
  City* LoadLevel(Session& s, int level, int settle = 120) {
    Data::SetLevel(level);
    Game::active()->Load();
    s.Frames(settle);
    EXPECT_EQ(Data::level(), level) << "the level the game lists is loaded, not another";
    return s.city();
  }

  Building* BuildingNamed(Session& s, const std::string& name) {
    std::vector<Building*> all;
    if (City* c = s.city()) c->GetComponentsInChildren(all, true);
    for (Building* b : all)
      if (b->name() == name) return b;
    ADD_FAILURE() << "no building " << name;
    return nullptr;
  }
  // The building whose pay pad the build marker points at; "" while it is hidden.
  std::string Marked() {
    Mark* m = Game::active()->hud->build.get();
    if (!m->enabled() || !m->target) return "";
    PayPad* u = m->target->GetComponent<PayPad>();
    return u ? u->owner()->name() : "(not a pad)";
  }
  // The building on whose pay pad the tutorial's marker stands; "" while it is hidden.
  std::string Guided(Session& s) {
    Mark* m = Game::active()->hud->tutorial.get();
    if (!m->enabled() || !m->target) return "";
    std::vector<Building*> all;
    s.city()->GetComponentsInChildren(all, true);
    for (Building* b : all)
      if (PayPad* pad = b->payPad.get();
          pad && (pad->transform()->position() - m->target->position()).Length() < 0.01f)
        return b->name();
    return "(not a pad)";
  }
};

TEST_F(Levels, BuildOpenTheGateTravelAndComeBack) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);  // the cover lifts
  ASSERT_NE(s.city(), nullptr);
  ASSERT_EQ(s.city()->name(), "Farm1");
  // The tutorial leads a new game over its first purchases; the build marker waits.
  EXPECT_EQ(Guided(s), "EggFactory1") << "a new game points at the first purchase";
  EXPECT_EQ(Marked(), "");
  Building* first = BuildingNamed(s, "EggFactory1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->payPad->costText->text, "<sprite=0>\n10");
  EXPECT_FALSE(first->model->gameObject()->activeSelf());
  for (int i = 0; i < 4; ++i, s.Frames(9)) {  // the pad breathes, it does not change size
    float scale = first->payPad->model->localScale().x;
    EXPECT_GE(scale, 0.899f);
    EXPECT_LE(scale, 1.001f);
  }

  int money = Data::money();
  EXPECT_EQ(money, 25) << "a new game's coins pay for the egg factory and the egg shop";
  EXPECT_EQ(s.player()->money->count(), 25);

  ASSERT_TRUE(s.WalkTo(first->payPad->transform()->position(), 0.3f));
  ASSERT_TRUE(s.WaitFor([&] { return first->level() == 1; }, 4)) << "bought";
  EXPECT_EQ(Data::money(), money - 10);
  EXPECT_EQ(s.player()->money->count(), money - 10) << "the coins left the player's back";
  EXPECT_TRUE(first->model->gameObject()->activeInHierarchy());
  EXPECT_FALSE(first->payPad->gameObject()->activeInHierarchy());
  Building* second = BuildingNamed(s, "Shop1");
  ASSERT_NE(second, nullptr);
  s.Frames(50);
  EXPECT_FALSE(second->gameObject()->activeSelf()) << "revealed one second later";
  EXPECT_EQ(Marked(), "");
  s.Frames(20);
  EXPECT_TRUE(second->payPad->gameObject()->activeInHierarchy());
  EXPECT_EQ(second->payPad->costText->text, "<sprite=0>\n15") << "what the gift has left";
  EXPECT_TRUE(s.WaitFor([&] { return Guided(s) == "Shop1"; }, 1))
      << "the tutorial's marker turns to the next purchase";
  EXPECT_EQ(Marked(), "");
  EXPECT_EQ(Data::Get("Farm1marked", 0), 1);

  // The gate is shut: its wings stop the player short of its trigger.
  const Vec3 beyond{0, 0, 32.6f};               // behind the gate, out of reach
  ASSERT_TRUE(s.WalkTo({-0.5f, 0, 24}, 1.0f));  // over the unbuilt shops' ground
  EXPECT_FALSE(s.WalkTo(beyond, 0.3f, 180));
  EXPECT_EQ(Data::level(), 0);
  EXPECT_EQ(s.city()->name(), "Farm1");
  EXPECT_LT(s.player()->transform()->position().z, 29.6f);

  s.city()->ForceUnlock();
  EXPECT_EQ(Data::Get("Gate1", 0), 1);
  EXPECT_EQ(Data::Get("Farm1marked", 0), static_cast<int>(s.city()->markables.size()));
  s.Frames(40);  // the wings swing open
  Mark* build = Game::active()->hud->build.get();
  EXPECT_FALSE(build->canvas->enabled()) << "no arrow points at a pad that went with its purchase";
  ASSERT_TRUE(s.WalkTo(beyond, 0.3f));
  ASSERT_TRUE(s.WaitFor([&] { return s.city() && s.city()->name() == "Farm2"; }, 3));
  EXPECT_EQ(Data::level(), 1);
  Vec3 arrival = s.At("Arrival2");
  EXPECT_LT((s.player()->transform()->position() - arrival).Length(), 2)
      << "at level 2's portal (the thumb, still down, carries the player a step)";
  EXPECT_EQ(Marked(), "MilkFactory2") << "level 2 has its own lists";
  EXPECT_EQ(Data::money(), money - 10 + 85) << "level 2's first visit gives its own coins";

  ASSERT_TRUE(s.WalkTo(s.At("Gate2") + Vec3{0, 0, -2.6f}, 0.3f));  // into the back gate
  ASSERT_TRUE(s.WaitFor([&] { return s.city() && s.city()->name() == "Farm1"; }, 3));
  EXPECT_EQ(Data::level(), 0);
  EXPECT_LT((s.player()->transform()->position() - s.At("Arrival1")).Length(), 2)
      << "at level 1's portal";
  for (const char* name : {"EggFactory1", "Shop1", "WoolFactory1", "YarnTable1", "WoolShop1",
                           "Kennel1", "BigYarnTable1"}) {
    Building* b = BuildingNamed(s, name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->level(), 1) << name;
    EXPECT_TRUE(b->model->gameObject()->activeInHierarchy()) << name;
    EXPECT_FALSE(b->payPad->gameObject()->activeInHierarchy()) << name;
  }
  auto* unlock = static_cast<UnlockLevel*>(BuildingNamed(s, "Unlock1"));
  EXPECT_FALSE(unlock->text->gameObject()->activeInHierarchy()) << "bought: no longer offered";
  EXPECT_FALSE(unlock->payPad->gameObject()->activeInHierarchy());
  auto* gate = s.city()->transform()->Find("Gate1")->GetComponent<NextLevel>();
  EXPECT_NEAR(gate->fenceLeft->localEulerAngles().y, 135, 0.5f) << "the gate stands open";
  EXPECT_EQ(Marked(), "") << "nothing is left to buy";
  EXPECT_EQ(Data::money(), money - 10 + 85) << "no second gift on coming back";
}

// The way to the next level is the gate's arch: no fence rail crosses its opening, in
// front of it or a little behind, where the camera, looking down over it, would see the
// rails through the arch; and the gate stands in a fence, one ending at each pillar, so
// the opening is the only way through.
TEST_F(Levels, GatesStandInTheirFencesWithTheirOpeningsFree) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  for (int level = 0, levels = LevelCount(); level < levels; ++level) {
    City* c = LoadLevel(s, level);
    ASSERT_NE(c, nullptr);
    std::vector<NextLevel*> gates;
    c->GetComponentsInChildren(gates, true);
    std::vector<Fence*> fences;
    c->GetComponentsInChildren(fences, false);
    ASSERT_FALSE(gates.empty());
    for (NextLevel* g : gates) {
      Transform* t = g->transform();
      Transform* pillars[2] = {t->Find("Kit/Arch/PillarL"), t->Find("Kit/Arch/PillarR")};
      ASSERT_TRUE(pillars[0] && pillars[1]) << g->name();
      // The opening between the pillars' centres, 2.5 units deep on either side: a rail
      // 0.8 high and 2 units behind the arch shows through its 3.2 high opening.
      float half = std::fabs(t->InverseTransformPoint(pillars[0]->position()).x);
      bool ends[2] = {false, false};
      for (Fence* f : fences) {
        std::vector<Vec3> corners = f->Corners();
        for (size_t i = 0; i + 1 < corners.size(); ++i) {
          Vec3 a = t->InverseTransformPoint(f->transform()->TransformPoint(corners[i]));
          Vec3 b = t->InverseTransformPoint(f->transform()->TransformPoint(corners[i + 1]));
          EXPECT_GT(test::SegmentEntersRect(a, b, half, 2.5f), 1)
              << c->name() << ": " << f->name() << "'s rail from " << a.x << ", " << a.z << " to "
              << b.x << ", " << b.z << " crosses " << g->name() << "'s opening";
        }
        if (f->closed || corners.empty()) continue;
        for (Vec3 end : {corners.front(), corners.back()})
          for (int k = 0; k < 2; ++k) {
            Vec3 d = f->transform()->TransformPoint(end) - pillars[k]->position();
            ends[k] = ends[k] || std::hypot(d.x, d.z) < 0.6f;
          }
      }
      EXPECT_TRUE(ends[0] && ends[1])
          << c->name() << ": a fence ends at each of " << g->name() << "'s pillars";
    }
  }
}

// A tree, rock, bale or crate standing on a pay pad or on a stack the player trades with
// hides it and what piles on it, and blocks the way onto it.
TEST_F(Levels, TreesAndDressingStandClearOfThePadsAndPallets) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  for (int level = 0, levels = LevelCount(); level < levels; ++level) {
    City* c = LoadLevel(s, level);
    ASSERT_NE(c, nullptr);
    // Where the player steps to pay or to trade: pads, and stacks with a trigger zone.
    std::vector<Transform*> spots;
    std::vector<PayPad*> pads;
    c->GetComponentsInChildren(pads, true);
    for (PayPad* u : pads) spots.push_back(u->transform());
    std::vector<Stack*> stacks;
    c->GetComponentsInChildren(stacks, true);
    for (Stack* st : stacks) {
      Collider* zone = st->GetComponent<Collider>();
      if (st->mode != Mode::None && zone && zone->isTrigger) spots.push_back(st->transform());
    }
    ASSERT_GT(spots.size(), 4u) << c->name();
    int solid = 0;
    for (const char* group : {"Trees", "Dressing", "Pond"}) {
      Transform* g = c->transform()->Find(group);
      if (!g) continue;
      for (int i = 0; i < g->childCount(); ++i) {
        Transform* item = g->GetChild(i);
        Collider* body = item->GetComponent<Collider>();
        if (!body || body->isTrigger) continue;
        ++solid;
        for (Transform* spot : spots) {
          Vec3 d = item->position() - spot->position();
          EXPECT_GE(std::hypot(d.x, d.z), 2.0f) << c->name() << ": " << item->name() << " on "
                                                << spot->parent()->name() << "/" << spot->name();
        }
      }
    }
    EXPECT_GT(solid, 5) << c->name() << " has its trees";
  }
}

// An unbuilt building shows its pay pad and nothing else: no pen, pallet or shelf stands
// there before it is bought; buying it pops every part in to its own size.
TEST_F(Levels, AnUnbuiltBuildingShowsOnlyItsPayPadUntilBought) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  for (int level = 0, levels = LevelCount(); level < levels; ++level) {
    City* c = LoadLevel(s, level);
    ASSERT_NE(c, nullptr);
    std::vector<Building*> buildings;
    c->GetComponentsInChildren(buildings, true);
    int checked = 0;
    for (Building* b : buildings) {
      if (!b->model || b->level() != 0) continue;
      b->Show();
      ++checked;
      Transform* pad = b->payPad->transform();
      std::vector<Renderer*> drawn;
      b->GetComponentsInChildren(drawn, false);
      for (Renderer* r : drawn)
        if (r->enabled() && r->transform() != pad && !r->transform()->IsChildOf(pad))
          ADD_FAILURE() << c->name() << ": unbuilt " << b->name() << " shows "
                        << r->transform()->parent()->name() << "/" << r->name();
      // Each part's own size, to come back to once it has popped in.
      std::vector<std::pair<Transform*, Vec3>> parts;
      for (int i = 0; i < b->transform()->childCount(); ++i)
        if (Transform* t = b->transform()->GetChild(i); t != pad)
          parts.push_back({t, t->localScale()});
      b->payPad->OnBuy();
      s.Frames(2);
      for (auto [t, rest] : parts) {
        if (t != b->model.get()) {
          EXPECT_LT(t->localScale().x, rest.x * 0.9f)
              << b->name() << "/" << t->name() << " pops in";
        }
      }
      s.Frames(40);
      for (auto [t, rest] : parts) {
        EXPECT_TRUE(t->gameObject()->activeInHierarchy()) << b->name() << "/" << t->name();
        EXPECT_NEAR(t->localScale().x, rest.x, 1e-3f) << b->name() << "/" << t->name();
      }
    }
    EXPECT_GE(checked, 2) << c->name();
  }
}

// The egg factory's pen before the factory is bought is not there: chickens walked onto
// its ground stay with the farmer.
TEST_F(Levels, AnUnbuiltFactorysPenTakesNoAnimals) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  auto* factory = Named<Factory>(s, "EggFactory1");
  ASSERT_NE(factory, nullptr);
  ASSERT_EQ(factory->level(), 0);
  Shepherd* ring = s.player()->GetComponentInChildren<Shepherd>();
  std::vector<Animal*> chickens;
  s.city()->transform()->Find("Chickens1")->gameObject()->GetComponentsInChildren(chickens, false);
  for (Animal* a : chickens)
    if (!a->caught) s.WalkTo(a->transform()->position(), 0.8f, 300);
  const size_t caught = ring->animals.size();
  ASSERT_GE(caught, 3u);
  Paddock* pen = factory->paddock.get();
  ASSERT_TRUE(s.WalkTo(pen->transform()->position(), 0.8f));
  s.Frames(120);
  EXPECT_TRUE(pen->animals.empty());
  EXPECT_EQ(ring->animals.size(), caught) << "the chickens still follow the farmer";
}

// A built house is solid: the farmer walked at every factory and shop of every level,
// from its front to its back, goes round it and never stands inside its walls.
TEST_F(Levels, TheFarmerWalksRoundBuiltHousesAndShops) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  for (int level = 0, levels = LevelCount(); level < levels; ++level) {
    City* c = LoadLevel(s, level, 60);
    ASSERT_NE(c, nullptr);
    c->ForceUnlock();
    s.Frames(30);
    std::vector<Building*> buildings;
    c->GetComponentsInChildren(buildings, true);
    int walked = 0;
    for (Building* b : buildings) {
      if (!dynamic_cast<Factory*>(b) && !dynamic_cast<Store*>(b)) continue;
      // An open-air yard has no house: he works in it, and walks across it.
      if (dynamic_cast<HandWorkedFactory*>(b)) continue;
      const std::string name = b->name();
      // A factory's model is its house; a shop's holds it beside the counter and shelf; a
      // table's is the one of its models its level shows.
      Transform* house =
          b->model->name() == "Building" ? b->model.get() : b->model->Find("Building");
      if (auto* table = dynamic_cast<TableFactory*>(b))
        for (const Ref<Transform>& m : table->meshes)
          if (m && m->gameObject()->activeSelf()) house = m.get();
      ASSERT_NE(house, nullptr) << name;
      auto* walls = house->GetComponent<BoxCollider>();
      ASSERT_NE(walls, nullptr) << name << " has no body";
      ASSERT_FALSE(walls->isTrigger);
      const Vec3 half = walls->size * 0.5f;
      auto local = [&] {
        return house->InverseTransformPoint(s.player()->transform()->position());
      };
      const float out = half.z + 2.5f;
      // On a slant through the house: the walls turn him aside, he slides along them.
      const float side = half.x + 1.2f;
      s.player()->transform()->SetPosition(
          house->TransformPoint(walls->center + Vec3{-side, 0, -out}));
      s.Frames(10);
      bool inside = false;
      float deepest = 0;  // how far along the walk it came
      s.afterFrame = [&] {
        Vec3 p = local() - walls->center;
        deepest = std::max(deepest, p.z + out);
        if (std::fabs(p.x) < half.x - 0.1f && std::fabs(p.z) < half.z - 0.1f) inside = true;
      };
      bool arrived = s.WalkTo(house->TransformPoint(walls->center + Vec3{side, 0, out}), 0.8f, 600);
      s.afterFrame = nullptr;
      ++walked;
      EXPECT_FALSE(inside) << name << ": the farmer walked into the house";
      EXPECT_TRUE(arrived) << name << ": the farmer got stuck at the house, " << deepest;
    }
    EXPECT_GT(walked, 0) << c->name() << " has its factories and shops";
  }
}

// Animals at their start stand clear of each other: overlapping bodies (a cow's head
// through its neighbour) read as one broken animal.
TEST_F(Levels, TheAnimalsOfALevelStartApart) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  for (int level = 0, levels = LevelCount(); level < levels; ++level) {
    LoadLevel(s, level);
    ASSERT_NE(s.city(), nullptr);
    std::vector<Animal*> animals;
    s.city()->GetComponentsInChildren(animals, false);
    auto reach = [](Animal* a) {
      auto* body = a->GetComponent<SphereCollider>();
      Vec3 k = a->transform()->lossyScale();
      return body ? body->radius * std::max({k.x, k.y, k.z}) : 0.5f;
    };
    int pairs = 0;
    for (size_t i = 0; i < animals.size(); ++i)
      for (size_t j = i + 1; j < animals.size(); ++j) {
        Animal *a = animals[i], *b = animals[j];
        if (a->isSkin || b->isSkin) continue;
        Vec3 d = a->home - b->home;
        ++pairs;
        EXPECT_GE(std::hypot(d.x, d.z), 1.2f * (reach(a) + reach(b)))
            << s.city()->name() << ": " << a->name() << " and " << b->name();
      }
    EXPECT_GT(pairs, 5) << s.city()->name();
  }
}

// Beyond the boundary fence the land goes on as countryside: trees and bushes all round,
// every one of them outside the fence, out of the player's way.
TEST_F(Levels, TheCountrysideLiesAllRoundOutsideTheFence) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  for (int level = 0, levels = LevelCount(); level < levels; ++level) {
    City* c = LoadLevel(s, level);
    ASSERT_NE(c, nullptr);
    auto* fence = c->transform()->Find("Fence")->GetComponent<Fence>();
    ASSERT_NE(fence, nullptr);
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    for (Vec3 p : fence->Corners()) {
      Vec3 w = fence->transform()->TransformPoint(p);
      x0 = std::min(x0, w.x), x1 = std::max(x1, w.x), z0 = std::min(z0, w.z),
      z1 = std::max(z1, w.z);
    }
    Transform* belt = c->transform()->Find("Countryside/Woods/Built");
    ASSERT_NE(belt, nullptr) << c->name();
    int sides[4] = {};
    for (int i = 0; i < belt->childCount(); ++i) {
      Vec3 p = belt->GetChild(i)->position();
      bool outside = p.x < x0 - 1 || p.x > x1 + 1 || p.z < z0 - 1 || p.z > z1 + 1;
      EXPECT_TRUE(outside) << c->name() << ": " << belt->GetChild(i)->name() << " inside the fence";
      sides[p.z > z1 ? 0 : p.z < z0 ? 1 : p.x > x1 ? 2 : 3]++;
    }
    EXPECT_GE(belt->childCount(), 100) << c->name();
    for (int side : sides) EXPECT_GT(side, 10) << c->name() << ": a side of the farm left bare";
  }
}

// What a level stores is keyed by object names, so a name used twice on any levels would
// share progress; and a building in no list would never be offered.
TEST_F(Levels, EachLevelKeepsItsProgressUnderItsOwnNamesAndOffersEveryBuilding) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  std::map<std::string, std::string> owners;  // stored name → the level it belongs to
  auto claim = [&](const std::string& name, const std::string& level) {
    auto [at, fresh] = owners.emplace(name, level);
    EXPECT_TRUE(fresh) << name << " stands in " << level << " and in " << at->second;
  };
  for (int level = 0, levels = LevelCount(); level < levels; ++level) {
    City* c = LoadLevel(s, level);
    ASSERT_NE(c, nullptr);
    claim(c->name(), c->name());
    std::vector<Building*> buildings;
    c->GetComponentsInChildren(buildings, true);
    std::vector<NextLevel*> gates;
    c->GetComponentsInChildren(gates, true);
    for (Building* b : buildings) claim(b->name(), c->name());
    for (NextLevel* g : gates) claim(g->name(), c->name());
    EXPECT_FALSE(gates.empty()) << c->name() << " has a way out";

    std::map<Building*, int> lists;  // how many lists each building stands in
    for (IndexType kind : {IndexType::marked, IndexType::zone1, IndexType::zone2, IndexType::zone3})
      for (const Ref<Building>& r : c->List(kind)) {
        ASSERT_NE(r.get(), nullptr);
        ++lists[r.get()];
        EXPECT_EQ(r->type, kind) << r->name() << " carries its list's kind";
      }
    if (c->unlockLevel) ++lists[c->unlockLevel.get()];
    for (Building* b : buildings) EXPECT_EQ(lists[b], 1) << b->name() << " is offered once";
  }
}

// Every level offers a tip box that its shops tip through, a money box, the upgrade
// station on one of its lists and a bin, each reward under an id of its own, and loads
// without a line in the log.
TEST_F(Levels, EveryLevelHasItsBoxesStationAndBinAndLoadsWithoutAWarning) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  s.engine().log.capture = true;
  std::map<std::string, std::string> ids;  // reward id → its level
  for (int level = 0, levels = LevelCount(); level < levels; ++level) {
    s.engine().log.lines.clear();
    City* c = LoadLevel(s, level);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(s.engine().log.lines, std::vector<std::string>{}) << c->name();
    ASSERT_TRUE(c->tipBox && c->tipBox->reward) << c->name();
    ASSERT_TRUE(c->saveBox && c->saveBox->reward) << c->name();
    std::vector<Store*> shops;
    c->GetComponentsInChildren(shops, true);
    ASSERT_FALSE(shops.empty());
    for (Store* shop : shops) EXPECT_EQ(shop->tipBox.get(), c->tipBox.get()) << shop->name();
    std::vector<PlayerUpgrade*> stations;
    c->GetComponentsInChildren(stations, true);
    ASSERT_EQ(stations.size(), 1u) << c->name();
    EXPECT_TRUE(stations[0]->reward) << c->name();
    bool listed = false;
    for (IndexType kind : {IndexType::marked, IndexType::zone1, IndexType::zone2, IndexType::zone3})
      for (const Ref<Building>& r : c->List(kind)) listed = listed || r.get() == stations[0];
    EXPECT_TRUE(listed) << c->name() << ": the station can be bought";
    std::vector<Trash*> bins;
    c->GetComponentsInChildren(bins, true);
    EXPECT_EQ(bins.size(), 1u) << c->name();
    std::vector<Reward*> rewards;
    c->GetComponentsInChildren(rewards, true);
    for (Reward* r : rewards) {
      EXPECT_FALSE(r->id.empty()) << c->name();
      auto [at, fresh] = ids.emplace(r->id, c->name());
      EXPECT_TRUE(fresh) << r->id << " in " << c->name() << " and in " << at->second;
    }
  }
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

// Level 2 as it ships: its own coins on the first visit, cows and a buffalo (the rarer
// kind) by the milk factory, and the portal: of the animals walked through it every second
// is taken from the ring with a puff, hidden and sent home.
TEST_F(Levels, LevelTwosPortalTakesEverySecondAnimalHome) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  Data::SetLevel(1);
  Game::active()->Load();
  s.Frames(120);
  ASSERT_EQ(s.city()->name(), "Farm2");
  EXPECT_EQ(Data::money(), 25 + 85) << "level 1's coins and level 2's own";
  std::vector<Animal*> herd;
  s.city()->GetComponentsInChildren(herd, false);
  int cows = 0, buffaloes = 0;
  for (Animal* a : herd) {
    cows += a->type == AnimalType::Cow;
    buffaloes += a->type == AnimalType::Buffalo;
  }
  EXPECT_GE(cows, 3);
  EXPECT_EQ(buffaloes, 1);

  Shepherd* ring = s.player()->GetComponentInChildren<Shepherd>();
  ASSERT_NE(ring, nullptr);
  for (const char* cow : {"Herd2/Cow0", "Herd2/Cow1", "Herd2/Cow3"}) s.WalkTo(s.At(cow), 0.8f, 300);
  const int caught = static_cast<int>(ring->animals.size());
  ASSERT_GE(caught, 2) << "cows follow";
  // Through the portal's arch, front to back, and on a little.
  Transform* arch = s.city()->transform()->Find("Portal2");
  Vec3 portal = arch->position(), through = arch->forward();
  ASSERT_TRUE(s.WalkTo(portal - through * 4, 0.8f));
  ASSERT_TRUE(s.WalkTo(portal + through * 4, 0.8f));
  s.Frames(60);
  EXPECT_LT(static_cast<int>(ring->animals.size()), caught) << "the portal took some";
  EXPECT_GT(static_cast<int>(ring->animals.size()), 0) << "and left some";
  s.Frames(120);
  std::vector<Animal*> all;  // the player's spare looks are animals too: not counted
  s.city()->GetComponentsInChildren(all, true);
  all.erase(std::remove_if(all.begin(), all.end(), [](Animal* a) { return a->isSkin; }), all.end());
  std::vector<Animal*> shown;
  s.city()->GetComponentsInChildren(shown, false);
  EXPECT_EQ(all.size(), herd.size()) << "taken, not destroyed: the level keeps its animals";
  EXPECT_EQ(herd.size() - shown.size(), static_cast<size_t>(caught) - ring->animals.size())
      << "each one taken is hidden";
  for (Animal* a : all) {
    if (!a->gameObject()->activeSelf()) {
      EXPECT_LT((a->transform()->position() - a->home).Length(), 0.1f) << "sent home";
    }
  }
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

// Each level's unlock building opens a gate forward; walking through it loads the next
// level the game lists, and past the last one the last level again, fresh, at its
// arrival point. And every pay pad of every level pays for a building of that level.
TEST_F(Levels, EachLevelsGateLeadsToTheNextAndTheLastOnesToItself) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  const int levels = LevelCount();
  ASSERT_GE(levels, 5);
  std::vector<std::string> names;
  for (int level = 0; level < levels; ++level) {
    City* c = LoadLevel(s, level);
    ASSERT_NE(c, nullptr);
    names.push_back(c->name());
    std::vector<PayPad*> pads;
    c->GetComponentsInChildren(pads, true);
    for (PayPad* pad : pads) {
      Building* owner = pad->owner();
      ASSERT_NE(owner, nullptr) << c->name() << ": a pad pays for nothing";
      EXPECT_TRUE(owner->transform()->IsChildOf(c->transform())) << owner->name();
    }
    ASSERT_TRUE(c->unlockLevel && c->unlockLevel->nextLevel) << c->name() << " has no way on";
    NextLevel* gate = c->unlockLevel->nextLevel.get();
    EXPECT_TRUE(gate->isNext) << c->name() << ": its unlock building opens a gate back";
    c->ForceUnlock();
    s.Frames(40);
    gate->PlayerEnter();
    ASSERT_TRUE(s.WaitFor([&] { return s.city() && s.city() != c; }, 3)) << names.back();
    c = nullptr;  // gone with its level
    const int next = std::min(level + 1, levels - 1);
    EXPECT_EQ(Data::level(), next) << "from " << names.back();
    s.Frames(60);
    EXPECT_LT((s.player()->transform()->position() - s.city()->portal->position()).Length(), 2)
        << "at " << s.city()->name() << "'s arrival point";
    if (level + 1 < levels) continue;
    EXPECT_EQ(s.city()->name(), names.back()) << "past the last level the last one again";
  }
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i], names[j]);
}

// Everything the game can place is placed somewhere: across the levels every kind of
// building, pen, worker, reward and progression piece stands at least once, as does every
// animal kind, every item kind on some stack, and the portal both ways (taking and copying).
TEST_F(Levels, AcrossTheLevelsEveryKindAppears) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  // The registered names of every kind that makes a level; Building is the plain one
  // (a worker's post), Pasture only the kennel's base and never placed by itself.
  const std::vector<std::string> kinds = {"Building",
                                          "EggFactory",
                                          "WoolFactory",
                                          "MilkFactory",
                                          "YarnFactory",
                                          "CheeseFactory",
                                          "WoolFactoryNoRoof",
                                          "MilkFactoryNoRoof",
                                          "MilkFactoryBucket",
                                          "Kennel",
                                          "Patio",
                                          "Store",
                                          "TruckStore",
                                          "PlayerUpgrade",
                                          "UnlockLevel",
                                          "Paddock",
                                          "BuffaloPaddock",
                                          "LivestockTruck",
                                          "Dog",
                                          "Carrier",
                                          "Manager",
                                          "Truck",
                                          "Customer",
                                          "Reward",
                                          "TipBox",
                                          "SaveBox",
                                          "NextLevel",
                                          "Gate",
                                          "Tutorial",
                                          "Barrier",
                                          "Animal",
                                          "Shepherd",
                                          "Trash"};
  const ComponentRegistry& registry = CurrentTemplates().registry();
  std::map<const ComponentType*, std::string> wanted;
  for (const std::string& k : kinds) {
    const ComponentType* type = registry.Find(k);
    ASSERT_NE(type, nullptr) << k << " is not a registered kind";
    wanted[type] = k;
  }
  std::map<std::string, int> placed;
  std::map<ItemType, int> items;
  std::map<AnimalType, int> animals;
  bool copies = false, takes = false;
  for (int level = 0, levels = LevelCount(); level < levels; ++level) {
    City* c = LoadLevel(s, level);
    ASSERT_NE(c, nullptr);
    std::vector<Component*> all;
    c->GetComponentsInChildren(all, true);
    for (Component* comp : all)
      if (auto at = wanted.find(registry.Find(typeid(*comp))); at != wanted.end())
        ++placed[at->second];
    std::vector<Stack*> stacks;
    c->GetComponentsInChildren(stacks, true);
    for (Stack* st : stacks) ++items[st->type];
    std::vector<Animal*> herd;
    c->GetComponentsInChildren(herd, true);
    for (Animal* a : herd)
      if (!a->isSkin) ++animals[a->type];
    std::vector<Gate*> portals;
    c->GetComponentsInChildren(portals, true);
    for (Gate* g : portals) (g->factor > 0 ? copies : takes) = true;
  }
  for (const std::string& k : kinds) EXPECT_GT(placed[k], 0) << "no level places a " << k;
  for (size_t i = 1; i < kItemTypeNames.size(); ++i)
    EXPECT_GT(items[static_cast<ItemType>(i)], 0) << "no stack holds " << kItemTypeNames[i];
  for (size_t i = 0; i < kAnimalTypeNames.size(); ++i)
    EXPECT_GT(animals[static_cast<AnimalType>(i)], 0) << "no " << kAnimalTypeNames[i];
  EXPECT_TRUE(copies) << "no portal copies";
  EXPECT_TRUE(takes) << "no portal takes";
}

// A level's loop closes: every animal factory has animals of its own kind on the level,
// every table gets its input from a factory there, whatever is made is sold in a shop or
// taken by a table, and every shop sells something the level makes. The first coins buy
// up to the first shop, so money comes in before it runs out; and each level offers more
// to build, for more, than the one before.
TEST_F(Levels, EachLevelsBuildingsAreUsefulThereAndTheLevelsGrow) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  int lastCount = 0, lastTotal = 0;
  for (int level = 0, levels = LevelCount(); level < levels; ++level) {
    City* c = LoadLevel(s, level);
    ASSERT_NE(c, nullptr);
    const std::string name = c->name();
    std::vector<Animal*> herd;
    c->GetComponentsInChildren(herd, true);
    std::vector<Factory*> factories;
    c->GetComponentsInChildren(factories, true);
    std::vector<Store*> shops;
    c->GetComponentsInChildren(shops, true);
    auto made = [&](ItemType item) {
      for (Factory* f : factories)
        if (f->output && f->output->type == item) return true;
      return false;
    };
    auto used = [&](ItemType item) {
      for (Store* shop : shops)
        if (shop->input && shop->input->type == item) return true;
      for (Factory* f : factories)
        if (dynamic_cast<TableFactory*>(f) && f->input && f->input->type == item) return true;
      return false;
    };
    // Level 1's yarn and cheese have no buyer yet, nor its cheese table milk: it is left
    // out of the market's checks until it gets them.
    const bool market = level > 0;
    for (Factory* f : factories) {
      ASSERT_TRUE(f->output) << f->name();
      const ItemType out = f->output->type;
      if (market) {
        EXPECT_TRUE(used(out)) << name << ": nothing takes " << f->name() << "'s "
                               << kItemTypeNames[static_cast<size_t>(out)];
      }
      if (dynamic_cast<TableFactory*>(f)) {
        ASSERT_TRUE(f->input) << f->name();
        if (market) {
          EXPECT_TRUE(made(f->input->type)) << name << ": nothing feeds " << f->name();
        }
        continue;
      }
      EXPECT_TRUE(f->paddock) << f->name() << " has no pen";
      EXPECT_TRUE(std::any_of(herd.begin(), herd.end(),
                              [&](Animal* a) { return !a->isSkin && ItemOf(a->type) == out; }))
          << name << ": no animal on the level gives " << f->name() << " its "
          << kItemTypeNames[static_cast<size_t>(out)];
    }
    for (Store* shop : shops)
      EXPECT_TRUE(made(shop->input->type)) << name << ": " << shop->name() << " sells nothing made";

    int spent = 0, count = 0, total = 0;
    bool shopReached = false;
    for (const Ref<Building>& b : c->List(IndexType::marked)) {
      if (shopReached) break;
      spent += b->costs.front();
      shopReached = dynamic_cast<Store*>(b.get()) != nullptr;
    }
    EXPECT_TRUE(shopReached) << name << "'s main chain has a shop";
    EXPECT_LE(spent, c->startMoney) << name << ": its own coins reach the first shop";
    for (IndexType kind : {IndexType::marked, IndexType::zone1, IndexType::zone2, IndexType::zone3})
      for (const Ref<Building>& b : c->List(kind)) ++count, total += b->costs.front();
    if (c->unlockLevel) total += c->unlockLevel->costs.front();
    // Level 2 has fewer, dearer buildings than the first; from then on none has fewer.
    if (level > 1) {
      EXPECT_GE(count, lastCount) << name << " offers fewer buildings than the one before";
    }
    EXPECT_GT(total, lastTotal) << name << " costs no more than the level before";
    lastCount = count, lastTotal = total;
  }
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

// Walks round whatever stands in the way onto a building's pay pad, once it shows, and
// stays until the building is bought.
bool BuyRound(Session& s, Building* b) {
  if (!s.WaitFor([&] { return b->payPad->gameObject()->activeInHierarchy(); }, 3)) return false;
  if (!s.WalkRound(b->payPad->transform()->position(), 0.3f, 1800)) return false;
  return s.WaitFor([&] { return b->level() == 1; }, 8);
}

// Carries everything `from` (an output) holds to `to` (an input), a pile at a time,
// waiting at `to` while it is full until it has worked some off.
void Carry(Session& s, Stack* from, Stack* to) {
  Stack* carry = s.player()->stack.get();
  while (!from->isEmpty() || !carry->isEmpty()) {
    if (carry->isEmpty()) {
      ASSERT_TRUE(s.WalkRound(from->transform()->position(), 1.0f, 1800)) << "reached the output";
      ASSERT_TRUE(s.WaitFor([&] { return carry->isFull() || from->isEmpty(); }, 6));
      ASSERT_GT(carry->count(), 0) << "picked up";
    }
    ASSERT_TRUE(s.WalkRound(to->transform()->position(), 1.0f, 1800)) << "reached the input";
    ASSERT_TRUE(s.WaitFor([&] { return carry->isEmpty(); }, 20)) << "given";
  }
}

// On every level after the second, the level's own coins buy its main chain up to the
// first shop, and the loop then earns: animals of the first factory's kind, caught on
// their pasture and walked into its pen, give their goods (worked at the level's table
// where the shop sells the finer kind), which customers buy and pay for into the till.
TEST_F(Levels, OnEachLaterLevelTheFirstLoopEarns) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  for (int level = 2, levels = LevelCount(); level < levels; ++level) {
    City* c = LoadLevel(s, level);
    ASSERT_NE(c, nullptr);
    SCOPED_TRACE(c->name());
    Factory* factory = nullptr;
    TableFactory* table = nullptr;
    Store* shop = nullptr;
    for (const Ref<Building>& r : c->List(IndexType::marked)) {
      ASSERT_TRUE(BuyRound(s, r.get())) << r->name() << " bought";
      if (auto* t = dynamic_cast<TableFactory*>(r.get()); t && !table) table = t;
      if (auto* f = dynamic_cast<Factory*>(r.get()); f && !factory && f != table) factory = f;
      if ((shop = dynamic_cast<Store*>(r.get()))) break;
    }
    ASSERT_TRUE(factory && shop);

    Shepherd* ring = s.player()->GetComponentInChildren<Shepherd>();
    std::vector<Animal*> herd;
    c->GetComponentsInChildren(herd, false);
    for (Animal* a : herd)
      if (!a->isSkin && ItemOf(a->type) == factory->output->type && ring->animals.size() < 4)
        s.WalkRound(a->transform()->position(), 0.8f, 600);
    const int caught = static_cast<int>(ring->animals.size());
    ASSERT_GE(caught, 2) << "animals follow the farmer";
    const Vec3 pen = factory->paddock->transform()->position();
    // In through the gate; one left behind a post is fetched as a player does, out to
    // the gate and in again.
    const Vec3 gate = pen + Vec3{0, 0, -4.5f};
    ASSERT_TRUE(s.WalkRound(gate, 0.8f, 1800)) << "at the pen's gate";
    for (int tries = 0; tries < 3 && !ring->isEmpty(); ++tries) {
      ASSERT_TRUE(s.WalkTo(gate, 0.8f));
      ASSERT_TRUE(s.WalkTo(pen, 1.0f)) << "into the pen";
      s.WaitFor([&] { return ring->isEmpty(); }, 3);
    }
    ASSERT_TRUE(ring->isEmpty()) << "the pen took them";
    Stack* goods = factory->output.get();
    ASSERT_TRUE(s.WaitFor([&] { return goods->count() >= caught; }, factory->duration * 2 * caught))
        << "goods for every animal";

    if (table) {
      Carry(s, goods, table->input.get());
      goods = table->output.get();
      ASSERT_TRUE(s.WaitFor([&] { return table->input->isEmpty(); }, 30))
          << table->name() << " works";
    }
    ASSERT_EQ(goods->type, shop->input->type) << "the shop sells what the loop makes";
    Carry(s, goods, shop->input.get());
    // Out of the way while the customers buy (a walk past the till collects from it).
    const int before = Data::money();
    ASSERT_TRUE(s.WalkRound(c->portal->position(), 1.0f, 1800));
    Stack* till = shop->money.get();
    EXPECT_TRUE(s.WaitFor([&] { return till->count() + Data::money() > before; }, 60))
        << "a customer paid";
  }
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

// Level 4's livestock truck: dinosaurs walked into its pen ride in it; released, it drives
// off with them and they walk home from its tailgate.
TEST_F(Levels, LevelFoursLivestockTruckTakesItsLoadAwayAndLetsItOut) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  City* c = nullptr;
  for (int level = 0, levels = LevelCount(); level < levels && !c; ++level)
    if (City* at = LoadLevel(s, level); at && at->GetComponentInChildren<LivestockTruck>(true))
      c = at;
  ASSERT_NE(c, nullptr) << "no level has a livestock truck";
  auto* truck = c->GetComponentInChildren<LivestockTruck>(true);
  Shepherd* ring = s.player()->GetComponentInChildren<Shepherd>();
  std::vector<Animal*> herd;
  c->GetComponentsInChildren(herd, false);
  for (Animal* a : herd)
    if (!a->isSkin && a->type != AnimalType::Dog && ring->animals.size() < 2)
      s.WalkRound(a->transform()->position(), 0.8f, 600);
  const size_t caught = ring->animals.size();
  ASSERT_GE(caught, 1u);
  // Up to the tailgate, behind the truck.
  Transform* door = truck->door.get();
  ASSERT_TRUE(s.WalkRound(door->position() - door->forward() * 2.5f, 1.0f, 1800)) << "at the truck";
  const size_t aboard = std::min(caught, static_cast<size_t>(truck->maxCount));
  ASSERT_TRUE(s.WaitFor([&] { return truck->animals.size() == aboard; }, 5))
      << "aboard, up to its room";
  std::vector<Animal*> load;
  for (const Ref<Animal>& a : truck->animals) load.push_back(a.get());
  const float parked = truck->truck->position().z;
  truck->Release();
  EXPECT_TRUE(s.WaitFor([&] { return truck->animals.empty(); }, 10)) << "it let them out";
  EXPECT_GT(std::fabs(truck->truck->position().z - parked), 3) << "after driving off";
  ASSERT_TRUE(s.WaitFor(
      [&] {
        return std::all_of(load.begin(), load.end(), [](Animal* a) {
          return a->inZone && (a->transform()->position() - a->home).Length() < 3;
        });
      },
      20))
      << "they walked home";
  EXPECT_TRUE(s.player()->enabled());
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

// The copying portal as it stands on its level: the animals walked through it gain a
// twin each, which goes to graze with its herd, not at the portal.
TEST_F(Levels, TheCopyingPortalGivesEachAnimalThroughItATwinThatGrazesWithTheHerd) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  Gate* portal = nullptr;
  for (int level = 0, levels = LevelCount(); level < levels && !portal; ++level) {
    City* c = LoadLevel(s, level);
    ASSERT_NE(c, nullptr);
    std::vector<Gate*> gates;
    c->GetComponentsInChildren(gates, false);
    for (Gate* g : gates)
      if (g->factor > 0) portal = g;
  }
  ASSERT_NE(portal, nullptr) << "no level has a copying portal";
  auto grazing = [&] {
    std::vector<Animal*> all;
    s.city()->GetComponentsInChildren(all, false);
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](Animal* a) { return a->isSkin || a->type == AnimalType::Dog; }),
              all.end());
    return all;
  };
  const std::vector<Animal*> before = grazing();
  // The two animals nearest the portal, then through its arch, front to back.
  std::vector<Animal*> near = before;
  const Vec3 at = portal->transform()->position();
  std::sort(near.begin(), near.end(), [&](Animal* a, Animal* b) {
    return (a->home - at).Length() < (b->home - at).Length();
  });
  Shepherd* ring = s.player()->GetComponentInChildren<Shepherd>();
  for (size_t i = 0; i < 2; ++i) s.WalkRound(near[i]->transform()->position(), 0.8f, 600);
  const size_t caught = ring->animals.size();
  ASSERT_GE(caught, 1u);
  const Vec3 through = portal->transform()->forward();
  ASSERT_TRUE(s.WalkRound(at - through * 4, 0.8f, 1800));
  ASSERT_TRUE(s.WalkTo(at + through * 4, 0.8f));
  s.Frames(60 * 6);
  const std::vector<Animal*> after = grazing();
  ASSERT_GE(after.size(), before.size() + caught) << "a twin for each one through";
  const int animalLayer = s.engine().scene.layers.NameToLayer("Animal");
  for (Animal* a : after) {
    if (std::find(before.begin(), before.end(), a) != before.end()) continue;
    Vec3 off = a->transform()->position() - a->home;
    EXPECT_LT(std::hypot(off.x, off.z), a->roamRadius + 1) << a->name() << " grazes at home";
    EXPECT_GT((a->home - portal->portal->position()).Length(), 2) << "its home is its herd's";
    EXPECT_EQ(a->gameObject()->layer, animalLayer) << a->name();
  }
}

}  // namespace
}  // namespace hl
