// The player kept in sight under the game's camera: a house between the camera and him
// fades whole while it hides him and comes back when he walks out; what stands beside
// him, or only before his feet, stays solid, and so do animals walking past.
#include "player/occluder_fade.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "support/world.h"

namespace hl {
namespace {

class Occluders : public ::testing::Test {
 protected:
  test::World w;
  Camera* cam = nullptr;
  OccluderFade fades;
  GameObject* farmer = nullptr;

  void SetUp() override {
    // The game's rig: orthographic, 50 degrees down, looking along +z.
    cam = w.Make<Camera>("Camera");
    cam->transform()->SetPosition({0, 30.64f, -22.21f});
    cam->transform()->SetEulerAngles({50, 0, 0});
    cam->orthographic = true;
    cam->orthographicSize = 16;
    farmer = w.Make("Farmer");
    auto* body = w.Make<MeshRenderer>("Body", farmer->transform());
    body->SetMesh("Capsule");
    body->transform()->SetLocalPosition({0, 1.65f, 0});
    body->transform()->SetLocalScale({1, 1.65f, 1});
  }
  // A solid thing: a collider on its root and its parts drawn below it.
  GameObject* House(Vec3 at) {
    GameObject* h = w.Make("House");
    h->transform()->SetPosition(at);
    h->AddComponent<BoxCollider>()->size = {4, 5, 4};
    auto* walls = w.Make<MeshRenderer>("Walls", h->transform());
    walls->SetMesh("BevelBox");
    walls->transform()->SetLocalPosition({0, 1.5f, 0});
    walls->transform()->SetLocalScale({4, 3, 4});
    GameObject* roof = w.Make("Roof", h->transform());
    roof->transform()->SetLocalPosition({0, 3.5f, 0});
    auto* slope = w.Make<MeshRenderer>("Slope", roof->transform());
    slope->SetMesh("Prism");
    slope->transform()->SetLocalScale({4.4f, 2, 4.4f});
    return h;
  }
  std::vector<MeshRenderer*> Parts(GameObject* g) {
    std::vector<MeshRenderer*> parts;
    g->GetComponentsInChildren(parts);
    return parts;
  }
  // Half a second of frames with the farmer at `feet`.
  void StandAt(Vec3 feet) {
    farmer->transform()->SetPosition(feet);
    std::vector<Vec3> seen{feet + Vec3{0, 1.5f, 0}, feet + Vec3{0, 3.3f, 0}};
    for (int i = 0; i < 30; ++i) {
      w.Frame();
      fades.Update(*cam, seen, farmer->transform(), test::World::kFrame);
    }
  }
};

TEST_F(Occluders, AHouseBetweenTheCameraAndTheFarmerFadesWholeAndComesBackWhenHeLeaves) {
  GameObject* house = House({0, 0, 0});
  // Behind its back wall, where from the camera only the roof's eaves cover him.
  StandAt({0, 0, 3.5f});
  for (MeshRenderer* part : Parts(house))
    EXPECT_NEAR(part->fade, fades.fade, 1e-3f) << part->name() << ": the whole house fades";
  for (MeshRenderer* part : Parts(farmer)) EXPECT_EQ(part->fade, 0) << "never the farmer";
  StandAt({0, 0, -4});  // in front of it
  for (MeshRenderer* part : Parts(house)) EXPECT_EQ(part->fade, 0) << part->name();
}

TEST_F(Occluders, WhatItFadedIsWholeAgainWhenThePlayerGoes) {
  GameObject* house = House({0, 0, 0});
  auto gone = std::make_unique<OccluderFade>();
  farmer->transform()->SetPosition({0, 0, 3.5f});
  std::vector<Vec3> seen{{0, 1.5f, 3.5f}, {0, 3.3f, 3.5f}};
  for (int i = 0; i < 30; ++i) {
    w.Frame();  // the house is seen
    gone->Update(*cam, seen, farmer->transform(), test::World::kFrame);
  }
  ASSERT_GT(Parts(house)[0]->fade, 0);
  gone.reset();  // the player is destroyed with his level; the house stands on a moment
  for (MeshRenderer* part : Parts(house)) EXPECT_EQ(part->fade, 0) << part->name();
}

TEST_F(Occluders, WhatDoesNotStandBetweenStaysSolid) {
  struct Case {
    const char* what;
    Vec3 house, farmer;
  };
  const Case cases[] = {
      {"beside him", {6, 0, 0}, {0, 0, 3}},
      {"behind him, farther from the camera", {0, 0, 6}, {0, 0, 2}},
      {"far behind the farmer's back and to the side", {-8, 0, 10}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* house = House(c.house);
    StandAt(c.farmer);
    for (MeshRenderer* part : Parts(house)) EXPECT_EQ(part->fade, 0) << part->name();
    house->SetActive(false);
  }
}

TEST_F(Occluders, ALowFenceAPassingAnimalOrAPasserByNeverFades) {
  // A rail before his feet: from his middle up he is seen over it.
  auto* rail = w.Make<MeshRenderer>("Rail");
  rail->gameObject()->AddComponent<BoxCollider>();
  rail->SetMesh("Cube");
  rail->transform()->SetPosition({0, 0.6f, -0.6f});
  rail->transform()->SetLocalScale({4, 0.2f, 0.16f});
  // A cow right in the way: it walks on by itself.
  GameObject* cow = w.Make("Cow");
  cow->AddComponent<Rigidbody>();
  cow->AddComponent<SphereCollider>();
  cow->transform()->SetPosition({0, 0, -1.5f});
  auto* body = w.Make<MeshRenderer>("Body", cow->transform());
  body->SetMesh("Sphere");
  body->transform()->SetLocalPosition({0, 1.6f, 0});
  body->transform()->SetLocalScale({2, 2.5f, 2});
  // Someone walking the road right in front of him: nothing solid, he walks on too.
  GameObject* walker = w.Make("Customer");
  walker->transform()->SetPosition({0, 0, -2.5f});
  auto* coat = w.Make<MeshRenderer>("Coat", walker->transform());
  coat->SetMesh("Capsule");
  coat->transform()->SetLocalPosition({0, 2.5f, 0});
  coat->transform()->SetLocalScale({1.2f, 1.5f, 1.2f});
  StandAt({0, 0, 0});
  EXPECT_EQ(rail->fade, 0);
  EXPECT_EQ(body->fade, 0);
  EXPECT_EQ(coat->fade, 0);
}

}  // namespace
}  // namespace hl
