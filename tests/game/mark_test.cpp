// The off-screen marker as the player sees it: the arrow quad drawn in the screen
// overlay, where it sits, which way it points and how it pulses, for targets on screen,
// off every edge and behind the camera; and the HUD's four markers as main.json has them.
#include "shared/mark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/render/render.h"
#include "shared/hud.h"
#include "support/game_world.h"

namespace hl {
namespace {

using test::GameWorld;

constexpr float kSize = 120;  // the arrow's side in canvas units (pixels at 1080 x 1920)

// An arrow as drawn this frame: its centre in pixels, the way its tip points, its side.
struct DrawnArrow {
  Vec2 center, up;
  float side;
};

std::vector<DrawnArrow> DrawnArrows(Engine& e) {
  std::vector<DrawnArrow> out;
  int arrow = e.ui.SpriteId(BuiltinSprite::Arrow);
  for (const OverlayQuad& q : e.render.overlay.quads()) {
    if (q.sprite != arrow) continue;
    Vec2 c = (q.corner[0] + q.corner[1] + q.corner[2] + q.corner[3]) * 0.25f;
    Vec2 up = q.corner[3] - q.corner[0];
    out.push_back({c, up.Normalized(), (q.corner[1] - q.corner[0]).Length()});
  }
  return out;
}

// The rig's camera of main.json, a HUD with one marker, and a target to point at.
class MarkScene {
 public:
  explicit MarkScene(bool orthographic = true) {
    std::string camera = orthographic ? R"("position": [0, 25, -27.5], "rotation": [42, 0, 0],
        "components": {"Camera": {"orthographic": true, "orthographicSize": 12}})"
                                      : R"("components": {"Camera": {"orthographic": false}})";
    GameObject* g = w.Build(R"({"name": "Root", "children": [
        {"name": "Camera", )" +
                            camera + R"(},
        {"name": "HUD", "components": {"Canvas": {}}, "children": [
          {"name": "Mark", "components": {"RectTransform": {"sizeDelta": [120, 120]}, "Canvas": {},
             "Mark": {"canvas": "$HUD/Mark", "arrow": "$HUD/Mark/Arrow"}},
           "children": [{"name": "Arrow", "components": {
             "RectTransform": {"sizeDelta": [120, 120]}, "Image": {"sprite": "Arrow"}}}]}]},
        {"name": "Target"}]})");
    cam = g->transform()->Find("Camera")->GetComponent<Camera>();
    mark = g->transform()->Find("HUD/Mark")->GetComponent<Mark>();
    target = g->transform()->Find("Target");
    w.Frame();
  }
  // Puts the target where the camera sees it at this screen point, 20 units in front.
  void PlaceAt(Vec2 screen) {
    target->SetPosition(cam->ScreenToWorldPoint({screen.x, screen.y, 20}));
  }
  std::vector<DrawnArrow> Arrows() { return DrawnArrows(w.engine); }

  GameWorld w;
  Camera* cam = nullptr;
  Mark* mark = nullptr;
  Transform* target = nullptr;
};

// A shown marker: the arrow lies on the inner rectangle (x 100 to 980, y 300 to 1620 on
// the 1080 x 1920 screen), on the line from the centre to the target, pointing along it.
void ExpectOnEdgeTowards(const DrawnArrow& a, Vec2 target) {
  const Vec2 centre{540, 960};
  Vec2 towards = (target - centre).Normalized();
  bool onEdge = std::fabs(a.center.x - 100) < 0.5f || std::fabs(a.center.x - 980) < 0.5f ||
                std::fabs(a.center.y - 300) < 0.5f || std::fabs(a.center.y - 1620) < 0.5f;
  EXPECT_TRUE(onEdge) << a.center.x << ", " << a.center.y;
  EXPECT_GE(a.center.x, 100 - 0.5f);
  EXPECT_LE(a.center.x, 980 + 0.5f);
  EXPECT_GE(a.center.y, 300 - 0.5f);
  EXPECT_LE(a.center.y, 1620 + 0.5f);
  Vec2 along = a.center - centre;
  EXPECT_NEAR(along.x * towards.y - along.y * towards.x, 0, 1.0f) << "off the line to the target";
  EXPECT_GT(Vec2::Dot(along, towards), 0) << "on the far side of the centre";
  EXPECT_NEAR(a.up.x, towards.x, 1e-3f);
  EXPECT_NEAR(a.up.y, towards.y, 1e-3f);
}

TEST(Mark, IdleUntilShownAndHiddenWhileTheTargetIsInsideTheInnerRectangle) {
  MarkScene s;
  s.PlaceAt({540, 2500});
  s.w.Frame();
  EXPECT_TRUE(s.Arrows().empty()) << "idle: nothing drawn before Show";
  EXPECT_FALSE(s.mark->enabled());

  struct Case {
    Vec2 screen;
    bool drawn;
  } cases[] = {{{540, 1000}, false}, {{101, 301}, false}, {{979, 1619}, false}, {{99, 960}, true},
               {{540, 1621}, true},  {{540, 2500}, true}, {{540, 1000}, false}};  // back on screen
  s.mark->Show(s.target);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.x) + ", " + std::to_string(c.screen.y));
    s.PlaceAt(c.screen);
    s.w.Frame();
    EXPECT_EQ(s.Arrows().size(), c.drawn ? 1u : 0u);
    EXPECT_TRUE(s.mark->enabled()) << "still shown, only not drawn";
  }
}

// A pay pad hidden by its purchase while the marker still names it: no arrow points at
// the empty spot, and it comes back when the pad shows again.
TEST(Mark, AHiddenTargetDrawsNoArrowUntilItShowsAgain) {
  MarkScene s;
  s.mark->Show(s.target);
  s.PlaceAt({540, 2500});
  s.w.Frame();
  ASSERT_EQ(s.Arrows().size(), 1u);
  s.target->gameObject()->SetActive(false);
  s.w.Frame();
  EXPECT_TRUE(s.Arrows().empty());
  s.target->gameObject()->SetActive(true);
  s.w.Frame();
  EXPECT_EQ(s.Arrows().size(), 1u);
}

TEST(Mark, TheArrowSitsOnTheInnerRectangleOnTheLineToTheTarget) {
  struct Case {
    Vec2 screen, at;
  } cases[] = {
      {{540, 2500}, {540, 1620}},      // above: straight up
      {{-200, 960}, {100, 960}},       // off the left edge: turned left
      {{540, -1000}, {540, 300}},      // below: straight down
      {{2000, 2500}, {980, 1424.1f}},  // up and right: where the line leaves the right side
      {{-900, -300}, {100, 575.0f}},   // down and left
      {{1000, 4000}, {639.9f, 1620}},  // nearly straight up: the top side
  };
  MarkScene s;
  s.mark->Show(s.target);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.x) + ", " + std::to_string(c.screen.y));
    s.PlaceAt(c.screen);
    s.w.Frame();
    auto arrows = s.Arrows();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_NEAR(arrows[0].center.x, c.at.x, 0.5f);
    EXPECT_NEAR(arrows[0].center.y, c.at.y, 0.5f);
    ExpectOnEdgeTowards(arrows[0], c.screen);
  }
  // Turned counter-clockwise (positive) towards a target on the left.
  s.PlaceAt({-200, 960});
  s.w.Frame();
  EXPECT_NEAR(s.mark->arrow->localEulerAngles().z, 90, 1e-2f);
}

TEST(Mark, TheMarginsScaleWithTheInterfaceOnASmallerScreen) {
  MarkScene s;
  s.w.engine.render.SetScreenSize(540, 960);
  s.mark->Show(s.target);
  struct Case {
    Vec2 screen, at;
  } cases[] = {{{-200, 480}, {50, 480}}, {{270, 2000}, {270, 810}}};
  for (const Case& c : cases) {
    s.PlaceAt(c.screen);
    s.w.Frame();
    auto arrows = s.Arrows();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_NEAR(arrows[0].center.x, c.at.x, 0.5f);
    EXPECT_NEAR(arrows[0].center.y, c.at.y, 0.5f);
    EXPECT_NEAR(arrows[0].side, kSize * 0.5f, kSize * 0.2f) << "drawn at half size too";
  }
}

TEST(Mark, ATargetBehindTheCameraIsPointedAtNeverHidden) {
  {
    SCOPED_TRACE("perspective: behind and to the right projects mirrored to the left");
    MarkScene s(/*orthographic=*/false);
    s.target->SetPosition({5, 0, -10});
    s.mark->Show(s.target);
    s.w.Frame();
    auto arrows = s.Arrows();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_NEAR(arrows[0].center.x, 980, 0.5f);
    EXPECT_NEAR(arrows[0].center.y, 960, 0.5f);
    ExpectOnEdgeTowards(arrows[0], {2000, 960});
  }
  {
    SCOPED_TRACE("perspective: straight behind, where the projection lands on the centre");
    MarkScene s(false);
    s.target->SetPosition({0, 0, -10});
    s.mark->Show(s.target);
    s.w.Frame();
    auto arrows = s.Arrows();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_NEAR(arrows[0].center.y, 300, 0.5f) << "below, where turning round brings it in view";
  }
  {
    SCOPED_TRACE("the rig's orthographic camera: behind it, inside the rectangle's lines");
    MarkScene s;
    Transform* c = s.cam->transform();
    s.target->SetPosition(c->position() - c->forward() * 10 + c->up() * 3);
    s.mark->Show(s.target);
    s.w.Frame();
    auto arrows = s.Arrows();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_NEAR(arrows[0].center.y, 1620, 0.5f);
    EXPECT_NEAR(arrows[0].up.y, 1, 1e-3f);
  }
}

TEST(Mark, PulsesWhileShownThroughRepeatedShowsAndRestsAtScaleOneWhenHidden) {
  MarkScene s;
  s.PlaceAt({540, 2500});
  s.mark->Show(s.target);
  // Before and after the city shows the marker again mid-swell: one pulse all along.
  struct Span {
    float lo = 1e9f, hi = 0;
    int turns = 0;
  } before, after;
  float last = kSize;
  bool growing = true;
  for (int frame = 0; frame < 150; ++frame) {
    if (frame == 40) s.mark->Show(s.target);
    s.w.Frame();
    auto arrows = s.Arrows();
    ASSERT_EQ(arrows.size(), 1u) << "frame " << frame;
    float side = arrows[0].side;
    Span& span = frame < 40 ? before : after;
    span.lo = std::min(span.lo, side);
    span.hi = std::max(span.hi, side);
    if ((side > last) != growing && std::fabs(side - last) > 1e-3f) {
      growing = side > last;
      ++span.turns;
    }
    last = side;
  }
  for (const Span& span : {before, after}) {
    EXPECT_NEAR(span.hi, kSize * 1.25f, 0.5f) << "swells to 1.25";
    EXPECT_NEAR(span.lo, kSize, 0.5f) << "and back to 1";
  }
  EXPECT_GE(after.turns, 6) << "a quarter-second each way, on and on";

  s.mark->Hide();
  s.w.Frame();
  EXPECT_TRUE(s.Arrows().empty());
  EXPECT_EQ(s.mark->transform()->localScale(), Vec3::One());
  s.mark->Show(s.target);
  s.w.Frame();
  ASSERT_EQ(s.Arrows().size(), 1u);
  EXPECT_LT(s.Arrows()[0].side, kSize * 1.05f) << "shown again: from scale 1";
}

TEST(Mark, ADestroyedTargetHidesTheMarkerInTheNextFrame) {
  MarkScene s;
  s.PlaceAt({-200, 960});
  s.mark->Show(s.target);
  s.w.Advance(0.1f);
  ASSERT_EQ(s.Arrows().size(), 1u);
  s.w.engine.scene.Destroy(s.target->gameObject());
  s.w.Frame();
  EXPECT_TRUE(s.Arrows().empty());
  EXPECT_FALSE(s.mark->enabled());
  EXPECT_EQ(s.mark->transform()->localScale(), Vec3::One());
}

// main.json's HUD: Hud's four markers are distinct, idle at start, and each points at
// its own target off screen.
TEST(Mark, TheHudsFourMarkersPointAtTheirTargets) {
  GameWorld w(HAYLOFT_ASSETS);
  std::vector<std::string> faults;
  const Template* main = w.templates->Load("main.json", &faults);
  ASSERT_NE(main, nullptr) << (faults.empty() ? "" : faults.front());
  GameObject* root = Instantiate(*main);
  w.Advance(0.5f);
  Hud* info = root->GetComponentInChildren<Hud>();
  ASSERT_NE(info, nullptr);
  Mark* marks[] = {info->build.get(), info->tutorial.get(), info->dog.get(), info->truck.get()};
  for (Mark* m : marks) ASSERT_NE(m, nullptr);
  EXPECT_EQ(std::unique(std::begin(marks), std::end(marks)), std::end(marks)) << "four apart";
  EXPECT_TRUE(DrawnArrows(w.engine).empty()) << "idle at start";

  GameObject* far = w.Make("FarEast");
  far->transform()->SetPosition({1000, 0, 0});
  info->build->Show(far->transform());
  w.Frame();
  auto arrows = DrawnArrows(w.engine);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_GT(arrows[0].up.x, 0.9f) << "points right, towards the target";

  for (Mark* m : marks) m->Show(far->transform());
  w.Frame();
  EXPECT_EQ(DrawnArrows(w.engine).size(), 4u);
  info->build->Hide();
  w.Frame();
  EXPECT_EQ(DrawnArrows(w.engine).size(), 3u);
}

}  // namespace
}  // namespace hl
