// Canvases and rect transforms: canvas space, anchors, and the mapping between an
// element's own space and screen pixels. An element's placement in its canvas is the
// product of the local transforms from the canvas down to it (the canvas's own transform
// is ignored), then scaled by the canvas's scale factor about the screen's centre.
#include <cmath>

#include "platform/engine.h"
#include "platform/ui/ui.h"

namespace hl {

namespace {

Canvas* CanvasOn(const Transform* t) { return t->gameObject()->GetComponent<Canvas>(); }

Mat4 LocalMatrix(const Transform* t) {
  return Mat4::TRS(t->localPosition(), t->localRotation(), t->localScale());
}

Vec2 ScreenSize() {
  const RenderWorld& r = CurrentEngine().render;
  return {static_cast<float>(r.screenWidth()), static_cast<float>(r.screenHeight())};
}

}  // namespace

// ---- Canvas ----

float Canvas::ScaleFactorFor(float screenWidth, float screenHeight) {
  float shorter = std::min(screenWidth, screenHeight);
  return shorter > 0 ? shorter / kReferenceWidth : 1.0f;
}

float Canvas::scaleFactor() const {
  Vec2 s = ScreenSize();
  return ScaleFactorFor(s.x, s.y);
}

Vec2 Canvas::size() const { return ScreenSize() / scaleFactor(); }

Vec2 Canvas::CanvasToScreen(Vec2 p) const { return ScreenSize() * 0.5f + p * scaleFactor(); }
Vec2 Canvas::ScreenToCanvas(Vec2 s) const { return (s - ScreenSize() * 0.5f) / scaleFactor(); }

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (CanvasOn(t)) return false;
  return true;
}

void Canvas::Awake() { RectTransformOf(gameObject()); }
void Canvas::OnEnable() { CurrentEngine().ui.Add(this); }
void Canvas::OnDisable() { CurrentEngine().ui.Remove(this); }

// ---- helpers ----

GameObject* CreateUIObject(Scene& scene, std::string name, Transform* parent) {
  GameObject* g = scene.CreateObject(std::move(name), parent);
  g->AddComponent<RectTransform>();
  return g;
}

RectTransform* RectTransformOf(GameObject* g) {
  if (auto* r = g->GetComponent<RectTransform>()) return r;
  return g->AddComponent<RectTransform>();
}

// ---- RectTransform ----

Canvas* RectTransform::canvas() const {
  for (const Transform* t = transform(); t; t = t->parent())
    if (Canvas* c = CanvasOn(t)) return c;
  return nullptr;
}

Canvas* RectTransform::rootCanvas() const {
  Canvas* found = nullptr;
  for (const Transform* t = transform(); t; t = t->parent())
    if (Canvas* c = CanvasOn(t)) found = c;
  return found;
}

Vec2 RectTransform::SizeIn(Vec2 p) const {
  return {p.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
          p.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Rect RectTransform::RectIn(Vec2 parentSize) const {
  Vec2 s = SizeIn(parentSize);
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vec2 RectTransform::ReferenceIn(const Rect& pr) const {
  Vec2 a{anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x,
         anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y};
  return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

Vec2 RectTransform::size() const {
  Rect r = rect();
  return {r.width, r.height};
}

// A root canvas's rectangle is the screen, centred on canvas space's origin.
Rect RectTransform::rect() const {
  if (Canvas* c = GetComponent<Canvas>(); c && c->isRootCanvas()) {
    Vec2 s = c->size();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
  }
  return RectIn(ParentSize());
}

Rect RectTransform::ParentRect() const {
  Transform* parent = transform()->parent();
  if (!parent) return {};
  if (auto* r = parent->gameObject()->GetComponent<RectTransform>()) return r->rect();
  if (Canvas* c = CanvasOn(parent); c && c->isRootCanvas()) {
    Vec2 s = c->size();
    return {-s.x * 0.5f, -s.y * 0.5f, s.x, s.y};
  }
  return {};  // a plain transform has no rectangle: anchors meet at its origin
}

Vec2 RectTransform::ParentSize() const {
  Rect r = ParentRect();
  return {r.width, r.height};
}

Vec2 RectTransform::AnchorReference() const { return ReferenceIn(ParentRect()); }

void RectTransform::KeepAnchoredIn(const Rect& parentRect) {
  Vec2 ref = ReferenceIn(parentRect);
  if (hasReference_ && !(ref == lastReference_)) {
    Vec3 p = transform()->localPosition();
    transform()->SetLocalPosition(
        {p.x + ref.x - lastReference_.x, p.y + ref.y - lastReference_.y, p.z});
  }
  lastReference_ = ref;
  hasReference_ = true;
}

Vec2 RectTransform::anchoredPosition() const {
  Vec3 p = transform()->localPosition();
  return Vec2{p.x, p.y} - AnchorReference();
}

void RectTransform::SetAnchoredPosition(Vec2 ap) {
  Vec2 ref = AnchorReference();
  Vec3 p = transform()->localPosition();
  transform()->SetLocalPosition({ref.x + ap.x, ref.y + ap.y, p.z});
  lastReference_ = ref;
  hasReference_ = true;
}

void RectTransform::Place(Vec2 anchor, Vec2 s, Vec2 offset) {
  anchorMin = anchorMax = pivot = anchor;
  sizeDelta = s;
  SetAnchoredPosition(offset);
}

void RectTransform::Stretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  sizeDelta = {-2 * inset, -2 * inset};
  SetAnchoredPosition({});
}

Mat4 RectTransform::canvasMatrix() const {
  Canvas* root = rootCanvas();
  const Transform* stop = root ? root->transform() : nullptr;
  const Transform* t = transform();
  if (t == stop) return Mat4::Identity();
  Mat4 m = LocalMatrix(t);
  for (const Transform* p = t->parent(); p && p != stop; p = p->parent()) m = LocalMatrix(p) * m;
  return m;
}

void RectTransform::GetScreenCorners(Vec2 out[4]) const {
  Canvas* root = rootCanvas();
  Mat4 m = canvasMatrix();
  Rect r = rect();
  const Vec2 local[4] = {
      {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  for (int i = 0; i < 4; ++i) {
    Vec3 c = m.MultiplyPoint({local[i].x, local[i].y, 0});
    out[i] = root ? root->CanvasToScreen({c.x, c.y}) : Vec2{c.x, c.y};
  }
}

bool RectTransform::ScreenToLocal(Vec2 screen, Vec2& local) const {
  Canvas* root = rootCanvas();
  Vec2 c = root ? root->ScreenToCanvas(screen) : screen;
  return CanvasToLocal(canvasMatrix(), c, local);
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Vec2 l;
  return ScreenToLocal(screen, l) && RectContains(rect(), l);
}

// The interface is flat: a point of the canvas plane maps back through the x-y part of
// the element's matrix. An element turned edge-on (a scale of 0, a quarter turn about x
// or y) covers no area and is never hit.
bool RectTransform::CanvasToLocal(const Mat4& m, Vec2 c, Vec2& local) {
  float a = m.m[0][0], b = m.m[1][0], cc = m.m[0][1], d = m.m[1][1];
  float det = a * d - b * cc;
  if (std::fabs(det) < 1e-9f) return false;
  float x = c.x - m.m[3][0], y = c.y - m.m[3][1];
  local = {(d * x - b * y) / det, (-cc * x + a * y) / det};
  return true;
}

bool RectTransform::RectContains(const Rect& r, Vec2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

}  // namespace hl
