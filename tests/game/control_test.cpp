// The floating joystick: steering within the radius and the base dragged past it, the
// touch state of presses and releases, a hidden joystick that reads but does not steer,
// an interface control that owns the pointer, and the show and hide animations.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine.h"
#include "player/joystick.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;
using E = Input::TouchEvent;

void ExpectVec(Vec3 got, Vec3 want, float eps = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

// A joystick on its canvas with the base resting at (0, -500), as the persistent scene
// has it, on a 1080 x 1920 screen (one pixel per canvas unit).
class ControlTest : public ::testing::Test {
 protected:
  GameWorld w;
  Joystick* control = nullptr;
  Canvas* canvas = nullptr;
  Transform* area = nullptr;
  Transform* point = nullptr;

  void SetUp() override {
    GameObject* g = w.Build(R"({"name": "Joystick",
      "components": {"Canvas": {}, "Joystick": {"canvas": "$", "area": "$Area", "point": "$Area/Point"}},
      "children": [{"name": "Area", "position": [0, -500, 0], "children": [{"name": "Point"}]}]})");
    ASSERT_NE(g, nullptr);
    control = g->GetComponent<Joystick>();
    canvas = g->GetComponent<Canvas>();
    area = control->area.get();
    point = control->point.get();
  }

  // Finger 0 at a point given in canvas units.
  void Touch(E event, Vec2 canvasPoint) {
    Input& in = w.engine.input;
    Vec2 centre{in.screenWidth() * 0.5f, in.screenHeight() * 0.5f};
    in.OnTouch(0, event, centre + canvasPoint * canvas->scaleFactor());
    w.Frame();
  }
  void Show() {
    control->ShowStick(0.25f);
    w.Advance(0.3f);
  }
  void ExpectState(bool down, bool stay, bool up) {
    EXPECT_EQ(Joystick::down, down);
    EXPECT_EQ(Joystick::stay, stay);
    EXPECT_EQ(Joystick::up, up);
  }
};

TEST_F(ControlTest, StartsHidden) {
  EXPECT_FALSE(canvas->enabled());
  EXPECT_FALSE(Joystick::stick());
  EXPECT_EQ(Joystick::active(), control);
}

TEST_F(ControlTest, KnobFollowsTheThumbAndTheBaseTrailsPastTheRadius) {
  struct Case {
    const char* name;
    Vec2 press, thumb;
    Vec3 move, base, direction;
  };
  const Case cases[] = {
      {"pulled past the rim", {0, 0}, {300, 400}, {120, 160, 0}, {180, 240, 0}, {0.6f, 0.8f, 0}},
      {"inside the rim", {0, 0}, {100, 0}, {100, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}},
      {"exactly on the rim", {-200, 300}, {-200, 100}, {0, -200, 0}, {-200, 300, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show();
    Touch(E::Down, c.press);
    ExpectState(true, false, false);
    ExpectVec(area->localPosition(), {c.press.x, c.press.y, 0});
    ExpectVec(point->localPosition(), Vec3::Zero());

    Touch(E::Move, c.thumb);
    ExpectState(false, true, false);
    ExpectVec(control->move, c.move);
    ExpectVec(area->localPosition(), c.base);
    ExpectVec(point->localPosition(), c.move);
    ExpectVec(Joystick::direction, c.direction, 1e-5f);
    ExpectVec(Joystick::canvasTouch, {c.thumb.x, c.thumb.y, 0});

    // Held still: the same steering on the next frame.
    w.Frame();
    ExpectState(false, true, false);
    ExpectVec(Joystick::direction, c.direction, 1e-5f);

    Touch(E::Up, c.thumb);
    ExpectState(false, false, true);
    ExpectVec(area->localPosition(), {0, -500, 0});
    ExpectVec(point->localPosition(), Vec3::Zero());
    ExpectVec(Joystick::direction, Vec3::Zero());
    w.Frame();
    ExpectState(false, false, false);
  }
}

TEST_F(ControlTest, SmallScreensMeasureInCanvasUnitsAndTouchesClampToTheEdge) {
  w.engine.render.SetScreenSize(540, 960);
  w.engine.input.SetScreenSize(540, 960);
  Show();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  ExpectVec(control->ScreenToCanvas({370, 680, 0}), {200, 400, 0});

  // 150 x 200 pixels is 300 x 400 canvas units: the same pull as on the big screen.
  w.engine.input.OnTouch(0, E::Down, {270, 480});
  w.Frame();
  w.engine.input.OnTouch(0, E::Move, {420, 680});
  w.Frame();
  ExpectVec(Joystick::direction, {0.6f, 0.8f, 0}, 1e-5f);

  w.engine.input.OnTouch(0, E::Move, {-40, 1200});
  w.Frame();
  ExpectVec(Joystick::touch, {0, 960, 0});
  ExpectVec(Joystick::canvasTouch, {-540, 960, 0});
}

TEST_F(ControlTest, AMousePressAndReleaseInOneFrameReadsAsThePress) {
  Show();
  Input& in = w.engine.input;
  in.OnMouseMove({540, 960});
  in.OnMouseButton(MouseButton::Left, true);
  in.OnMouseButton(MouseButton::Left, false);
  w.Frame();
  ExpectState(true, false, false);
  ExpectVec(area->localPosition(), Vec3::Zero());
  w.Frame();
  ExpectState(false, false, true);
  ExpectVec(area->localPosition(), {0, -500, 0});

  // Held, the mouse steers like a thumb.
  in.OnMouseButton(MouseButton::Left, true);
  w.Frame();
  in.OnMouseMove({540 + 50, 960});
  w.Frame();
  ExpectState(false, true, false);
  ExpectVec(Joystick::direction, {0.25f, 0, 0}, 1e-5f);
}

TEST_F(ControlTest, HiddenItReadsTheTouchButKeepsTheDirection) {
  Show();
  Touch(E::Down, {0, 0});
  Touch(E::Move, {100, 0});
  ExpectVec(Joystick::direction, {0.5f, 0, 0}, 1e-5f);
  Touch(E::Up, {100, 0});

  Joystick::SetStick(false);
  Joystick::direction = {0.5f, 0, 0};  // as the player last steered
  Vec3 base = area->localPosition();
  Touch(E::Down, {-300, 200});
  ExpectState(true, false, false);
  ExpectVec(Joystick::touch, {540 - 300, 960 + 200, 0});
  Touch(E::Move, {-300, 600});
  ExpectState(false, true, false);
  ExpectVec(Joystick::touch, {540 - 300, 960 + 600, 0});
  Touch(E::Up, {-300, 600});
  ExpectState(false, false, true);
  ExpectVec(Joystick::direction, {0.5f, 0, 0});
  ExpectVec(area->localPosition(), base);
}

TEST_F(ControlTest, ACanceledTouchLetsGoLikeALift) {
  Show();
  Touch(E::Down, {0, 0});
  Touch(E::Move, {0, 300});
  Touch(E::Cancel, {0, 300});
  ExpectState(false, false, true);
  ExpectVec(Joystick::direction, Vec3::Zero());
  ExpectVec(area->localPosition(), {0, -500, 0});
}

TEST_F(ControlTest, AThumbHeldWhileShownSteersFromTheRestPosition) {
  Touch(E::Down, {0, -400});
  control->ShowStick(0.25f);
  ExpectVec(Joystick::direction, Vec3::Zero());
  Touch(E::Move, {0, -400});
  ExpectState(false, true, false);
  ExpectVec(Joystick::direction, {0, 0.5f, 0}, 1e-5f);
  ExpectVec(area->localPosition(), {0, -500, 0});
}

TEST_F(ControlTest, AnInterfaceControlInUseOwnsTheWholePress) {
  Show();
  // A button on a canvas of its own, centred 600 units above the screen's centre.
  GameObject* ui = CreateUIObject(w.engine.scene, "Hud", nullptr);
  ui->AddComponent<Canvas>()->sortOrder = 1;
  GameObject* b = CreateUIObject(w.engine.scene, "Settings", ui->transform());
  b->GetComponent<RectTransform>()->sizeDelta = {200, 200};
  b->transform()->SetLocalPosition({0, 600, 0});
  b->AddComponent<Image>();
  b->AddComponent<Button>();

  Joystick::direction = {0.3f, 0, 0};
  Touch(E::Down, {0, 600});
  ASSERT_NE(w.engine.ui.selected(), nullptr);
  ExpectState(false, false, false);
  Touch(E::Move, {0, 650});
  ExpectState(false, false, false);
  Touch(E::Up, {0, 650});
  ExpectState(false, false, false);  // the release belongs to the button too
  ExpectVec(Joystick::direction, {0.3f, 0, 0});
  ExpectVec(area->localPosition(), {0, -500, 0});

  // A press beside the button steers again.
  Touch(E::Down, {0, -200});
  ExpectState(true, false, false);
  ExpectVec(area->localPosition(), {0, -200, 0});
}

TEST_F(ControlTest, ShowAndHideScaleTheBaseAndSwitchTheCanvasAtTheirEnds) {
  control->ShowStick(0.5f);
  EXPECT_TRUE(canvas->enabled()) << "shown at once";
  EXPECT_TRUE(Joystick::stick());
  ExpectVec(area->localScale(), Vec3::Zero());
  w.Advance(0.25f);
  EXPECT_GT(area->localScale().x, 0.5f);
  w.Advance(0.3f);
  ExpectVec(area->localScale(), Vec3::One());

  Touch(E::Down, {0, 0});
  control->HideStick(0.5f);
  ExpectVec(area->localScale(), Vec3::One());
  w.Advance(0.25f);
  EXPECT_TRUE(canvas->enabled()) << "hidden only when the animation ends";
  EXPECT_TRUE(Joystick::stay);
  w.Advance(0.3f);
  EXPECT_FALSE(canvas->enabled());
  EXPECT_FALSE(Joystick::stick());
  ExpectVec(area->localScale(), Vec3::Zero());

  // Shown again in the middle of a hide: the hide's end must not switch it off.
  control->ShowStick(0.5f);
  w.Advance(0.6f);
  control->HideStick(0.5f);
  w.Advance(0.2f);
  control->ShowStick(0.5f);
  w.Advance(0.6f);
  EXPECT_TRUE(canvas->enabled());
  ExpectVec(area->localScale(), Vec3::One());
}

TEST_F(ControlTest, SetStickClearsTheTouchState) {
  Show();
  Touch(E::Down, {0, 0});
  Touch(E::Move, {50, 0});
  ASSERT_TRUE(Joystick::stay);
  Joystick::SetStick(false);
  ExpectState(false, false, false);
  EXPECT_FALSE(canvas->enabled());
  Joystick::SetStick(true);
  EXPECT_TRUE(canvas->enabled());
  ExpectState(false, false, false);
}

}  // namespace
}  // namespace hl
