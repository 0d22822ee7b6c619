// The camera rig: zoom steps, framings, following and the fly-over.
#include <gtest/gtest.h>

#include "core/data.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "player/view.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

class ViewTest : public ::testing::Test {
 protected:
  GameWorld w;
  View* view = nullptr;
  Camera* cam = nullptr;
  Transform* target = nullptr;

  void Make() {
    GameObject* g = w.Build(R"({"name": "Rig", "components": {"View": {"cam": "$Camera"}},
        "children": [{"name": "Camera", "components": {"Camera": {"orthographic": true}}}]})");
    view = g->GetComponent<View>();
    cam = view->cam.get();
    target = w.Make("Target")->transform();
  }
};

TEST_F(ViewTest, ZoomStepsAndFramings) {
  Data::Set("Zoom", 2);
  Make();
  EXPECT_FLOAT_EQ(view->zoom(), 22);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 22) << "set at creation without a tween";
  view->MilkMode(0.5f);
  w.Advance(0.6f);
  EXPECT_NEAR(cam->orthographicSize, 8.8f, 1e-4);
  EXPECT_NEAR(view->transform()->eulerAngles().y, 60, 1e-3);
  view->PlayMode(0.5f);
  w.Advance(0.6f);
  EXPECT_NEAR(cam->orthographicSize, 22, 1e-4);
}

TEST_F(ViewTest, CreativeModeUsesItsOwnZoom) {
  Data::Set("Zoom", 0);
  Data::SetCreative(true);
  Make();
  EXPECT_FLOAT_EQ(view->zoom(), 16);
}

TEST_F(ViewTest, SetTargetJumpsThenFollowsWithoutOvershoot) {
  Make();
  target->SetPosition({100, 0, 50});
  view->SetTarget(target);
  EXPECT_EQ(view->transform()->position(), Vec3(100, 0, 50)) << "no glide after SetTarget";
  target->SetPosition({110, 0, 50});
  float last = 100;
  for (int i = 0; i < 120; ++i) {
    w.Frame();
    float x = view->transform()->position().x;
    EXPECT_GE(x, last - 1e-4f);
    EXPECT_LE(x, 110 + 1e-4f) << "never passes the target";
    last = x;
  }
  EXPECT_NEAR(last, 110, 1e-2);
}

TEST_F(ViewTest, ShowFliesOverAndBackToWhereThePlayerStood) {
  Make();
  view->SetTarget(target);
  Transform* sight = w.Make("Sight")->transform();
  sight->SetPosition({0, 0, 30});
  bool done = false;
  Vec3 landed;
  view->Show(sight, 1, 2.5f, [&] {
    done = true;
    landed = view->transform()->position();
  });
  target->SetPosition({-20, 0, 0});  // the player walks off meanwhile
  w.Advance(1.5f);
  EXPECT_NEAR(view->transform()->position().z, 30, 1e-3);
  w.Advance(2.0f);  // 3.5 s: on the way back
  EXPECT_FALSE(done);
  EXPECT_FALSE(view->enabled()) << "no following during the show";
  w.Advance(1.2f);  // 4.7 s: fly 1 + stay 2.5 + fly 1
  EXPECT_TRUE(done);
  EXPECT_TRUE(view->enabled());
  EXPECT_NEAR(landed.x, 0, 1e-3) << "back where the player stood when the show began";
  EXPECT_NEAR(landed.z, 0, 1e-3);
}

TEST_F(ViewTest, TheSpaceKeyVisitsTheViewpointForFiveSeconds) {
  Make();
  view->SetTarget(target);
  auto* marker = w.Make<Viewpointone>("Viewpointone");
  marker->transform()->SetPosition({40, 0, 40});
  Viewpointone::player = [this] { return target; };
  w.Key(' ');
  w.Frame();
  w.Frame();
  EXPECT_EQ(view->move.get(), marker->transform());
  w.Advance(5.1f);
  EXPECT_EQ(view->move.get(), target);
  Viewpointone::player = nullptr;
}

}  // namespace
}  // namespace hl
