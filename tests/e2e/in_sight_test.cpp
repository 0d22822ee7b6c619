// What the player sees of the levels as they ship: each pay pad shows what it builds
// beside its cost, every world label stays readable at the widest zoom, a house
// standing between the camera and the farmer fades while it hides him, and the animals
// of every level are drawn at the kit's one scale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building/building.h"
#include "building/pay_pad.h"
#include "core/data.h"
#include "farm/animal.h"
#include "game/game.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "player/camera_rig.h"
#include "player/player.h"
#include "support/session.h"
#include "support/temp_dir.h"
#include "town/city.h"

namespace hl {
namespace {

using test::Named;
using test::Session;

class InSight : public ::testing::Test {
 protected:
  test::TempDir dir{"hayloft-e2e"};
};

TEST_F(InSight, EachPayPadShowsThePictureOfWhatItBuilds) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  const std::pair<const char*, const char*> level1[] = {
      {"EggFactory1", "IconEgg"}, {"WoolFactory1", "IconWool"}, {"Shop1", "IconEgg"},
      {"WoolShop1", "IconWool"},  {"Kennel1", "heart"},         {"UpgradeStation1", "Arrow"}};
  const RenderWorld& render = CurrentEngine().render;
  for (auto [name, picture] : level1) {
    SCOPED_TRACE(name);
    Building* b = Named<Building>(s, name);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->payPad.get(), nullptr);
    b->Show();  // the city shows them in turn; the picture is there once the pad is
    s.Frames(2);
    ASSERT_TRUE(b->payPad->gameObject()->activeInHierarchy());
    SpriteRenderer* icon = b->payPad->icon.get();
    ASSERT_NE(icon, nullptr) << "the pad has its picture";
    ASSERT_GE(icon->sprite, 0);
    EXPECT_EQ(render.sprite(icon->sprite).name, picture);
    // Its face turned to the camera (the wool shop's pad is turned round with its shop),
    // and on the screen under the cost, not behind it.
    Camera* cam = Camera::main();
    EXPECT_GT(Vec3::Dot(icon->transform()->forward(), cam->transform()->forward()), 0.5f);
    Vec3 shown = cam->WorldToScreenPoint(icon->transform()->position());
    Vec3 cost = cam->WorldToScreenPoint(b->payPad->costText->transform()->position());
    EXPECT_LT(shown.y, cost.y);
    EXPECT_NEAR(shown.x, cost.x, 40) << "under it, not beside";
  }
  // The picture lies on the pad, next to the cost above it.
  PayPad* first = Named<Building>(s, "EggFactory1")->payPad.get();
  Vec3 pad = first->transform()->position(), shown = first->icon->transform()->position();
  EXPECT_LT(Vec3::Distance(Vec3{pad.x, 0, pad.z}, Vec3{shown.x, 0, shown.z}), 1.5f);
  EXPECT_TRUE(first->icon->isDrawn());
}

TEST_F(InSight, AtTheWidestZoomEveryLabelInViewIsReadable) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  CameraRig* rig = CameraRig::active();
  Data::Set("Zoom", static_cast<int>(rig->zooms.size()) - 1);
  rig->UpdateZoom(0);
  s.Frames(5);
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  ASSERT_FLOAT_EQ(cam->orthographicSize, static_cast<float>(rig->zooms.back()));
  const RenderWorld& render = CurrentEngine().render;
  // Pixels of a screen 1080 wide.
  const float toReference = 1080.0f / static_cast<float>(render.screenWidth());
  Vec3 up = cam->transform()->rotation() * Vec3::Up();
  int measured = 0;
  for (TextLabel* l : render.labels()) {
    if (!l->isActiveAndEnabled() || l->text.empty() || !l->faceCamera) continue;
    Vec3 at = l->transform()->position(), v = cam->WorldToViewportPoint(at);
    if (v.z <= 0 || v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) continue;
    Vec3 half = up * (l->size * l->transform()->lossyScale().y * 0.5f);
    float line = cam->WorldToScreenPoint(at + half).y - cam->WorldToScreenPoint(at - half).y;
    // A digit of DejaVu Sans Bold stands 1493 of its 2048 units; its line is 1901 + 483.
    float digit = line * toReference * 1493.0f / (1901 + 483);
    EXPECT_GE(digit, 28 - 0.1f) << l->gameObject()->transform()->parent()->name() << "/"
                                << l->name() << " \"" << l->text << "\"";
    ++measured;
  }
  EXPECT_GE(measured, 1) << "the first pad's cost at least is in view";
  PayPad* first = Named<Building>(s, "EggFactory1")->payPad.get();
  ASSERT_TRUE(first->costText->isActiveAndEnabled());
}

TEST_F(InSight, AHouseBetweenTheCameraAndTheFarmerFadesAndNotOtherwise) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  s.city()->ForceUnlock();
  s.Frames(60);
  Building* factory = Named<Building>(s, "EggFactory1");
  ASSERT_NE(factory, nullptr);
  Transform* house = factory->model.get();
  ASSERT_NE(house, nullptr);
  auto* walls = house->GetComponent<BoxCollider>();
  ASSERT_NE(walls, nullptr);
  std::vector<MeshRenderer*> parts;
  house->GetComponentsInChildren(parts);
  ASSERT_FALSE(parts.empty());
  auto faded = [&] {
    float least = 1;
    for (MeshRenderer* p : parts) least = std::min(least, p->fade);
    return least;
  };
  auto solid = [&] {
    float most = 0;
    for (MeshRenderer* p : parts) most = std::max(most, p->fade);
    return most;
  };
  // The camera looks along +z: behind the back wall, the house stands in the way.
  Vec3 centre = house->TransformPoint(walls->center);
  Vec3 half = walls->size * 0.5f;
  Transform* farmer = s.player()->transform();
  farmer->SetPosition({centre.x, 0, centre.z + half.z + 0.8f});
  s.Frames(30);
  EXPECT_GT(faded(), 0.4f) << "every part of the house fades";
  farmer->SetPosition({centre.x, 0, centre.z - half.z - 4});  // in front of its door
  s.Frames(30);
  EXPECT_EQ(solid(), 0) << "nothing hides him: the house is whole";
  farmer->SetPosition({centre.x + half.x + 6, 0, centre.z + half.z + 0.8f});  // off to the side
  s.Frames(30);
  EXPECT_EQ(solid(), 0);
}

// A level may place animals anywhere, but not resize them: a chicken stays smaller than
// the cow beside it only while every animal keeps its kit model's size (a baby its
// kit's 0.55).
TEST_F(InSight, EveryLevelsAnimalsKeepTheKitsOneScale) {
  Session s(dir.path);
  ASSERT_TRUE(s.booted());
  s.Frames(90);
  int levels = static_cast<int>(Game::active()->cityPrefabs.size());
  ASSERT_GT(levels, 0);
  for (int level = 0; level < levels; ++level) {
    Data::SetLevel(level);
    Game::active()->Load();
    s.Frames(150);  // arrived, and every animal popped in to its size
    ASSERT_NE(s.city(), nullptr);
    std::vector<Animal*> animals;
    s.city()->GetComponentsInChildren(animals, true);
    EXPECT_FALSE(animals.empty()) << s.city()->name();
    for (Animal* a : animals) {
      if (a->isSkin) continue;  // the farmer's own costume
      float kit = a->isBaby ? 0.55f : 1.0f;
      Vec3 scale = a->transform()->lossyScale();
      EXPECT_NEAR(scale.x, kit, 0.01f) << s.city()->name() << "/" << a->name();
      EXPECT_NEAR(scale.y, kit, 0.01f) << s.city()->name() << "/" << a->name();
    }
  }
}

}  // namespace
}  // namespace hl
