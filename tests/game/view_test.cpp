// The camera rig: zoom steps and framings, following and turning with critical damping,
// the fly-over and its way back, and the debug viewpoint on its key.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/data.h"
#include "platform/engine.h"
#include "platform/render/render.h"
#include "player/camera_rig.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

// Compares axis by axis, so a failure names the axis that is off. An eps of 0 asks for exact
// equality.
void ExpectVec(Vec3 got, Vec3 want, float eps = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

// A rig with its camera. Stored settings are written before: it takes its zoom at creation.
CameraRig* MakeRig(GameWorld& w, bool orthographic = true) {
  // The rig's cam field refers to its child by name, through "$Camera", so both must be built from
  // the same JSON. When the build yields no object, the result is null.
  GameObject* g =
      w.Build(std::string(R"({"name": "Rig", "components": {"CameraRig": {"cam": "$Camera"}},
      "children": [{"name": "Camera", "components": {"Camera": {"orthographic": )") +
              (orthographic ? "true" : "false") + "}}}]}");
  return g ? g->GetComponent<CameraRig>() : nullptr;
}

// The pointers stay null until a test calls Make itself. It is not done in SetUp, so that a test
// can first store the settings the rig reads at its creation.
class ViewTest : public ::testing::Test {
 protected:
  GameWorld w;
  CameraRig* view = nullptr;
  Camera* cam = nullptr;
  Transform* rig = nullptr;
  Transform* player = nullptr;

  void Make() {
    view = MakeRig(w);
    ASSERT_NE(view, nullptr);
    cam = view->cam.get();
    rig = view->transform();
    player = w.Make("Player")->transform();
  }
  // The hook is static and outlives this test's world; left set, it would carry over into the next
  // test.
  void TearDown() override { DebugViewpoint::player = nullptr; }
};

TEST(CameraRig, StoredZoomPicksAStepAndCreativeModeItsOwn) {
  struct Case {
    int zoom;  // -100: nothing stored
    bool creative;
    float want;
  } cases[] = {{-100, false, 20}, {0, false, 18}, {2, false, 22},
               {0, true, 16},     {2, true, 16},  {7, false, 22}};
  // Without a stored zoom the size is 20, the stored 7 gives the same 22 as step 2, and creative
  // mode gives 16 whatever is stored.
  for (const Case& c : cases) {
    SCOPED_TRACE("Zoom " + std::to_string(c.zoom) + (c.creative ? ", creative" : ""));
    GameWorld w;
    if (c.zoom != -100) Data::Set("Zoom", c.zoom);
    Data::SetCreative(c.creative);
    CameraRig* v = MakeRig(w);
    EXPECT_FLOAT_EQ(v->zoom(), c.want);
    EXPECT_FLOAT_EQ(v->cam->orthographicSize, c.want) << "set at creation, before any frame";
  }
}

TEST_F(ViewTest, FramingsScaleTheZoomAndTurnTheRig) {
  // Step 2 is a zoom of 22, and the sizes below are shares of it: 8.8 is 0.4, 13.2 is 0.6, 6.6 is
  // 0.3, and PlayMode takes the whole.
  Data::Set("Zoom", 2);
  Make();
  struct Case {
    const char* name;
    void (*mode)(CameraRig&, float);
    float size;
    Vec3 euler;
  } cases[] = {
      {"MilkMode", [](CameraRig& v, float d) { v.MilkMode(d); }, 8.8f, {0, 60, 0}},
      {"BucketMode", [](CameraRig& v, float d) { v.BucketMode(d); }, 13.2f, {0, 70, 0}},
      {"ZoomMilkMode", [](CameraRig& v, float d) { v.ZoomMilkMode(d); }, 6.6f, {-25, 180, 0}},
      {"PlayMode", [](CameraRig& v, float d) { v.PlayMode(d); }, 22, {0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One rig runs through all the cases, so each starts at the size the last one left: MilkMode
    // passes 15.4 on its way from 22 to 8.8, BucketMode then 11 on its way to 13.2.
    float before = cam->orthographicSize;
    c.mode(*view, 1.0f);
    w.Advance(0.5f);
    // InOutSine: halfway in time is halfway in value.
    EXPECT_NEAR(cam->orthographicSize, (before + c.size) / 2, 0.3f);
    w.Advance(0.55f);
    EXPECT_NEAR(cam->orthographicSize, c.size, 1e-4f);
    // Directions are compared, not angles, since different Euler angles can mean the same turn;
    // forward and up together fix it.
    Quat want = Quat::Euler(c.euler);
    ExpectVec(rig->forward(), want * Vec3::Forward());
    ExpectVec(rig->up(), want * Vec3::Up());
  }
}

TEST(CameraRig, UpdateZoomRunsOnRealTimeForEitherProjection) {
  for (bool orthographic : {true, false}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    GameWorld w;
    CameraRig* v = MakeRig(w, orthographic);
    Camera* c = v->cam.get();
    // The same checks then read whichever field the projection uses.
    float& size = orthographic ? c->orthographicSize : c->fieldOfView;
    EXPECT_FLOAT_EQ(size, 20);
    Data::Set("Zoom", 0);
    w.engine.clock.timeScale = 0;  // a paused game still zooms
    v->UpdateZoom(0.5f);
    w.Advance(0.25f);
    // Halfway through the 0.5 s the size must have left 20 without having reached 18, which rules
    // out a jump.
    EXPECT_GT(size, 18.01f);
    EXPECT_LT(size, 19.99f);
    w.Advance(0.3f);
    EXPECT_FLOAT_EQ(size, 18);
  }
}

TEST_F(ViewTest, SetTargetJumpsAndThenTheRigGlidesCriticallyDamped) {
  Make();
  player->SetPosition({100, 0, 50});
  view->SetTarget(player);
  ExpectVec(rig->position(), {100, 0, 50}, 0);

  player->SetPosition({110, 0, 50});
  float last = 100;
  for (int frame = 1; frame <= 120; ++frame) {
    w.Frame();
    float x = rig->position().x;
    EXPECT_GE(x, last) << "frame " << frame;
    EXPECT_LE(x, 110) << "never passes the target, frame " << frame;
    last = x;
    // A critically damped step after one smoothing time (0.25 s): 1 - 3 e^-2 of the way.
    if (frame == 15) {
      // With a smoothing time of 0.25 s the exponent at 15 frames is 2, and 1 - 3 e^-2 is about
      // 0.594: the rig should be near 105.94.
      EXPECT_NEAR(x - 100, 10 * (1 - 3 * std::exp(-2.0f)), 0.2f);
    }
  }
  EXPECT_NEAR(last, 110, 1e-3f);
  EXPECT_FLOAT_EQ(rig->position().z, 50);
}

TEST_F(ViewTest, TheRigTurnsTowardsItsLookTarget) {
  Make();
  Transform* barn = w.Make("Barn")->transform();
  barn->SetPosition({20, 0, 0});
  view->look = barn;
  // No move target is set, so the rig only turns, and the barn on the x axis makes the wanted
  // direction exactly {1, 0, 0}.
  w.Advance(3);
  ExpectVec(rig->forward(), {1, 0, 0}, 1e-3f);
}

TEST_F(ViewTest, ShowFliesOverStaysAndComesBackToWhereThePlayerStood) {
  Make();
  view->SetTarget(player);
  Transform* sight = w.Make("Sight")->transform();
  sight->SetPosition({0, 0, 30});
  player->SetPosition({6, 0, 0});
  w.Frame();  // the rig lags a little behind the player
  // The lag matters: it keeps the rig's own place at the start of the show apart from the player's
  // 6, so the landing check can tell which one the way back aims for.
  ASSERT_LT(rig->position().x, 5.9f);
  int calls = 0;
  Vec3 landed;
  view->Show(sight, 1, 2.5f, [&] {
    ++calls;
    landed = rig->position();
  });
  EXPECT_FALSE(view->enabled()) << "following stops at once";
  player->SetPosition({-20, 0, 0});  // the player walks off meanwhile

  w.Advance(1.1f);
  ExpectVec(rig->position(), {0, 0, 30});
  w.Advance(2.3f);  // 3.4 s: still staying
  ExpectVec(rig->position(), {0, 0, 30});
  // The callback belongs to the end of the way back, not to the arrival at the sight.
  EXPECT_EQ(calls, 0);
  w.Advance(1.2f);  // 4.6 s: fly 1 + stay 2.5 + fly 1
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(view->enabled());
  // Read inside the callback, before following moves the rig on: it lands where the player stood
  // when Show was called, not at -20.
  ExpectVec(landed, {6, 0, 0});

  // Following again, it glides on to where the player is now.
  w.Advance(2);
  ExpectVec(rig->position(), {-20, 0, 0}, 1e-2f);
  EXPECT_EQ(calls, 1);
}

TEST_F(ViewTest, ARigDestroyedDuringAShowCallsNothing) {
  Make();
  Transform* sight = w.Make("Sight")->transform();
  bool called = false;
  view->Show(sight, 0.5f, 0.5f, [&] { called = true; });
  Destroy(view->gameObject());
  // Longer than the whole show of 0.5 s out, 0.5 s stay and 0.5 s back, so a callback still
  // pending would have run by now.
  w.Advance(2);
  EXPECT_FALSE(called);
}

TEST_F(ViewTest, TheViewpointKeyVisitsTheViewpointForFiveSeconds) {
  Make();
  view->SetTarget(player);
  auto* marker = w.Make<DebugViewpoint>("DebugViewpoint");
  marker->transform()->SetPosition({40, 0, 40});
  DebugViewpoint::player = [] { return CurrentScene().Find("Player")->transform(); };

  w.Advance(1);
  ExpectVec(rig->position(), Vec3::Zero());  // nothing without the key
  w.Key(' ');                                // the livestock truck's key
  w.Frame();
  EXPECT_EQ(view->move.get(), player) << "one key, one command";
  w.Key('v');
  w.Frame();
  EXPECT_EQ(view->move.get(), marker->transform());
  ExpectVec(rig->position(), {40, 0, 40});  // a jump, not a glide
  // With the frame after the key this makes about 4.92 s, just short of the five; the next 0.2 s
  // passes them.
  w.Advance(4.9f);
  EXPECT_EQ(view->move.get(), marker->transform());
  w.Advance(0.2f);
  EXPECT_EQ(view->move.get(), player);
  // The way back is a jump too: a glide from {40, 0, 40} could not have arrived in the tenth of a
  // second or so since the visit ended.
  ExpectVec(rig->position(), Vec3::Zero());
}

}  // namespace
}  // namespace hl
