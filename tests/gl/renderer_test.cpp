// The GL renderer on Mesa's software rasteriser, read back pixel by pixel. Without a
// display each test runs itself again under `xvfb-run` (and skips when there is none).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backend/gl/gl_renderer.h"
#include "backend/gl/offscreen.h"
#include "platform/engine.h"
#include "support/xvfb.h"

namespace {

using namespace hl;

constexpr const char* kChildMark = "HAYLOFT_GL_TEST_CHILD";

bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv(kChildMark); }
using hl::test::HaveXvfb;

// Runs the current test in a child of this program under Xvfb, which must pass.
void RunUnderXvfb() {
  const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
  std::string cmd = std::string(kChildMark) + "=1 " + hl::test::XvfbRun() + "/proc/" +
                    std::to_string(static_cast<long>(getpid())) +
                    "/exe --gtest_filter=" + t->test_suite_name() + "." + t->name();
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Each test starts with this: the body runs only where there is a display.
#define HAYLOFT_NEED_DISPLAY()                                                           \
  if (!HaveDisplay()) {                                                                  \
    if (!HaveXvfb()) GTEST_SKIP() << "no display and no xvfb-run (Debian package xvfb)"; \
    RunUnderXvfb();                                                                      \
    return;                                                                              \
  }

float Luma(const std::vector<uint8_t>& rgba, int width, int height, Vec3 screen) {
  // Screen points count from the bottom; the read picture's rows from the top.
  int x = static_cast<int>(screen.x), y = height - 1 - static_cast<int>(screen.y);
  const uint8_t* p =
      &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
}

// A box on a lawn under a sun in front of it, seen from straight above: its shadow lies
// on the lawn beyond it. Each frame must show the shadow where the box and the sun are
// now, also when the frame before had drawn the same map (which the renderer keeps).
TEST(GlRenderer, ShadowsFollowTheirCasterAndTheSun) {
  HAYLOFT_NEED_DISPLAY();
  OffscreenContext context;
  std::string error;
  if (!context.Open(error)) GTEST_SKIP() << "no GL here: " << error;
  Engine engine;
  engine.log.echo = false;
  GameObject* cam = engine.scene.CreateObject("Camera");
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographicSize = 6;
  cam->transform()->SetPositionAndRotation({0, 20, 0}, Quat::Euler(90, 0, 0));
  GameObject* sun = engine.scene.CreateObject("Sun");
  sun->transform()->SetEulerAngles({45, 0, 0});  // down and towards +z
  sun->AddComponent<Light>();
  GameObject* lawn = engine.scene.CreateObject("Lawn");
  lawn->transform()->SetLocalScale({3, 1, 3});
  lawn->AddComponent<MeshRenderer>("Plane")->SetColor({0.5f, 0.75f, 0.35f});
  GameObject* box = engine.scene.CreateObject("Box");
  box->transform()->SetPosition({-2, 0.5f, 0});
  box->AddComponent<MeshRenderer>("Cube")->SetColor({0.8f, 0.3f, 0.3f});
  GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(error, 4)) << error;

  const int w = 200, h = 200;
  std::vector<uint8_t> rgba;
  auto shot = [&] {
    engine.Frame(1.0f / 60);
    renderer.Render(engine, w, h);
    context.Finish();
    int rw = 0, rh = 0;
    renderer.ReadPixels(rgba, rw, rh);
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
  };
  // Lawn one unit beyond a box's far side, and one unit on its near side.
  auto luma = [&](Vec3 boxAt, float dz) {
    return Luma(rgba, w, h, camera->WorldToScreenPoint(boxAt + Vec3{0, -0.5f, dz}));
  };
  const Vec3 left{-2, 0.5f, 0}, right{2, 0.5f, 0};
  float sunlit = 0;
  for (int frame = 0; frame < 2; ++frame) {  // the second draws the same map again
    shot();
    sunlit = luma(right, 1);
    EXPECT_LT(luma(left, 1), sunlit * 0.85f) << "frame " << frame << ": the box's shadow";
    EXPECT_NEAR(luma(left, -1), sunlit, 0.02f) << "frame " << frame << ": no shadow before it";
  }

  box->transform()->SetPosition(right);
  for (int frame = 0; frame < 2; ++frame) {
    shot();
    EXPECT_LT(luma(right, 1), sunlit * 0.85f) << "frame " << frame << ": the moved box's shadow";
    EXPECT_NEAR(luma(left, 1), sunlit, 0.02f) << "frame " << frame << ": none where it was";
  }

  sun->transform()->SetEulerAngles({45, 180, 0});  // now towards -z
  shot();
  EXPECT_LT(luma(right, -1), sunlit * 0.85f) << "the shadow turned with the sun";
  EXPECT_NEAR(luma(right, 1), sunlit, 0.02f) << "and left the other side";
}

// A box faded part way is screened away in a fine dither: about that share of its pixels
// show what stands behind it, spread evenly (no hole, no stripe); unfaded it hides it all.
TEST(GlRenderer, AFadedBoxLetsThatShareOfWhatIsBehindItShowThrough) {
  HAYLOFT_NEED_DISPLAY();
  OffscreenContext context;
  std::string error;
  if (!context.Open(error)) GTEST_SKIP() << "no GL here: " << error;
  Engine engine;
  engine.log.echo = false;
  GameObject* cam = engine.scene.CreateObject("Camera");
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographicSize = 4;
  cam->transform()->SetPositionAndRotation({0, 20, 0}, Quat::Euler(90, 0, 0));
  engine.scene.CreateObject("Sun")->AddComponent<Light>()->transform()->SetEulerAngles({60, 0, 0});
  GameObject* floor = engine.scene.CreateObject("Floor");
  floor->AddComponent<MeshRenderer>("Plane")->SetColor({0.1f, 0.2f, 0.9f});
  GameObject* box = engine.scene.CreateObject("Box");
  box->transform()->SetPosition({0, 1, 0});
  box->transform()->SetLocalScale({4, 1, 4});
  auto* boxRenderer = box->AddComponent<MeshRenderer>("Cube");
  boxRenderer->SetColor({0.9f, 0.15f, 0.1f});
  GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(error, 4)) << error;

  const int w = 160, h = 160;
  // The share of the pixels over the box's middle (a quarter of its width each way, in
  // quarters of the area too) where the floor's blue shows rather than the box's red.
  auto floorShows = [&](float fade) {
    boxRenderer->fade = fade;
    engine.Frame(1.0f / 60);
    renderer.Render(engine, w, h);
    context.Finish();
    std::vector<uint8_t> rgba;
    int rw = 0, rh = 0;
    renderer.ReadPixels(rgba, rw, rh);
    std::vector<int> blue(4, 0);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const uint8_t* p = &rgba[(static_cast<size_t>(60 + y) * w + 60 + x) * 4];
        if (p[2] > p[0]) ++blue[static_cast<size_t>((y / 20) * 2 + x / 20)];
      }
    std::vector<float> shares;
    for (int n : blue) shares.push_back(static_cast<float>(n) / 400);
    return shares;
  };
  for (float share : floorShows(0)) EXPECT_EQ(share, 0) << "solid, the box hides the floor";
  for (float share : floorShows(0.6f)) EXPECT_NEAR(share, 0.6f, 0.08f);
  for (float share : floorShows(1)) EXPECT_EQ(share, 1) << "all gone";
}

// A round body on short legs (a sphere from 0.35 to 1.25 up) on a lawn, under a sun
// straight overhead that casts no shadow of its own (strength 0), seen at the game's
// slant: the ground under its middle, seen between the lawn and its belly, is darker
// than the lawn beside it, and only through the contact shadow.
TEST(GlRenderer, AContactShadowDarkensTheGroundUnderAnAnimal) {
  HAYLOFT_NEED_DISPLAY();
  OffscreenContext context;
  std::string error;
  if (!context.Open(error)) GTEST_SKIP() << "no GL here: " << error;
  Engine engine;
  engine.log.echo = false;
  GameObject* cam = engine.scene.CreateObject("Camera");
  auto* camera = cam->AddComponent<Camera>();
  camera->orthographicSize = 3;
  Quat look = Quat::Euler(50, 0, 0);
  cam->transform()->SetPositionAndRotation(Vec3{0, 0, 0} - look * Vec3::Forward() * 20, look);
  GameObject* sun = engine.scene.CreateObject("Sun");
  sun->transform()->SetEulerAngles({90, 0, 0});
  sun->AddComponent<Light>()->shadowStrength = 0;
  GameObject* lawn = engine.scene.CreateObject("Lawn");
  lawn->transform()->SetLocalScale({3, 1, 3});
  lawn->AddComponent<MeshRenderer>("Plane")->SetColor({0.5f, 0.75f, 0.35f});
  GameObject* body = engine.scene.CreateObject("Body");
  body->transform()->SetPosition({0, 0.8f, 0});
  body->transform()->SetLocalScale({0.9f, 0.9f, 0.9f});
  body->AddComponent<MeshRenderer>("Sphere")->SetColor({1, 1, 1});
  GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(error, 4)) << error;

  const int w = 240, h = 240;
  std::vector<uint8_t> rgba;
  auto lumaAt = [&](Vec3 p) {
    engine.Frame(1.0f / 60);
    renderer.Render(engine, w, h);
    context.Finish();
    int rw = 0, rh = 0;
    renderer.ReadPixels(rgba, rw, rh);
    return Luma(rgba, rw, rh, camera->WorldToScreenPoint(p));
  };
  const Vec3 under{0, 0, 0}, beside{2, 0, 0};
  const float lawnBeside = lumaAt(beside);
  EXPECT_LT(lumaAt(under), lawnBeside * 0.8f) << "the ground under the body";

  engine.render.contactShadow = 0;
  EXPECT_NEAR(lumaAt(under), lawnBeside, 0.02f) << "without the contact shadow";
}

// The quality ladder's bottom rung draws without multisampling at a smaller scale, and
// the picture still comes back at the size asked for, the lawn's colour in its corner.
TEST(GlRenderer, TheLowRungDrawsSmallerButShowsTheFullPicture) {
  HAYLOFT_NEED_DISPLAY();
  OffscreenContext context;
  std::string error;
  if (!context.Open(error)) GTEST_SKIP() << "no GL here: " << error;
  Engine engine;
  engine.log.echo = false;
  GameObject* cam = engine.scene.CreateObject("Camera");
  cam->AddComponent<Camera>()->orthographicSize = 6;
  cam->transform()->SetPositionAndRotation({0, 20, 0}, Quat::Euler(90, 0, 0));
  GameObject* lawn = engine.scene.CreateObject("Lawn");
  lawn->transform()->SetLocalScale({3, 1, 3});
  lawn->AddComponent<MeshRenderer>("Plane")->SetColor({0.5f, 0.75f, 0.35f});
  GlRenderer renderer;
  ASSERT_TRUE(renderer.Init(error, 4)) << error;
  std::vector<uint8_t> rgba;
  int rw = 0, rh = 0;
  auto shot = [&] {
    engine.Frame(1.0f / 60);
    renderer.Render(engine, 200, 300);
    context.Finish();
    renderer.ReadPixels(rgba, rw, rh);
  };
  shot();
  ASSERT_EQ(renderer.samples(), 4);
  const float high = Luma(rgba, rw, rh, {196, 296, 0});

  engine.render.quality.SetMode(QualityMode::Low);
  shot();
  EXPECT_EQ(renderer.samples(), 0);
  EXPECT_EQ(rw, 200);
  EXPECT_EQ(rh, 300);
  EXPECT_NEAR(Luma(rgba, rw, rh, {196, 296, 0}), high, 0.03f) << "the top right corner";
  EXPECT_NEAR(Luma(rgba, rw, rh, {3, 3, 0}), high, 0.03f) << "the bottom left corner";
}

}  // namespace
