// The interface service: the event system and the drawing pass.
//
// Both walk each root canvas depth-first in sibling order, which is drawing order: later
// siblings draw over earlier ones, and root canvases draw in increasing sort order. A
// press goes to the topmost element under the pointer that takes presses (a selectable's
// touch area, or a graphic that is a raycast target) and then to the nearest selectable
// at or above it; a plain image on top blocks what is under it. The press's selectable
// stays selected until the pointer is released, and through the frame of the release, so
// a per-frame reader (the joystick) ignores the whole press including its end.
#include <cmath>

#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace hl {

namespace {

Mat4 LocalMatrix(const Transform* t) {
  return Mat4::TRS(t->localPosition(), t->localRotation(), t->localScale());
}

// Where the walk is: the element's matrix into canvas space and its rectangle there.
struct Node {
  GameObject* object;
  const Mat4* matrix;
  Rect rect;
  float alpha;  // product of enclosing canvas groups
};

// An element's layout parts, found in one pass over its components by their tags.
struct Parts {
  Canvas* canvas = nullptr;
  RectTransform* rect = nullptr;
  CanvasGroup* group = nullptr;
};
Parts PartsOf(const GameObject* g) {
  Parts p;
  for (const auto& c : g->components()) {
    switch (static_cast<UiPart>(c->serviceKind())) {
      case UiPart::Canvas:
        if (!p.canvas) p.canvas = static_cast<Canvas*>(c.get());
        break;
      case UiPart::RectTransform:
        if (!p.rect) p.rect = static_cast<RectTransform*>(c.get());
        break;
      case UiPart::Group:
        if (!p.group) p.group = static_cast<CanvasGroup*>(c.get());
        break;
      default:
        break;
    }
  }
  return p;
}

// Visits every active element under `canvas` in drawing order. Disabled nested canvases
// hide their branch. `layout` also keeps anchored positions across parent resizes.
template <class Visit>
void WalkChildren(Transform* parent, const Mat4& parentMatrix, const Rect& parentRect, float alpha,
                  bool layout, Visit& visit) {
  for (int i = 0; i < parent->childCount(); ++i) {
    Transform* t = parent->GetChild(i);
    GameObject* g = t->gameObject();
    if (!g->activeSelf()) continue;
    Parts parts = PartsOf(g);
    if (parts.canvas && !parts.canvas->enabled()) continue;
    Rect rect{};
    if (RectTransform* rt = parts.rect) {
      if (layout) rt->KeepAnchoredIn(parentRect);
      rect = rt->RectIn({parentRect.width, parentRect.height});
    }
    float a = alpha;
    if (CanvasGroup* group = parts.group; group && group->enabled()) a *= group->alpha;
    Mat4 m = parentMatrix * LocalMatrix(t);
    visit(Node{g, &m, rect, a});
    WalkChildren(t, m, rect, a, layout, visit);
  }
}

template <class Visit>
void Walk(Canvas* canvas, bool layout, Visit&& visit) {
  Vec2 s = canvas->size();
  Rect rect{-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
  Mat4 identity;
  GameObject* g = canvas->gameObject();
  float alpha = 1;
  if (auto* group = g->GetComponent<CanvasGroup>(); group && group->enabled()) alpha = group->alpha;
  visit(Node{g, &identity, rect, alpha});
  WalkChildren(canvas->transform(), identity, rect, alpha, layout, visit);
}

// The rectangle grown about its centre to at least `minSide` screen pixels each way.
Rect GrowToTouchSize(const Rect& r, const Mat4& m, float scaleFactor, float minSide) {
  float ux = Vec2{m.m[0][0], m.m[0][1]}.Length() * scaleFactor;  // pixels per local unit
  float uy = Vec2{m.m[1][0], m.m[1][1]}.Length() * scaleFactor;
  Rect g = r;
  if (ux > 0 && r.width * ux < minSide) {
    float w = minSide / ux;
    g.x -= (w - r.width) * 0.5f;
    g.width = w;
  }
  if (uy > 0 && r.height * uy < minSide) {
    float h = minSide / uy;
    g.y -= (h - r.height) * 0.5f;
    g.height = h;
  }
  return g;
}

// Screen placement of a rectangle drawn through `m`: centre, size and turn in degrees.
struct Placement {
  Rect pixels;
  float rotation;
  float pixelsPerUnit;  // along the element's y, for text sizes
};
Placement Place(const Rect& r, const Mat4& m, const Canvas& canvas) {
  Vec3 o = m.MultiplyPoint({r.x, r.y, 0});
  Vec3 x = m.MultiplyPoint({r.x + r.width, r.y, 0});
  Vec3 y = m.MultiplyPoint({r.x, r.y + r.height, 0});
  Vec2 s0 = canvas.CanvasToScreen({o.x, o.y});
  Vec2 ex = canvas.CanvasToScreen({x.x, x.y}) - s0;
  Vec2 ey = canvas.CanvasToScreen({y.x, y.y}) - s0;
  Vec2 centre = s0 + (ex + ey) * 0.5f;
  float w = ex.Length(), h = ey.Length();
  float turn = w > 0 ? std::atan2(ex.y, ex.x) * kRad2Deg : 0.0f;
  float ppu = Vec2{m.m[1][0], m.m[1][1]}.Length() * canvas.scaleFactor();
  return {{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h}, turn, ppu};
}

// Nine quads: fixed corners, edges stretched one way, the middle both ways. Each quad
// turns about its own centre, so the centres are turned about the whole's first.
void AddSliced(Overlay& overlay, const Rect& px, float rotation, float border, int sprite,
               Color color) {
  float bx = std::min(border, px.width * 0.5f), by = std::min(border, px.height * 0.5f);
  const float xs[4] = {px.x, px.x + bx, px.x + px.width - bx, px.x + px.width};
  const float ys[4] = {px.y, px.y + by, px.y + px.height - by, px.y + px.height};
  constexpr float f = Image::kSliceFraction;
  const float us[4] = {0, f, 1 - f, 1};
  Vec2 centre = px.Center();
  float a = rotation * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      Rect part{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      if (part.width <= 0 || part.height <= 0) continue;
      Vec2 d = part.Center() - centre;
      Vec2 c = centre + Vec2{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
      part.x = c.x - part.width * 0.5f;
      part.y = c.y - part.height * 0.5f;
      overlay.AddSprite(part, rotation, sprite, color,
                        {us[i], us[j], us[i + 1] - us[i], us[j + 1] - us[j]});
    }
}

// On screen as far as canvases go: under a root canvas, no canvas on the way switched off.
bool UnderEnabledCanvases(const Selectable* s) {
  bool underRoot = false;
  for (const Transform* t = s->transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) {
      if (!c->isActiveAndEnabled()) return false;
      underRoot = true;
    }
  return underRoot;
}

Selectable* SelectableAtOrAbove(GameObject* g) {
  for (Transform* t = g->transform(); t; t = t->parent()) {
    if (auto* s = t->gameObject()->GetComponent<Selectable>(); s && s->isActiveAndEnabled())
      return s;
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
  }
  return nullptr;
}

}  // namespace

// ---- canvases ----

void UI::Add(Canvas* c) {
  for (Canvas* k : canvases_)
    if (k == c) return;
  canvases_.push_back(c);
}

void UI::Remove(Canvas* c) {
  for (size_t i = 0; i < canvases_.size(); ++i)
    if (canvases_[i] == c) {
      canvases_.erase(canvases_.begin() + static_cast<long>(i));
      break;
    }
  for (size_t i = 0; i < roots_.size(); ++i)
    if (roots_[i] == c) roots_[i] = nullptr;
}

// Insertion sort: stable (equal sort orders keep enabling order) and allocation-free once
// the list has grown to the number of canvases.
void UI::SortRoots() const {
  roots_.clear();
  for (Canvas* c : canvases_) {
    if (!c->isRootCanvas() || !c->isActiveAndEnabled()) continue;
    roots_.push_back(c);
    for (size_t i = roots_.size() - 1; i > 0 && roots_[i - 1]->sortOrder > c->sortOrder; --i)
      std::swap(roots_[i - 1], roots_[i]);
  }
}

// ---- the event system ----

Selectable* UI::HitTest(Vec2 screen) const {
  SortRoots();
  float minSide = minTouchPixels();
  for (size_t k = roots_.size(); k-- > 0;) {
    Canvas* canvas = roots_[k];
    if (!canvas) continue;
    Vec2 point = canvas->ScreenToCanvas(screen);
    float sf = canvas->scaleFactor();
    GameObject* top = nullptr;
    Walk(canvas, false, [&](const Node& n) {
      Rect area{};
      bool takes = false;
      if (auto* s = n.object->GetComponent<Selectable>(); s && s->isActiveAndEnabled()) {
        area = GrowToTouchSize(n.rect, *n.matrix, sf, minSide);
        takes = true;
      } else if (auto* gr = n.object->GetComponent<Graphic>();
                 gr && gr->isActiveAndEnabled() && gr->raycastTarget) {
        area = n.rect;
        takes = true;
      }
      Vec2 local;
      if (takes && RectTransform::CanvasToLocal(*n.matrix, point, local) &&
          RectTransform::RectContains(area, local))
        top = n.object;  // later in the walk is higher on screen
    });
    if (!top) continue;
    Selectable* s = SelectableAtOrAbove(top);
    return s && s->IsInteractable() ? s : nullptr;
  }
  return nullptr;
}

namespace {
bool InTouchArea(Selectable* s, Vec2 screen, float minSide) {
  RectTransform* rt = s->rectTransform();
  Canvas* root = rt->rootCanvas();
  if (!root) return false;
  Mat4 m = rt->canvasMatrix();
  Vec2 local;
  if (!RectTransform::CanvasToLocal(m, root->ScreenToCanvas(screen), local)) return false;
  return RectTransform::RectContains(GrowToTouchSize(rt->rect(), m, root->scaleFactor(), minSide),
                                     local);
}
}  // namespace

// The first touch, else the left mouse button: the pointer the joystick reads too.
void UI::ProcessInput(const Input& input) {
  PointerSample p;
  if (input.touchCount() > 0) {
    const Touch& t = input.GetTouch(0);
    p.position = t.position;
    p.down = t.phase == TouchPhase::Began;
    p.held = t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved ||
             t.phase == TouchPhase::Stationary;
    p.up = t.phase == TouchPhase::Ended;  // a canceled touch lets go without a click
  } else {
    p.position = input.mousePosition();
    p.down = input.GetMouseButtonDown(MouseButton::Left);
    p.held = p.down || input.GetMouseButton(MouseButton::Left);
    p.up = input.GetMouseButtonUp(MouseButton::Left);
  }
  ProcessPointer(p);
}

void UI::ProcessPointer(const PointerSample& p) {
  released_.Reset();
  Selectable* s = pressed_.get();
  // A control that went away (its object, or its canvas) or stopped taking presses lets
  // go without acting.
  if (s && (!s->isActiveAndEnabled() || !s->IsInteractable() || !UnderEnabledCanvases(s))) {
    s->pressed_ = false;
    s->UpdateTint();
    pressed_.Reset();
    s = nullptr;
  }
  if (p.down) {
    if (s) Release(p.position, false);
    s = HitTest(p.position);
    pressed_ = s;
    if (s) {
      s->pressed_ = true;
      s->pointerInside_ = true;
      s->UpdateTint();
      s->OnPointerDown(p.position);
    }
  } else if (s && p.held) {
    s->pointerInside_ = InTouchArea(s, p.position, minTouchPixels());
    s->UpdateTint();
    s->OnDrag(p.position);
  }
  if (!pressed_) return;
  if (p.up)
    Release(p.position, InTouchArea(pressed_.get(), p.position, minTouchPixels()));
  else if (!p.held)
    Release(p.position, false);  // the pointer vanished (a cancelled touch)
}

void UI::Release(Vec2 screen, bool inside) {
  Selectable* s = pressed_.get();
  pressed_.Reset();
  if (!s) return;
  released_ = s;
  s->pressed_ = false;
  s->pointerInside_ = false;
  s->UpdateTint();
  s->OnPointerUp(screen, inside);
}

GameObject* UI::selected() const {
  if (Selectable* s = pressed_.get()) return s->gameObject();
  if (Selectable* s = released_.get()) return s->gameObject();
  return nullptr;
}

// ---- drawing ----

// Each sprite is drawn once per process, when first asked for, and each engine's renderer
// gets its own copy of the pixels.
int UI::SpriteId(BuiltinSprite s) {
  static std::vector<SpriteBitmap> drawn(kBuiltinSpriteCount);
  auto index = static_cast<size_t>(s);
  if (spriteIds_.empty()) spriteIds_.assign(kBuiltinSpriteCount, -1);
  if (spriteIds_[index] >= 0) return spriteIds_[index];
  SpriteBitmap& b = drawn[index];
  if (b.rgba.empty()) b = DrawBuiltinSprite(s);
  RenderWorld& render = CurrentEngine().render;
  spriteIds_[index] =
      render.RegisterSprite(std::string(BuiltinSpriteName(s)), b.width, b.height, b.rgba);
  // Rich text draws the sprite named "coin" for <sprite=0>: make it ours.
  if (s == BuiltinSprite::Coin) render.RegisterSprite("coin", b.width, b.height, b.rgba);
  return spriteIds_[index];
}

void UI::RegisterSprite(std::string name, SpriteDrawer draw) {
  for (Drawer& d : drawers_)
    if (d.name == name) {
      d.draw = std::move(draw);
      return;
    }
  drawers_.push_back({std::move(name), std::move(draw)});
}

int UI::SpriteId(std::string_view name) {
  RenderWorld& render = CurrentEngine().render;
  if (int id = render.FindSprite(name); id >= 0) return id;
  // A built-in or a registered picture the renderer has not been given yet.
  for (int i = 0; i < kBuiltinSpriteCount; ++i)
    if (BuiltinSpriteName(static_cast<BuiltinSprite>(i)) == name)
      return SpriteId(static_cast<BuiltinSprite>(i));
  for (const Drawer& d : drawers_)
    if (d.name == name) {
      SpriteBitmap b = d.draw(kDrawnSpriteSize);
      return render.RegisterSprite(d.name, b.width, b.height, std::move(b.rgba));
    }
  return -1;
}

void UI::Draw(RenderWorld& render) {
  Overlay& overlay = render.overlay;
  overlay.Clear();
  SortRoots();
  if (!roots_.empty()) SpriteId(BuiltinSprite::Coin);  // labels may show the coin
  for (Canvas* canvas : roots_) {
    if (!canvas) continue;
    Walk(canvas, true, [&](const Node& n) {
      for (const auto& c : n.object->components()) {
        auto part = static_cast<UiPart>(c->serviceKind());
        if (part == UiPart::Selectable) {
          static_cast<Selectable*>(c.get())->UpdateTint();
          continue;
        }
        // Only images and labels draw; a plain graphic only takes presses.
        if (part != UiPart::Image && part != UiPart::Label) continue;
        auto* g = static_cast<Graphic*>(c.get());
        if (!g->enabled()) continue;
        Color color{g->color.r * g->tint_.r, g->color.g * g->tint_.g, g->color.b * g->tint_.b,
                    g->color.a * g->tint_.a * n.alpha};
        if (color.a <= 0) continue;
        Placement at = Place(n.rect, *n.matrix, *canvas);
        if (part == UiPart::Image) {
          auto* image = static_cast<Image*>(g);
          Rect px = at.pixels;
          if (image->preserveAspect && image->sprite >= 0) {
            const Sprite& sp = render.sprite(image->sprite);
            float aspect =
                sp.height > 0 ? static_cast<float>(sp.width) / static_cast<float>(sp.height) : 1;
            Vec2 mid = px.Center();
            if (px.width / std::max(px.height, 1e-6f) > aspect)
              px.width = px.height * aspect;
            else
              px.height = px.width / aspect;
            px.x = mid.x - px.width * 0.5f;
            px.y = mid.y - px.height * 0.5f;
          }
          if (image->sprite < 0)
            overlay.AddRect(px, color, at.rotation);
          else if (image->sliceBorder > 0)
            AddSliced(overlay, px, at.rotation, image->sliceBorder * at.pixelsPerUnit,
                      image->sprite, color);
          else
            overlay.AddSprite(px, at.rotation, image->sprite, color);
        } else {
          auto* label = static_cast<Label*>(g);
          if (label->text.empty()) continue;
          TextStyle style;
          style.size = label->drawnSize() * at.pixelsPerUnit;
          style.color = color;
          style.align = label->align;
          style.valign = label->valign;
          style.lineSpacing = label->lineSpacing;
          style.outline = label->outline;
          style.outlineColor = label->outlineColor;
          if (label->wrap) style.wrapWidth = at.pixels.width;
          overlay.AddLayout(label->LayoutIn(at.pixels, style), at.pixels, at.rotation);
        }
      }
    });
  }
}

}  // namespace hl
