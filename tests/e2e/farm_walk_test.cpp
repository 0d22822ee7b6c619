// The first level end to end, from a new game: its coins buy the egg factory and the egg
// shop; a scripted thumb runs the player past the chickens, walks the ring into the
// factory's paddock and takes the eggs it lays to the shop's shelf; customers buy them and
// pay into the till, and the player collects the coins into the stored money, every one
// accounted for. The chickens all come home, and after a restart on the same save the
// money and the buildings are as they were; on a Spanish device the level's labels read
// in Spanish.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "core/pool.h"
#include "core/stack.h"
#include "farm/animal.h"
#include "farm/factory.h"
#include "farm/shepherd.h"
#include "game/game.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "player/camera_rig.h"
#include "player/player.h"
#include "rewards/reward.h"
#include "shared/hud.h"
#include "shared/mark.h"
#include "shared/world_labels.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/city.h"
#include "town/customer.h"
#include "town/road.h"
#include "town/store.h"
#include "town/unlock_level.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

using test::Buy;
using test::Named;
using test::Session;

int AnimalsInLevel(Session& s) {
  std::vector<Animal*> all;
  s.city()->GetComponentsInChildren(all, false);
  return static_cast<int>(all.size());
}

TEST(FarmWalk, ChickensToTheFactoryEggsToTheShopCoinsToTheSave) {
  test::TempDir dir("hayloft-e2e");
  const fs::path& save = dir.path;
  int money = 0;
  {
    Session run(save);
    ASSERT_TRUE(run.booted());
    run.Frames(90);  // the cover lifts
    ASSERT_NE(run.player(), nullptr);
    ASSERT_TRUE(run.player()->enabled());
    EXPECT_EQ(Data::money(), 25) << "a new game's coins: the egg factory and the egg shop";
    EXPECT_EQ(run.player()->money->count(), 25);
    const int animals = AnimalsInLevel(run);
    EXPECT_GE(animals, 6);

    auto* factory = Named<Factory>(run, "EggFactory1");
    auto* shop = Named<Store>(run, "Shop1");
    ASSERT_TRUE(factory && shop);
    ASSERT_TRUE(Buy(run, factory)) << "the egg factory bought";
    EXPECT_EQ(Data::money(), 15);
    ASSERT_TRUE(Buy(run, shop)) << "the egg shop bought";
    EXPECT_EQ(Data::money(), 0);
    EXPECT_EQ(run.player()->money->count(), 0);

    // Past the flock: the ring catches what it touches.
    Shepherd* ring = run.player()->GetComponentInChildren<Shepherd>();
    ASSERT_NE(ring, nullptr);
    std::vector<Animal*> chickens;
    run.city()
        ->transform()
        ->Find("Chickens1")
        ->gameObject()
        ->GetComponentsInChildren(chickens, false);
    ASSERT_GE(chickens.size(), 4u);
    for (Animal* a : chickens) run.WalkTo(a->transform()->position(), 0.8f, 240);
    const int caught = static_cast<int>(ring->animals.size());
    ASSERT_GE(caught, 3) << "chickens follow in the ring";

    // Into the paddock: the factory takes each one in turn and lays an egg for it.
    Paddock* pen = factory->paddock.get();
    // Round the pen's east side to its gate in the south fence, and in.
    const Vec3 at = pen->transform()->position();
    for (Vec3 step : {Vec3{3.5f, 0, 4}, Vec3{3.5f, 0, -4.5f}, Vec3{0, 0, -4.5f}})
      ASSERT_TRUE(run.WalkTo(at + step, 0.8f)) << "on the way round the pen";
    ASSERT_TRUE(run.WalkTo(at, 1.0f)) << "reached the paddock";
    run.WaitFor([&] { return ring->isEmpty(); }, 4);
    ASSERT_TRUE(ring->isEmpty()) << "the ring emptied into the paddock";
    Stack* out = factory->output.get();
    ASSERT_TRUE(run.WaitFor([&] { return out->count() >= caught; }, 3.0f * caught))
        << "an egg for every chicken";
    EXPECT_EQ(out->count(), caught);
    EXPECT_TRUE(pen->animals.empty());

    // The eggs to the shop's shelf, a load at a time.
    Stack* carry = run.player()->stack.get();
    Stack* shelf = shop->input.get();
    int stocked = 0;
    while (out->count() > 0) {
      ASSERT_TRUE(run.WalkTo(out->transform()->position(), 1.0f)) << "reached the output";
      ASSERT_TRUE(run.WaitFor([&] { return carry->isFull() || out->count() == 0; }, 4));
      int load = carry->count();
      ASSERT_GT(load, 0);
      ASSERT_TRUE(run.WalkTo(shelf->transform()->position(), 1.0f)) << "reached the shelf";
      ASSERT_TRUE(run.WaitFor([&] { return carry->count() == 0; }, 4)) << "the shelf took them";
      stocked += load;
    }
    EXPECT_GE(stocked, caught) << "a chicken caught again on the way home lays again";

    // Out of the way while the customers buy, then to the till for the coins (the walk
    // may pass the till and take some on the way).
    ASSERT_TRUE(run.WalkTo({0, 0, -12}, 1.0f));
    Stack* till = shop->money.get();
    ASSERT_TRUE(run.WaitFor([&] { return shelf->count() == 0; }, 60)) << "sold out";
    run.Frames(600);  // the last customers pay coin by coin
    EXPECT_GT(till->count() + Data::money(), 0) << "paid into the till";
    ASSERT_TRUE(run.WalkTo(till->transform()->position(), 1.0f)) << "reached the till";
    ASSERT_TRUE(run.WaitFor([&] { return till->count() == 0; }, 6)) << "collected";
    run.Frames(60);
    // A customer still waiting at the counter for the rest of its wish has not paid yet.
    int unpaid = 0;
    for (const Ref<Customer>& c : shop->customers)
      if (c->road->mode == Mode::In && !c->stack->isFull()) unpaid += c->stack->count();
    const int cost = Pool::active()->GetPrefab(ItemType::Egg)->cost;
    EXPECT_GT(cost, 0);
    EXPECT_EQ(Data::money(), cost * (stocked - unpaid)) << unpaid << " eggs not yet paid for";
    EXPECT_EQ(run.player()->money->count(), Data::money());
    money = Data::money();

    ASSERT_TRUE(run.WaitFor(
        [&] {
          return std::all_of(chickens.begin(), chickens.end(),
                             [](Animal* a) { return a->inZone && !a->isWalkingHome(); });
        },
        20))
        << "every chicken grazes at home again";
    EXPECT_EQ(AnimalsInLevel(run), animals) << "the level keeps its animals";
    run.Frames(120);  // the save commits within a second
  }
  {
    Session again(save);
    ASSERT_TRUE(again.booted());
    again.Frames(90);
    EXPECT_EQ(Data::money(), money) << "no second gift";
    EXPECT_EQ(again.player()->money->count(), money);
    EXPECT_EQ(Named<Factory>(again, "EggFactory1")->level(), 1);
    EXPECT_EQ(Named<Store>(again, "Shop1")->level(), 1);
  }
}

// The device's language as the desktop reads it, for one test.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* locale) {
    if (const char* old = getenv("LC_ALL")) old_ = old;
    setenv("LC_ALL", locale, 1);
  }
  ~ScopedLocale() {
    if (old_)
      setenv("LC_ALL", old_->c_str(), 1);
    else
      unsetenv("LC_ALL");
  }

 private:
  std::optional<std::string> old_;
};

TEST(FarmWalk, ASpanishDeviceReadsTheLevelInSpanish) {
  ScopedLocale spanish("es_ES.UTF-8");
  test::TempDir dir("hayloft-e2e");
  Session run(dir.path);
  ASSERT_TRUE(run.booted());
  run.Frames(90);  // the level is built behind the cover, after the translator started
  ASSERT_NE(run.player(), nullptr);
  EXPECT_EQ(run.player()->maxText->text, "MÁX");
  // A building's label is rewritten when the city first shows the building.
  std::vector<UnlockLevel*> unlocks;
  Game::active()->city->GetComponentsInChildren(unlocks, true);
  ASSERT_EQ(unlocks.size(), 1u);
  unlocks[0]->Show();
  std::vector<TextLabel*> labels;
  Game::active()->city->GetComponentsInChildren(labels, false);
  std::vector<std::string> texts;
  for (TextLabel* l : labels) {
    if (l->gameObject()->CompareTag("IgnoreTranslate")) continue;  // costs, gifts, countdowns
    // A reward pad shown now reads its own word; whether it shows is the zone's business.
    if (l->GetComponentInParent<Reward>())
      EXPECT_EQ(l->text, "Gratis");
    else
      texts.push_back(l->text);
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"MÁX", "Siguiente nivel"}));
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

// The authored camera rig at the default zoom, in portrait: about 18 units of ground
// across at the player, the player a little below the middle, and ground in every
// corner (no horizon in play).
TEST(FarmView, DefaultZoomShowsEighteenUnitsAcrossAndNoHorizon) {
  test::TempDir dir("hayloft-e2e");
  Session s(dir.path / "save");
  ASSERT_TRUE(s.booted());
  s.Frames(90);  // the cover lifts
  ASSERT_NE(s.player(), nullptr);
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  Vec3 at = s.player()->transform()->position();
  Vec3 screen = cam->WorldToScreenPoint(at);
  float w = static_cast<float>(CurrentEngine().render.screenWidth());
  float h = static_cast<float>(CurrentEngine().render.screenHeight());
  // The ground under the screen's left and right edges at the player's row.
  auto ground = [&](float x, float y) {
    Ray r = cam->ScreenPointToRay({x, y});
    EXPECT_LT(r.direction.y, -0.1f) << "looking down at " << x << ", " << y;
    return r.GetPoint((at.y - r.origin.y) / r.direction.y);
  };
  float across = Vec3::Distance(ground(0, screen.y), ground(w, screen.y));
  EXPECT_NEAR(across, 18, 1.5f);
  EXPECT_GT(screen.y / h, 0.32f) << "the player stays in view";
  EXPECT_LT(screen.y / h, 0.48f) << "below the middle, so more lies ahead";
  EXPECT_NEAR(screen.x / w, 0.5f, 0.02f);
  // Every corner of the view meets the lawn, well inside its edge.
  Ground* lawn = CurrentEngine().render.ground();
  for (Vec2 corner : {Vec2{0, 0}, Vec2{w, 0}, Vec2{0, h}, Vec2{w, h}}) {
    Vec3 p = ground(corner.x, corner.y);
    if (lawn) {
      Bounds b = lawn->bounds();
      EXPECT_LT(std::fabs(p.x - b.center.x), b.extents.x)
          << "corner " << corner.x << ", " << corner.y;
      EXPECT_LT(std::fabs(p.z - b.center.z), b.extents.z)
          << "corner " << corner.x << ", " << corner.y;
    }
  }
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

// A new game at the nearest zoom: the first purchase invites itself, the tutorial's arrow
// standing on it. Its pay pad and cost stand on the first screen, clear of the money panel
// at the top and of the thumb's stick at the bottom, so no off-screen arrow is needed; and
// the chickens it will take are in view too.
TEST(FarmView, TheFirstScreenShowsTheFirstPadItsCostAndTheChickens) {
  test::TempDir dir("hayloft-e2e");
  Session s(dir.path / "save");
  ASSERT_TRUE(s.booted());
  Data::Set("Zoom", 0);
  CameraRig::active()->UpdateZoom(0);
  s.Frames(90);  // the cover lifts
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  // The tutorial leads a new game; the build marker waits until it is done.
  Mark* mark = Game::active()->hud->tutorial.get();
  EXPECT_FALSE(Game::active()->hud->build->enabled());
  ASSERT_TRUE(mark->enabled() && mark->target) << "a new game points at its first purchase";
  auto* pad = Named<Building>(s, "EggFactory1")->payPad.get();
  Vec3 off = mark->target->position() - pad->transform()->position();
  EXPECT_LT(off.Length(), 0.01f) << "the tutorial's spot is the first pad";

  float w = static_cast<float>(CurrentEngine().render.screenWidth());
  float h = static_cast<float>(CurrentEngine().render.screenHeight());
  // What the interface leaves free of the world, from the bottom: the stick's ring ends
  // about 600 reference pixels up, the money panel ends about 190 below the top.
  auto inView = [&](Vec3 world) {
    Vec3 p = cam->WorldToScreenPoint(world);
    return p.x > 0.04f * w && p.x < 0.96f * w && p.y > h * 600 / 1920 &&
           p.y < h * (1 - 200.0f / 1920);
  };
  Vec3 at = pad->transform()->position();
  for (Vec3 corner :
       {Vec3{-1.5f, 0, -1.5f}, Vec3{1.5f, 0, -1.5f}, Vec3{-1.5f, 0, 1.5f}, Vec3{1.5f, 0, 1.5f}})
    EXPECT_TRUE(inView(at + corner)) << "the pad's corner " << corner.x << ", " << corner.z;
  EXPECT_TRUE(inView(pad->costText->transform()->position())) << "its cost";
  EXPECT_EQ(pad->costText->text, "<sprite=0>\n10");
  EXPECT_FALSE(mark->canvas->enabled()) << "no arrow: the pad is on the screen";

  std::vector<Animal*> chickens;
  s.city()->transform()->Find("Chickens1")->gameObject()->GetComponentsInChildren(chickens, false);
  ASSERT_GE(chickens.size(), 4u);
  int seen = 0;
  for (Animal* a : chickens) seen += inView(a->transform()->position()) ? 1 : 0;
  EXPECT_EQ(seen, static_cast<int>(chickens.size())) << "the flock in view";
}

// Arriving in level 2: its first purchase, its cost and the portal (an arch seen from
// the front, not edge on) stand on the first screen, and the gate the player came
// through lies clear of the thumb's stick at the bottom centre.
TEST(FarmView, LevelTwosFirstScreenShowsItsPadThePortalAndTheGateBesideTheStick) {
  test::TempDir dir("hayloft-e2e");
  Session s(dir.path / "save");
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  Data::SetLevel(1);
  Game::active()->Load();
  s.Frames(120);
  ASSERT_EQ(s.city()->name(), "Farm2");
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  float w = static_cast<float>(CurrentEngine().render.screenWidth());
  float h = static_cast<float>(CurrentEngine().render.screenHeight());
  auto screen = [&](Vec3 world) { return cam->WorldToScreenPoint(world); };
  auto inView = [&](Vec3 world) {
    Vec3 p = screen(world);
    return p.x > 0.04f * w && p.x < 0.96f * w && p.y > h * 600 / 1920 &&
           p.y < h * (1 - 200.0f / 1920);
  };
  Mark* mark = Game::active()->hud->build.get();
  ASSERT_TRUE(mark->enabled() && mark->target);
  auto* pad = mark->target->GetComponent<PayPad>();
  ASSERT_NE(pad, nullptr);
  Vec3 at = pad->transform()->position();
  for (Vec3 corner :
       {Vec3{-1.5f, 0, -1.5f}, Vec3{1.5f, 0, -1.5f}, Vec3{-1.5f, 0, 1.5f}, Vec3{1.5f, 0, 1.5f}})
    EXPECT_TRUE(inView(at + corner))
        << pad->owner()->name() << "'s pad corner " << corner.x << ", " << corner.z;
  EXPECT_TRUE(inView(pad->costText->transform()->position())) << "its cost";

  Transform* portal = s.city()->transform()->Find("Portal2");
  ASSERT_NE(portal, nullptr);
  Vec3 left = portal->Find("PostL")->position(), right = portal->Find("PostR")->position();
  EXPECT_TRUE(inView(left) && inView(right)) << "both posts of the portal";
  EXPECT_GT(std::fabs(screen(left).x - screen(right).x), w * 0.1f)
      << "the arch seen from the front";

  // The stick's ring: a fifth of the width either side of the centre, up to about 600
  // reference pixels from the bottom.
  auto underStick = [&](Vec3 world) {
    Vec3 p = screen(world);
    return std::fabs(p.x - w * 0.5f) < w * 0.2f && p.y < h * 600 / 1920;
  };
  Transform* gate = s.city()->transform()->Find("Gate2/Kit/Arch");
  ASSERT_NE(gate, nullptr);
  for (const char* pillar : {"PillarL", "PillarR", "CapL", "CapR"}) {
    Vec3 p = gate->Find(pillar)->position();
    EXPECT_FALSE(underStick(p)) << "the gate's " << pillar << " under the stick";
    EXPECT_GT(screen(p).y, 0) << "the gate's " << pillar << " on the screen";
  }
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

// Buying with full hands: on the egg shop's pay pad with a full pile of eggs, MAX sits on
// the pile's top and the pad's cost above MAX, none of them printed over another or over
// the eggs; once the player walks off, the cost is back over its pad.
TEST(FarmView, OnAPayPadWithAFullPileTheLabelsStackAboveThePile) {
  test::TempDir dir("hayloft-e2e");
  Session s(dir.path / "save");
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  // The factory bought with eggs waiting, the shop's pad out, no coins to pay it with.
  Data::Set("EggFactory1", 1);
  Data::Set("EggFactory1Output", 8);
  Data::Set("Farm1marked", 1);
  Data::SetMoney(0);
  Game::active()->Load();
  s.Frames(120);
  auto* factory = Named<Factory>(s, "EggFactory1");
  auto* shop = Named<Store>(s, "Shop1");
  ASSERT_TRUE(factory && shop);
  Stack* carry = s.player()->stack.get();
  ASSERT_TRUE(s.WalkTo(factory->output->transform()->position(), 1.0f));
  ASSERT_TRUE(s.WaitFor([&] { return carry->isFull(); }, 4)) << "a full pile";
  PayPad* pad = shop->payPad.get();
  ASSERT_TRUE(pad->gameObject()->activeInHierarchy());
  const Vec3 padAt = pad->transform()->position();
  ASSERT_TRUE(s.WalkTo(padAt, 0.3f));
  s.Frames(30);
  // At a run he slides on past the middle; he steps back onto it at a walk.
  for (int i = 0; i < 300; ++i) {
    Vec3 d = padAt - s.player()->transform()->position();
    d.y = 0;
    if (d.Length() < 0.1f) break;
    d = d.Normalized() * 0.1f;
    s.thumb().Hold({d.x, d.z});
    s.Frames(1);
  }
  s.thumb().Release();
  s.Frames(30);
  ASSERT_LT((s.player()->transform()->position() - padAt).Length(), 0.3f) << "in the middle";

  Camera* cam = Camera::main();
  Vec3 up = cam->transform()->rotation() * Vec3::Up();
  Vec3 right = cam->transform()->rotation() * Vec3::Right();
  // The eggs as drawn: their renderers' boxes seen along the camera's axes.
  std::vector<Renderer*> eggs;
  carry->GetComponentsInChildren(eggs, false);
  ASSERT_FALSE(eggs.empty());
  ScreenBox pile{1e9f, 1e9f, -1e9f, -1e9f};
  for (Renderer* r : eggs) {
    // An egg is a unit sphere scaled upright: its outline's reach along a direction.
    Vec3 c = r->transform()->position(), k = r->transform()->lossyScale();
    auto reach = [&](Vec3 d) {
      return 0.5f *
             std::sqrt(k.x * k.x * d.x * d.x + k.y * k.y * d.y * d.y + k.z * k.z * d.z * d.z);
    };
    float x = Vec3::Dot(c, right), y = Vec3::Dot(c, up), rx = reach(right), ry = reach(up);
    pile = {std::min(pile.left, x - rx), std::min(pile.bottom, y - ry),
            std::max(pile.right, x + rx), std::max(pile.top, y + ry)};
  }
  TextLabel* max = s.player()->maxText.get();
  ASSERT_TRUE(max->isActiveAndEnabled()) << "MAX over the full pile";
  ScreenBox maxBox = LabelSpacer::BoxOf(*cam, *max);
  ScreenBox cost = LabelSpacer::BoxOf(*cam, *pad->costText);
  EXPECT_GE(maxBox.bottom, pile.top) << "MAX above the pile's top";
  EXPECT_LT(maxBox.bottom, pile.top + 0.5f) << "and on it";
  EXPECT_FALSE(cost.Meets(pile)) << "the cost clear of the eggs";
  EXPECT_FALSE(cost.Meets(maxBox)) << "and of MAX";
  EXPECT_GE(cost.bottom, maxBox.top) << "above them";

  ASSERT_TRUE(s.WalkTo(padAt + Vec3{0, 0, -7}, 1.0f));
  s.Frames(30);
  Vec3 home = pad->transform()->TransformPoint({0, 2.2f, 0});
  EXPECT_LT((pad->costText->transform()->position() - home).Length(), 1e-4f) << "back over the pad";
}

}  // namespace
}  // namespace hl
