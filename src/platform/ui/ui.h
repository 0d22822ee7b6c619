// The screen interface toolkit: canvases, rect transforms, images, rich-text labels,
// buttons, sliders and the event system that says which element a pressed pointer is
// using. Everything is laid out in canvas units from a 1080 x 1920 reference, so a panel
// reads the same on a phone and in a desktop window. The engine runs the event system
// right after reading input (before any Update, so the joystick sees this frame's
// selection) and fills the renderer's screen overlay after the end-of-frame destroys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/event.h"
#include "platform/math.h"
#include "platform/render/sprites.h"
#include "platform/render/text.h"
#include "platform/scene.h"
#include "platform/tween/tween.h"

namespace hl {

template <class T>
class Fields;
class ComponentRegistry;

class Input;
class RenderWorld;
class Canvas;
class Selectable;

// The interface's parts as their Component::serviceKind() tells them: the drawing and
// hit-testing walks read it instead of casting every component of every element. The
// most derived kind a part is; Button and Slider are Selectables.
enum class UiPart : uint8_t {
  None,
  Canvas,
  RectTransform,
  Group,
  Selectable,
  Graphic,
  Image,
  Label
};

// ---- canvases and layout ----

// A screen-space canvas. Its own transform is ignored: canvas space has its origin at the
// screen's centre, y up, in canvas units (screen pixels / scaleFactor). A canvas inside
// another is an ordinary element that can switch its part of the interface off.
class Canvas : public Behaviour {
 public:
  static constexpr float kReferenceWidth = 1080, kReferenceHeight = 1920;

  Canvas() { serviceKind_ = static_cast<uint8_t>(UiPart::Canvas); }
  int sortOrder = 0;  // higher draws on top and takes presses first
  static void Reflect(Fields<Canvas>& f);

  // Matched to the screen's shorter side: 1 on a 1080-wide phone, 0.5 on a 540 one.
  static float ScaleFactorFor(float screenWidth, float screenHeight);
  float scaleFactor() const;
  // The whole screen in canvas units.
  Vec2 size() const;
  Vec2 CanvasToScreen(Vec2 canvasPoint) const;
  Vec2 ScreenToCanvas(Vec2 screenPoint) const;
  // Not inside another canvas.
  bool isRootCanvas() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

// Layout of an interface element inside its parent's rectangle. The object's Transform
// keeps the truth (local position in canvas units, rotation, scale), so code that moves
// an element by its transform and code that uses anchors agree. Anchors are fractions of
// the parent's rectangle; the pivot is a fraction of this one and is where the transform's
// position sits. When the parent's size changes (a resized window), the layout pass keeps
// each element's anchored position.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};  // size beyond what the anchors span
  RectTransform() { serviceKind_ = static_cast<uint8_t>(UiPart::RectTransform); }
  static void Reflect(Fields<RectTransform>& f);

  // Offset of the pivot from the anchors' reference point, canvas units.
  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // Anchors together at `anchor`, pivot there too, the given size and offset.
  void Place(Vec2 anchor, Vec2 size, Vec2 offset = {});
  // Stretch over the whole parent, inset by `inset` on every side.
  void Stretch(float inset = 0);
  Vec2 size() const;
  // In the element's own space: the pivot at the origin.
  Rect rect() const;

  // Corners in screen pixels: bottom-left, bottom-right, top-right, top-left.
  void GetScreenCorners(Vec2 out[4]) const;
  bool ContainsScreenPoint(Vec2 screen) const;
  // The screen point in the element's own space; false if the element is edge-on.
  bool ScreenToLocal(Vec2 screen, Vec2& local) const;

  // From the element's own space to its root canvas's space.
  Mat4 canvasMatrix() const;

  // The nearest canvas at or above this element (null outside every canvas).
  Canvas* canvas() const;
  Canvas* rootCanvas() const;

  // Layout pass use, given the parent's rectangle (the pass walks down with it).
  Vec2 SizeIn(Vec2 parentSize) const;
  Rect RectIn(Vec2 parentSize) const;
  Vec2 ReferenceIn(const Rect& parentRect) const;
  // Moves the element with its anchors when the parent's rectangle has changed.
  void KeepAnchoredIn(const Rect& parentRect);
  // Canvas point to the element's space through its matrix; false when edge-on.
  static bool CanvasToLocal(const Mat4& m, Vec2 canvasPoint, Vec2& local);
  // Closed on every side, so a press exactly on an edge counts.
  static bool RectContains(const Rect& r, Vec2 p);

 private:
  Rect ParentRect() const;
  Vec2 ParentSize() const;
  Vec2 AnchorReference() const;

  Vec2 lastReference_;
  bool hasReference_ = false;
};

// Interface elements are plain objects with a RectTransform; this makes one.
GameObject* CreateUIObject(Scene& scene, std::string name, Transform* parent);
// The element's RectTransform, added on first use.
RectTransform* RectTransformOf(GameObject* g);

// Fades and locks a whole branch of the interface at once.
class CanvasGroup : public Behaviour {
 public:
  CanvasGroup() { serviceKind_ = static_cast<uint8_t>(UiPart::Group); }
  float alpha = 1;
  bool interactable = true;
  static void Reflect(Fields<CanvasGroup>& f);
};

// ---- drawing elements ----

// Something the interface draws. The colour is multiplied by the tint of a selectable
// using it (pressed, disabled) and by the alpha of enclosing canvas groups.
class Graphic : public Behaviour {
 public:
  Graphic() { serviceKind_ = static_cast<uint8_t>(UiPart::Graphic); }
  Color color = Color::White();
  bool raycastTarget = true;  // takes presses (and hides what is behind from them)
  static void Reflect(Fields<Graphic>& f);

  RectTransform* rectTransform() const { return RectTransformOf(gameObject()); }
  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
  // What is drawn this frame, after tint and group alpha.
  Color drawnColor() const;

 protected:
  void Awake() override { rectTransform(); }

 private:
  friend class Selectable;
  friend class UI;
  Color tint_ = Color::White();
};

// A sprite stretched over the element's rectangle. The built-in set (sprites.h) is drawn
// procedurally; any sprite registered with the renderer or the interface can be used by
// id or name.
class Image : public Graphic {
 public:
  Image() { serviceKind_ = static_cast<uint8_t>(UiPart::Image); }
  // -1 draws a flat rectangle in `color`.
  int sprite = -1;
  bool preserveAspect = false;  // fit the sprite inside the rectangle, centred
  // Above 0, the sprite is drawn in nine slices: its outer quarter on each side keeps
  // this size (canvas units) while the middle stretches, so a rounded rectangle keeps
  // round corners at any size.
  float sliceBorder = 0;
  static constexpr float kSliceFraction = 0.25f;
  // A sprite by name (built-in or registered), set at creation; for level files.
  std::string spriteName;
  static void Reflect(Fields<Image>& f);

  void SetSprite(BuiltinSprite s);
  // False (and the sprite unchanged) when no sprite has that name.
  bool SetSprite(std::string_view registeredName);

 protected:
  void Awake() override;
};

// Rich text with <sprite=0> (the coin) and line breaks, laid out in the element's
// rectangle. Sizes are canvas units; auto-size shrinks the text to fit the rectangle.
class Label : public Graphic {
 public:
  Label() {
    serviceKind_ = static_cast<uint8_t>(UiPart::Label);
    raycastTarget = false;
  }

  std::string text;
  float size = 48;
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  float lineSpacing = 1;
  bool autoSize = false;
  // Auto-size never goes below this: 28 canvas units is the smallest text that still reads
  // on a phone held at arm's length.
  float minSize = 28;
  bool wrap = false;  // break lines at spaces to stay inside the rectangle's width
  // White text on a bright farm needs a dark rim (TextStyle::outline).
  float outline = 0.08f;
  Color outlineColor = TextStyle{}.outlineColor;
  static void Reflect(Fields<Label>& f);

  void SetText(std::string_view t) { text.assign(t.data(), t.size()); }
  // Width of the widest line at `size`, canvas units.
  float preferredWidth() const;
  // The size drawn: `size`, or smaller to fit when auto-sizing.
  float drawnSize() const;
  // The text laid out in `box` (screen pixels) in `style`, made again only when the text,
  // the style, the box or the font changed since the last call.
  const TextLayout& LayoutIn(Rect box, const TextStyle& style);
  // How many times LayoutIn has laid the text out, for tests.
  int layoutCount() const { return layoutCount_; }

 private:
  TextLayout laidOut_;
  std::string laidOutText_;
  TextStyle laidOutStyle_;
  Rect laidOutBox_;
  uint64_t laidOutFont_ = 0;  // Font::loads() then; 0: never laid out
  int layoutCount_ = 0;
  mutable std::string fittedText_;
  mutable float fittedFor_ = -1;
  mutable Vec2 fittedBox_;
  mutable float fitted_ = 0;
};

// ---- controls ----

// An element that takes presses. While the pointer that went down on it is held, it is
// the event system's selected element. It tints its target graphic by its state.
class Selectable : public Behaviour {
 public:
  Selectable() { serviceKind_ = static_cast<uint8_t>(UiPart::Selectable); }
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // defaults to a Graphic on the same object
  Color normalColor = Color::White();
  static void Reflect(Fields<Selectable>& f);
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  RectTransform* rectTransform() const { return RectTransformOf(gameObject()); }
  // Interactable, and no enclosing canvas group forbids it.
  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }

 protected:
  void Awake() override;
  void OnDisable() override;

  // Pointer events from the event system, in screen pixels.
  virtual void OnPointerDown(Vec2 screen) {}
  virtual void OnDrag(Vec2 screen) {}
  virtual void OnPointerUp(Vec2 screen, bool inside) {}

 private:
  friend class UI;
  void UpdateTint();
  bool pressed_ = false;
  bool pointerInside_ = false;
};

// Fires onClick when a press that began on it ends inside it. While pressed it shrinks to
// `pressScale` of its resting scale and springs back on release, on real time; the tweens belong to
// the button (they die with it) and a new press takes over from the last one mid-way.
class Button : public Selectable {
 public:
  Event<> onClick;
  float pressScale = 0.9f;
  float pressTime = 0.08f;    // seconds to shrink
  float releaseTime = 0.25f;  // seconds to spring back
  static void Reflect(Fields<Button>& f);

  Vec3 restScale() const { return restScale_; }

 protected:
  void Awake() override;
  void OnDisable() override;
  void OnPointerDown(Vec2 screen) override;
  void OnPointerUp(Vec2 screen, bool inside) override;

 private:
  void ScaleTo(Vec3 scale, float duration, Ease ease);
  Vec3 restScale_ = Vec3::One();
  Tween press_;
};

// A horizontal value from min to max, dragged by the pointer. The fill's right anchor
// and the handle's anchors follow the value.
class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Event<float> onValueChanged;
  static void Reflect(Fields<Slider>& f);

  float value() const { return value_; }
  float normalizedValue() const;
  // Clamps (and rounds, for whole numbers); notifies when the value changed.
  void SetValue(float v);
  // The same, silently: for showing a stored value at start-up.
  void SetValueWithoutNotify(float v);

 protected:
  void Awake() override;
  void OnPointerDown(Vec2 screen) override { OnDrag(screen); }
  void OnDrag(Vec2 screen) override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  float value_ = 0;
};

// ---- the service ----

// One pointer sample: the first touch, else the left mouse button, in screen pixels
// from the bottom-left.
struct PointerSample {
  bool down = false;  // went down this frame
  bool held = false;  // is down (including the frame it went down)
  bool up = false;    // was released this frame
  Vec2 position;
};

// The interface service: canvases, the event system and drawing.
class UI {
 public:
  // Touch targets are never smaller than this on screen, whatever their drawn size.
  static constexpr float kMinTouchDp = 48;
  // Screen density; 160 means one pixel per dp. Backends set it from the device.
  float screenDpi = 160;
  float minTouchPixels() const { return kMinTouchDp * screenDpi / 160.0f; }

  // Engine phases: the event system reads the pointer; drawing fills the overlay.
  void ProcessInput(const Input& input);
  void ProcessPointer(const PointerSample& p);
  void Draw(RenderWorld& render);

  // The element the held pointer went down on; null when none is held.
  GameObject* selected() const;
  Selectable* selectedSelectable() const { return pressed_.get(); }
  // The topmost element at a screen point that would take a press there, if any.
  Selectable* HitTest(Vec2 screen) const;

  // Renderer ids of the built-in sprites, registered on first use.
  int SpriteId(BuiltinSprite s);
  // Names a picture the game draws (its item icons): drawn and handed to the renderer the
  // first time an image asks for it. Registering a known name replaces its drawer.
  void RegisterSprite(std::string name, SpriteDrawer draw);
  // The renderer id of a sprite by name: one the renderer holds, a built-in or a
  // registered picture (drawn now if it was not yet); -1 when nothing has that name.
  int SpriteId(std::string_view name);
  static constexpr int kDrawnSpriteSize = 128;

  const std::vector<Canvas*>& canvases() const { return canvases_; }

 private:
  friend class Canvas;
  void Add(Canvas* c);
  void Remove(Canvas* c);
  void SortRoots() const;
  void Release(Vec2 screen, bool inside);

  std::vector<Canvas*> canvases_;       // enabled canvases, in enabling order
  mutable std::vector<Canvas*> roots_;  // drawing order, refreshed by each pass
  Ref<Selectable> pressed_;
  Ref<Selectable> released_;  // released this frame: still reads as selected
  std::vector<int> spriteIds_;
  struct Drawer {
    std::string name;
    SpriteDrawer draw;
  };
  std::vector<Drawer> drawers_;
};

// ---- tweens of interface objects ----
// Scale and rotation tweens of the transform (tween::Scale and friends) work on elements
// as they are; these add the interface's own properties.
namespace tween {

// The anchored position; the element's transform is the target, so killing the tweens of
// the transform stops it too.
inline Tween AnchorPos(RectTransform* r, Vec2 end, float duration) {
  return To(
      [r] {
        Vec2 p = r->anchoredPosition();
        return Vec3{p.x, p.y, 0};
      },
      [r](Vec3 v) {
        r->SetAnchoredPosition({v.x, v.y});
      },
      Vec3{end.x, end.y, 0}, duration, r->transform());
}
// The alpha of an image's or a label's colour.
inline Tween Fade(Graphic* g, float alpha, float duration) {
  return Alpha([g] { return g->color; }, [g](Color c) { g->color = c; }, alpha, duration, g);
}
inline Tween Fade(CanvasGroup* g, float alpha, float duration) {
  return To([g] { return g->alpha; }, [g](float v) { g->alpha = v; }, alpha, duration, g);
}

}  // namespace tween

// Registers the interface components under the names level files use.
void RegisterUIComponents(ComponentRegistry& registry);

}  // namespace hl
