// The floating joystick, driven through the engine's input like a real thumb.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/ui.h"
#include "player/control.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

class ControlTest : public ::testing::Test {
 protected:
  GameWorld w;
  Control* control = nullptr;
  Transform* area = nullptr;
  Transform* knob = nullptr;

  void SetUp() override {
    // The reference screen: canvas units are pixels, the centre is (540, 960).
    w.engine.input.SetScreenSize(1080, 1920);
    w.engine.render.SetScreenSize(1080, 1920);
    GameObject* g = w.Build(R"({"name": "Joystick", "components": {"Canvas": {},
        "Control": {"canvas": "$", "area": "$Area", "point": "$Area/Point", "radius": 200}},
      "children": [{"name": "Area", "position": [0, -500, 0], "components": {"RectTransform": {}},
                    "children": [{"name": "Point", "components": {"RectTransform": {}}}]}]})");
    control = g->GetComponent<Control>();
    area = g->transform()->Find("Area");
    knob = g->transform()->Find("Area/Point");
    control->ShowStick(0);
    w.Frame();
  }
  // Screen pixels of a canvas point (canvas origin at the screen's centre).
  static Vec2 Screen(float x, float y) { return {540 + x, 960 + y}; }
  void Press(Vec2 p) {
    w.engine.input.OnMouseMove(p);
    w.engine.input.OnMouseButton(MouseButton::Left, true);
    w.Frame();
  }
  void DragTo(Vec2 p) {
    w.engine.input.OnMouseMove(p);
    w.Frame();
  }
};

TEST_F(ControlTest, ThumbBeyondTheRadiusDragsTheBaseAlong) {
  Press(Screen(0, 0));
  EXPECT_TRUE(Control::down);
  EXPECT_EQ(area->localPosition(), Vec3::Zero()) << "the base jumps under the thumb";
  DragTo(Screen(300, 400));
  EXPECT_TRUE(Control::stay);
  EXPECT_NEAR(control->move.x, 120, 1e-3);
  EXPECT_NEAR(control->move.y, 160, 1e-3);
  EXPECT_NEAR(area->localPosition().x, 180, 1e-3);
  EXPECT_NEAR(area->localPosition().y, 240, 1e-3);
  EXPECT_NEAR(Control::direction.x, 0.6f, 1e-5);
  EXPECT_NEAR(Control::direction.y, 0.8f, 1e-5);
  EXPECT_EQ(Control::direction.z, 0);
  EXPECT_NEAR(knob->localPosition().x, 120, 1e-3);
}

TEST_F(ControlTest, ThumbWithinTheRadiusLeavesTheBaseWhereItIs) {
  Press(Screen(0, 0));
  DragTo(Screen(100, 0));
  EXPECT_NEAR(Control::direction.x, 0.5f, 1e-5);
  EXPECT_EQ(Control::direction.y, 0);
  EXPECT_EQ(area->localPosition(), Vec3::Zero());
}

TEST_F(ControlTest, ReleaseRecentresAndStopsSteering) {
  Press(Screen(0, 0));
  DragTo(Screen(0, 150));
  w.engine.input.OnMouseButton(MouseButton::Left, false);
  w.Frame();
  EXPECT_TRUE(Control::up);
  EXPECT_EQ(Control::direction, Vec3::Zero());
  EXPECT_NEAR(area->localPosition().y, -500, 1e-3) << "back at rest";
}

TEST_F(ControlTest, PressAndReleaseInOneFrameReadsAsDown) {
  w.engine.input.OnMouseMove(Screen(10, 10));
  w.engine.input.OnMouseButton(MouseButton::Left, true);
  w.engine.input.OnMouseButton(MouseButton::Left, false);
  w.Frame();
  EXPECT_TRUE(Control::down);
  EXPECT_FALSE(Control::stay);
  EXPECT_FALSE(Control::up);
}

TEST_F(ControlTest, HiddenJoystickReadsTheTouchButKeepsTheDirection) {
  Press(Screen(0, 0));
  DragTo(Screen(100, 0));
  control->HideStick(0.2f);
  w.Advance(0.3f);
  EXPECT_FALSE(Control::stick());
  DragTo(Screen(-100, 0));
  EXPECT_TRUE(Control::stay);
  EXPECT_NEAR(Control::touch.x, 440, 1e-3);
  EXPECT_NEAR(Control::direction.x, 0.5f, 1e-5) << "nothing steers while hidden";
}

TEST_F(ControlTest, TouchesOutsideTheScreenAreClamped) {
  Press(Screen(0, 0));
  DragTo({-50, 5000});
  EXPECT_EQ(Control::touch.x, 0);
  EXPECT_EQ(Control::touch.y, 1920);
}

TEST_F(ControlTest, AButtonInUseOwnsTheTouch) {
  GameObject* b = w.Build(R"({"name": "Hud", "components": {"Canvas": {"sortOrder": 5}},
      "children": [{"name": "Button", "components": {
        "RectTransform": {"sizeDelta": [300, 300]}, "Image": {}, "Button": {}}}]})");
  ASSERT_NE(b, nullptr);
  Press(Screen(0, 0));  // on the button in the middle of the screen
  EXPECT_FALSE(Control::down);
  DragTo(Screen(150, 0));
  EXPECT_FALSE(Control::stay);
  EXPECT_EQ(Control::direction, Vec3::Zero());
}

TEST_F(ControlTest, ShowAndHideScaleTheBaseAndSwitchTheCanvas) {
  control->HideStick(0.3f);
  w.Advance(0.1f);
  EXPECT_TRUE(Control::stick()) << "shown until the scale-down completes";
  w.Advance(0.3f);
  EXPECT_FALSE(Control::stick());
  EXPECT_NEAR(area->localScale().x, 0, 1e-5);
  control->ShowStick(0.3f);
  EXPECT_TRUE(Control::stick());
  EXPECT_NEAR(area->localPosition().y, -500, 1e-3);
  w.Advance(0.4f);
  EXPECT_NEAR(area->localScale().x, 1, 1e-5);
}

}  // namespace
}  // namespace hl
