// The screen interface: canvas scaling, anchors, hit testing under turned and scaled
// parents, the selected element, clicks, touch-target size, sliders, label measuring and
// the drawing pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "support/world.h"

namespace hl {
namespace {

using test::World;

// A canvas on a screen of the given size, with builders for elements on it.
struct Screen {
  World w;
  Canvas* canvas;
  explicit Screen(int width = 1080, int height = 1920) {
    w.engine.render.SetScreenSize(width, height);
    canvas = CreateUIObject(w.engine.scene, "Canvas", nullptr)->AddComponent<Canvas>();
  }
  UI& ui() { return w.engine.ui; }
  GameObject* Element(std::string name, Transform* parent, Vec2 size, Vec2 at = {}) {
    GameObject* g =
        CreateUIObject(w.engine.scene, std::move(name), parent ? parent : canvas->transform());
    g->GetComponent<RectTransform>()->sizeDelta = size;
    g->transform()->SetLocalPosition({at.x, at.y, 0});
    return g;
  }
  Button* MakeButton(std::string name, Transform* parent, Vec2 size, Vec2 at = {}) {
    GameObject* g = Element(std::move(name), parent, size, at);
    g->AddComponent<Image>();
    return g->AddComponent<Button>();
  }
  // The screen point of a point given in an element's own space, by way of the scene's
  // own transforms (the canvas object sits at the world origin here).
  Vec2 ScreenOf(Component* c, Vec2 local) {
    Vec3 p = c->transform()->TransformPoint({local.x, local.y, 0});
    return canvas->CanvasToScreen({p.x, p.y});
  }
  // Pointer steps straight into the event system.
  void Down(Vec2 p) { ui().ProcessPointer({true, true, false, p}); }
  void Hold(Vec2 p) { ui().ProcessPointer({false, true, false, p}); }
  void Up(Vec2 p) { ui().ProcessPointer({false, false, true, p}); }
  void Idle() { ui().ProcessPointer({}); }
  void Click(Vec2 p) {
    Down(p);
    Up(p);
  }
};

TEST(Canvas, ScaleFactorFollowsTheShorterSide) {
  struct Case {
    int width, height;
    float scale;
    Vec2 size;  // canvas units
  };
  for (Case c : {Case{1080, 1920, 1.0f, {1080, 1920}}, Case{720, 1600, 720.0f / 1080, {1080, 2400}},
                 Case{1920, 1080, 1.0f, {1920, 1080}}, Case{540, 960, 0.5f, {1080, 1920}}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Screen s(c.width, c.height);
    EXPECT_FLOAT_EQ(s.canvas->scaleFactor(), c.scale);
    EXPECT_NEAR(s.canvas->size().x, c.size.x, 1e-3f);
    EXPECT_NEAR(s.canvas->size().y, c.size.y, 1e-3f);
    // Canvas space is centred on the screen.
    Vec2 centre = s.canvas->CanvasToScreen({0, 0});
    EXPECT_FLOAT_EQ(centre.x, c.width * 0.5f);
    EXPECT_FLOAT_EQ(centre.y, c.height * 0.5f);
  }
}

TEST(RectTransform, AnchorsPlaceElementsAndSurviveAResize) {
  Screen s(1080, 1920);
  GameObject* corner = s.Element("corner", nullptr, {200, 100});
  auto* rt = corner->GetComponent<RectTransform>();
  rt->Place({1, 1}, {200, 100}, {-20, -30});  // top-right corner, pivot there too
  Vec2 c[4];
  rt->GetScreenCorners(c);
  EXPECT_NEAR(c[2].x, 1060, 1e-3f);
  EXPECT_NEAR(c[2].y, 1890, 1e-3f);
  EXPECT_NEAR(c[0].x, 860, 1e-3f);
  EXPECT_NEAR(c[0].y, 1790, 1e-3f);

  GameObject* bar = s.Element("bar", nullptr, {});
  bar->GetComponent<RectTransform>()->Stretch(10);
  EXPECT_NEAR(bar->GetComponent<RectTransform>()->size().x, 1060, 1e-3f);
  s.w.Frame();

  // A wider window: the corner element keeps its place against the top-right corner.
  s.w.engine.render.SetScreenSize(1920, 1080);
  s.w.Frame();
  rt->GetScreenCorners(c);
  EXPECT_NEAR(c[2].x, 1900, 1e-3f);
  EXPECT_NEAR(c[2].y, 1050, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition().x, -20, 1e-3f);
  EXPECT_NEAR(bar->GetComponent<RectTransform>()->size().x, 1900, 1e-3f);
}

TEST(HitTest, FollowsTurnedAndScaledParents) {
  struct Case {
    const char* what;
    Vec3 parentEuler;
    Vec3 parentScale;
    Vec3 childEuler;
    int width, height;
  };
  const Case cases[] = {
      {"plain", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 1080, 1920},
      {"quarter turn, doubled", {0, 0, 90}, {2, 2, 1}, {0, 0, 0}, 1080, 1920},
      {"turned, stretched, turned back", {0, 0, 30}, {2, 0.5f, 1}, {0, 0, -50}, 720, 1280},
      {"half-size screen", {0, 0, -135}, {1.5f, 1.5f, 1}, {0, 0, 10}, 540, 960},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s(c.width, c.height);
    GameObject* panel = s.Element("panel", nullptr, {400, 400}, {120, -80});
    panel->transform()->SetLocalEulerAngles(c.parentEuler);
    panel->transform()->SetLocalScale(c.parentScale);
    Button* b = s.MakeButton("button", panel->transform(), {200, 120}, {60, 40});
    b->transform()->SetLocalEulerAngles(c.childEuler);
    // Just inside and just outside each corner and each edge's middle.
    for (float x : {-1.0f, 0.0f, 1.0f})
      for (float y : {-1.0f, 0.0f, 1.0f}) {
        Vec2 in{x * 95, y * 55}, out{x * 105, y * 65};
        EXPECT_EQ(s.ui().HitTest(s.ScreenOf(b, in)), b) << x << "," << y;
        if (x != 0 || y != 0) {
          EXPECT_EQ(s.ui().HitTest(s.ScreenOf(b, out)), nullptr) << x << "," << y;
        }
      }
  }
}

TEST(HitTest, TopmostElementTakesThePress) {
  Screen s;
  Button* under = s.MakeButton("under", nullptr, {300, 300});
  Button* over = s.MakeButton("over", nullptr, {100, 100}, {100, 0});
  Vec2 overlap = s.ScreenOf(over, {-30, 0});
  Vec2 underOnly = s.ScreenOf(under, {-100, 0});
  EXPECT_EQ(s.ui().HitTest(overlap), over) << "later siblings are on top";
  EXPECT_EQ(s.ui().HitTest(underOnly), under);

  // A label on top lets presses through; its button's own label bubbles up to it.
  GameObject* text = s.Element("text", over->transform(), {100, 100});
  text->AddComponent<Label>()->text = "OK";
  EXPECT_EQ(s.ui().HitTest(overlap), over);
  // A plain image on top blocks what is under it.
  GameObject* cover = s.Element("cover", nullptr, {50, 50}, {-100, 0});
  cover->AddComponent<Image>();
  EXPECT_EQ(s.ui().HitTest(underOnly), nullptr);
  cover->GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(s.ui().HitTest(underOnly), under);

  // An icon inside a button counts as the button.
  GameObject* icon = s.Element("icon", under->transform(), {40, 40}, {-120, 100});
  icon->AddComponent<Image>();
  EXPECT_EQ(s.ui().HitTest(s.ScreenOf(icon->transform(), {})), under);

  // Canvases: the higher sort order is on top; a disabled canvas takes nothing.
  Canvas* top = CreateUIObject(s.w.engine.scene, "Top", nullptr)->AddComponent<Canvas>();
  top->sortOrder = 5;
  Button* popup = s.MakeButton("popup", top->transform(), {500, 500});
  s.ui().ProcessPointer({});  // canvases are ordered at the start of each pass
  EXPECT_EQ(s.ui().HitTest(overlap), popup);
  top->SetEnabled(false);
  s.ui().ProcessPointer({});
  EXPECT_EQ(s.ui().HitTest(overlap), over);

  // Inactive, disabled or non-interactable controls take nothing; a group can lock them.
  over->gameObject()->SetActive(false);
  EXPECT_EQ(s.ui().HitTest(overlap), under);
  under->interactable = false;
  EXPECT_EQ(s.ui().HitTest(underOnly), nullptr);
  under->interactable = true;
  s.canvas->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  EXPECT_EQ(s.ui().HitTest(underOnly), nullptr);
}

TEST(EventSystem, PressedElementIsSelectedUntilReleased) {
  Screen s;
  Button* b = s.MakeButton("button", nullptr, {200, 200});
  Vec2 at = s.ScreenOf(b, {});
  EXPECT_EQ(s.ui().selected(), nullptr);
  s.Down(at);
  EXPECT_EQ(s.ui().selected(), b->gameObject());
  s.Hold(at + Vec2{500, 0});  // dragged off: still the element the press began on
  EXPECT_EQ(s.ui().selected(), b->gameObject());
  s.Up(at);
  EXPECT_EQ(s.ui().selected(), b->gameObject()) << "through the frame of the release";
  s.Idle();
  EXPECT_EQ(s.ui().selected(), nullptr);

  // A press on empty screen selects nothing, and the press does not pick up a control
  // it slides onto.
  s.Down({10, 10});
  EXPECT_EQ(s.ui().selected(), nullptr);
  s.Hold(at);
  EXPECT_EQ(s.ui().selected(), nullptr);
  s.Up(at);

  // A control switched off mid-press, or whose canvas closes, lets go without a click.
  int clicks = 0;
  b->onClick.Add([&] { ++clicks; });
  s.Down(at);
  s.canvas->SetEnabled(false);
  s.Up(at);
  EXPECT_EQ(s.ui().selected(), nullptr);
  s.canvas->SetEnabled(true);
  s.Down(at);
  b->gameObject()->SetActive(false);
  s.Hold(at);
  EXPECT_EQ(s.ui().selected(), nullptr);
  b->gameObject()->SetActive(true);
  s.Up(at);
  EXPECT_EQ(clicks, 0);
}

// What a per-frame reader such as the joystick sees of the selection, frame by frame.
class SelectionProbe : public Behaviour {
 public:
  std::vector<bool> seen;
  void Update() override { seen.push_back(CurrentEngine().ui.selected() != nullptr); }
};

TEST(EventSystem, ReadsTheFirstTouchBeforeUpdatesRun) {
  Screen s;
  Button* b = s.MakeButton("button", nullptr, {200, 200});
  int clicks = 0;
  b->onClick.Add([&] { ++clicks; });
  auto* probe = s.w.Make<SelectionProbe>("probe");
  s.w.Frame();
  Vec2 at = s.ScreenOf(b, {});
  s.w.Tap(at.x, at.y);  // down in one frame, up in the next
  s.w.Frame();
  EXPECT_EQ(clicks, 0);
  s.w.Frame();
  EXPECT_EQ(clicks, 1);
  s.w.Frame();
  EXPECT_EQ(probe->seen, (std::vector<bool>{false, true, true, false}))
      << "selected from the frame the press lands through the frame it lifts";
}

TEST(Button, ClicksOnlyOnReleaseInsideAndTintsWhilePressed) {
  Screen s;
  Button* b = s.MakeButton("button", nullptr, {200, 200});
  auto* image = b->GetComponent<Image>();
  image->color = {1, 0.5f, 0.2f, 1};
  int clicks = 0;
  b->onClick.Add([&] { ++clicks; });
  Vec2 in = s.ScreenOf(b, {50, 50}), out = s.ScreenOf(b, {300, 0});

  s.Down(in);
  EXPECT_EQ(clicks, 0) << "not on the press";
  EXPECT_FLOAT_EQ(image->drawnColor().g, 0.5f * b->pressedColor.g);
  s.Hold(out);
  EXPECT_FLOAT_EQ(image->drawnColor().g, 0.5f) << "dragged off: normal tint";
  s.Hold(in);
  s.Up(in);
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(image->drawnColor().g, 0.5f);

  s.Down(in);
  s.Up(out);
  EXPECT_EQ(clicks, 1) << "released outside";
  s.Down(out);
  s.Hold(in);
  s.Up(in);
  EXPECT_EQ(clicks, 1) << "went down elsewhere";
  s.Down(in);
  s.Idle();
  EXPECT_EQ(clicks, 1) << "a cancelled touch";
  s.Down(in);
  b->interactable = false;
  s.Up(in);
  EXPECT_EQ(clicks, 1) << "locked mid-press";
  b->interactable = true;
  s.Click(in);
  EXPECT_EQ(clicks, 2) << "press and release reported in one frame";
}

// A press shrinks the button to 0.9 of its resting scale and the release springs it back
// to exactly that scale, however the press ends; the tweens go with the button.
TEST(Button, PressShrinksItAndReleaseBringsItBackToRest) {
  struct Case {
    const char* what;
    float rest;
    int heldFrames;  // before the thumb lifts
    bool disable;    // switched off instead of released
  } cases[] = {
      {"a full press", 1, 30, false},
      {"a quick tap", 1, 2, false},
      {"a larger button", 1.5f, 30, false},
      {"switched off mid-press", 1, 2, true},
  };
  for (const Case& c : cases) {
    Screen s;
    Button* b = s.MakeButton("button", nullptr, {300, 300});  // at the screen's centre
    b->transform()->SetLocalScale(Vec3::One() * c.rest);
    s.w.Frame();
    s.w.Hold({0, 0});  // the thumb lands on the centre
    for (int i = 0; i < c.heldFrames; ++i) s.w.Frame();
    ASSERT_TRUE(b->isPressed()) << c.what;
    float held = b->transform()->localScale().x;
    if (c.heldFrames >= 30) {
      EXPECT_NEAR(held, 0.9f * c.rest, 1e-5f) << c.what;
    }
    EXPECT_LT(held, c.rest) << c.what << ": shrinking at once";
    if (c.disable)
      b->SetEnabled(false);
    else
      s.w.Release();
    s.w.Advance(0.1f);
    if (!c.disable) {
      EXPECT_GT(b->transform()->localScale().x, held) << c.what << ": on its way back";
    }
    s.w.Advance(0.5f);
    Vec3 end = b->transform()->localScale();
    EXPECT_FLOAT_EQ(end.x, c.rest) << c.what;
    EXPECT_FLOAT_EQ(end.y, c.rest) << c.what;
    EXPECT_FLOAT_EQ(end.z, c.rest) << c.what;
  }

  // Destroyed mid-press, the button takes its tween with it.
  Screen s;
  Button* b = s.MakeButton("button", nullptr, {300, 300});
  s.w.Frame();
  s.w.Hold({0, 0});
  s.w.Frame();
  s.w.Frame();
  EXPECT_LT(b->transform()->localScale().x, 1.0f);
  EXPECT_TRUE(s.w.engine.tweens.IsTweening(b)) << "the button owns its tween";
  EXPECT_EQ(tween::Kill(b->transform()), 0) << "a punch's kill of the transform leaves it alone";
  s.w.engine.scene.Destroy(b->gameObject());
  s.w.Release();
  s.w.Frame();
  EXPECT_EQ(s.w.engine.tweens.aliveCount(), 0u) << "nothing left to call into the freed button";
}

TEST(Button, TouchTargetIsAtLeast48DpOnAPhone) {
  Screen s(1080, 2340);
  s.ui().screenDpi = 420;  // a typical phone: 48 dp is 126 pixels
  ASSERT_FLOAT_EQ(s.ui().minTouchPixels(), 126);
  Button* small = s.MakeButton("small", nullptr, {40, 40}, {-300, 0});
  Button* large = s.MakeButton("large", nullptr, {300, 200}, {200, 0});
  Vec2 c = s.ScreenOf(small, {});
  EXPECT_EQ(s.ui().HitTest(c + Vec2{60, 0}), small) << "within 63 px of the centre";
  EXPECT_EQ(s.ui().HitTest(c + Vec2{0, -60}), small);
  EXPECT_EQ(s.ui().HitTest(c + Vec2{66, 0}), nullptr);
  // A target that is already large enough is not grown.
  EXPECT_EQ(s.ui().HitTest(s.ScreenOf(large, {155, 0})), nullptr);

  int clicks = 0;
  small->onClick.Add([&] { ++clicks; });
  s.Click(c + Vec2{50, 50});
  EXPECT_EQ(clicks, 1);
}

TEST(Slider, ValueRulesAndSilentSetting) {
  Screen s;
  GameObject* g = s.Element("zoom", nullptr, {600, 60});
  GameObject* fill = s.Element("fill", g->transform(), {});
  auto* slider = g->AddComponent<Slider>();
  slider->minValue = 0;
  slider->maxValue = 4;
  slider->wholeNumbers = true;
  slider->fillRect = fill->GetComponent<RectTransform>();
  std::vector<float> heard;
  slider->onValueChanged.Add([&](float v) { heard.push_back(v); });

  slider->SetValueWithoutNotify(3);
  EXPECT_EQ(slider->value(), 3);
  EXPECT_TRUE(heard.empty());
  EXPECT_FLOAT_EQ(fill->GetComponent<RectTransform>()->anchorMax.x, 0.75f) << "fill follows";

  struct Case {
    float set, value;
  };
  for (Case c : {Case{1.5f, 2}, Case{2.5f, 2}, Case{9, 4}, Case{-1, 0}}) slider->SetValue(c.set);
  EXPECT_EQ(heard, (std::vector<float>{2, 4, 0})) << "2.5 rounds to 2: no change, no call";

  // Dragging maps the pointer along the slider's width.
  heard.clear();
  s.Down(s.ScreenOf(slider, {-300 + 600 * 0.6f, 0}));  // 2.4 -> 2
  s.Hold(s.ScreenOf(slider, {290, 500}));              // far above the end: still tracks x
  s.Up(s.ScreenOf(slider, {290, 500}));
  EXPECT_EQ(heard, (std::vector<float>{2, 4}));
  EXPECT_EQ(s.ui().selected(), g) << "the slider in use is the selected element";
}

TEST(Label, InlineSpriteTakesOneTextSize) {
  Screen s;
  auto* label = s.Element("money", nullptr, {400, 100})->AddComponent<Label>();
  label->size = 60;
  label->text = "120";
  float digits = label->preferredWidth();
  EXPECT_GT(digits, 30.0f);
  label->text = "<sprite=0>120";
  EXPECT_NEAR(label->preferredWidth(), digits + 60 * kInlineSpriteAdvance, 1e-3f);
  label->text = "<sprite=0>\n120";
  EXPECT_NEAR(label->preferredWidth(), std::max(digits, 60.0f), 1e-3f) << "widest line";
  label->size = 30;
  label->text = "<sprite=0>";
  EXPECT_NEAR(label->preferredWidth(), 30 * kInlineSpriteAdvance, 1e-3f);

  // Auto-size shrinks long text into its box and leaves short text alone.
  label->size = 80;
  label->autoSize = true;
  label->text = "<sprite=0>1234567890123";
  float fitted = label->drawnSize();
  EXPECT_LT(fitted, 80.0f);
  EXPECT_LE(MeasureText(label->text, fitted), 400.0f + 1e-3f);
  label->text = "<sprite=0>5";
  EXPECT_FLOAT_EQ(label->drawnSize(), 80.0f);
}

// How a label looks: what a test changes between frames.
struct LabelLook {
  std::string text = "<sprite=0>12";
  float size = 60;
  Color color = Color::White();
  Vec2 at{0, 0};
};

// The overlay of one frame of a screen holding a single label.
std::vector<OverlayQuad> DrawnQuads(Screen& s) {
  s.w.Frame();
  return s.w.engine.render.overlay.quads();
}

void ExpectSameQuads(const std::vector<OverlayQuad>& got, const std::vector<OverlayQuad>& want,
                     const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].sprite, want[i].sprite) << what << ", quad " << i;
    EXPECT_EQ(got[i].uv, want[i].uv) << what << ", quad " << i;
    EXPECT_EQ(got[i].color, want[i].color) << what << ", quad " << i;
    EXPECT_EQ(got[i].edge, want[i].edge) << what << ", quad " << i;
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(got[i].corner[k].x, want[i].corner[k].x) << what << ", quad " << i;
      EXPECT_EQ(got[i].corner[k].y, want[i].corner[k].y) << what << ", quad " << i;
    }
  }
}

// A label keeps its layout while nothing it is made from changes, and whatever changes
// it draws exactly what a label that never had a layout draws.
TEST(UIDraw, ALabelIsLaidOutAgainOnlyWhenItChanges) {
  auto place = [](Screen& s, Label* label, const LabelLook& look) {
    label->text = look.text;
    label->size = look.size;
    label->color = look.color;
    label->transform()->SetLocalPosition({look.at.x, look.at.y, 0});
  };
  Screen s;
  auto* label = s.Element("money", nullptr, {500, 120})->AddComponent<Label>();
  LabelLook look;
  struct Step {
    const char* name;
    std::function<void(LabelLook&)> change;
    bool laidOut;
  };
  const Step steps[] = {
      {"as made", [](LabelLook&) {}, true},
      {"nothing changes", [](LabelLook&) {}, false},
      {"the same text again", [](LabelLook& l) { l.text = std::string("<sprite=0>") + "12"; },
       false},
      {"new digits of the same width", [](LabelLook& l) { l.text = "<sprite=0>34"; }, true},
      {"a longer text", [](LabelLook& l) { l.text = "<sprite=0>34 567"; }, true},
      {"still", [](LabelLook&) {}, false},
      {"a new colour",
       [](LabelLook& l) {
         l.color = {1, 0.8f, 0.2f, 1};
       },
       true},
      {"moved",
       [](LabelLook& l) {
         l.at = {30, -200};
       },
       true},
      {"a bigger size", [](LabelLook& l) { l.size = 80; }, true},
      {"two lines", [](LabelLook& l) { l.text = "Egg\n<sprite=0>5"; }, true},
      {"still again", [](LabelLook&) {}, false},
  };
  int laidOut = 0;
  for (const Step& step : steps) {
    step.change(look);
    place(s, label, look);
    std::vector<OverlayQuad> got = DrawnQuads(s);
    if (step.laidOut) ++laidOut;
    EXPECT_EQ(label->layoutCount(), laidOut) << step.name;

    Screen fresh;
    auto* other = fresh.Element("money", nullptr, {500, 120})->AddComponent<Label>();
    place(fresh, other, look);
    ExpectSameQuads(got, DrawnQuads(fresh), step.name);
  }
}

TEST(UIDraw, FillsTheOverlayInCanvasOrderOverTheWorld) {
  Screen s(540, 960);
  Image* back = s.Element("back", nullptr, {400, 200}, {100, 0})->AddComponent<Image>();
  back->SetSprite(BuiltinSprite::RoundedRect);
  back->color = {0, 0, 1, 0.5f};
  auto* label = s.Element("label", back->transform(), {400, 200})->AddComponent<Label>();
  label->text = "<sprite=0>7";
  // Made later, but below the first canvas by its sort order.
  Canvas* below = CreateUIObject(s.w.engine.scene, "Below", nullptr)->AddComponent<Canvas>();
  below->sortOrder = -1;
  Image* floor = s.Element("floor", below->transform(), {100, 100})->AddComponent<Image>();
  s.w.Frame();

  const auto& quads = s.w.engine.render.overlay.quads();
  ASSERT_GE(quads.size(), 4u) << "the floor, the panel, the coin, a digit";
  EXPECT_EQ(quads[0].sprite, s.w.engine.render.WhiteSprite()) << "the lower canvas first";
  // Then the panel, at its screen corners (half-size screen: scale 0.5).
  Vec2 c[4];
  back->rectTransform()->GetScreenCorners(c);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(quads[1].corner[i].x, c[i].x, 1e-3f);
    EXPECT_NEAR(quads[1].corner[i].y, c[i].y, 1e-3f);
  }
  EXPECT_NEAR(c[1].x - c[0].x, 200, 1e-3f);
  EXPECT_EQ(quads[1].sprite, s.ui().SpriteId(BuiltinSprite::RoundedRect));
  EXPECT_FLOAT_EQ(quads[1].color.a, 0.5f);
  EXPECT_EQ(quads[2].sprite, s.w.engine.render.InlineSprite(0)) << "the label's coin";
  EXPECT_EQ(quads[3].sprite, OverlayQuad::kGlyphSprite);

  // Groups fade their branch; switched-off canvases draw nothing.
  s.canvas->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  s.w.Frame();
  EXPECT_FLOAT_EQ(s.w.engine.render.overlay.quads()[1].color.a, 0.25f);
  floor->gameObject()->SetActive(false);
  s.canvas->SetEnabled(false);
  s.w.Frame();
  EXPECT_TRUE(s.w.engine.render.overlay.quads().empty());
}

// What an element's own parts do to the drawing below the root: a locked button tints its
// image, a group inside the canvas fades its branch, a switched-off inner canvas hides it.
TEST(UIDraw, InnerGroupsCanvasesAndButtonsShapeTheirBranch) {
  Screen s;
  GameObject* panel = s.Element("panel", nullptr, {600, 400});
  auto* group = panel->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  Button* b = s.MakeButton("button", panel->transform(), {200, 100});
  b->interactable = false;
  // The button follows its state as the walk passes it, after the image beside it has
  // drawn: the tint shows from the next frame.
  s.w.Frame();
  s.w.Frame();
  const auto& quads = s.w.engine.render.overlay.quads();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].color.r, b->disabledColor.r) << "the locked tint";
  EXPECT_FLOAT_EQ(quads[0].color.a, b->disabledColor.a * 0.5f) << "tint and group alpha";

  b->interactable = true;
  group->SetEnabled(false);
  s.w.Frame();
  s.w.Frame();
  ASSERT_EQ(s.w.engine.render.overlay.quads().size(), 1u);
  EXPECT_EQ(s.w.engine.render.overlay.quads()[0].color, Color::White()) << "untinted, unfaded";

  panel->AddComponent<Canvas>()->SetEnabled(false);
  s.w.Frame();
  EXPECT_TRUE(s.w.engine.render.overlay.quads().empty());
}

TEST(UITweens, AnchoredPositionAndFadesRunOnInterfaceObjects) {
  Screen s;
  GameObject* g = s.Element("panel", nullptr, {100, 100});
  auto* rt = g->GetComponent<RectTransform>();
  rt->Place({0.5f, 1}, {100, 100}, {0, -50});
  auto* image = g->AddComponent<Image>();
  auto* group = s.canvas->gameObject()->AddComponent<CanvasGroup>();
  tween::AnchorPos(rt, {200, -150}, 0.5f).SetEase(Ease::Linear);
  tween::Fade(image, 0.0f, 0.5f).SetEase(Ease::Linear);
  tween::Fade(group, 0.5f, 0.5f).SetEase(Ease::Linear);
  s.w.Advance(0.25f);
  EXPECT_NEAR(rt->anchoredPosition().x, 100, 5);
  EXPECT_NEAR(image->alpha(), 0.5f, 0.05f);
  EXPECT_NEAR(group->alpha, 0.75f, 0.05f);
  s.w.Advance(0.3f);
  EXPECT_NEAR(rt->anchoredPosition().x, 200, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition().y, -150, 1e-3f);
  EXPECT_FLOAT_EQ(image->alpha(), 0.0f);
  EXPECT_FLOAT_EQ(image->color.r, 1.0f) << "only the alpha fades";

  // The element's transform is the anchored tween's target.
  tween::AnchorPos(rt, {0, 0}, 1.0f);
  s.w.Advance(0.1f);
  EXPECT_EQ(s.w.engine.tweens.Kill(g->transform()), 1);
  Vec2 stopped = rt->anchoredPosition();
  s.w.Advance(0.5f);
  EXPECT_EQ(rt->anchoredPosition(), stopped);
}

TEST(BuiltinSprites, EverySpriteIsDrawnWithClearCorners) {
  for (int i = 0; i < kBuiltinSpriteCount; ++i) {
    auto sprite = static_cast<BuiltinSprite>(i);
    SCOPED_TRACE(std::string(BuiltinSpriteName(sprite)));
    SpriteBitmap b = DrawBuiltinSprite(sprite, 64);
    ASSERT_EQ(b.rgba.size(), 64u * 64u * 4u);
    int opaque = 0;
    for (size_t p = 3; p < b.rgba.size(); p += 4) opaque += b.rgba[p] > 128 ? 1 : 0;
    EXPECT_GT(opaque, 64 * 64 / 10) << "something is drawn";
    if (sprite != BuiltinSprite::Square && sprite != BuiltinSprite::RoundedRect) {
      EXPECT_EQ(b.rgba[3], 0) << "corners stay clear";
    }
  }
}

TEST(Sprites, RegisteredPicturesAreDrawnOnFirstUseByName) {
  Screen s;
  int draws = 0;
  s.ui().RegisterSprite("Dot", [&draws](int size) {
    ++draws;
    SpriteCanvas k(size);
    k.Fill([](Vec2 p) { return sdf::Circle(p, {0, 0}, 0.5f); }, Color::White());
    return k.Bitmap();
  });
  EXPECT_EQ(draws, 0) << "nothing is drawn before an image asks";
  auto* image = s.Element("dot", nullptr, {10, 10})->AddComponent<Image>();
  ASSERT_TRUE(image->SetSprite("Dot"));
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(image->sprite, s.w.engine.render.FindSprite("Dot"));
  EXPECT_EQ(s.w.engine.render.sprite(image->sprite).width, UI::kDrawnSpriteSize);
  ASSERT_TRUE(image->SetSprite("Dot"));
  EXPECT_EQ(draws, 1) << "drawn once per engine";
  EXPECT_TRUE(image->SetSprite("Gear")) << "built-ins by name too";
  EXPECT_FALSE(image->SetSprite("IconEgg")) << "the engine draws no item of the game";
}

}  // namespace
}  // namespace hl
